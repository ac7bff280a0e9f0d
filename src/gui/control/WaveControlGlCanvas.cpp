/*
 * The waveform view: an OpenGL canvas that draws the visible wave of its WaveControl (grid,
 * optional spectrum bars, drag crosshairs, signal trace and point markers) and turns pointer
 * presses, drags and releases into point edits on that control. Every canvas of the process draws
 * in one shared context, created by the first canvas and deleted with the last, so each paint sets
 * all the GL state it uses before drawing. A press on a point holds it (left) or steps its type
 * (right); a press on empty space inside the period inserts a point. Motion moves a held point,
 * bounded by its active neighbours, until a release, a lost capture or releaseMouse calls endMove;
 * abandonDrag drops the hold without warping the pointer. A paint whose GL calls raised an error
 * is dropped, and read-back, when enabled, copies each shown frame for getReadBackPixel.
 */
#include "gui/control/WaveControlGlCanvas.h"

#include "gui/base/Mouse.h"
#include "gui/control/WaveControl.h"
#include "shared/HxAssert.h"

#include <wx/dcclient.h>
#include <wx/utils.h>

#include <GL/gl.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>

#include <time.h>

namespace hx {

namespace {

// CPU time of the whole process in seconds, from the per-process clock; the paint handler
// subtracts two readings to get the CPU cost of one frame. If the clock call fails, now stays
// zeroed and the result is 0.
double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    // Seconds plus scaled nanoseconds: 3 s and 250000000 ns give 3.25.
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Degrees to radians as the markers compute it, in single precision.
constexpr float kDegreesToRadians = 0.01745328f;

// One rendering context for every waveform view of the process: a context
// of the software renderer holds its own compiled shaders and state, which
// each editor would otherwise pay for again. Every frame sets all the state
// it draws with, so the views can take turns in it. Toolkit thread only.
wxGLContext* s_sharedContext = nullptr;
// Number of live canvases using s_sharedContext; the destructor deletes the context when this
// drops to zero.
int s_canvasCount = 0;

// Index into a periodic signal of n samples, wrapped once into 0..n-1.
int wrapIndex(int index, int n)
{
    // The % already reduces any magnitude but keeps the dividend's sign: -3 % 8 is -3, which the
    // next line turns into 5, and 11 gives 3. n must be positive, which drawTrace checks before
    // calling.
    index %= n;
    return index < 0 ? index + n : index;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(WaveControlGlCanvas, wxGLCanvas)
    EVT_LEFT_DOWN(WaveControlGlCanvas::eventOnLeftDown)
    EVT_RIGHT_DOWN(WaveControlGlCanvas::eventOnRightDown)
    EVT_LEFT_UP(WaveControlGlCanvas::eventOnMouseUp)
    EVT_RIGHT_UP(WaveControlGlCanvas::eventOnMouseUp)
    EVT_MOUSE_CAPTURE_LOST(WaveControlGlCanvas::eventOnMouseCaptureLost)
    EVT_MOTION(WaveControlGlCanvas::eventOnMotion)
    EVT_LEAVE_WINDOW(WaveControlGlCanvas::eventOnLeaveWindow)
    EVT_PAINT(WaveControlGlCanvas::eventOnPaint)
    EVT_ERASE_BACKGROUND(WaveControlGlCanvas::eventOnEraseBackground)
wxEND_EVENT_TABLE()
    // clang-format on

    WaveControlGlCanvas::WaveControlGlCanvas(wxWindow* parent, WaveControl* waveControl, int id, int const* attribList,
                                             wxPoint const& pos, wxSize const& size, long style, wxString const& name,
                                             wxPalette const& palette)
    : wxGLCanvas(parent, id, attribList, pos, size, style, name, palette)
    , m_canGlLineSmooth(false)
    , m_waveControl(waveControl)
    , m_mouse(nullptr)
    , m_glContext(nullptr)
    , m_readBackEnabled(false)
    , m_readBackWidth(0)
    , m_readBackHeight(0)
    , m_paintCount(0)
    , m_skippedFrameCount(0)
{
    // Every handler below dereferences the control without a check.
    hxassert(waveControl != 0);
    // The first canvas creates the context against itself; every later canvas reuses it through
    // SetCurrent in its paint handler.
    if (s_sharedContext == nullptr) {
        s_sharedContext = new wxGLContext(this);
    }
    ++s_canvasCount;
    m_glContext = s_sharedContext;
    // Owned by this canvas and deleted in the destructor.
    m_mouse = new Mouse;
}

WaveControlGlCanvas::~WaveControlGlCanvas()
{
    // A hold still in progress is dropped first, with the windows still present, so capture is
    // released and the information line reverted.
    abandonDrag(false);
    delete m_mouse;
    m_mouse = nullptr;
    m_glContext = nullptr;
    // The last canvas deletes the context; a canvas made after that creates a fresh one in its
    // constructor.
    if (--s_canvasCount == 0) {
        delete s_sharedContext;
        s_sharedContext = nullptr;
    }
}

// The qualified call runs wxEvtHandler's own dispatch, through the event table above.
bool WaveControlGlCanvas::ProcessEvent(wxEvent& event)
{
    return wxEvtHandler::ProcessEvent(event);
}

void WaveControlGlCanvas::drawGlVertex2f(float x, float y)
{
    glVertex2f(x, y);
}

void WaveControlGlCanvas::drawGlVertex2i(int x, int y)
{
    glVertex2i(x, y);
}

// Handlers take the pointer's current position rather than the event's coordinates, converted from
// screen to client pixels.
wxPoint WaveControlGlCanvas::getMousePosition()
{
    return ScreenToClient(wxGetMousePosition());
}

void WaveControlGlCanvas::warpPointer(int x, int y)
{
    WarpPointer(x, y);
}

// Pointer handling.

void WaveControlGlCanvas::eventOnLeftDown(wxMouseEvent&)
{
    WaveControl* const model = m_waveControl;
    // A press while a point is held, such as the other button during a drag, is ignored so the
    // move keeps its point.
    if (model->m_pointIsClicked) {
        return;
    }
    // Selection always follows the wave that is shown.
    model->m_selectedWaveNumber = model->m_visibleWaveNumber;
    wxPoint const p = getMousePosition();
    model->m_selectedPointNumber = model->getNearestPoint(model->m_selectedWaveNumber, p.x, p.y);
    // A point under the pointer is held; the refresh redraws its brackets at the held size.
    if (model->m_selectedPointNumber >= 0) {
        model->m_pointIsClicked = true;
        Refresh(true, nullptr);
    } else if (model->m_marginX <= p.x && p.x < model->m_width - model->m_marginX) {
        model->insertWavePoint(model->m_selectedWaveNumber, p.x, p.y, 1);
    }
    // beginMove acts only if the press left a point held.
    beginMove();
}

void WaveControlGlCanvas::eventOnRightDown(wxMouseEvent&)
{
    WaveControl* const model = m_waveControl;
    if (model->m_pointIsClicked) {
        return;
    }
    model->m_selectedWaveNumber = model->m_visibleWaveNumber;
    wxPoint const p = getMousePosition();
    int const wave = model->m_selectedWaveNumber;
    int const point = model->getNearestPoint(wave, p.x, p.y);
    model->m_selectedPointNumber = point;
    // Empty space takes a type 3 point; here the right border pixel itself is included.
    if (point < 0) {
        if (model->m_marginX <= p.x && p.x <= model->m_width - model->m_marginX) {
            model->insertWavePoint(wave, p.x, p.y, 3);
            beginMove();
        }
        return;
    }
    // 1 -> 2 -> 3 -> removed.
    int const type = model->paramTypeToWaveType(model->m_pointType[wave][point]);
    // Types at or above 3 wrap to 0. A right press on a point never starts a drag, so the hold
    // flag is cleared at once.
    int const next = type >= 3 ? 0 : type + 1;
    model->updateAudioEditorType(wave, point, model->waveTypeToParamType(next));
    model->m_pointIsClicked = false;
}

void WaveControlGlCanvas::beginMove()
{
    // A press that left no point held takes no capture and keeps the cursor.
    if (!m_waveControl->m_pointIsClicked) {
        return;
    }
    // Capture keeps motion and release events coming here while the pointer is outside the view;
    // the cursor stays hidden until endMove resets it.
    CaptureMouse();
    m_mouse->hideCursor();
    // Baseline for the next motion event's per-axis change test.
    m_waveControl->m_lastMousePosition = getMousePosition();
}

void WaveControlGlCanvas::eventOnMotion(wxMouseEvent&)
{
    WaveControl* const model = m_waveControl;
    wxPoint const p = getMousePosition();
    int const w = model->m_selectedWaveNumber;
    // Without a held point, motion only moves the hover highlight, refreshing just when the
    // nearest point changes.
    if (!model->m_pointIsClicked) {
        int const nearest = model->getNearestPoint(w, p.x, p.y);
        if (nearest != model->m_selectedPointNumber) {
            model->m_selectedPointNumber = nearest;
            Refresh(true, nullptr);
        }
        return;
    }
    int const k = model->m_selectedPointNumber;
    // The active points on each side bound the move: the held point cannot pass them except by the
    // hop below.
    int const left = model->getLeftPointNumber(w, k);
    int const right = model->getRightPointNumber(w, k);
    float x = model->m_pointX[w][k];
    float y = model->m_pointY[w][k];
    // X is sent only when the pointer's x changed and Y only when its y changed, so a purely
    // vertical drag never resends X.
    if (p.x != model->m_lastMousePosition.x) {
        // Pixel and grid arithmetic in 64 bits: a neighbour stored far outside
        // the period saturates to the integer range.
        long long const px = p.x;
        long long const gR =
            right >= 0 ? WaveControl::toIntSaturated(model->paramXToGuiX(model->m_pointX[w][right])) : 0;
        long long const gL = left >= 0 ? WaveControl::toIntSaturated(model->paramXToGuiX(model->m_pointX[w][left])) : 0;
        long long const hop = model->m_hopDistance;
        long long const replace = model->m_replaceOffset;
        // Past the right neighbour: more than m_hopDistance pixels past, and the neighbour not on
        // the last grid step, the point lands one step beyond it and the pointer jumps to
        // m_replaceOffset pixels left of it; otherwise the point stops one step before it. A
        // neighbour on step 4096 gives 4097/8192 after a hop, 4095/8192 when held back.
        if (right >= 0 && gR < px) {
            long long const step = model->paramXToWaveX(model->m_pointX[w][right]);
            if (px > gR + hop && step != WaveControl::GRID_STEPS - 1) {
                x = static_cast<float>(step + 1) * (1.0f / static_cast<float>(WaveControl::GRID_STEPS));
                warpPointer(WaveControl::toIntSaturated(static_cast<double>(gR - replace)), p.y);
            } else {
                x = static_cast<float>(step - 1) * (1.0f / static_cast<float>(WaveControl::GRID_STEPS));
            }
        } else if (left >= 0 && gL > px) {
            long long const step = model->paramXToWaveX(model->m_pointX[w][left]);
            if (px < gL - hop && step != 0) {
                x = static_cast<float>(step - 1) * (1.0f / static_cast<float>(WaveControl::GRID_STEPS));
                warpPointer(WaveControl::toIntSaturated(static_cast<double>(gL + replace)), p.y);
            } else {
                x = static_cast<float>(step + 1) * (1.0f / static_cast<float>(WaveControl::GRID_STEPS));
            }
        } else {
            // Between the neighbours the pointer maps straight to a parameter X, clamped to
            // 0..m_maxX.
            x = model->guiXToParamX(p.x);
            if (x < 0.0f) {
                x = 0.0f;
            } else if (x > model->m_maxX) {
                x = model->m_maxX;
            }
        }
        // Each changed coordinate goes to the host as its own edit.
        model->updateAudioEditorX(w, k, x);
    }
    if (p.y != model->m_lastMousePosition.y) {
        y = model->guiYToParamY(p.y);
        model->updateAudioEditorY(w, k, y);
    }
    // The crosshair shows the values just sent, or the stored ones for an axis that did not
    // change; drawCrosshairs reads them on the next paint.
    model->m_crosshairX = x;
    model->m_crosshairY = y;
    model->m_showCrosshairs = true;
    model->m_lastMousePosition = p;
}

void WaveControlGlCanvas::eventOnMouseUp(wxMouseEvent& event)
{
    // A move ends only once both buttons are up, so a drag with both pressed lasts until the last
    // one is released.
    if (!event.LeftIsDown() && !event.RightIsDown() && m_waveControl->m_pointIsClicked) {
        endMove();
    }
}

void WaveControlGlCanvas::eventOnMouseCaptureLost(wxMouseCaptureLostEvent&)
{
    // Losing capture to another window ends the move the same way as a release.
    if (m_waveControl->m_pointIsClicked) {
        endMove();
    }
}

void WaveControlGlCanvas::releaseMouse()
{
    if (m_waveControl->m_pointIsClicked) {
        endMove();
    }
}

void WaveControlGlCanvas::endMove()
{
    WaveControl* const model = m_waveControl;
    // Callers check the hold flag first, so this runs only for a held point.
    hxassert(model->m_pointIsClicked);
    int const w = model->m_selectedWaveNumber;
    int const k = model->m_selectedPointNumber;
    // The hidden pointer may have hopped away from the point; it is put back on the point's final
    // position before the cursor is shown again.
    warpPointer(WaveControl::toIntSaturated(model->paramXToGuiX(model->m_pointX[w][k])),
                WaveControl::toIntSaturated(model->paramYToGuiY(model->m_pointY[w][k])));
    m_mouse->resetCursor();
    // Capture may already be gone when this runs after a capture-lost event.
    if (HasCapture()) {
        ReleaseMouse();
    }
    model->m_showCrosshairs = false;
    Refresh(true, nullptr);
    model->infoLabelRevertTempText();
    m_shownCrosshairText.clear();
    // Cleared last, after the pointer warp and label revert, which both read the held point's
    // state.
    model->m_pointIsClicked = false;
}

void WaveControlGlCanvas::endGesture(bool windowsGone)
{
    abandonDrag(windowsGone);
}

void WaveControlGlCanvas::abandonDrag(bool windowsGone)
{
    // Unlike endMove, this neither warps the pointer nor asks for a refresh.
    WaveControl* const model = m_waveControl;
    if (!model->m_pointIsClicked) {
        return;
    }
    m_mouse->resetCursor();
    // With windowsGone, the capture release and the label revert are skipped: the windows they
    // would touch no longer exist.
    if (!windowsGone && HasCapture()) {
        ReleaseMouse();
    }
    // The crosshairs are shown only after a motion event during the hold, so a press with no drag
    // set no text to revert.
    bool const readOutShown = model->m_showCrosshairs;
    model->m_showCrosshairs = false;
    model->m_pointIsClicked = false;
    if (readOutShown && !windowsGone) {
        model->infoLabelRevertTempText();
    }
    m_shownCrosshairText.clear();
}

void WaveControlGlCanvas::eventOnLeaveWindow(wxMouseEvent&)
{
    // Leaving the view clears the hover highlight unless a point is held, and refreshes only when
    // one was highlighted.
    if (!m_waveControl->m_pointIsClicked && m_waveControl->m_selectedPointNumber != -1) {
        m_waveControl->m_selectedPointNumber = -1;
        Refresh(true, nullptr);
    }
}

// Left empty so the toolkit paints no background under the GL frame.
void WaveControlGlCanvas::eventOnEraseBackground(wxEraseEvent&) {}

// Drawing.

char const* WaveControlGlCanvas::getGlVendor()
{
    // Null means no usable context is current; the paint handler then skips the frame.
    return reinterpret_cast<char const*>(glGetString(GL_VENDOR));
}

unsigned int WaveControlGlCanvas::readGlError()
{
    return glGetError();
}

// glGetError returns and clears one flag per call, so this reads until GL_NO_ERROR and returns the
// first error found, or GL_NO_ERROR when there was none.
unsigned int WaveControlGlCanvas::drainGlErrors()
{
    // An implementation keeps at most one flag per error kind; a few more
    // reads than kinds exist cover every honest case.
    constexpr int kMaxReads = 16;
    unsigned int first = GL_NO_ERROR;
    for (int i = 0; i < kMaxReads; ++i) {
        unsigned int const error = readGlError();
        if (error == GL_NO_ERROR) {
            break;
        }
        if (first == GL_NO_ERROR) {
            first = error;
        }
    }
    return first;
}

void WaveControlGlCanvas::eventOnPaint(wxPaintEvent&)
{
    // A wxPaintDC is made on every paint, even one that draws nothing, as wxWidgets requires of
    // paint handlers.
    wxPaintDC dc(this);
    if (!IsShown() || !IsShownOnScreen()) {
        return;
    }
    double const startCpu = processCpuSeconds();
    // No frame without a current context and a reported vendor.
    if (!SetCurrent(*m_glContext) || getGlVendor() == nullptr) {
        return;
    }
    // Errors left by earlier users of the context are not this frame's.
    drainGlErrors();
    wxSize const size = m_waveControl->getRealSize();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    // All state is set again on each paint because other views use the same context between
    // frames.
    glEnable(GL_POINT_SMOOTH);
    glHint(GL_POINT_SMOOTH_HINT, GL_NICEST);
    glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glViewport(0, 0, size.x, size.y);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel, origin at the top left, y growing downwards to match model coordinates:
    // a size of 400 by 200 puts y 0 at the top and 200 at the bottom.
    glOrtho(0, size.x, size.y, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Once, and the colour only: nothing tests depth.
    glClear(GL_COLOR_BUFFER_BIT);
    drawElements();
    unsigned int const error = drainGlErrors();
    if (error != GL_NO_ERROR) {
        // A broken frame is dropped, not shown; the next paint tries again.
        std::fprintf(stderr, "Waveform view: OpenGL error 0x%x, frame skipped\n", error);
        ++m_skippedFrameCount;
        return;
    }
    // Read before SwapBuffers, from the back buffer that holds this frame; an alignment of 1 packs
    // each row as exactly width times 4 bytes.
    if (m_readBackEnabled) {
        m_readBack.resize(static_cast<size_t>(size.x) * static_cast<size_t>(size.y) * 4);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, m_readBack.data());
        m_readBackWidth = size.x;
        m_readBackHeight = size.y;
    }
    // Counts only frames that were shown.
    ++m_paintCount;
    SwapBuffers();
    // The CPU cost of the last shown frame; skipped frames leave it unchanged.
    m_lastPaintCpuSeconds = processCpuSeconds() - startCpu;
}

wxColour WaveControlGlCanvas::getReadBackPixel(int x, int y) const
{
    // Outside the copied frame, or before any read-back, the answer is black.
    if (x < 0 || y < 0 || x >= m_readBackWidth || y >= m_readBackHeight) {
        return wxColour(0, 0, 0);
    }
    // GL rows start at the bottom: with height 200, y 0 reads row 199.
    size_t const row = static_cast<size_t>(m_readBackHeight - 1 - y);
    unsigned char const* pixel = &m_readBack[(row * static_cast<size_t>(m_readBackWidth) + static_cast<size_t>(x)) * 4];
    return wxColour(pixel[0], pixel[1], pixel[2]);
}

void WaveControlGlCanvas::drawElements()
{
    WaveControl* const model = m_waveControl;
    // Grid, spectrum and crosshairs draw without line smoothing; it is switched on only for the
    // trace and markers, and only where updateCanGlLineSmooth allows it.
    updateCanGlLineSmooth();
    glDisable(GL_LINE_SMOOTH);
    drawGrid();
    if (model->m_showSpectrograph) {
        drawSpectrograph(model->m_visibleWaveNumber);
    }
    drawCrosshairs();
    if (m_canGlLineSmooth) {
        glEnable(GL_LINE_SMOOTH);
    }
    drawTrace(model->m_visibleWaveNumber);
}

void WaveControlGlCanvas::updateCanGlLineSmooth()
{
    char const* vendor = getGlVendor();
    // Case-insensitive search; a null vendor gives an empty string and no smoothing.
    std::string lower = vendor != nullptr ? vendor : "";
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    m_canGlLineSmooth = lower.find("nvidia") != std::string::npos;
}

void WaveControlGlCanvas::appendVertex(std::vector<float>& to, float x, float y)
{
    to.push_back(x);
    to.push_back(y);
}

void WaveControlGlCanvas::drawPointCloud()
{
    // A software renderer walks every vertex of a draw each time its
    // primitive queue fills: one draw of thousands of smoothed points costs
    // the square of their number. Draws of a few hundred, in the same order,
    // give the same pixels at a fraction of the cost.
    constexpr int kPointsPerDraw = 256;
    drawVertexArray(m_pointCloud, GL_POINTS, kPointsPerDraw);
}

void WaveControlGlCanvas::drawVertexArray(std::vector<float> const& vertices, unsigned int mode, int perDraw)
{
    // The vector holds x, y pairs; an odd trailing float is dropped by the division.
    GLsizei const count = static_cast<GLsizei>(vertices.size() / 2);
    if (count == 0 || perDraw <= 0) {
        return;
    }
    glEnableClientState(GL_VERTEX_ARRAY);
    glVertexPointer(2, GL_FLOAT, 0, vertices.data());
    // 600 points at 256 per draw make draws of 256, 256 and 88 points.
    for (GLsizei first = 0; first < count; first += perDraw) {
        glDrawArrays(mode, first, std::min<GLsizei>(perDraw, count - first));
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

void WaveControlGlCanvas::drawLine(int x1, int y1, int x2, int y2)
{
    glBegin(GL_LINE_STRIP);
    drawGlVertex2i(x1, y1);
    drawGlVertex2i(x2, y2);
    glEnd();
}

void WaveControlGlCanvas::drawTimeLines(float start, float step, int first, int last)
{
    // Vertical lines run from marginY to height - marginY, at start + i * step for i from first to
    // last; lines before first are not drawn but still advance the position.
    int const top = m_waveControl->m_marginY;
    int const bottom = m_waveControl->m_height - m_waveControl->m_marginY;
    float position = start;
    for (int i = 0; i <= last; ++i) {
        if (i >= first) {
            int const x = WaveControl::toIntSaturated(position);
            appendVertex(m_lines, static_cast<float>(x), static_cast<float>(top));
            appendVertex(m_lines, static_cast<float>(x), static_cast<float>(bottom));
        }
        position += step;
    }
}

void WaveControlGlCanvas::drawLevelLines(float start, float step, int first, int last)
{
    // Horizontal lines span the whole width, margins included.
    int const width = m_waveControl->m_width;
    float position = start;
    for (int i = 0; i <= last; ++i) {
        if (i >= first) {
            int const y = WaveControl::toIntSaturated(position);
            appendVertex(m_lines, 0.0f, static_cast<float>(y));
            appendVertex(m_lines, static_cast<float>(width), static_cast<float>(y));
        }
        position += step;
    }
}

void WaveControlGlCanvas::drawLines()
{
    // One draw per colour: the grid's hundred lines, each a draw of its own,
    // cost a software renderer more than their pixels do.
    drawVertexArray(m_lines, GL_LINES, static_cast<int>(m_lines.size() / 2));
    m_lines.clear();
}

void WaveControlGlCanvas::drawGrid()
{
    WaveControl* const model = m_waveControl;
    int const mx = model->m_marginX;
    int const my = model->m_marginY;
    float const period = static_cast<float>(model->m_width - 2 * mx);
    float const range = static_cast<float>(model->m_height - 2 * my);
    float const left = static_cast<float>(mx);
    float const top = static_cast<float>(my);
    glLineWidth(1.0f);
    m_lines.clear();
    glColor3ub(248, 248, 248);
    // Finest layer: 1/64 of the period in time and 1/20 of the range in level, skipping the
    // borders (first = 1). With a 512-pixel period the time lines are 8 pixels apart. Each coarser
    // layer is drawn over the finer ones.
    drawTimeLines(left, period * 0.015625f, 1, 63);
    drawLevelLines(top, range / 20.0f, 1, 19);
    drawLines();
    glColor3ub(236, 236, 236);
    drawTimeLines(left, period * 0.0625f, 1, 15);
    drawLevelLines(top, range * 0.25f, 1, 3);
    drawLines();
    glColor3ub(205, 205, 205);
    drawTimeLines(left, period * 0.25f, 1, 3);
    // Level lines at the top, middle and bottom of the range (indices 0 to 2).
    drawLevelLines(top, range * 0.5f, 0, 2);
    drawLines();
    // The period borders get lines only when there are margins to set them apart.
    if (mx > 0) {
        glColor3ub(120, 120, 120);
        drawTimeLines(left, period, 0, 1);
        drawLines();
    }
    if (model->m_drawCenterLine) {
        glColor3ub(180, 180, 180);
        drawLine(0, model->m_height / 2, model->m_width, model->m_height / 2);
    }
}

void WaveControlGlCanvas::drawSpectrograph(int wave)
{
    WaveControl* const model = m_waveControl;
    // Real parts fill the first half of the data, imaginary parts the second; only the first half
    // of the bins is drawn. 1024 samples give 512 pairs and 256 bars, 10 pixels wide on a 12-pixel
    // pitch.
    float const* data = model->m_spektrograph[wave];
    if (data == nullptr) {
        return;
    }
    int const half = model->m_spektrographSamples[wave] / 2;
    int const count = half / 2;
    int const height = model->m_height;
    for (int i = 0; i < count; ++i) {
        float const re = data[i];
        float const im = data[half + i];
        float const power = static_cast<float>(static_cast<double>(re) * re + static_cast<double>(im) * im);
        // Zero power is special-cased, keeping log10 away from 0.
        float const level = power == 0.0f ? 0.0f : std::log10(std::sqrt(power));
        // The bar top is height * (1 - log10(magnitude) / 2): magnitude 1 gives an empty bar at
        // the bottom, 10 reaches half the height, 100 the top.
        int const top = WaveControl::toIntSaturated(static_cast<float>(height) * (level * -0.5f + 1.0f));
        int const x = 12 * i;
        glBegin(GL_QUAD_STRIP);
        glColor4ub(230, 230, 240, 120);
        glVertex2i(x, top);
        glVertex2i(x, height);
        glVertex2i(x + 10, top);
        glColor4ub(200, 180, 208, 120);
        glVertex2i(x + 10, height);
        glEnd();
        glColor3ub(190, 190, 195);
        drawLine(x, top, x + 10, top);
    }
}

wxString WaveControlGlCanvas::getCrosshairText() const
{
    WaveControl const* model = m_waveControl;
    // X as a step of the 8192 grid (0.5 gives 4096), Y mapped linearly onto valueMin..valueMax:
    // with -1..1, Y 0.75 reads 0.5.
    int const position = WaveControl::toIntSaturated(static_cast<float>(WaveControl::GRID_STEPS) * model->m_crosshairX);
    float const value = model->m_valueMin + (model->m_valueMax - model->m_valueMin) * model->m_crosshairY;
    // Unrotated, 4096 and 0.5 read "x: 4096, y: 0.50"; rotated, the value is shown as a pan.
    if (!model->m_rotated) {
        return wxString::Format("x: %d, y: %03.2f", position, value);
    }
    wxString text = wxString::Format("Position: %d\nPan: ", position);
    // Exactly 0.5 is centre; below 0.005 full right, below 0.5 right as 100 - 200v percent (0.25
    // gives "50R", 0.49 gives "02R"); above 0.995 full left, else left as 200v - 100 (0.75 gives
    // "50L").
    if (value == 0.5f) {
        text += "C";
    } else if (value < 0.005f) {
        text += "R";
    } else if (value < 0.5f) {
        text += wxString::Format("%02.fR", static_cast<double>(value * -200.0f + 100.0f));
    } else if (value > 0.995f) {
        text += "L";
    } else {
        text += wxString::Format("%02.0fL", static_cast<double>(200.0f * value - 100.0f));
    }
    return text;
}

void WaveControlGlCanvas::drawCrosshairs()
{
    WaveControl* const model = m_waveControl;
    if (!model->m_showCrosshairs) {
        return;
    }
    // The two crosshair lines span the whole view, margins included.
    int const gx = WaveControl::toIntSaturated(model->paramXToGuiX(model->m_crosshairX));
    int const gy = WaveControl::toIntSaturated(model->paramYToGuiY(model->m_crosshairY));
    glLineWidth(1.0f);
    glColor3ub(230, 200, 200);
    drawLine(gx, 0, gx, model->m_height);
    drawLine(0, gy, model->m_width, gy);
    // Setting a text refreshes the information line. Sent on every frame, it
    // would make each frame ask for the next: in a host that repaints its
    // whole window for that, the view, the buttons and the information line
    // would repaint without pause for as long as the drag lasts.
    wxString const text = getCrosshairText();
    if (text != m_shownCrosshairText) {
        // endMove and abandonDrag clear this copy, so the first text of the next drag is sent even
        // when it matches.
        m_shownCrosshairText = text;
        model->infoLabelShowTempText(text.utf8_string());
    }
}

void WaveControlGlCanvas::drawTrace(int wave)
{
    WaveControl* const model = m_waveControl;
    int const mx = model->m_marginX;
    int const my = model->m_marginY;
    int const width = model->m_width;
    int const height = model->m_height;
    int const period = width - 2 * mx;
    float const* signal = model->m_signal[wave];
    int const n = model->m_signalSamples[wave];
    bool const bypassed = model->m_pluginBypassed;
    glLineWidth(1.8f);
    glPointSize(1.8f);
    // Without a signal there is no trace to draw; the markers still are.
    if (signal != nullptr && n > 0 && period > 0) {
        // Samples per pixel and pixels per sample: 1025 samples over a 512-pixel period step 2
        // samples per pixel, 0.5 pixels per sample.
        float const step = static_cast<float>(n - 1) / static_cast<float>(period);
        float const inv = 1.0f / step;
        float const mid = static_cast<float>(height / 2);
        float const half = static_cast<float>((height - 2 * my) / 2);
        // Sample 1 lands at the top of the value range and -1 at its bottom; the index wraps, so
        // the margin strips below can run past either end of the signal.
        auto level = [&](int index) { return mid - half * signal[wrapIndex(index, n)]; };
        // A bypassed plugin draws the trace in grey.
        unsigned char const red = bypassed ? 173 : 100;
        unsigned char const green = bypassed ? 173 : 122;
        unsigned char const blue = bypassed ? 173 : 155;
        // The solid line is drawn only where smoothing is available; the faint point cloud is
        // always drawn, one point per sample.
        if (m_canGlLineSmooth) {
            glColor3ub(red, green, blue);
            glBegin(GL_LINE_STRIP);
            drawGlVertex2f(static_cast<float>(mx), level(0));
            float a = 0.0f;
            for (int i = 1; i <= period; ++i) {
                a += step;
                drawGlVertex2f(static_cast<float>(mx + i), level(WaveControl::toIntSaturated(a)));
            }
            glEnd();
        }
        glColor4ub(red, green, blue, 64);
        m_pointCloud.clear();
        // Points start half a pixel in and advance inv per sample, stopping at the right border or
        // after the last sample.
        float x = static_cast<float>(mx) + 0.5f;
        appendVertex(m_pointCloud, x, level(0));
        float const end = static_cast<float>(width - mx);
        for (int i = 1; i < n && x < end; ++i) {
            x += inv;
            appendVertex(m_pointCloud, x, level(i));
        }
        drawPointCloud();
        glColor3ub(210, 210, 210);
        // The next period begins beyond the right border...
        glBegin(GL_LINE_STRIP);
        drawGlVertex2f(static_cast<float>(width - mx), level(0));
        float a = 0.0f;
        for (int i = 1; i <= mx; ++i) {
            a += step;
            drawGlVertex2f(static_cast<float>(width - mx + i), level(WaveControl::toIntSaturated(a)));
        }
        glEnd();
        // ...and the previous one ends before the left border, walked
        // backwards from its last sample: the index steps down before use.
        glBegin(GL_LINE_STRIP);
        drawGlVertex2f(static_cast<float>(mx), level(0));
        float b = static_cast<float>(n);
        for (int i = 1; i <= mx - 1; ++i) {
            b -= step;
            drawGlVertex2f(static_cast<float>(mx - i), level(WaveControl::toIntSaturated(b)));
        }
        glEnd();
    }
    glLineWidth(1.0f);
    static unsigned char const s_colours[3][3] = {{209, 123, 123}, {156, 44, 44}, {128, 0, 0}};
    static unsigned char const s_greys[3] = {190, 148, 124};
    // Slots whose type is below 1 draw no marker; types 1 and 2 draw a ring of radius 2.5, type 3
    // a 6-pixel point, each in its own colour or grey when bypassed.
    for (int p = 0; p < WaveControl::POINT_COUNT; ++p) {
        int const type = model->paramTypeToWaveType(model->m_pointType[wave][p]);
        if (type < 1) {
            continue;
        }
        float const gx = model->paramXToGuiX(model->m_pointX[wave][p]);
        float const gy = model->paramYToGuiY(model->m_pointY[wave][p]);
        if (bypassed) {
            glColor3ub(s_greys[type - 1], s_greys[type - 1], s_greys[type - 1]);
        } else {
            glColor3ub(s_colours[type - 1][0], s_colours[type - 1][1], s_colours[type - 1][2]);
        }
        if (type < 3) {
            drawCircle(gx, gy, 2.5f);
        } else {
            glPointSize(6.0f);
            glBegin(GL_POINTS);
            drawGlVertex2f(gx, gy);
            glEnd();
        }
        // The highlighted point, hovered or held, gets brackets: 7 pixels out when hovered, 6 when
        // held.
        if (p == model->m_selectedPointNumber) {
            drawBrackets(gx, gy, model->m_pointIsClicked ? 6.0f : 7.0f);
        }
    }
}

void WaveControlGlCanvas::drawBrackets(float gx, float gy, float d)
{
    // Four L-shaped corners of a square of half-side d, each arm 4 pixels: d = 7 puts the corners
    // at 7 pixels out and the arm ends at 3.
    float const arm = 4.0f;
    glColor3ub(100, 0, 0);
    float const corners[4][3][2] = {
        {{gx - d, gy - d + arm}, {gx - d, gy - d}, {gx - d + arm, gy - d}},
        {{gx + d - arm, gy - d}, {gx + d, gy - d}, {gx + d, gy - d + arm}},
        {{gx + d, gy + d - arm}, {gx + d, gy + d}, {gx + d - arm, gy + d}},
        {{gx - d + arm, gy + d}, {gx - d, gy + d}, {gx - d, gy + d - arm}},
    };
    for (auto const& corner : corners) {
        glBegin(GL_LINE_STRIP);
        for (auto const& vertex : corner) {
            drawGlVertex2f(vertex[0], vertex[1]);
        }
        glEnd();
    }
}

void WaveControlGlCanvas::drawCircle(float x, float y, float radius)
{
    glBegin(GL_LINE_STRIP);
    if (m_canGlLineSmooth) {
        // With smoothing, an octagon of nine vertices, the last repeating the first to close it.
        for (int degrees = 0; degrees <= 360; degrees += 45) {
            double const angle = static_cast<float>(degrees) * kDegreesToRadians;
            drawGlVertex2f(static_cast<float>(x + radius * std::cos(angle)),
                           static_cast<float>(y + radius * std::sin(angle)));
        }
    } else {
        // Without smoothing, a closed square drawn on whole pixels, its first corner repeated as
        // the fifth vertex.
        int const x0 = WaveControl::toIntSaturated(x - radius + 1.0f);
        int const y0 = WaveControl::toIntSaturated(y - radius + 1.0f);
        int const x1 = WaveControl::toIntSaturated(x + radius);
        int const y1 = WaveControl::toIntSaturated(y + radius);
        drawGlVertex2i(x0, y0);
        drawGlVertex2i(x1, y0);
        drawGlVertex2i(x1, y1);
        drawGlVertex2i(x0, y1);
        drawGlVertex2i(x0, y0);
    }
    glEnd();
}

} // namespace hx
