#pragma once

#include <string>
#include <vector>

namespace hx {

class Globals;
class Node;

enum HxPortType
{
    kHxPortType_Unknown = 0,
    kHxPortType_In = 1,
    kHxPortType_Out = 2
};

template <typename T>
class Port;

// An input or output of a node: channels of samples plus a "modulated" flag.
// Connected ports share one buffer and one flag, so signals pass without
// copies. Only the float instantiation exists.
//
// The storage a port may need is reserved when the port is created, so that
// the first read or write on the audio thread never allocates; logically the
// port still has no storage until its first use or connection, which is what
// the connection rules look at.
template <>
class Port<float>
{
public:
    typedef std::vector<std::vector<float>> Channels;
    // Connected peers. A vector with room reserved at creation: re-pointing an
    // input (a waveform chosen by a parameter, possibly written by the host on
    // its audio thread) then moves pointers without touching the heap.
    typedef std::vector<Port<float>*> PortList;
    static constexpr std::size_t RESERVED_CONNECTIONS = 4;

    Port(Globals* globals, Node const* parent, HxPortType type, int channelCount, int channelSize);
    ~Port();
    Port(Port const&) = delete;
    Port& operator=(Port const&) = delete;

    void lazyAlloc();

    float* getChannel(unsigned int channel);
    float getValue();
    void setValue(float const& value);
    void setValue(Port<float> const* port);

    // Whether the port has storage in the sense above: it has been used or
    // connected since its creation.
    bool hasStorage() const { return m_channels != nullptr; }
    bool isConnected() const { return !m_inPorts.empty() || !m_outPorts.empty(); }
    bool isModulated() const { return m_modulated != nullptr && *m_modulated; }
    void setModulated(bool value);

    int getChannelCount() const { return m_channelCount; }
    int getChannelSize() const { return m_channelSize; }
    int getId() const { return m_id; }
    void setId(int id) { m_id = id; }
    std::string const& getName() const { return m_name; }
    void setName(std::string const& name) { m_name = name; }
    HxPortType getType() const { return m_type; }
    Node const* getParent() const { return m_parent; }

    void connect(Port<float>* port, bool allowReconnection);

    bool isChildren(Port<float> const* port) const;
    bool isPluggable(Port<float> const* port) const;
    bool isNeighbour(Port<float> const* port) const;
    bool isUnknown(Port<float> const* port) const;

    void addConnection(Port<float>* port);

    PortList const& getInPorts() const { return m_inPorts; }
    PortList const& getOutPorts() const { return m_outPorts; }

    // True when both ports use the same buffer (they are connected to one source).
    bool sharesStorageWith(Port<float> const* port) const
    {
        return m_channels != nullptr && m_channels == port->m_channels;
    }

private:
    void reserveStorage();
    void disconnect();
    void updateConnectedInPorts(bool allowReconnection);
    void updateConnectedOutPorts();
    void adopt(Port<float> const* provider);

    Node const* m_parent;
    int m_channelCount;
    int m_channelSize;
    bool* m_modulated;
    int m_id;
    std::string m_name;
    HxPortType m_type;
    PortList m_inPorts;
    PortList m_outPorts;
    Channels* m_channels;
    // Null until taken, where the graph's globals leave it to the first use.
    Channels* m_ownedChannels;
    bool* m_ownedModulated;
};

} // namespace hx
