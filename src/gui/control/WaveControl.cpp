/*
 * Holds the points of several editable waveforms and turns edits and menu commands into parameter
 * changes; each point is kept as three host parameters: position, level and type. Host values land
 * in the point arrays through setValue, which repaints only when the visible wave changed. A
 * repaint requested off the toolkit thread, or while repaints are deferred, only sets a flag that
 * repaintIfRequested later consumes. Commands read the stored points of the visible wave and send
 * each new value as one begin, update and end edit rather than writing the arrays. Drawing happens
 * in an OpenGL canvas made by a factory, which ShowOpenGL creates and destroys. The helpers map
 * between parameter values, grid steps and pixels within the zoom margins.
 */
#include "gui/control/WaveControl.h"

#include "gui/control/WaveControlGlCanvas.h"
#include "gui/control/WaveControlGlCanvasFactory.h"
#include "shared/HxAssert.h"

#include <wx/glcanvas.h>
#include <wx/thread.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>

namespace hx {

namespace {

constexpr int kParametersPerWave = 3 * WaveControl::POINT_COUNT;
// 2^-31: scales a rand() result (0..RAND_MAX = 2^31 - 1 with glibc) to 0..1.
constexpr float kRandScale = 4.656612873077393e-10f;
// Random positions closer than this to an existing one are not taken.
constexpr float kRandomSpacing = 0.01f;
// Coarse and precise factor and step of the scaling and moving commands.
float commandFactor(bool precise)
{
    // Coarse commands scale by 5 percent, precise ones by 0.6 percent.
    return precise ? 1.006f : 1.05f;
}
float commandStep(bool precise)
{
    // Steps of 1/16 and 1/256 of the period.
    return precise ? 0.00390625f : 0.0625f;
}

} // namespace

WaveControl::WaveControl(Globals* globals, AudioEditor* audioEditor, wxWindow* parent, int parameterIdBase, int x,
                         int y, int width, int height, bool drawCenterLine, float valueMin, float valueMax,
                         bool rotated, bool spectrograph, WaveControlGlCanvasFactory* canvasFactory, bool viewAtStart)
    : AudioControl(globals, audioEditor, parent, parameterIdBase, wxPoint(x, y))
    , m_visibleWaveNumber(0)
    , m_width(width)
    , m_height(height)
    , m_zoomMarginBase(72)
    , m_marginX(72)
    , m_marginY(7)
    , m_hopDistance(50)
    , m_replaceOffset(30)
    , m_glCanvas(nullptr)
    , m_drawCenterLine(drawCenterLine)
    , m_maxX(8191.0f / 8192.0f)
    , m_valueMin(valueMin)
    , m_valueMax(valueMax)
    , m_showSpectrograph(spectrograph)
    , m_rotated(rotated)
    , m_snapshotValid(false)
    , m_showCrosshairs(false)
    , m_crosshairX(0.0f)
    , m_crosshairY(0.0f)
    , m_pluginBypassed(false)
    , m_pointIsClicked(false)
    , m_selectedWaveNumber(0)
    , m_selectedPointNumber(-1)
    , m_lastMousePosition(0, 0)
    , m_canvasFactory(canvasFactory != nullptr ? canvasFactory : WaveControlGlCanvasFactory::getDefault())
    , m_repaintRequested(false)
{
    for (int w = 0; w < WAVE_COUNT; ++w) {
        for (int p = 0; p < POINT_COUNT; ++p) {
            m_pointX[w][p] = 0.0f;
            m_pointY[w][p] = 0.0f;
            m_pointType[w][p] = 0.0f;
        }
        m_signal[w] = nullptr;
        m_signalSamples[w] = 0;
        m_spektrograph[w] = nullptr;
        m_spektrographSamples[w] = 0;
    }
    for (int p = 0; p < POINT_COUNT; ++p) {
        m_snapshotX[p] = 0.0f;
        m_snapshotY[p] = 0.0f;
        m_snapshotType[p] = 0.0f;
    }
    SetBackgroundStyle(wxBG_STYLE_CUSTOM);
    SetSize(getRealSize());
    // Seeds rand() for waveRandom; the seed is process-wide, so building a control reseeds rand()
    // for every other caller too.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    for (int w = 0; w < WAVE_COUNT; ++w) {
        for (int p = 0; p < POINT_COUNT; ++p) {
            // Example: with base 100, wave 0 point 2 gets ids 106, 107 and 108 for x, level and
            // type; each wave takes the next block of 3 * POINT_COUNT ids.
            int const id = parameterIdBase + kParametersPerWave * w + 3 * p;
            m_parameterIdX[w][p] = id;
            m_parameterIdY[w][p] = id + 1;
            m_parameterIdType[w][p] = id + 2;
        }
    }
    SetBackgroundColour(wxColour(255, 0, 0));
    SetForegroundColour(wxColour(255, 0, 0));
    // Without viewAtStart no canvas exists until ShowOpenGL(true), and repaint falls back to
    // refreshing the control itself.
    if (viewAtStart) {
        initOpenGLCanvas();
    }
}

