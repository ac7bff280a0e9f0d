/*
 * Implements ports that pass signals by sharing buffers. A connection makes the ports point at the
 * same channel vectors and the same modulated flag instead of copying samples. connect handles
 * three wirings: a parent's input to a child's input, an output to a sibling's input, and a
 * child's output to its parent's output. After a port takes a new buffer, the ports wired
 * downstream of it are re-pointed as well. Each link is recorded in the peer lists of both ports,
 * and disconnect removes it from both sides.
 */
#include "audio/base/Port.h"

#include "audio/base/Node.h"
#include "shared/Globals.h"
#include "shared/HxAssert.h"

#include <algorithm>

namespace hx {

Port<float>::Port(Globals* globals, Node const* parent, HxPortType type, int channelCount, int channelSize)
    : m_parent(parent)
    , m_channelCount(channelCount)
    , m_channelSize(channelSize)
    , m_modulated(nullptr)
    , m_id(-1)
    , m_name()
    , m_type(type)
    , m_inPorts()
    , m_outPorts()
    , m_channels(nullptr)
    , m_ownedChannels(nullptr)
    , m_ownedModulated(nullptr)
{
    hxassert(this->m_parent != 0);
    hxassert(this->m_channelCount > 0);
    hxassert(this->m_channelSize > 0);
    hxassert(this->m_type != kHxPortType_Unknown);

    // Reserved now, adopted by lazyAlloc() later: keeps the audio thread free
    // of allocations even for a port first touched inside process(). A graph
    // that processes no audio takes it at the first use instead, so the
    // ports it never uses cost nothing.
    if (globals == nullptr || globals->reservesPortStorage()) {
        // Allocates channelCount zeroed vectors of channelSize samples each, for example 2 x 512.
        reserveStorage();
    }
    // The flag is always allocated at construction, so lazyAlloc never allocates one.
    m_ownedModulated = new bool(false);
    m_inPorts.reserve(RESERVED_CONNECTIONS);
    m_outPorts.reserve(RESERVED_CONNECTIONS);
}

Port<float>::~Port()
{
    // Only owned storage is freed; m_channels may point at another port's buffer and is not
    // deleted here.
    delete m_ownedChannels;
    m_ownedChannels = nullptr;
    delete m_ownedModulated;
    m_ownedModulated = nullptr;
}

void Port<float>::reserveStorage()
{
    m_ownedChannels =
        new Channels(static_cast<size_t>(m_channelCount), std::vector<float>(static_cast<size_t>(m_channelSize), 0.0f));
}

void Port<float>::lazyAlloc()
{
    if (m_channels == nullptr) {
        // Storage reserved in the constructor is reused; otherwise it is allocated now, on
        // whichever thread makes the call.
        if (m_ownedChannels == nullptr) {
            reserveStorage();
        }
        // Until this point m_channels is null, which hasStorage and connect's checks read as not
        // yet used.
        m_channels = m_ownedChannels;
        m_modulated = m_ownedModulated;
    }
}

float* Port<float>::getChannel(unsigned int channel)
{
    lazyAlloc();
    hxassert(channel < this->m_channels->size());
    hxassert(0 < (*this->m_channels)[0].size());
    return (*m_channels)[channel].data();
}

float Port<float>::getValue()
{
    lazyAlloc();
    // Reads sample 0 of channel 0, which is the whole value of a 1 x 1 port.
    return (*m_channels)[0][0];
}

void Port<float>::setValue(float const& value)
{
    lazyAlloc();
    (*m_channels)[0][0] = value;
}

void Port<float>::setValue(Port<float> const* port)
{
    // Unlike the other accessors this does not call lazyAlloc, so both ports must already have
    // storage.
    hxassert(port->m_channels != 0);
    hxassert(this->m_channels != 0);
    hxassert(this->isPluggable(port));
    // Compares contents, not pointers: equal samples, which a shared buffer always has, need no
    // copy.
    if (*m_channels == *port->m_channels) {
        return;
    }
    // Relies on the pluggability checked above for equal channel counts and sizes.
    for (size_t c = 0; c < m_channels->size(); ++c) {
        std::copy((*port->m_channels)[c].begin(), (*port->m_channels)[c].end(), (*m_channels)[c].begin());
    }
}

void Port<float>::setModulated(bool value)
{
    lazyAlloc();
    *m_modulated = value;
}

bool Port<float>::isChildren(Port<float> const* port) const
{
    // True when the given port belongs to a child of this port's node.
    return port->m_parent->getParent() == this->m_parent;
}

bool Port<float>::isPluggable(Port<float> const* port) const
{
    return m_channelCount == port->m_channelCount && m_channelSize == port->m_channelSize;
}

bool Port<float>::isNeighbour(Port<float> const* port) const
{
    // True for a port on a different node that has the same parent.
    return port->m_parent != this->m_parent && port->m_parent->getParent() == this->m_parent->getParent();
}

namespace {

void removeFrom(Port<float>::PortList& list, Port<float> const* port)
{
    list.erase(std::remove(list.begin(), list.end(), port), list.end());
}

} // namespace

bool Port<float>::isUnknown(Port<float> const* port) const
{
    // An in port is looked up in the in list and an out port in the out list.
    PortList const& list = port->m_type == kHxPortType_In ? m_inPorts : m_outPorts;
    return std::find(list.begin(), list.end(), port) == list.end();
}

void Port<float>::addConnection(Port<float>* port)
{
    // A link that is already listed is not added twice.
    if (!isUnknown(port)) {
        return;
    }
    if (port->m_type == kHxPortType_In) {
        m_inPorts.push_back(port);
    } else {
        m_outPorts.push_back(port);
    }
}

void Port<float>::adopt(Port<float> const* provider)
{
    // Shares the provider's pointers; this port's own storage stays owned and is freed only by its
    // destructor.
    m_channels = provider->m_channels;
    m_modulated = provider->m_modulated;
}

void Port<float>::connect(Port<float>* port, bool allowReconnection)
{
    hxassert(port != 0);
    if (!allowReconnection) {
        // Unless reconnection is allowed, one side must have no storage yet, or both must already
        // share it.
        hxassert(allowReconnection || ((this->m_channels == 0 && this->m_modulated == 0)) ||
                 ((port->m_channels == 0 && port->m_modulated == 0)) ||
                 ((this->m_channels == port->m_channels) && (this->m_modulated == port->m_modulated)));
    }

    bool const thisIn = m_type == kHxPortType_In;
    bool const portIn = port->m_type == kHxPortType_In;

    if (thisIn && portIn) {
        hxassert(this->isChildren(port));
        hxassert(this->isPluggable(port));
    } else if (!thisIn && portIn) {
        hxassert(this->isNeighbour(port));
        hxassert(this->isPluggable(port));
    } else if (thisIn && !portIn) {
        hxassert(false);
    } else {
        hxassert(port->isChildren(this));
        hxassert(port->isPluggable(this));
        // The parent's out port provides: a child's output lands in it directly.
        port->lazyAlloc();
        this->adopt(port);
        // Ports already wired to this one are re-pointed at the buffer it just adopted.
        this->updateConnectedInPorts(allowReconnection);
        this->updateConnectedOutPorts();
        port->addConnection(this);
        this->addConnection(port);
        return;
    }

    this->lazyAlloc();
    // The target's old feeder link is dropped on both sides before it takes this buffer, so a
    // re-pointed input stays listed under one source only.
    port->disconnect();
    port->adopt(this);
    // The target's own child inputs follow it to the new buffer, recursively.
    port->updateConnectedInPorts(allowReconnection);
    this->addConnection(port);
    port->addConnection(this);
}

void Port<float>::disconnect()
{
    // A feeding in port lives on the node that holds this port's node.
    Node const* const grandParent = m_parent->getParent();
    if (m_type == kHxPortType_In) {
        for (auto it = m_inPorts.begin(); it != m_inPorts.end(); ++it) {
            Port<float>* feeder = *it;
            // Only the link whose buffer is still shared is live; at most one link of each kind is
            // removed, and the break stops before the erased iterator is used.
            if (feeder->m_parent == grandParent && feeder->m_channels == m_channels) {
                m_inPorts.erase(it);
                removeFrom(feeder->m_inPorts, this);
                break;
            }
        }
        for (auto it = m_outPorts.begin(); it != m_outPorts.end(); ++it) {
            Port<float>* feeder = *it;
            if (feeder->m_channels == m_channels) {
                removeFrom(feeder->m_inPorts, this);
                m_outPorts.erase(it);
                break;
            }
        }
    } else {
        for (auto it = m_outPorts.begin(); it != m_outPorts.end(); ++it) {
            Port<float>* child = *it;
            // An out port removes its link to a child's out port that still writes into its
            // buffer.
            if (child->m_parent->getParent() == m_parent && child->m_channels == m_channels) {
                m_outPorts.erase(it);
                removeFrom(child->m_outPorts, this);
                break;
            }
        }
    }
}

void Port<float>::updateConnectedInPorts(bool allowReconnection)
{
    // connect() edits m_inPorts, so walk a snapshot of the children's ports.
    // Only ports that feed child nodes need one; the others copy nothing.
    bool feedsChildren = false;
    for (Port<float>* port : m_inPorts) {
        feedsChildren = feedsChildren || isChildren(port);
    }
    if (!feedsChildren) {
        return;
    }
    PortList const inPorts = m_inPorts;
    for (Port<float>* port : inPorts) {
        if (isChildren(port)) {
            // Reconnecting runs disconnect and adopt again, so the child input takes this port's
            // current buffer.
            connect(port, allowReconnection);
        }
    }
}

void Port<float>::updateConnectedOutPorts()
{
    for (Port<float>* port : m_outPorts) {
        if (isChildren(port)) {
            // Child outputs re-adopt this buffer; passing true skips the reconnection assertion,
            // since they already hold storage.
            port->connect(this, true);
        }
    }
}

} // namespace hx
