#pragma once

#include "audio/base/Node.h"

#include <string>

namespace hx {

// A plug-in parameter: a node whose one-sample out port holds the plain value,
// so other nodes read it without copies. The owner registers it at the root
// right after construction, which assigns the id.
class Parameter : public Node
{
public:
    Parameter(Globals* globals, Node* parent, std::string name, bool hostSettable);
    ~Parameter() override;

    Port<float>* getPort() const { return m_port; }
    bool isHostSettable() const { return m_hostSettable; }

protected:
    Port<float>* m_port;
    bool m_hostSettable;
};

} // namespace hx
