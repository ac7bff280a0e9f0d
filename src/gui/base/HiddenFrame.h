#pragma once

#include <wx/frame.h>

namespace hx {

// The editor's holder while no host window shows it: a top-level window that
// is never shown and never counts among the application's windows. In a host
// that runs the same toolkit, a top-level window of ours in the toolkit's list
// would keep the host's main loop running after the host's own last window
// closed (the toolkit ends it only when no window that prevents exiting is
// left), and the host's shutdown would close or delete it under the editor.
// Host user-interface thread only.
class HiddenFrame : public wxFrame
{
public:
    HiddenFrame();
    HiddenFrame(HiddenFrame const&) = delete;
    HiddenFrame& operator=(HiddenFrame const&) = delete;

    // Never a reason to keep an application running.
    bool ShouldPreventAppExit() const override { return false; }
};

} // namespace hx
