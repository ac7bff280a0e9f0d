#pragma once

#include "gui/base/PendingValue.h"
#include "gui/control/Label.h"
#include "gui/control/MouseMovable.h"
#include "gui/control/StringConverter.h"

namespace hx {

// A parameter 0..1 shown as text (through a value-to-text function) and
// edited by vertical relative drag. Shows "--" until its first value.
class ParamDisplay : public Label, public MouseMovable
{
public:
    // Toolkit thread.
    ParamDisplay(Globals* globals, AudioEditor* editor, wxWindow* parent, int parameterId, int x, int y, int width,
                 int height, char const* const* xpm, int fontSize, wxAlignment alignment, wxColour colourNormal,
                 wxColour colourMouseOver, wxColour colourInactive, wxColour colourInactiveMouseOver);
    ~ParamDisplay() override;

    // Toolkit thread.
    void setStringConverter(StringConverter converter) { m_stringConverter = converter; }

    using Label::setValue;
    // Any thread. On the toolkit thread the text follows at once; on any other
    // the value waits for the toolkit thread. A value outside 0..1 is stored
    // as given and shown clamped; NaN shows as 0.
    void setValue(float value) override;
    using Label::getValue;
    // Toolkit thread.
    float getValue() override { return m_value; }
    // Toolkit thread: applies a value stored from another thread.
    void applyPendingValue() override;
    // Toolkit thread: ends a drag that still runs.
    void endGesture(bool windowsGone) override { endDrag(windowsGone); }

    // Toolkit event thread.
    virtual void eventOnMouseDown(wxMouseEvent& event);

protected:
    void eventOnMouseUp(wxMouseEvent& event);
    void eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void eventOnMotion(wxMouseEvent& event);
    void eventOnIdle(wxIdleEvent& event);
    void storeValue(float value);

    StringConverter m_stringConverter;
    PendingValue m_pending;

private:
    void eventOnMouseDownDispatch(wxMouseEvent& event) { eventOnMouseDown(event); }

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
