/*
 * A bitmap button whose bitmap is a strip of 2 or 3 equal frames, placed side by side or stacked.
 * Mouse events set the pressed and pointer-over flags, each change repaints, and paint cuts out
 * the frame that those flags select. A left release over the button reports a click or shift-click
 * to the listener. Entering and leaving are reported to the listener and show or revert the info
 * text.
 */
#include "gui/control/Button.h"

#include "gui/event/ButtonListener.h"
#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(Button, AudioControl)
    EVT_PAINT(Button::eventOnPaint)
    EVT_LEFT_DOWN(Button::eventOnLeftDown)
    EVT_LEFT_UP(Button::eventOnLeftUp)
    EVT_ENTER_WINDOW(Button::eventOnEnterWindow)
    EVT_LEAVE_WINDOW(Button::eventOnLeaveWindow)
wxEND_EVENT_TABLE()
    // clang-format on

    Button::Button(Globals* globals, AudioEditor* editor, wxWindow* parent, ButtonListener* listener, int x, int y,
                   wxBitmap* bitmap, int id, wxString info, int states, bool horizontal)
    : AudioControl(globals, editor, parent, -1, wxPoint(x, y))
    , m_listener(listener)
    , m_bitmap(bitmap)
    , m_id(id)
    , m_info(info)
    , m_states(states)
    , m_horizontal(horizontal)
    , m_pressed(false)
    , m_mouseOver(false)
{
    hxassert((states == 2) || (states == 3));
    hxassert(bitmap != 0);
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    int width = bitmap->GetWidth();
    int height = bitmap->GetHeight();
    if (horizontal) {
        // The control is sized to one frame: a 90x30 horizontal strip with 3 states gives a 30x30
        // button.
        DoSetSize(-1, -1, width / states, height, 0);
    } else {
        DoSetSize(-1, -1, width, height / states, 0);
    }
}

Button::~Button() {}

int Button::frameOffset() const
{
    if (!m_mouseOver) {
        return 0;
    }
    // Over the button the offset picks frame 1, or frame 2 when pressed with three frames; a
    // 90-pixel strip gives 30 or 60. Away from the button it is frame 0, even while pressed.
    int strip = m_horizontal ? m_bitmap->GetWidth() : m_bitmap->GetHeight();
    if (m_pressed && m_states == 3) {
        return 2 * strip / 3;
    }
    return strip / m_states;
}

void Button::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    int offset = frameOffset();
    wxRect frame = m_horizontal ? wxRect(offset, 0, m_bitmap->GetWidth() / m_states, m_bitmap->GetHeight())
                                : wxRect(0, offset, m_bitmap->GetWidth(), m_bitmap->GetHeight() / m_states);
    dc.DrawBitmap(m_bitmap->GetSubBitmap(frame), 0, 0, false);
}

void Button::eventOnLeftDown(wxMouseEvent&)
{
    m_pressed = true;
    Refresh(true, nullptr);
}

void Button::eventOnLeftUp(wxMouseEvent& event)
{
    // The toolkit delivers the release to the pressed window wherever the
    // pointer is; only a release over the button is a click.
    bool over = wxRect(GetClientSize()).Contains(event.GetPosition());
    m_pressed = false;
    if (over) {
        if (event.ShiftDown()) {
            m_listener->buttonShiftClicked(m_id);
        } else {
            m_listener->buttonClicked(m_id);
        }
    }
    Refresh(true, nullptr);
}

void Button::eventOnEnterWindow(wxMouseEvent& event)
{
    m_listener->buttonEntered(m_id);
    m_mouseOver = true;
    // Picks up a press that is still held when the pointer enters, so coming back with the button
    // down shows the pressed frame again.
    m_pressed = event.LeftIsDown();
    Refresh(true, nullptr);
    if (!m_info.empty()) {
        infoLabelShowTempText(m_info.utf8_string());
    }
}

void Button::eventOnLeaveWindow(wxMouseEvent&)
{
    m_listener->buttonLeft(m_id);
    m_mouseOver = false;
    Refresh(true, nullptr);
    if (!m_info.empty()) {
        infoLabelRevertTempText();
    }
}

} // namespace hx
