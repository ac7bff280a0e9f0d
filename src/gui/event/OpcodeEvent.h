#pragma once

namespace hx {

enum EventOpcode
{
    kEventOpcode_SetParameterAutomated = 1,
    kEventOpcode_BeginEdit = 2,
    kEventOpcode_EndEdit = 3
};

// The graph's notice of an edit made in the editor. value is the plain value,
// 0 for begin and end edit.
struct OpcodeEvent
{
    EventOpcode opcode;
    int index;
    float value;
};

} // namespace hx
