#pragma once

#include "gui/event/OpcodeEvent.h"

namespace hx {

// Receives the graph's edit events (the plug-in wrapper turns them into host
// automation). No virtual destructor: never deleted through it.
class OpcodeListener
{
public:
    // Toolkit thread, synchronously inside the editor's edit; the listener
    // may call the host from here.
    virtual void onOpcode(OpcodeEvent& event) = 0;
};

} // namespace hx
