#include "gui/control/InfoLabel.h"

#include "gui/base/ToolkitThread.h"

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

// Texts come from the host's dispatcher and from other threads as well as
// from the toolkit's events. Off the toolkit thread they are queued to it (the
// toolkit's event queue is thread-safe and copies the text); the audio thread
// sends no texts.
void InfoLabel::SetLabel(wxString const& text)
{
    if (ToolkitThread::isCurrent()) {
        setPermanent(text);
    } else {
        CallAfter([this, copy = wxString(text.c_str())]() { setPermanent(copy); });
    }
}

void InfoLabel::showTempText(wxString const& text)
{
    if (ToolkitThread::isCurrent()) {
        showTemporary(text);
    } else {
        CallAfter([this, copy = wxString(text.c_str())]() { showTemporary(copy); });
    }
}

void InfoLabel::revertTempText()
{
    if (ToolkitThread::isCurrent()) {
        revert();
    } else {
        CallAfter([this]() { revert(); });
    }
}

void InfoLabel::setPermanent(wxString const& text)
{
    m_savedText.clear();
    Label::SetLabel(text);
}

void InfoLabel::showTemporary(wxString const& text)
{
    if (m_savedText.empty()) {
        m_savedText = m_label;
    }
    Label::SetLabel(text);
}

void InfoLabel::revert()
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
