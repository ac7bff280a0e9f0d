#pragma once

namespace hx {

// Hides the system pointer while a value is dragged and shows it again; every
// hide is balanced by one show. Its owner deletes it through this type.
class CursorHider
{
public:
    virtual ~CursorHider() {}
    // Toolkit event thread.
    virtual void hideCursor() = 0;
    virtual void resetCursor() = 0;
};

} // namespace hx