WaveControl::~WaveControl()
{
    delete m_glCanvas;
    m_glCanvas = nullptr;
}

bool WaveControl::ProcessEvent(wxEvent& event)
{
    return AudioControl::ProcessEvent(event);
}

void WaveControl::setValue(int id, float value)
{
    int const offset = id - m_parameterId;
    // Ids outside this control's block are ignored.
    if (offset < 0 || offset >= WAVE_COUNT * kParametersPerWave) {
        return;
    }
    // The ids are distinct, so the slot follows from the offset directly.
    int const wave = offset / kParametersPerWave;
    // Example: offset kParametersPerWave + 5 gives wave 1, point 5 / 3 = 1, and since the block
    // size is a multiple of 3, field 5 % 3 = 2, the type.
    int const point = (offset % kParametersPerWave) / 3;
    float* stored = nullptr;
    switch (offset % 3) {
    case 0:
        stored = &m_pointX[wave][point];
        break;
    case 1:
        stored = &m_pointY[wave][point];
        break;
    default:
        stored = &m_pointType[wave][point];
        break;
    }
    if (*stored == value) {
        return;
    }
    *stored = offset % 3 == 0 && value > m_maxX ? m_maxX : value;
    // Changes to hidden waves are stored without a repaint; setVisibleWave repaints when a wave is
    // brought into view.
    if (wave == m_visibleWaveNumber) {
        requestRepaint();
    }
}

void WaveControl::requestRepaint()
{
    // Toolkit calls are made only from the main thread, so other threads only set the flag; with
    // m_repaintDeferred set, main-thread requests are routed the same way.
    if (wxThread::IsMain() && !m_repaintDeferred) {
        repaint();
    } else {
        // Several requests before the next check collapse into one repaint.
        m_repaintRequested.store(true, std::memory_order_release);
    }
}

void WaveControl::repaintIfRequested()
{
    // The exchange clears the flag in the same step that reads it, so a request made after this
    // point is kept for the next call.
    if (m_repaintRequested.exchange(false, std::memory_order_acq_rel)) {
        repaint();
    }
}

void WaveControl::repaint()
{
    // The view covers the control, in a native window of its own: asking
    // the control to repaint would paint the view twice, once inside the
    // control's paint and once more for its own window's expose.
    if (m_glCanvas != nullptr) {
        // false: the canvas draws its whole area, so its background need not be erased first.
        m_glCanvas->Refresh(false);
    } else {
        Refresh();
    }
}

void WaveControl::refreshView()
{
    repaint();
}

void WaveControl::setVisibleWave(int wave)
{
    if (wave < 0 || wave >= WAVE_COUNT || wave == m_visibleWaveNumber) {
        return;
    }
    m_visibleWaveNumber = wave;
    repaint();
}

