#pragma once

#include "presets/PresetUserInterface.h"

namespace hx {

// The preset library's user interface when no display is there: messages go
// to the standard error stream, and a question is answered with a cancel.
class StderrPresetUserInterface : public PresetUserInterface
{
public:
    // Any thread.
    bool askText(wxString const& message, wxString const& caption, wxString& answer) override;
    // Any thread.
    void showMessage(wxString const& message, wxString const& caption) override;
};

} // namespace hx
