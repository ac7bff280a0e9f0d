#pragma once

#include "gui/base/PendingValue.h"
#include "gui/control/AudioControl.h"
#include "gui/control/MouseMovable.h"

#include <wx/bitmap.h>

namespace hx {

// A parameter 0..1 shown as one frame of a filmstrip (frames of equal height
// stacked vertically, frame 0 for 0, the last for 1) and edited by vertical
// relative drag.
class Knob : public AudioControl, public MouseMovable
{
public:
    // Toolkit thread. The strips belong to the bitmap cache; the inactive one
    // may be null.
    Knob(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y, int frameHeight,
         wxBitmap* bitmapActive, wxBitmap* bitmapInactive);
    ~Knob() override;

    using AudioControl::setValue;
    // Any thread. On the toolkit thread the frame follows at once; on any
    // other the value waits for the toolkit thread (see PendingValue). A value
    // outside 0..1 is stored as given and shown clamped; NaN shows as 0.
    void setValue(float value) override;
    using AudioControl::getValue;
    // Toolkit thread.
    float getValue() override { return m_value; }
    // Toolkit thread: repaints, changed or not.
    void setActive(bool active) override;
    // Toolkit thread: applies a value stored from another thread.
    void applyPendingValue() override;
    // Toolkit thread: ends a drag that still runs.
    void endGesture(bool windowsGone) override { endDrag(windowsGone); }

    int getFrameOffset() const { return m_frameOffset; }
    // The frame a value shows: clamped to the strip, NaN as frame 0.
    int frameIndexFor(float value) const;

    // Toolkit event thread.
    virtual void eventOnMouseDown(wxMouseEvent& event);

protected:
    void eventOnPaint(wxPaintEvent& event);
    void eventOnMouseUp(wxMouseEvent& event);
    void eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void eventOnMotion(wxMouseEvent& event);
    void eventOnIdle(wxIdleEvent& event);
    void storeValue(float value);

    bool m_active;
    int m_heightOfOneImage;
    wxBitmap* m_bitmapActive;
    wxBitmap* m_bitmapInactive;
    int m_subBitmapCount;
    int m_frameOffset;
    PendingValue m_pending;

private:
    void eventOnMouseDownDispatch(wxMouseEvent& event) { eventOnMouseDown(event); }

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