void WaveControl::pluginBypassed(bool bypassed)
{
    m_pluginBypassed = bypassed;
    repaint();
}

void WaveControl::setSignal(int wave, float* samples, int count)
{
    hxassert(wave >= 0 && wave < WAVE_COUNT);
    hxassert(count >= 0);
    m_signal[wave] = samples;
    m_signalSamples[wave] = count;
}

void WaveControl::setSpectrograph(int wave, float* data, int count)
{
    hxassert(wave >= 0 && wave < WAVE_COUNT);
    hxassert(count >= 0);
    m_spektrograph[wave] = data;
    m_spektrographSamples[wave] = count;
}

void WaveControl::zoomWidth()
{
    int const base = m_zoomMarginBase;
    // With the default base the margin cycles 72, 0, a third of the width, 144, then 72 again; any
    // margin outside the cycle jumps to twice the base.
    if (m_marginX == 0) {
        m_marginX = m_width / 3;
    } else if (m_marginX == base) {
        m_marginX = 0;
    } else if (m_marginX == 2 * base) {
        m_marginX = base;
    } else {
        m_marginX = 2 * base;
    }
    repaint();
}

bool WaveControl::setZoomMargin(int margin)
{
    int const base = m_zoomMarginBase;
    // Accepts only the four margins zoomWidth cycles through; anything else answers false and
    // changes nothing.
    if (margin != 0 && margin != base && margin != 2 * base && margin != m_width / 3) {
        return false;
    }
    if (margin != m_marginX) {
        m_marginX = margin;
        repaint();
    }
    return true;
}

wxSize WaveControl::getRealSize() const
{
    // Rotated controls swap width and height; m_width and m_height stay in the unrotated frame
    // that the mapping helpers use.
    return m_rotated ? wxSize(m_height, m_width) : wxSize(m_width, m_height);
}

// NaN maps to 0 and out-of-range values to the nearest int limit, where a plain cast would be
// undefined.
int WaveControl::toIntSaturated(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    return static_cast<int>(value);
}

int WaveControl::paramTypeToWaveType(float type) const
{
    // The parameter moves in steps of 0.25 per code: 0.5 gives 2, and 1.0 or more gives 3; codes
    // under 1 count as inactive in isActive.
    int const code = toIntSaturated(4.0f * type);
    return code >= 4 ? 3 : code;
}

float WaveControl::waveTypeToParamType(int type) const
{
    // Round-trips with paramTypeToWaveType: 3 becomes 0.75, which reads back as 4 * 0.75 = 3.
    return 0.25f * static_cast<float>(type);
}

int WaveControl::paramXToWaveX(float x) const
{
    return toIntSaturated(static_cast<float>(GRID_STEPS) * x);
}

float WaveControl::waveXToParamX(int x) const
{
    return static_cast<float>(x) * (1.0f / static_cast<float>(GRID_STEPS));
}

float WaveControl::paramXToGuiX(float x) const
{
    // Maps 0..1 into the width less a margin on each side: with width 600 and margin 72, 0 lands
    // at 72 and 1 at 528.
    return static_cast<float>(m_width - 2 * m_marginX) * x + static_cast<float>(m_marginX);
}

float WaveControl::paramYToGuiY(float y) const
{
    // Level 1 is at the top: y is flipped so that higher levels land nearer pixel 0.
    return static_cast<float>(m_height - 2 * m_marginY) * (1.0f - y) + static_cast<float>(m_marginY);
}

float WaveControl::guiXToParamX(int x) const
{
    // Inverse of paramXToGuiX, not clamped: a pointer inside a margin gives x below 0 or above 1.
    return static_cast<float>(x - m_marginX) / static_cast<float>(m_width - 2 * m_marginX);
}

