#pragma once

#include <wx/frame.h>

namespace hx {

// The editor's holder while no host window shows it: a top-level window that
// is never shown and never counts among the application's windows, so that
// it never keeps the editor process's main loop running on its own.
// Toolkit thread only.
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
