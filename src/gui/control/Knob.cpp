/*
 * Shows a 0..1 parameter as one frame of a vertical strip. The constructor derives the frame count
 * from the strip height. Host values go through setValue, which applies them at once or stores
 * them in a PendingValue that idle events drain. storeValue repaints only when the shown frame
 * changes. Mouse events go to the MouseMovable drag handlers in press, motion, release order, and
 * painting picks the active or inactive strip.
 */
#include "gui/control/Knob.h"

#include "shared/HxAssert.h"

#include <wx/dcbuffer.h>

#include <cmath>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(Knob, AudioControl)
    EVT_PAINT(Knob::eventOnPaint)
    EVT_LEFT_DOWN(Knob::eventOnMouseDownDispatch)
    EVT_RIGHT_DOWN(Knob::eventOnMouseDownDispatch)
    EVT_LEFT_UP(Knob::eventOnMouseUp)
    EVT_RIGHT_UP(Knob::eventOnMouseUp)
    EVT_MOUSE_CAPTURE_LOST(Knob::eventOnMouseCaptureLost)
    EVT_MOTION(Knob::eventOnMotion)
    EVT_IDLE(Knob::eventOnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    Knob::Knob(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y, int frameHeight,
               wxBitmap* bitmapActive, wxBitmap* bitmapInactive)
    : AudioControl(globals, editor, parent, parameterId, wxPoint(x, y))
    , MouseMovable(globals, this)
    , m_active(true)
    , m_heightOfOneImage(frameHeight)
    , m_bitmapActive(bitmapActive)
    , m_bitmapInactive(bitmapInactive)
    , m_subBitmapCount(0)
    , m_frameOffset(0)
{
    hxassert(bitmapActive != 0);
    hxassert(frameHeight > 0);
    // For example, a 3200-row strip with 64-row frames gives 50 frames, and the next assertion
    // requires an exact multiple.
    m_subBitmapCount = m_bitmapActive->GetHeight() / m_heightOfOneImage;
    hxassert(m_subBitmapCount * m_heightOfOneImage == m_bitmapActive->GetHeight());
    hxassert((m_bitmapInactive == NULL) || (m_bitmapActive->GetWidth() == m_bitmapInactive->GetWidth()));
    hxassert((m_bitmapInactive == NULL) || (m_bitmapActive->GetHeight() == m_bitmapInactive->GetHeight()));
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    DoSetSize(-1, -1, m_bitmapActive->GetWidth(), m_heightOfOneImage, 0);
    Refresh(true, nullptr);
}

Knob::~Knob() {}

int Knob::frameIndexFor(float value) const
{
    // Host values are not trusted to lie in 0..1: the frame is bounded, the
    // stored value is not touched.
    if (std::isnan(value) || value <= 0.0f) {
        return 0;
    }
    // Only a value of 1 or more reaches the last frame.
    if (value >= 1.0f) {
        return m_subBitmapCount - 1;
    }
    // With 50 frames, 0.5 gives 0.5 * 49 = 24.5, which truncates to frame 24.
    return static_cast<int>(value * static_cast<float>(m_subBitmapCount - 1));
}

void Knob::setValue(float value)
{
    m_pending.applyOrStore(value, [this](float v) { storeValue(v); });
}

void Knob::storeValue(float value)
{
    // A NaN never equals m_value, so it is stored again each time it arrives.
    if (value == m_value) {
        return;
    }
    m_value = value;
    int offset = frameIndexFor(value) * m_heightOfOneImage;
    // Values that fall within the same frame change m_value but cause no repaint.
    if (offset != m_frameOffset) {
        m_frameOffset = offset;
        Refresh(true, nullptr);
    }
}

void Knob::applyPendingValue()
{
    m_pending.applyPending([this](float v) { storeValue(v); });
}

void Knob::setActive(bool active)
{
    m_active = active;
    Refresh(true, nullptr);
}

void Knob::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    // Without an inactive strip an inactive knob keeps drawing the active one.
    wxBitmap* strip = (m_active || m_bitmapInactive == nullptr) ? m_bitmapActive : m_bitmapInactive;
    dc.DrawBitmap(strip->GetSubBitmap(wxRect(0, m_frameOffset, strip->GetWidth(), m_heightOfOneImage)), 0, 0, false);
}

// Both left and right presses reach this virtual through the table's dispatcher, so an override in
// a subclass receives both buttons.
void Knob::eventOnMouseDown(wxMouseEvent& event)
{
    mouseDown(event);
}

void Knob::eventOnMouseUp(wxMouseEvent& event)
{
    mouseUp(event);
}

// Forwarded so that a drag whose capture the toolkit took away still ends.
void Knob::eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event)
{
    mouseCaptureLost(event);
}

void Knob::eventOnMotion(wxMouseEvent& event)
{
    motion(event);
}

void Knob::eventOnIdle(wxIdleEvent& event)
{
    applyPendingValue();
    event.Skip();
}

} // namespace hx