float WaveControl::guiYToParamY(int y) const
{
    // Inverse of paramYToGuiY, clamped to 0..1 because pointer positions can lie in the margins.
    float value = static_cast<float>(m_marginY - y) / static_cast<float>(m_height - 2 * m_marginY) + 1.0f;
    if (value < 0.0f) {
        value = 0.0f;
    } else if (value > 1.0f) {
        value = 1.0f;
    }
    return value;
}

bool WaveControl::isActive(int wave, int point) const
{
    // A code of 0 or below marks a free slot, which insertWavePoint reuses.
    return paramTypeToWaveType(m_pointType[wave][point]) >= 1;
}

int WaveControl::getNearestPoint(int wave, int x, int y)
{
    hxassert(!m_pointIsClicked);
    hxassert(wave >= 0 && wave < WAVE_COUNT);
    // Distances in double from 64-bit differences: a stored value far outside
    // 0..1 saturates to the integer range and must not overflow here.
    double best = 1000.0;
    int result = -1;
    for (int p = 0; p < POINT_COUNT; ++p) {
        if (!isActive(wave, p)) {
            continue;
        }
        long long const gx = static_cast<long long>(toIntSaturated(paramXToGuiX(m_pointX[wave][p]))) - x;
        long long const gy = static_cast<long long>(toIntSaturated(paramYToGuiY(m_pointY[wave][p]))) - y;
        double const dx = static_cast<double>(gx);
        double const dy = static_cast<double>(gy);
        double const distance = std::trunc(std::sqrt(dx * dx + dy * dy));
        // Only points within 6 pixels count; since the distance is truncated and the test is
        // strict, the earlier slot wins a tie within the same whole pixel.
        if (distance < best && distance < 6.0) {
            best = distance;
            result = p;
        }
    }
    return result;
}

void WaveControl::insertWavePoint(int wave, int x, int y, int type)
{
    hxassert(!m_pointIsClicked);
    hxassert(wave >= 0 && wave < WAVE_COUNT);
    int slot = -1;
    for (int p = 0; p < POINT_COUNT; ++p) {
        // The first free slot is taken; slot order is not the order along x.
        if (paramTypeToWaveType(m_pointType[wave][p]) == 0) {
            slot = p;
            break;
        }
    }
    if (slot < 0) {
        infoLabelChanged("Cannot create a new point as the maximum number of points is reached.");
        return;
    }
    // Marks a point as held: endGesture clears the flag, and getNearestPoint and insertWavePoint
    // assert that it is clear.
    m_pointIsClicked = true;
    m_selectedPointNumber = slot;
    // The type goes last, so the host sees the slot turn active only after its position and level
    // are sent.
    updateAudioEditorX(wave, slot, guiXToParamX(x));
    updateAudioEditorY(wave, slot, guiYToParamY(y));
    updateAudioEditorType(wave, slot, waveTypeToParamType(type));
}

int WaveControl::getLeftPointNumber(int wave, int point)
{
    return nearestActivePoint(wave, point, false);
}

int WaveControl::getRightPointNumber(int wave, int point)
{
    return nearestActivePoint(wave, point, true);
}

int WaveControl::nearestActivePoint(int wave, int point, bool toTheRight)
{
    hxassert(wave >= 0 && wave < WAVE_COUNT && point >= 0 && point < POINT_COUNT);
    // 2 exceeds any positive x difference within 0..1, and -1 is returned when no point lies on
    // that side; a point at the same x never counts, because only a distance above 0 is taken.
    float best = 2.0f;
    int result = -1;
    for (int q = 0; q < POINT_COUNT; ++q) {
        if (q == point || !isActive(wave, q)) {
            continue;
        }
        float const distance =
            toTheRight ? m_pointX[wave][q] - m_pointX[wave][point] : m_pointX[wave][point] - m_pointX[wave][q];
        if (distance > 0.0f && distance < best) {
            best = distance;
            result = q;
        }
    }
    return result;
}

