#include "gui/control/MouseMovable.h"

#include "gui/base/Mouse.h"
#include "gui/control/AudioControl.h"

#include <algorithm>
#include <cmath>

namespace hx {

MouseMovable::MouseMovable(Globals* globals, AudioControl* audioControl)
    : GlobalsProvider(globals)
    , m_value(0.0f)
    , m_audioControl(audioControl)
    , m_coarseStep(kCoarseStep)
    , m_fineStep(kFineStep)
    , m_dragging(false)
    , m_mouse(new Mouse)
{
}

MouseMovable::~MouseMovable()
{
    // A control deleted during a drag (the editor closed under the pointer)
    // must not leave the pointer hidden.
    if (m_dragging) {
        m_mouse->resetCursor();
        m_mouse->endRelative();
        m_dragging = false;
        // The owning window still exists: its toolkit part goes after this.
        if (m_audioControl->HasCapture()) {
            m_audioControl->ReleaseMouse();
        }
    }
    delete m_mouse;
    m_mouse = nullptr;
}

void MouseMovable::mouseDown(wxMouseEvent& event)
{
    if (m_dragging) {
        return;
    }
    m_audioControl->beginEdit();
    m_audioControl->CaptureMouse();
    m_dragging = true;
    m_mouse->hideCursor();
    if (event.ControlDown()) {
        m_audioControl->updateAudioEditor(0.5f);
    }
    m_mouse->beginRelative(m_audioControl, event.GetPosition());
}

void MouseMovable::motion(wxMouseEvent& event)
{
    if (!m_dragging) {
        return;
    }
    wxPoint delta = m_mouse->readMotion(m_audioControl, event.GetPosition());
    int d = -delta.y;
    if (d == 0) {
        return;
    }
    bool fine = event.ShiftDown() || (event.LeftIsDown() && event.RightIsDown());
    float step = fine ? m_fineStep : m_coarseStep;
    // The stored value may have come from the host outside 0..1 or as NaN;
    // the drag starts from what the control shows.
    float base = std::isnan(m_value) ? 0.0f : std::min(std::max(m_value, 0.0f), 1.0f);
    float v = base + static_cast<float>(d) * step;
    if (v < 0.0f) {
        v = 0.0f;
    } else {
        v = std::min(v, 1.0f);
    }
    m_audioControl->updateAudioEditor(v);
}

void MouseMovable::mouseUp(wxMouseEvent& event)
{
    if (!event.LeftIsDown() && !event.RightIsDown()) {
        releaseKnob();
    }
}

void MouseMovable::mouseCaptureLost(wxMouseCaptureLostEvent&)
{
    releaseKnob();
}

void MouseMovable::releaseKnob()
{
    endDrag(false);
}

void MouseMovable::endDrag(bool windowsGone)
{
    if (!m_dragging) {
        return;
    }
    m_mouse->resetCursor();
    m_mouse->endRelative();
    m_dragging = false;
    if (!windowsGone && m_audioControl->HasCapture()) {
        m_audioControl->ReleaseMouse();
    }
    m_audioControl->endEdit();
}

} // namespace hx
