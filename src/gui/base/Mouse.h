#pragma once

#include <wx/gdicmn.h>

class wxWindow;

namespace hx {

class PointerLayer;

// The screen pointer for the editor's controls, through the process's pointer
// layer: hidden and read as relative motion while a drag runs. No fields of
// its own; every call goes to the layer current at the time of the call.
class Mouse
{
public:
    // Toolkit event thread, for all operations. Hides the pointer; each hide
    // is matched by one resetCursor.
    void hideCursor();
    // Shows the pointer again.
    void resetCursor();
    // Starts relative motion anchored at `clientPosition` of `window` (the
    // press's position).
    void beginRelative(wxWindow* window, wxPoint clientPosition);
    // The motion since the previous read, in pixels (+y downwards), given the
    // motion event's client position in `window`.
    wxPoint readMotion(wxWindow* window, wxPoint clientPosition);
    // Ends relative motion; the pointer stays where the drag began.
    void endRelative();

private:
    static PointerLayer& layer();
};

} // namespace hx