void WaveControl::updateAudioEditorX(int wave, int point, float value)
{
    int const id = m_parameterIdX[wave][point];
    // Each value is sent as its own complete edit (begin, value, end) for that one parameter id.
    beginEdit(id);
    updateAudioEditor(id, value);
    endEdit(id);
}

void WaveControl::updateAudioEditorY(int wave, int point, float value)
{
    int const id = m_parameterIdY[wave][point];
    beginEdit(id);
    updateAudioEditor(id, value);
    endEdit(id);
}

void WaveControl::updateAudioEditorType(int wave, int point, float value)
{
    int const id = m_parameterIdType[wave][point];
    beginEdit(id);
    updateAudioEditor(id, value);
    endEdit(id);
}

void WaveControl::setPoint(int wave, int point, float x, float y, float type)
{
    updateAudioEditorX(wave, point, x);
    updateAudioEditorY(wave, point, y);
    updateAudioEditorType(wave, point, type);
}

void WaveControl::setPoint(int wave, int point, float x, float y, int type)
{
    setPoint(wave, point, x, y, waveTypeToParamType(type));
}

void WaveControl::initOpenGLCanvas()
{
    // Any earlier canvas is destroyed first, so a second call replaces the view rather than adding
    // one.
    delete m_glCanvas;
    m_glCanvas = nullptr;
    // A zero-terminated toolkit attribute list: RGBA, double buffering and a 16-bit depth buffer.
    static int const s_attributes[] = {WX_GL_RGBA, WX_GL_DOUBLEBUFFER, WX_GL_DEPTH_SIZE, 16, 0};
    m_glCanvas = m_canvasFactory->createCanvas(this, m_rotated, s_attributes, getRealSize());
    m_glCanvas->Show(false);
    m_glCanvas->Show(true);
}

void WaveControl::endGesture(bool windowsGone)
{
    if (m_glCanvas != nullptr) {
        // The canvas ends its own pointer gesture; the held-point flag is cleared even without a
        // canvas.
        m_glCanvas->endGesture(windowsGone);
    }
    m_pointIsClicked = false;
}

void WaveControl::ShowOpenGL(bool show)
{
    if (!show) {
        if (m_glCanvas != nullptr) {
            // Hidden before it is deleted; the next ShowOpenGL(true) builds a new canvas from
            // scratch.
            m_glCanvas->Show(false);
            delete m_glCanvas;
            m_glCanvas = nullptr;
        }
    } else if (m_glCanvas == nullptr) {
        initOpenGLCanvas();
    }
}

void WaveControl::RefreshOpenGL()
{
    if (m_glCanvas != nullptr) {
        m_glCanvas->Refresh(true, nullptr);
        m_glCanvas->Update();
    }
}

void WaveControl::MoveOpenGL(wxPoint)
{
    if (m_glCanvas != nullptr) {
        m_glCanvas->SetSize(wxDefaultCoord, wxDefaultCoord, -1, -1, 0);
        m_glCanvas->Refresh(true, nullptr);
        m_glCanvas->Update();
    }
}

// Commands. Each reads the visible wave once and each slot's current value
// just before it sends the new one.

void WaveControl::waveMirrorXAxis()
{
    int const w = m_visibleWaveNumber;
    for (int p = 0; p < POINT_COUNT; ++p) {
        // A level v becomes 1 - v, so 0.2 becomes 0.8; every slot is sent, whether active or not.
        updateAudioEditorY(w, p, 1.0f - m_pointY[w][p]);
    }
}

void WaveControl::waveScaleDiv(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const f = commandFactor(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        // Pulls levels toward the centre 0.5: with the coarse factor, 0.9 becomes 0.5 + 0.4 /
        // 1.05, about 0.881.
        updateAudioEditorY(w, p, (m_pointY[w][p] - 0.5f) / f + 0.5f);
    }
}

