/*
 * Routes this display's mouse events to the MouseMovable drag and turns each value it is given
 * into text through the installed string converter. Values pass through a PendingValue: on the
 * toolkit thread they are stored at once, on any other they wait until the idle handler applies
 * them. storeValue writes m_value, which the drag also reads as its starting point, so a value
 * stored during a drag moves where the next motion begins.
 */
#include "gui/control/ParamDisplay.h"

#include "shared/HxAssert.h"

namespace hx {

// clang-format off
wxBEGIN_EVENT_TABLE(ParamDisplay, Label)
    EVT_LEFT_DOWN(ParamDisplay::eventOnMouseDownDispatch)
    EVT_RIGHT_DOWN(ParamDisplay::eventOnMouseDownDispatch)
    EVT_LEFT_UP(ParamDisplay::eventOnMouseUp)
    EVT_RIGHT_UP(ParamDisplay::eventOnMouseUp)
    EVT_MOUSE_CAPTURE_LOST(ParamDisplay::eventOnMouseCaptureLost)
    EVT_MOTION(ParamDisplay::eventOnMotion)
    EVT_IDLE(ParamDisplay::eventOnIdle)
wxEND_EVENT_TABLE()
    // clang-format on

    ParamDisplay::ParamDisplay(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y,
                               int width, int height, char const* const* xpm, int fontSize, wxAlignment alignment,
                               wxColour colourNormal, wxColour colourMouseOver, wxColour colourInactive,
                               wxColour colourInactiveMouseOver)
    : Label(globals, editor, parent, x, y, width, height, "--", xpm, fontSize, alignment, parameterId, 0, 0,
            colourNormal, colourMouseOver, colourInactive, colourInactiveMouseOver, false)
    , MouseMovable(globals, this)
    , m_stringConverter(nullptr)
{
    // Outside 0..1, so the first value always shows.
    m_value = -1.0f;
}

ParamDisplay::~ParamDisplay() {}

void ParamDisplay::setValue(float value)
{
    m_pending.applyOrStore(value, [this](float v) { storeValue(v); });
}

void ParamDisplay::storeValue(float value)
{
    // A converter must be installed with setStringConverter before the first value is stored.
    hxassert(m_stringConverter != 0);
    // NaN never compares equal, so a NaN is relabelled each time it arrives.
    if (value == m_value) {
        return;
    }
    m_value = value;
    // Host values are not trusted to lie in 0..1: the text is made from the
    // bounded value, the stored value is not touched.
    float shown = boundedHostValue(value);
    SetLabel(m_stringConverter(shown));
}

void ParamDisplay::applyPendingValue()
{
    m_pending.applyPending([this](float v) { storeValue(v); });
}

void ParamDisplay::eventOnMouseDown(wxMouseEvent& event)
{
    mouseDown(event);
}

void ParamDisplay::eventOnMouseUp(wxMouseEvent& event)
{
    mouseUp(event);
}

void ParamDisplay::eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event)
{
    mouseCaptureLost(event);
}

void ParamDisplay::eventOnMotion(wxMouseEvent& event)
{
    motion(event);
}

void ParamDisplay::eventOnIdle(wxIdleEvent& event)
{
    applyPendingValue();
    // Skip passes the idle event on to any further handlers.
    event.Skip();
}

} // namespace hx
