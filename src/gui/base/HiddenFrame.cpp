#include "gui/base/HiddenFrame.h"

namespace hx {

HiddenFrame::HiddenFrame()
    : wxFrame(nullptr, wxID_ANY, "Norvantis", wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE, "frame")
{
    // Out of the application's list of top-level windows: nothing the host's
    // application does to its windows (idle turns, closing them all at exit,
    // deleting those left at shutdown) reaches it. Its owner deletes it.
    wxTopLevelWindows.DeleteObject(this);
}

} // namespace hx
