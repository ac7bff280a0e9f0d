#pragma once

#include "gui/control/Label.h"

#include <memory>

namespace hx {

// The editor's information line: a permanent text with, at times, a
// temporary text shown over it (a button's help, a drag read-out) that is
// reverted later. The permanent text is saved once, when the first temporary
// text covers it; a permanent text arriving meanwhile replaces both. A click
// on the line blanks it.
class InfoLabel : public Label
{
public:
    // Toolkit thread. Bound to no parameter; the text colour never changes.
    InfoLabel(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, int width, int height,
              wxString text, char const* const* xpm, int fontSize, wxAlignment alignment, wxColour colour,
              bool multiLine);
    ~InfoLabel() override;

    // Any thread: the permanent text; drops a saved one. Off the toolkit
    // thread the text is handed to the toolkit thread, which shows it.
    void SetLabel(wxString const& text) override;
    // Any thread, as SetLabel.
    void showTempText(wxString const& text);
    // Any thread, as SetLabel. Nothing when no text is saved.
    void revertTempText();

    wxString const& getSavedText() const { return m_savedText; }

protected:
    void eventOnMouseUp(wxMouseEvent& event);

    wxString m_savedText;

private:
    void setPermanent(wxString const& text);
    void showTemporary(wxString const& text);
    void revert();
    // Runs show now on the toolkit's thread, or hands it there.
    template <typename Action>
    void onToolkitThread(Action show);

    // Work handed to the toolkit's thread checks that the line still exists.
    std::shared_ptr<bool> m_lifeToken;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
