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
    , m_lifeToken(std::make_shared<bool>(true))
{
}

InfoLabel::~InfoLabel() {}

// Texts come from the host's dispatcher and from other threads as well as
// from the toolkit's events. Off the toolkit thread they are handed to it
// with a copy of the text, in order, and dropped if the line is gone by then;
// the audio thread sends no texts.
template <typename Action>
void InfoLabel::onToolkitThread(Action show)
{
    if (ToolkitThread::isCurrent()) {
        show();
        return;
    }
    std::weak_ptr<bool> alive = m_lifeToken;
    ToolkitThread::run([alive, show]() {
        if (alive.lock()) {
            show();
        }
    });
}

void InfoLabel::SetLabel(wxString const& text)
{
    onToolkitThread([this, copy = wxString(text.c_str())]() { setPermanent(copy); });
}

void InfoLabel::showTempText(wxString const& text)
{
    onToolkitThread([this, copy = wxString(text.c_str())]() { showTemporary(copy); });
}

void InfoLabel::revertTempText()
{
    onToolkitThread([this]() { revert(); });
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
