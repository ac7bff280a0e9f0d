#pragma once

#include <wx/gdicmn.h>

namespace hx {

class WaveControl;
class WaveControlGlCanvas;

// Makes the waveform control's view. The control holds one; the default makes
// the plain or the rotated form, a test may make an instrumented one.
class WaveControlGlCanvasFactory
{
public:
    virtual ~WaveControlGlCanvasFactory() {}
    // Toolkit thread. The view is a child of the control, with the control as
    // its model, id -1, the default position, the given size, style 0 and the
    // name "GLCanvas".
    virtual WaveControlGlCanvas* createCanvas(WaveControl* waveControl, bool rotated, int const* attribList,
                                              wxSize size);

    // The factory a control uses when it is given none.
    static WaveControlGlCanvasFactory* getDefault();
};

} // namespace hx
