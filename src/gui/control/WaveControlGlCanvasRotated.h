#pragma once

#include "gui/control/WaveControlGlCanvas.h"

namespace hx {

// The waveform view with the axes swapped on screen: time runs downwards and
// the level runs from full left at the left edge to full right.
class WaveControlGlCanvasRotated : public WaveControlGlCanvas
{
public:
    // Toolkit thread.
    WaveControlGlCanvasRotated(wxWindow* parent, WaveControl* waveControl, int id, int const* attribList,
                               wxPoint const& pos, wxSize const& size, long style, wxString const& name,
                               wxPalette const& palette);
    ~WaveControlGlCanvasRotated() override;

    // Toolkit event thread: the screen operations with x and y exchanged.
    void drawGlVertex2f(float x, float y) override;
    void drawGlVertex2i(int x, int y) override;
    void appendVertex(std::vector<float>& to, float x, float y) override;
    wxPoint getMousePosition() override;
    void warpPointer(int x, int y) override;
};

} // namespace hx
