/*
 * Builds a parameter node whose one 1 x 1 out port carries its name and value.
 */
#include "audio/base/Parameter.h"

namespace hx {

Parameter::Parameter(Globals* globals, Node* parent, std::string name, bool hostSettable)
    : Node(globals, parent)
    , m_port(nullptr)
    , m_hostSettable(hostSettable)
{
    m_port = createOutPort(1, 1);
    m_port->setName(name);
}

Parameter::~Parameter() = default;

} // namespace hx
