/*
 * Keeps the information line's text. SetLabel sets the permanent text and forgets any saved one,
 * showTempText saves the permanent text only before the first temporary text covers it, and
 * revertTempText restores it. Releasing either mouse button blanks the line.
 */
#include "gui/control/InfoLabel.h"

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(InfoLabel, Label)
    EVT_LEFT_UP(InfoLabel::eventOnMouseUp)
    EVT_RIGHT_UP(InfoLabel::eventOnMouseUp)
wxEND_EVENT_TABLE()
    // clang-format on

    InfoLabel::InfoLabel(Globals* globals, AudioEditor* editor, wxWindow* parent, int x, int y, int width, int height,
                         wxString text, char const* const* xpm, int fontSize, wxAlignment alignment, wxColour colour,
                         bool multiLine)
    : Label(globals, editor, parent, x, y, width, height, text, xpm, fontSize, alignment, -1, 0, 0, colour,
            wxNullColour, wxNullColour, wxNullColour, multiLine)
{
}

InfoLabel::~InfoLabel() {}

void InfoLabel::SetLabel(wxString const& text)
{
    m_savedText.clear();
    Label::SetLabel(text);
}

void InfoLabel::showTempText(wxString const& text)
{
    // A later temporary text must not be saved as the permanent one. An empty permanent text is
    // never saved, so reverting then leaves the temporary text showing.
    if (m_savedText.empty()) {
        m_savedText = m_label;
    }
    Label::SetLabel(text);
}

void InfoLabel::revertTempText()
{
    if (m_savedText.empty()) {
        return;
    }
    m_label = m_savedText;
    m_savedText.clear();
    Refresh(true, nullptr);
}

void InfoLabel::eventOnMouseUp(wxMouseEvent& event)
{
    SetLabel(" ");
    event.Skip();
}

} // namespace hx
