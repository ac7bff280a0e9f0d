#pragma once

namespace hx {

// A property change notice; value points at the new value, owned by the caller.
struct PropertyEvent
{
    int id;
    void const* value;
};

} // namespace hx