void WaveControl::waveScaleMult(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const f = commandFactor(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        // Pushes levels away from 0.5, then clamps them to 0..1.
        float y = (m_pointY[w][p] - 0.5f) * f + 0.5f;
        if (y < 0.0f) {
            y = 0.0f;
        } else if (y > 1.0f) {
            y = 1.0f;
        }
        updateAudioEditorY(w, p, y);
    }
}

void WaveControl::waveDiv(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const f = commandFactor(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        // Scales levels toward 0: with the coarse factor, 1.0 becomes about 0.952.
        updateAudioEditorY(w, p, m_pointY[w][p] / f);
    }
}

void WaveControl::waveDivMove(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const f = commandFactor(precise);
    // Chosen so that a level of 1 stays 1.
    float const c = (-1.0f / f) + 1.0f;
    for (int p = 0; p < POINT_COUNT; ++p) {
        updateAudioEditorY(w, p, m_pointY[w][p] / f + c);
    }
}

void WaveControl::waveMoveLeft(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const s = commandStep(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        float x = m_pointX[w][p] - s;
        // Positions wrap around the period: 0.03 minus 0.0625 becomes 0.9675.
        if (x < 0.0f) {
            x = x + 1.0f;
        }
        updateAudioEditorX(w, p, x);
    }
}

void WaveControl::waveMoveRight(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const s = commandStep(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        float x = m_pointX[w][p] + s;
        if (x >= 1.0f) {
            // Wraps at 1: 0.97 + 0.0625 becomes 0.0325.
            x = x - 1.0f;
        }
        updateAudioEditorX(w, p, x);
    }
}

void WaveControl::waveMult(bool precise)
{
    int const w = m_visibleWaveNumber;
    float const f = commandFactor(precise);
    for (int p = 0; p < POINT_COUNT; ++p) {
        float y = f * m_pointY[w][p];
        if (y > 1.0f) {
            y = 1.0f;
        }
        updateAudioEditorY(w, p, y);
    }
}

void WaveControl::waveMirrorYAxis()
{
    int const w = m_visibleWaveNumber;
    // All slots are copied first, so every slot is read before any value is sent.
    float x[POINT_COUNT];
    float y[POINT_COUNT];
    float type[POINT_COUNT];
    for (int p = 0; p < POINT_COUNT; ++p) {
        x[p] = m_pointX[w][p];
        y[p] = m_pointY[w][p];
        type[p] = m_pointType[w][p];
    }
    for (int i = 0; i < POINT_COUNT; ++i) {
        int const from = POINT_COUNT - 1 - i;
        // Slot i takes the point from slot POINT_COUNT - 1 - i, with x reflected so that 0 becomes
        // m_maxX and m_maxX becomes 0.
        setPoint(w, i, m_maxX - x[from], y[from], type[from]);
    }
}

void WaveControl::deactivateAllPoints(int wave)
{
    hxassert(wave >= 0 && wave < WAVE_COUNT);
    for (int p = 0; p < POINT_COUNT; ++p) {
        updateAudioEditorType(wave, p, 0.0f);
    }
}

void WaveControl::sendPreset(PresetPoint const* points, int count)
{
    int const w = m_visibleWaveNumber;
    // Every slot is cleared first, so slots past the preset stay inactive; waveFlat sends nothing
    // more and leaves an empty wave.
    deactivateAllPoints(w);
    for (int p = 0; p < count; ++p) {
        setPoint(w, p, points[p].x, points[p].y, points[p].type);
    }
}

void WaveControl::waveFlat()
{
    sendPreset(nullptr, 0);
}

void WaveControl::waveSine()
{
    float const m = m_maxX;
    // Types are codes 0..3 that setPoint turns into parameter values; positions scale with m_maxX,
    // so no x reaches 1.
    PresetPoint const points[] = {{0.0f, 0.5f, 3}, {0.25f * m, 1.0f, 1}, {0.5f * m, 0.5f, 3}, {0.75f * m, 0.0f, 1}};
    sendPreset(points, 4);
}

