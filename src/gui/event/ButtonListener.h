#pragma once

namespace hx {

// Receiver of a command button's clicks and pointer crossings; the button
// passes its own id. No virtual destructor: objects are never deleted through
// it.
class ButtonListener
{
public:
    // Toolkit event thread, for each of the four.
    virtual void buttonClicked(int id) = 0;
    virtual void buttonShiftClicked(int id) = 0;
    virtual void buttonEntered(int id) = 0;
    virtual void buttonLeft(int id) = 0;
};

} // namespace hx
