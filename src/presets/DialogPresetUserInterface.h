#pragma once

#include "presets/PresetUserInterface.h"

namespace hx {

// The preset library's user interface made of the toolkit's dialogs: the
// text-entry dialog for a question and the message box for a message, each
// modal, without a parent window and centred. Where no dialog can be shown
// (the toolkit's GUI is not running, or the caller is not its thread) it
// does what StderrPresetUserInterface does: it prints, and a question is
// cancelled.
class DialogPresetUserInterface : public PresetUserInterface
{
public:
    // The one the library's default manager uses; it holds no state.
    static DialogPresetUserInterface& instance();

    // Toolkit thread (any other thread gets a cancel). Blocks in the
    // dialog's own event loop until the user answers.
    bool askText(wxString const& message, wxString const& caption, wxString& answer) override;
    // Toolkit thread (any other thread gets the standard error stream).
    // Blocks until the user closes the message box.
    void showMessage(wxString const& message, wxString const& caption) override;
};

} // namespace hx
