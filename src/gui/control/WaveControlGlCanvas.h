#pragma once

#include <wx/glcanvas.h>

#include <vector>

namespace hx {

class Mouse;
class WaveControl;

// The OpenGL view of the waveform control: draws the visible wave and turns
// pointer gestures into point edits. A left press on empty space in the period
// adds a point of type 1, a right press one of type 3; a left press on a point
// grabs it and dragging moves it between its neighbours, hopping over one when
// the pointer travels far enough past it; a right press on a point steps its
// type 1, 2, 3 and then removes it. All logic is in model coordinates; the
// rotated form swaps the axes in the four virtual screen operations.
class WaveControlGlCanvas : public wxGLCanvas
{
public:
    // Toolkit thread.
    WaveControlGlCanvas(wxWindow* parent, WaveControl* waveControl, int id, int const* attribList, wxPoint const& pos,
                        wxSize const& size, long style, wxString const& name, wxPalette const& palette);
    WaveControlGlCanvas(WaveControlGlCanvas const&) = delete;
    WaveControlGlCanvas& operator=(WaveControlGlCanvas const&) = delete;
    // Toolkit thread. Ends a drag in progress: capture released, pointer
    // shown, read-out reverted, the held point let go.
    ~WaveControlGlCanvas() override;

    // Toolkit event thread.
    bool ProcessEvent(wxEvent& event) override;

    // Toolkit event thread: the drawing order.
    virtual void drawElements();
    virtual void drawGlVertex2f(float x, float y);
    virtual void drawGlVertex2i(int x, int y);
    // Appends the vertex (x, y) to a vertex array, in screen order.
    virtual void appendVertex(std::vector<float>& to, float x, float y);
    // The pointer position in model coordinates.
    virtual wxPoint getMousePosition();
    // Moves the pointer to the model position (x, y).
    virtual void warpPointer(int x, int y);

    // Toolkit event thread. Handlers of the event table.
    void eventOnLeftDown(wxMouseEvent& event);
    void eventOnRightDown(wxMouseEvent& event);
    void eventOnMouseUp(wxMouseEvent& event);
    void eventOnMouseCaptureLost(wxMouseCaptureLostEvent& event);
    void eventOnMotion(wxMouseEvent& event);
    void eventOnLeaveWindow(wxMouseEvent& event);
    void eventOnPaint(wxPaintEvent& event);
    void eventOnEraseBackground(wxEraseEvent& event);

    // Toolkit event thread.
    void beginMove();
    void endMove();
    void releaseMouse();
    // Toolkit thread: lets go of a held point without touching the pointer's
    // position; with `windowsGone` (see AudioControl::endGesture) only the
    // pointer shows again.
    void endGesture(bool windowsGone);

    // Toolkit thread, inside a paint.
    void updateCanGlLineSmooth();
    void drawGrid();
    void drawSpectrograph(int wave);
    void drawCrosshairs();
    void drawTrace(int wave);
    void drawCircle(float x, float y, float radius);
    void drawLine(int x1, int y1, int x2, int y2);

    // The read-out of the dragged point's position and level.
    wxString getCrosshairText() const;

    // Toolkit thread. When enabled, every painted frame is read back (RGBA,
    // bottom row first) before it is shown.
    void setReadBackEnabled(bool enabled) { m_readBackEnabled = enabled; }
    // The colour of the window pixel (x, y), (0, 0) top left, from the last
    // frame read back; black outside it or before the first.
    wxColour getReadBackPixel(int x, int y) const;
    // Frames painted and frames skipped for an OpenGL error.
    int getPaintCount() const { return m_paintCount; }
    // The processor time (all threads of the process: a software renderer
    // draws on threads of its own) that the last shown frame took, in
    // seconds; 0 before the first.
    double getLastPaintCpuSeconds() const { return m_lastPaintCpuSeconds; }
    int getSkippedFrameCount() const { return m_skippedFrameCount; }

    bool m_canGlLineSmooth;

protected:
    // The renderer's vendor string; null when there is no current context.
    virtual char const* getGlVendor();
    // The next pending OpenGL error flag (0 when none).
    virtual unsigned int readGlError();
    WaveControl* m_waveControl;
    Mouse* m_mouse;
    wxGLContext* m_glContext;

private:
    // Draws the time lines first..last of a group (0 = the start position),
    // the position accumulating the step in single precision.
    void drawTimeLines(float start, float step, int first, int last);
    void drawLevelLines(float start, float step, int first, int last);
    void drawBrackets(float gx, float gy, float distance);
    // The trace's translucent sample points, from m_pointCloud.
    void drawPointCloud();
    // The segments gathered in m_lines, in the current colour; empties it.
    void drawLines();
    // Two floats a vertex, in draws of at most `perDraw` vertices.
    void drawVertexArray(std::vector<float> const& vertices, unsigned int mode, int perDraw);
    // Lets go of a held point without touching the pointer position.
    void abandonDrag(bool windowsGone);
    // Clears the pending error flags and returns the first (0 when none). A
    // lost context may report its error on every read, so the reads are
    // bounded and the paint never spins.
    unsigned int drainGlErrors();

    // The read-out last sent to the information line during this drag.
    wxString m_shownCrosshairText;
    bool m_readBackEnabled;
    std::vector<unsigned char> m_readBack;
    // Kept between frames: the trace's sample points, two floats each.
    std::vector<float> m_pointCloud;
    // The grid's segments of one colour, two vertices each.
    std::vector<float> m_lines;
    int m_readBackWidth;
    int m_readBackHeight;
    int m_paintCount;
    double m_lastPaintCpuSeconds = 0.0;
    int m_skippedFrameCount;

    wxDECLARE_EVENT_TABLE();
};

} // namespace hx
