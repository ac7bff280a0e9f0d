/*
 * Shows a parameter with n positions as one of n frames stacked in a single bitmap. The
 * constructor checks the count and the image before the window exists, then sizes the control to
 * one frame. setValue either applies a host value at once or keeps it in a PendingValue, which
 * each idle event drains through applyPendingValue. storeValue maps the value to a position and
 * repaints only when that position changes. Left clicks and drags map the pointer's x to a
 * position and send it to the editor as one edit, and the two conversion methods map between host
 * values 0..1 and position indices.
 */
#include "gui/control/HorizontalSwitch.h"

#include <wx/dcbuffer.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(HorizontalSwitch, AudioControl)
    EVT_PAINT(HorizontalSwitch::eventOnPaint)
    EVT_LEFT_DOWN(HorizontalSwitch::eventOnLeftDownOrMotion)
    EVT_MOTION(HorizontalSwitch::eventOnLeftDownOrMotion)
    EVT_IDLE(HorizontalSwitch::eventOnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    namespace
{

    // Absorbs the rounding of i / (n - 1) in single precision.
    constexpr float kRasterEpsilon = 0.00001f;
    // The two bottom pixel rows of the control take no clicks.
    constexpr int kDeadRows = 2;

} // namespace

// Checked before the window exists, so a refused switch leaves nothing behind
// in the parent.
wxWindow* HorizontalSwitch::checkedParent(wxWindow* parent, int valuesCount, wxBitmap* bitmap)
{
    if (valuesCount < 2) {
        throw std::invalid_argument("HorizontalSwitch: needs at least two positions, got " +
                                    std::to_string(valuesCount));
    }
    // Requiring at least one row per position keeps m_frameHeight at 1 or more, so no frame is
    // empty and the control never gets zero height.
    if (bitmap == nullptr || bitmap->GetHeight() < valuesCount) {
        throw std::invalid_argument("HorizontalSwitch: the image needs one frame of at least one row per position");
    }
    return parent;
}

// checkedParent runs inside the base-class initializer, before AudioControl creates the window.
HorizontalSwitch::HorizontalSwitch(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x,
                                   int y, int valuesCount, wxBitmap* bitmap)
    : AudioControl(globals, editor, checkedParent(parent, valuesCount, bitmap), parameterId, wxPoint(x, y))
    , m_bitmap(bitmap)
    , m_valuesCount(valuesCount)
    , m_currentIndex(0)
    , m_frameHeight(bitmap->GetHeight() / valuesCount)
{
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    DoSetSize(-1, -1, m_bitmap->GetWidth(), m_frameHeight, 0);
    Refresh(true, nullptr);
}

HorizontalSwitch::~HorizontalSwitch() {}

int HorizontalSwitch::indexFor(float value) const
{
    if (std::isnan(value) || value <= 0.0f) {
        return 0;
    }
    if (value >= static_cast<float>(m_valuesCount - 1)) {
        return m_valuesCount - 1;
    }
    // Truncates toward the lower position: 1.7 selects position 1.
    return static_cast<int>(value);
}

void HorizontalSwitch::setValue(float value)
{
    m_pending.applyOrStore(value, [this](float v) { storeValue(v); });
}

void HorizontalSwitch::storeValue(float value)
{
    int index = indexFor(value);
    if (index != m_currentIndex) {
        m_currentIndex = index;
        Refresh(true, nullptr);
    }
}

void HorizontalSwitch::applyPendingValue()
{
    m_pending.applyPending([this](float v) { storeValue(v); });
}

float HorizontalSwitch::getValueRastered(float normalized)
{
    float bounded = boundedHostValue(normalized);
    // With n = 3, a host value of 0.5 gives (0.5 + 0.00001) * 2 = 1.00002, which is position 1.
    // Without the epsilon, a value a hair under 0.5 after rounding would give 0.99999, which is
    // position 0.
    int r = static_cast<int>((bounded + kRasterEpsilon) * static_cast<float>(m_valuesCount - 1));
    // The min keeps the result within the last position even when the epsilon pushes the product
    // past n - 1.
    return static_cast<float>(std::min(r, m_valuesCount - 1));
}

float HorizontalSwitch::getValueNormalized(float value)
{
    return static_cast<float>(indexFor(value)) / static_cast<float>(m_valuesCount - 1);
}

void HorizontalSwitch::eventOnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxRect frame(0, m_currentIndex * m_frameHeight, m_bitmap->GetWidth(), m_frameHeight);
    dc.DrawBitmap(m_bitmap->GetSubBitmap(frame), 0, 0, false);
}

void HorizontalSwitch::eventOnLeftDownOrMotion(wxMouseEvent& event)
{
    if (!event.LeftIsDown()) {
        return;
    }
    wxPoint position = event.GetPosition();
    // With 20-row frames, presses and drags at y 18 or 19 are ignored.
    if (position.y >= m_frameHeight - kDeadRows) {
        return;
    }
    // A drag that leaves the control sideways keeps selecting the outermost
    // position instead of an index beyond the positions.
    int index = position.x * m_valuesCount / m_bitmap->GetWidth();
    // With a 90-pixel image and 3 positions, x = 45 gives 45 * 3 / 90 = 1. Dragging out to x =
    // -100 gives -3, which is clamped to 0.
    index = std::min(std::max(index, 0), m_valuesCount - 1);
    // A drag that stays inside one position sends nothing, so it makes no edits.
    if (index == m_currentIndex) {
        return;
    }
    beginEdit();
    updateAudioEditor(static_cast<float>(index));
    endEdit();
}

// Each idle pass applies any value stored from another thread, then lets the other idle handlers
// run.
void HorizontalSwitch::eventOnIdle(wxIdleEvent& event)
{
    applyPendingValue();
    event.Skip();
}

} // namespace hx
