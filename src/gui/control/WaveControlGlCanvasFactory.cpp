/*
 * Builds the waveform control's view, choosing the rotated or the plain canvas, and keeps one
 * default factory for the whole process.
 */
#include "gui/control/WaveControlGlCanvasFactory.h"

#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvas.h"
#include "gui/control/WaveControlGlCanvasRotated.h"

namespace hx {

WaveControlGlCanvas* WaveControlGlCanvasFactory::createCanvas(WaveControl* waveControl, bool rotated,
                                                              int const* attribList, wxSize size)
{
    if (rotated) {
        // Both forms get the control as parent window and as model; they differ only in the screen
        // operations they override.
        return new WaveControlGlCanvasRotated(waveControl, waveControl, -1, attribList, wxDefaultPosition, size, 0,
                                              "GLCanvas", wxNullPalette);
    }
    return new WaveControlGlCanvas(waveControl, waveControl, -1, attribList, wxDefaultPosition, size, 0, "GLCanvas",
                                   wxNullPalette);
}

WaveControlGlCanvasFactory* WaveControlGlCanvasFactory::getDefault()
{
    // A function-local static, made on the first call and destroyed at program exit, so the
    // returned pointer must never be deleted.
    static WaveControlGlCanvasFactory s_factory;
    return &s_factory;
}

} // namespace hx
