#pragma once

#include "shared/GlobalsProvider.h"

#include <wx/event.h>

namespace hx {

class AudioControl;
class Mouse;

// Mix-in of the drag-edited controls: a press opens one edit and hides the
// pointer, each vertical motion moves the value by a fixed step per pixel
// (up increases), the release of the last button or a lost capture shows the
// pointer and closes the edit. The pointer is read as relative motion, so a
// drag never stops at a screen edge. The owning control lists it as its
// second base and writes m_value whenever it stores a value.
class MouseMovable : public GlobalsProvider
{
public:
    // Toolkit thread. `audioControl` is the owning control (not owned).
    MouseMovable(Globals* globals, AudioControl* audioControl);
    MouseMovable(MouseMovable const&) = delete;
    MouseMovable& operator=(MouseMovable const&) = delete;
    // Toolkit thread. Ends a drag still running, so the pointer shows again.
    ~MouseMovable();

    // Toolkit event thread, from the owning control's handlers.
    void mouseDown(wxMouseEvent& event);
    void motion(wxMouseEvent& event);
    void mouseUp(wxMouseEvent& event);
    void mouseCaptureLost(wxMouseCaptureLostEvent& event);
    // Toolkit event thread: ends a drag; nothing when none runs.
    void releaseKnob();
    // Toolkit thread: ends a drag as releaseKnob does; with `windowsGone`
    // (see AudioControl::endGesture) the capture is left to the server, which
    // ended it with the window.
    void endDrag(bool windowsGone);

    bool isDragging() const { return m_dragging; }

    // Value change per pixel of vertical motion: 200 pixels sweep 0..1.
    static constexpr float kCoarseStep = 0.005f;
    // With Shift or both buttons held: one twentieth of the coarse step.
    static constexpr float kFineStep = 0.00025f;

protected:
    float m_value;
    AudioControl* m_audioControl;
    float m_coarseStep;
    float m_fineStep;
    bool m_dragging;
    Mouse* m_mouse;
};

} // namespace hx
