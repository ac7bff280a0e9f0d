#include "presets/DialogPresetUserInterface.h"

#include "presets/StderrPresetUserInterface.h"

#include <algorithm>

// The generic message box needs the message dialog base declared first.
#include <wx/msgdlg.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/textdlg.h>
#include <wx/textwrapper.h>
#include <wx/thread.h>

namespace hx {

namespace {

// A dialog needs the toolkit's GUI started, and only its thread may make one.
bool dialogsPossible()
{
    return wxTheApp != nullptr && wxTheApp->IsGUI() && wxThread::IsMain();
}

// The message with line breaks added where a line would be wider than
// widthMax pixels in the window's font (words wider than that stay whole).
class LineWrapper : public wxTextWrapper
{
public:
    wxString wrap(wxWindow* window, wxString const& text, int widthMax)
    {
        m_text.clear();
        Wrap(window, text, widthMax);
        return m_text;
    }

protected:
    void OnOutputLine(wxString const& line) override { m_text += line; }
    void OnNewLine() override { m_text += '\n'; }

private:
    wxString m_text;
};

} // namespace

DialogPresetUserInterface::DialogPresetUserInterface(wxWindow* parent)
    : m_parent(parent)
{
}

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
    wxTextEntryDialog dialog(m_parent, message, caption, wxEmptyString, wxTextEntryDialogStyle | wxCENTRE,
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
    // A server's message may be one long line: it wraps to fit the screen,
    // and one that is still taller than the screen goes into a box that
    // scrolls.
    wxSize const largest = largestMessageSize();
    wxWindow* const measure = m_parent != nullptr ? m_parent : wxTheApp->GetTopWindow();
    wxString shown = message;
    int lineHeight = 16;
    if (measure != nullptr) {
        LineWrapper wrapper;
        shown = wrapper.wrap(measure, message, largest.x);
        lineHeight = measure->GetCharHeight();
    }
    int const lines = static_cast<int>(shown.Freq('\n')) + 1;
    if (lines * lineHeight <= largest.y * 3 / 4) {
        // The toolkit's own message box rather than GTK's: GTK's shows no
        // title for the default caption "Message" (GNOME's message dialogs
        // have none) and is not centred where no window manager places it.
        wxGenericMessageDialog dialog(m_parent, shown, caption, wxOK | wxCENTRE);
        dialog.ShowModal();
        return;
    }
    wxDialog dialog(m_parent, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize,
                    wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    wxBoxSizer* const sizer = new wxBoxSizer(wxVERTICAL);
    wxTextCtrl* const text = new wxTextCtrl(&dialog, wxID_ANY, message, wxDefaultPosition, wxDefaultSize,
                                            wxTE_MULTILINE | wxTE_READONLY | wxTE_WORDWRAP);
    sizer->Add(text, 1, wxEXPAND | wxALL, 10);
    sizer->Add(dialog.CreateButtonSizer(wxOK), 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    dialog.SetSizer(sizer);
    dialog.SetSize(largest);
    dialog.Centre();
    dialog.ShowModal();
}

wxSize DialogPresetUserInterface::largestMessageSize() const
{
    int const display = m_parent != nullptr ? wxDisplay::GetFromWindow(m_parent) : wxNOT_FOUND;
    wxRect const area = wxDisplay(display != wxNOT_FOUND ? static_cast<unsigned>(display) : 0u).GetClientArea();
    return wxSize(std::min(area.width * 4 / 5, 640), area.height * 4 / 5);
}

} // namespace hx