void WaveControl::waveTriangle()
{
    float const m = m_maxX;
    PresetPoint const points[] = {{0.25f * m, 1.0f, 3}, {0.75f * m, 0.0f, 3}};
    sendPreset(points, 2);
}

void WaveControl::waveFlatBottom()
{
    PresetPoint const points[] = {{0.0f, 0.0f, 3}};
    sendPreset(points, 1);
}

void WaveControl::waveSaw()
{
    PresetPoint const points[] = {{0.0f, 1.0f, 3}, {m_maxX, 0.0f, 3}};
    sendPreset(points, 2);
}

void WaveControl::waveSquare()
{
    float const m = m_maxX;
    float const gridStep = 1.0f / static_cast<float>(GRID_STEPS);
    // The drop sits one grid step after the middle, so the two points keep distinct grid
    // positions.
    PresetPoint const points[] = {{0.0f, 1.0f, 3}, {0.5f * m, 1.0f, 3}, {0.5f * m + gridStep, 0.0f, 3}, {m, 0.0f, 3}};
    sendPreset(points, 4);
}

void WaveControl::wavePulse10()
{
    float const m = m_maxX;
    float const gridStep = 1.0f / static_cast<float>(GRID_STEPS);
    PresetPoint const points[] = {{0.0f, 1.0f, 3}, {0.1f * m, 1.0f, 3}, {0.1f * m + gridStep, 0.0f, 3}, {m, 0.0f, 3}};
    sendPreset(points, 4);
}

void WaveControl::waveRandom()
{
    int const w = m_visibleWaveNumber;
    float const m = m_maxX;
    for (int p = 0; p < POINT_COUNT; ++p) {
        // A candidate x in 0..m_maxX; if it lies within kRandomSpacing of any slot's current x,
        // active or not, this slot keeps its x, but its level is always redrawn.
        float const candidate = static_cast<float>(std::rand()) * m * kRandScale;
        bool crowded = false;
        for (int q = 0; q < POINT_COUNT; ++q) {
            if (std::fabs(m_pointX[w][q] - candidate) < kRandomSpacing) {
                crowded = true;
            }
        }
        if (!crowded) {
            updateAudioEditorX(w, p, candidate);
        }
        updateAudioEditorY(w, p, static_cast<float>(std::rand()) * kRandScale);
    }
    int count = 0;
    for (int p = 0; p < POINT_COUNT; ++p) {
        if (!isActive(w, p)) {
            continue;
        }
        // rand scaled to 0..3, truncated and raised by 1 gives an active code; only slots that are
        // already active get a new type, so the number of points is unchanged.
        int const type = toIntSaturated(static_cast<float>(std::rand()) * kRandScale * 3.0f) + 1;
        updateAudioEditorType(w, p, waveTypeToParamType(type));
        ++count;
    }
    infoLabelChanged("Randomized " + std::to_string(count) + " existing points.");
}

void WaveControl::waveCopy()
{
    int const w = m_visibleWaveNumber;
    for (int p = 0; p < POINT_COUNT; ++p) {
        m_snapshotX[p] = m_pointX[w][p];
        m_snapshotY[p] = m_pointY[w][p];
        m_snapshotType[p] = m_pointType[w][p];
    }
    // The snapshot lives in this control and holds one wave; copying again overwrites it.
    m_snapshotValid = true;
    infoLabelChanged("Copied waveform to the buffer.");
}

void WaveControl::wavePaste()
{
    if (!m_snapshotValid) {
        infoLabelChanged("There is no waveform in the buffer which can be pasted.");
        return;
    }
    int const w = m_visibleWaveNumber;
    for (int p = 0; p < POINT_COUNT; ++p) {
        // Every slot is sent, so slots that were inactive in the snapshot deactivate the matching
        // slots here.
        setPoint(w, p, m_snapshotX[p], m_snapshotY[p], m_snapshotType[p]);
    }
    infoLabelChanged("Pasted waveform from the buffer.");
}

} // namespace hx
