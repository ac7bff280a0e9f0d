#pragma once

#include "presets/PresetUserInterface.h"

#include <wx/gdicmn.h>

class wxWindow;

namespace hx {

// The preset library's user interface made of the toolkit's dialogs: the
// text-entry dialog for a question and the message box for a message, each
// modal and centred on its own parent window, an editor's (on the screen
// while it has none). The editor process serves many editors at once: each
// has an interface of its own, so that its dialogs belong to its window.
// A message too wide for the screen wraps; one too tall for it shows in a
// scrolling box that fits the screen. Where no dialog can be shown
// (the toolkit's GUI is not running, or the caller is not its thread) it
// does what StderrPresetUserInterface does: it prints, and a question is
// cancelled.
class DialogPresetUserInterface final : public PresetUserInterface
{
public:
    // Toolkit thread. parent: the window the dialogs belong to, or null for
    // none.
    explicit DialogPresetUserInterface(wxWindow* parent = nullptr);
    DialogPresetUserInterface(DialogPresetUserInterface const&) = delete;
    DialogPresetUserInterface& operator=(DialogPresetUserInterface const&) = delete;

    // The one the library's default manager uses: no window of its own, so
    // its dialogs are centred on the screen. A manager that belongs to an
    // editor is given that editor's interface instead.
    static DialogPresetUserInterface& instance();

    // Toolkit thread (any other thread gets a cancel). Blocks in the
    // dialog's own event loop until the user answers.
    bool askText(wxString const& message, wxString const& caption, wxString& answer) override;
    // Toolkit thread (any other thread gets the standard error stream).
    // Blocks until the user closes the message box.
    void showMessage(wxString const& message, wxString const& caption) override;

    // Toolkit thread: the window the dialogs belong to (the editor's), or
    // null for none. The caller clears it before the window goes.
    void setParentWindow(wxWindow* parent) { m_parent = parent; }
    wxWindow* getParentWindow() const { return m_parent; }
    // The largest size a message may take: most of the screen the parent
    // is on.
    wxSize largestMessageSize() const;

private:
    wxWindow* m_parent;
};

} // namespace hx
