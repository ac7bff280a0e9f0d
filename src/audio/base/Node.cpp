/*
 * Implements the processing tree. Each node registers with its parent and owns the ports it
 * creates. Parameter registration and property listeners are kept at the root, which is found by
 * walking the parents. Parameter writes climb to the root before the id is looked up. Property
 * writes are offered to the children until one of them accepts.
 */
#include "audio/base/Node.h"

#include "audio/base/Parameter.h"
#include "shared/HxAssert.h"

#include <algorithm>

namespace hx {

Node::Node(Globals* globals, Node* parent)
    : GlobalsProvider(globals)
    , m_parent(parent)
    , m_children()
    , m_parameters()
    , m_propertyListeners()
    , m_ports()
{
    if (parent != nullptr) {
        // The parent only records the child; the destructor below never deletes children.
        parent->addChild(this);
    }
}

Node::~Node()
{
    // m_parameters is filled only at the root, so only the root deletes parameters.
    for (Port<float>*& port : m_ports) {
        delete port;
        port = nullptr;
    }
    for (Parameter*& parameter : m_parameters) {
        delete parameter;
        parameter = nullptr;
    }
    m_ports.clear();
    m_parameters.clear();
    m_propertyListeners.clear();
}

void Node::addChild(Node* child)
{
    hxassert(std::find(m_children.begin(), m_children.end(), child) == m_children.end());
    m_children.push_back(child);
}

Node* Node::getRoot()
{
    Node* node = this;
    while (node->m_parent != nullptr) {
        node = node->m_parent;
    }
    return node;
}

Port<float>* Node::createInPort(int channels, int size)
{
    Port<float>* port = new Port<float>(m_globals, this, kHxPortType_In, channels, size);
    m_ports.push_back(port);
    return port;
}

Port<float>* Node::createOutPort(int channels, int size)
{
    Port<float>* port = new Port<float>(m_globals, this, kHxPortType_Out, channels, size);
    m_ports.push_back(port);
    return port;
}

void Node::addParameter(Parameter* parameter)
{
    hxassert(parameter != 0);
    Node* root = getRoot();
    // The id is the registry size before the push, so ids run 0, 1, 2 and so on; the third
    // parameter gets id 2, which is its index for getParameter.
    int const id = static_cast<int>(root->m_parameters.size());
    root->m_parameters.push_back(parameter);
    // The id is stamped on the parameter's port so the value carries it.
    parameter->getPort()->setId(id);
}

void Node::setParameter(int id, float value)
{
    // Any non-root node forwards the write, so only the root's registry is consulted.
    if (m_parent != nullptr) {
        m_parent->setParameter(id, value);
        return;
    }
    Parameter* parameter = getParameter(id);
    // An unregistered id is ignored.
    if (parameter != nullptr) {
        parameter->getPort()->setValue(value);
    }
}

bool Node::setProperty(int id, void const* value)
{
    for (Node* child : m_children) {
        // The first child that accepts wins, and later children are not asked.
        if (child->setProperty(id, value)) {
            notifyPropertyListener(PropertyEvent{id, value});
            return true;
        }
    }
    return false;
}

void* Node::getProperty(int id, void* out)
{
    (void)id;
    (void)out;
    return nullptr;
}

void Node::process(int samples)
{
    (void)samples;
}

void Node::addPropertyListener(int id, PropertyListener* listener)
{
    hxassert(listener != 0);
    // Listeners are keyed by property id at the root; adding the same listener twice makes it
    // called twice.
    getRoot()->m_propertyListeners[id].push_back(listener);
}

void Node::notifyPropertyListener(PropertyEvent const& event)
{
    Node* root = getRoot();
    auto it = root->m_propertyListeners.find(event.id);
    // An id that nobody listens to costs only the map lookup.
    if (it == root->m_propertyListeners.end()) {
        return;
    }
    for (PropertyListener* listener : it->second) {
        listener->onPropertyChanged(event);
    }
}

} // namespace hx
