#pragma once

#include "gui/event/OpcodeEvent.h"

namespace hx {

// Receives the graph's edit events (the plug-in wrapper turns them into host
// automation). No virtual destructor: never deleted through it.
class OpcodeListener
{
public:
    virtual void onOpcode(OpcodeEvent& event) = 0;
};

} // namespace hx
