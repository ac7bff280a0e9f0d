#pragma once

#include "presets/PresetUserInterface.h"

#include <wx/gdicmn.h>

class wxWindow;

namespace hx {

// The preset library's user interface made of the toolkit's dialogs: the
// text-entry dialog for a question and the message box for a message, each
// modal and centred on the editor's window (on the screen while none is set).
// A message too wide for the screen wraps; one too tall for it shows in a
// scrolling box that fits the screen. Where no dialog can be shown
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

    // Toolkit thread: the window the dialogs belong to (the editor's), or
    // null for none. The caller clears it before the window goes.
    static void setParentWindow(wxWindow* parent);
    static wxWindow* getParentWindow();
    // The largest size a message may take: most of the screen.
    static wxSize largestMessageSize();
};

} // namespace hx
