#pragma once

#include <wx/string.h>

namespace hx {

// What the preset library asks of the user and tells the user. Two exist:
// DialogPresetUserInterface (swivelo_presets_ui, the toolkit's text-entry
// dialog and message box), which PresetManager(Globals*) uses, and
// StderrPresetUserInterface, which needs no display. Never deleted through
// this interface.
class PresetUserInterface
{
public:
    // Toolkit thread. Asks for one line of text; false when the user cancels.
    virtual bool askText(wxString const& message, wxString const& caption, wxString& answer) = 0;
    // Toolkit thread. Shows a message with an OK button.
    virtual void showMessage(wxString const& message, wxString const& caption) = 0;

protected:
    ~PresetUserInterface() = default;
};

} // namespace hx
