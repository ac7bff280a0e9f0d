#pragma once

#include "audio/base/Port.h"
#include "audio/base/PropertyListener.h"
#include "shared/GlobalsProvider.h"

#include <cstddef>
#include <list>
#include <map>
#include <vector>

namespace hx {

class Parameter;

// Element of the processing tree. A node owns its ports, not its children;
// the root keeps the parameter registry and owns the parameters.
class Node : public GlobalsProvider, public PropertyListener
{
public:
    Node(Globals* globals, Node* parent);
    virtual ~Node();
    Node(Node const&) = delete;
    Node& operator=(Node const&) = delete;

    void addChild(Node* child);
    Node* getParent() const { return m_parent; }
    std::list<Node*> const& getChildren() const { return m_children; }
    Node* getRoot();

    // Called from constructors only: 2 x 512 for stereo audio, 1 x 512 for a
    // per-sample control, 1 x 1 for a constant.
    Port<float>* createInPort(int channels, int size);
    Port<float>* createOutPort(int channels, int size);
    std::vector<Port<float>*> const& getPorts() const { return m_ports; }

    // Registers at the root under the next free id, whichever node it is called on.
    void addParameter(Parameter* parameter);
    // Null for an id that is not registered here. Constant time: the
    // editor's mirror and host automation look ids up on every change.
    Parameter* getParameter(int id) const
    {
        return id >= 0 && static_cast<std::size_t>(id) < m_parameters.size()
                   ? m_parameters[static_cast<std::size_t>(id)]
                   : nullptr;
    }
    int getRegisteredParameterCount() const { return static_cast<int>(m_parameters.size()); }

    virtual void setParameter(int id, float value);
    virtual bool setProperty(int id, void const* value);
    virtual void* getProperty(int id, void* out);
    // Audio thread.
    virtual void process(int samples);

    void addPropertyListener(int id, PropertyListener* listener);
    void notifyPropertyListener(PropertyEvent const& event);

protected:
    Node* m_parent;
    std::list<Node*> m_children;
    // Indexed by id: ids are handed out densely from 0 at the root.
    std::vector<Parameter*> m_parameters;
    std::map<int, std::list<PropertyListener*>> m_propertyListeners;
    std::vector<Port<float>*> m_ports;
};

} // namespace hx
