/*
 * Exchanges x and y in each of the five screen operations, so the base canvas's model-coordinate
 * logic draws and reads the pointer with time running downwards. Immediate-mode vertices go
 * straight to OpenGL with swapped arguments, while vertex arrays, pointer reads and warps call the
 * base with the pair exchanged.
 */
#include "gui/control/WaveControlGlCanvasRotated.h"

#include <GL/gl.h>

namespace hx {

WaveControlGlCanvasRotated::WaveControlGlCanvasRotated(wxWindow* parent, WaveControl* waveControl, int id,
                                                       int const* attribList, wxPoint const& pos, wxSize const& size,
                                                       long style, wxString const& name, wxPalette const& palette)
    : WaveControlGlCanvas(parent, waveControl, id, attribList, pos, size, style, name, palette)
{
}

WaveControlGlCanvasRotated::~WaveControlGlCanvasRotated() {}

void WaveControlGlCanvasRotated::drawGlVertex2f(float x, float y)
{
    glVertex2f(y, x);
}

void WaveControlGlCanvasRotated::drawGlVertex2i(int x, int y)
{
    glVertex2i(y, x);
}

void WaveControlGlCanvasRotated::appendVertex(std::vector<float>& to, float x, float y)
{
    WaveControlGlCanvas::appendVertex(to, y, x);
}

wxPoint WaveControlGlCanvasRotated::getMousePosition()
{
    wxPoint const screen = WaveControlGlCanvas::getMousePosition();
    // The exchange is its own inverse: screen (10, 40) reads as model (40, 10), and
    // warpPointer(40, 10) puts the pointer back at screen (10, 40).
    return wxPoint(screen.y, screen.x);
}

void WaveControlGlCanvasRotated::warpPointer(int x, int y)
{
    WaveControlGlCanvas::warpPointer(y, x);
}

} // namespace hx
