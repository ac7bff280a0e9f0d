#pragma once

#include "gui/base/PendingValue.h"
#include "gui/control/AudioControl.h"

#include <wx/bitmap.h>

namespace hx {

// A parameter with n positions side by side (n at least 2): a click or a drag
// with the left button picks the position under the pointer, and the frame of
// the skin image for that position shows. The host sees position i as
// i / (n - 1).
class HorizontalSwitch : public AudioControl
{
public:
    // Toolkit thread. `bitmap` holds n frames stacked vertically and belongs
    // to the bitmap cache. Throws std::invalid_argument for fewer than two
    // positions, or an image with fewer rows than positions.
    HorizontalSwitch(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y,
                     int valuesCount, wxBitmap* bitmap);
    ~HorizontalSwitch() override;

    using AudioControl::setValue;
    // Any thread. The position index as a float, bounded to the positions
    // (NaN as 0). On the toolkit thread the frame follows at once; on any
    // other the value waits for the toolkit thread.
    void setValue(float value) override;
    using AudioControl::getValue;
    // Toolkit thread.
    float getValue() override { return static_cast<float>(m_currentIndex); }
    using AudioControl::getValueRastered;
    // Any thread: host value (bounded to 0..1; NaN as 0) to position.
    float getValueRastered(float normalized) override;
    using AudioControl::getValueNormalized;
    // Any thread: position (bounded) to host value.
    float getValueNormalized(float value) override;
    // Toolkit thread: applies a value stored from another thread.
    void applyPendingValue() override;

    int getCurrentIndex() const { return m_currentIndex; }
    // The position a value selects: bounded to 0..n-1, NaN as 0.
    int indexFor(float value) const;

protected:
    void eventOnPaint(wxPaintEvent& event);
    void eventOnLeftDownOrMotion(wxMouseEvent& event);
    void eventOnIdle(wxIdleEvent& event);
    void storeValue(float value);

    wxBitmap* m_bitmap;
    int m_valuesCount;
    int m_currentIndex;
    int m_frameHeight;
    PendingValue m_pending;

private:
    static wxWindow* checkedParent(wxWindow* parent, int valuesCount, wxBitmap* bitmap);

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
