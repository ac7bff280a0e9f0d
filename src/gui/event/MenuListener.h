#pragma once

namespace hx {

// Receiver of the entry chosen in a pop-up menu; the index counts the
// selectable entries from 0. No virtual destructor: objects are never deleted
// through it.
class MenuListener
{
public:
    // Toolkit event thread (inside the pop-up's own event loop).
    virtual void entrySelected(int index) = 0;
};

} // namespace hx
