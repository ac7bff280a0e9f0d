#include "presets/DialogPresetUserInterface.h"

#include "presets/StderrPresetUserInterface.h"

// The generic message box needs the message dialog base declared first.
#include <wx/msgdlg.h>

#include <wx/app.h>
#include <wx/generic/msgdlgg.h>
#include <wx/textdlg.h>
#include <wx/thread.h>

namespace hx {

namespace {

// A dialog needs the toolkit's GUI started, and only its thread may make one.
bool dialogsPossible()
{
    return wxTheApp != nullptr && wxTheApp->IsGUI() && wxThread::IsMain();
}

} // namespace

DialogPresetUserInterface& DialogPresetUserInterface::instance()
{
    static DialogPresetUserInterface userInterface;
    return userInterface;
}

bool DialogPresetUserInterface::askText(wxString const& message, wxString const& caption, wxString& answer)
{
    if (!dialogsPossible()) {
        StderrPresetUserInterface fallback;
        return fallback.askText(message, caption, answer);
    }
    // What the toolkit's text prompt builds, but telling Cancel from an
    // empty answer.
    wxTextEntryDialog dialog(nullptr, message, caption, wxEmptyString, wxTextEntryDialogStyle | wxCENTRE,
                             wxDefaultPosition);
    if (dialog.ShowModal() != wxID_OK) {
        answer.clear();
        return false;
    }
    answer = dialog.GetValue();
    return true;
}

void DialogPresetUserInterface::showMessage(wxString const& message, wxString const& caption)
{
    if (!dialogsPossible()) {
        StderrPresetUserInterface fallback;
        fallback.showMessage(message, caption);
        return;
    }
    // The toolkit's own message box rather than GTK's: GTK's shows no title
    // for the default caption "Message" (GNOME's message dialogs have none)
    // and is not centred where no window manager places it.
    wxGenericMessageDialog dialog(nullptr, message, caption, wxOK | wxCENTRE);
    dialog.ShowModal();
}

} // namespace hx
