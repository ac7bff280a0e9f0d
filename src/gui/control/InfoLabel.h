#pragma once

#include "gui/control/Label.h"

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

    // Toolkit thread: the permanent text; drops a saved one.
    void SetLabel(wxString const& text) override;
    // Toolkit thread: a temporary text over the permanent one.
    void showTempText(wxString const& text);
    // Toolkit thread: the saved permanent text back. Nothing when no text is
    // saved.
    void revertTempText();

    wxString const& getSavedText() const { return m_savedText; }

protected:
    void eventOnMouseUp(wxMouseEvent& event);

    wxString m_savedText;

private:
    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
