#include "audio/other/Wave.h"

#include "audio/other/AudioMath.h"
#include "gui/event/WaveControlListener.h"
#include "shared/HxAssert.h"

#include <algorithm>
#include <cmath>

namespace hx {

namespace {

// Point values can come from a chunk or a host unchecked. The render needs X
// inside the period (otherwise the polygon is not sorted and the stepping
// below never ends, or X x 32768 overflows int32) and finite levels. A level
// is bounded far outside the editor's 0..1, only so that the spline's cubic
// and the interpolation coefficients (sums of up to 8 levels) stay finite.
constexpr float MAX_POINT_LEVEL = 1.0e6f;

float boundedX(float x)
{
    if (!(x >= 0.0f)) { // negative or NaN
        return 0.0f;
    }
    return x > 1.0f ? 1.0f : x;
}

float boundedY(float y)
{
    if (!std::isfinite(y)) {
        return 0.5f; // the centre
    }
    return std::min(std::max(y, -MAX_POINT_LEVEL), MAX_POINT_LEVEL);
}

// trunc(Type x 4), bounded to 0..3 before the truncation; a Type that is not
// finite makes an empty slot.
int multiplicityOf(float type)
{
    if (!std::isfinite(type)) {
        return 0;
    }
    float const scaled = type * 4.0f;
    if (!(scaled >= 1.0f)) {
        return 0;
    }
    if (scaled >= static_cast<float>(Wave::MAX_MULTIPLICITY)) {
        return Wave::MAX_MULTIPLICITY;
    }
    return static_cast<int>(scaled);
}

} // namespace

Wave::Wave(Globals* globals, AudioNode* parent)
    : AudioNode(globals, parent)
    , m_outPortWaveBasis(nullptr)
    , m_outPortWave()
    , m_outPortWaveD0()
    , m_outPortWaveD1()
    , m_outPortWaveD2()
    , m_outPortWaveD3()
    , m_inPortX()
    , m_inPortY()
    , m_inPortType()
    , m_signalForGui()
    , m_dirty(false)
    , m_updatePhase(0)
    , m_controlPointX()
    , m_controlPointY()
    , m_controlPointCount(0)
    , m_waveControlListener(nullptr)
{
    for (int i = 0; i < POINT_COUNT; ++i) {
        m_inPortX[i] = createInPort(1, 1);
        m_inPortY[i] = createInPort(1, 1);
        m_inPortType[i] = createInPort(1, 1);
    }
    m_outPortWaveBasis = createOutPort(1, WAVE_BASIS_SAMPLES);
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        int const samples = getOctaveSamples(o);
        m_outPortWave[o] = createOutPort(1, samples);
        m_outPortWaveD0[o] = createOutPort(1, samples);
        m_outPortWaveD1[o] = createOutPort(1, samples);
        m_outPortWaveD2[o] = createOutPort(1, samples);
        m_outPortWaveD3[o] = createOutPort(1, samples);
    }
    m_updatePhase = 0;
    // A new node computes its tables at its first two process() calls.
    m_dirty.store(true, std::memory_order_release);
}

Wave::~Wave() = default;

int Wave::getOctaveSamples(int octave) const
{
    return OCTAVE0_SAMPLES / m_audioMath->getPow2(octave);
}

void Wave::process(int samples)
{
    (void)samples;
    if (m_updatePhase == 0) {
        if (m_dirty.exchange(false, std::memory_order_acq_rel)) {
            step1SortValues();
            step2UpdateWaveBasis();
            m_updatePhase = 1;
        }
    } else if (m_updatePhase == 1) {
        step3MapWaves();
        float const* table0 = m_outPortWave[0]->getChannel(0);
        std::copy(table0, table0 + SIGNAL_FOR_GUI_SAMPLES, m_signalForGui);
        if (m_waveControlListener != nullptr) {
            m_waveControlListener->waveDisplayChanged();
        }
        m_updatePhase = 0;
    }
}

void Wave::step3MapWaves()
{
    mapAliasedWaves();
}

void Wave::insertControlPoints(int32_t x, float y, int multiplicity)
{
    // Equal x keep their port order: insert after every x not greater.
    int const j = static_cast<int>(std::upper_bound(m_controlPointX, m_controlPointX + m_controlPointCount, x) -
                                   m_controlPointX);
    for (int k = m_controlPointCount - 1; k >= j; --k) {
        m_controlPointX[k + multiplicity] = m_controlPointX[k];
        m_controlPointY[k + multiplicity] = m_controlPointY[k];
    }
    for (int k = j; k < j + multiplicity; ++k) {
        m_controlPointX[k] = x;
        m_controlPointY[k] = y;
    }
    m_controlPointCount += multiplicity;
}

void Wave::step1SortValues()
{
    m_controlPointCount = 0;
    for (int i = 0; i < POINT_COUNT; ++i) {
        int const multiplicity = multiplicityOf(m_inPortType[i]->getValue());
        if (multiplicity < 1) {
            continue;
        }
        int32_t const x = static_cast<int32_t>(boundedX(m_inPortX[i]->getValue()) * static_cast<float>(WAVE_BASIS_SAMPLES));
        float const level = boundedY(m_inPortY[i]->getValue());
        insertControlPoints(x, level + level - 1.0f, multiplicity);
    }
    makePeriodic();
}

void Wave::makePeriodic()
{
    int32_t const period = WAVE_BASIS_SAMPLES;
    int32_t* const x = m_controlPointX;
    float* const y = m_controlPointY;
    int const n = m_controlPointCount;

    bool const flat = n == 0 || n == 1 || (n == 2 && x[0] == x[1]) || (n == 3 && x[0] == x[2]);
    if (flat) {
        // A single position cannot span a period: a flat line at the first level.
        float const level = n == 0 ? 0.0f : y[0];
        int32_t const flatX[6] = {0, 0, 0, period, period, period};
        for (int k = 0; k < 6; ++k) {
            x[k] = flatX[k];
            y[k] = level;
        }
        m_controlPointCount = 6;
        return;
    }
    if (n == 2) {
        // Two smooth points: repeat them over four periods so that the three
        // segments covering the period each have four distinct control points.
        int32_t const x0 = x[0];
        int32_t const x1 = x[1];
        float const y0 = y[0];
        float const y1 = y[1];
        int32_t const wrappedX[8] = {x1 - 2 * period, x0 - period, x1 - period, x0, x1, x0 + period, x1 + period,
                                     x0 + 2 * period};
        for (int k = 0; k < 8; ++k) {
            x[k] = wrappedX[k];
            y[k] = (k % 2 == 0) ? y1 : y0;
        }
        m_controlPointCount = 8;
        return;
    }
    // The last three points wrapped before the start, the first three after the end.
    for (int k = n - 1; k >= 0; --k) {
        x[k + 3] = x[k];
        y[k + 3] = y[k];
    }
    for (int k = 0; k < 3; ++k) {
        x[k] = x[n + k] - period;
        y[k] = y[n + k];
        x[n + 3 + k] = x[3 + k] + period;
        y[n + 3 + k] = y[3 + k];
    }
    m_controlPointCount = n + 6;
}

void Wave::step2UpdateWaveBasis()
{
    float* const out = m_outPortWaveBasis->getChannel(0);
    int32_t const end = WAVE_BASIS_SAMPLES;
    int32_t n = 0;

    for (int s = 0; s + 3 < m_controlPointCount; ++s) {
        int32_t const x0 = m_controlPointX[s];
        int32_t const x1 = m_controlPointX[s + 1];
        int32_t const x2 = m_controlPointX[s + 2];
        int32_t const x3 = m_controlPointX[s + 3];
        if (x3 == x0) {
            continue;
        }
        float const y0 = m_controlPointY[s];
        float const y1 = m_controlPointY[s + 1];
        float const y2 = m_controlPointY[s + 2];
        float const y3 = m_controlPointY[s + 3];
        int32_t const g = std::max(x1 - x0, x2 - x1);

        if (g == 0 && y0 == y1 && y1 == y2) {
            // Three coincident equal control points (a corner): the B-spline
            // degenerates to the line from P0 a sixth of the way towards P3.
            float const w = static_cast<float>(x3 - x0) / 6.0f;
            if (n == 0 && w <= static_cast<float>(-x0)) {
                continue;
            }
            out[n++] = y0;
            if (n == end) {
                return;
            }
            float const slopePerU = (y3 - y0) / 6.0f;
            for (;;) {
                float const u = static_cast<float>(n - x0) / w;
                if (!(u < 1.0f)) {
                    break;
                }
                out[n++] = y0 + u * slopePerU;
                if (n == end) {
                    return;
                }
            }
            continue;
        }

        // Uniform cubic B-spline, B(t) = ((a t + b) t + c) t + d with
        // a = (-P0 + 3P1 - 3P2 + P3)/6, b = (3P0 - 6P1 + 3P2)/6,
        // c = (3P2 - 3P0)/6, d = (P0 + 4P1 + P2)/6, once for x and once for y.
        // t steps by 1/G, G the widest gap, so x(t) never skips a sample.
        int32_t const widestGap = std::max(g, x3 - x2);
        hxassert(widestGap > 0);
        float const dt = 1.0f / static_cast<float>(widestGap);
        float const ax = static_cast<float>(3 * x1 - x0 - 3 * x2 + x3) / 6.0f;
        float const bx = static_cast<float>(3 * x0 - 6 * x1 + 3 * x2) / 6.0f;
        float const cx = static_cast<float>(3 * x2 - 3 * x0) / 6.0f;
        float const dx = static_cast<float>(x0 + 4 * x1 + x2) / 6.0f;
        bool haveYCoefficients = false;
        float ay = 0.0f;
        float by = 0.0f;
        float cy = 0.0f;
        float dy = 0.0f;
        for (float t = 0.0f; t <= 1.0f; t += dt) {
            float const xt = ((ax * t + bx) * t + cx) * t + dx;
            if (static_cast<int32_t>(xt) < n) {
                continue;
            }
            if (!haveYCoefficients) {
                ay = (y1 * 3.0f - y0 - y2 * 3.0f + y3) / 6.0f;
                by = (y0 * 3.0f - y1 * 6.0f + y2 * 3.0f) / 6.0f;
                cy = (y2 * 3.0f - y0 * 3.0f) / 6.0f;
                dy = (y0 + y1 * 4.0f + y2) / 6.0f;
                haveYCoefficients = true;
            }
            out[n++] = ((ay * t + by) * t + cy) * t + dy;
            if (n == end) {
                return;
            }
        }
    }
    // Samples no segment reached keep their previous values.
}

void Wave::mapAliasedWaves()
{
    float const* const render = m_outPortWaveBasis->getChannel(0);
    float* const table0 = m_outPortWave[0]->getChannel(0);
    for (int k = 0; k < OCTAVE0_SAMPLES; ++k) {
        float const* const r = render + 4 * k;
        table0[k] = (r[0] + r[1] + r[2] + r[3]) * 0.25f;
    }
    for (int o = 1; o < OCTAVE_COUNT; ++o) {
        float const* const below = m_outPortWave[o - 1]->getChannel(0);
        float* const table = m_outPortWave[o]->getChannel(0);
        int const samples = getOctaveSamples(o);
        for (int k = 0; k < samples; ++k) {
            table[k] = (below[2 * k] + below[2 * k + 1]) * 0.5f;
        }
    }
    mapWavesD0();
    mapWavesD1D2D3();
}

void Wave::mapWavesD0()
{
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        float const* const t = m_outPortWave[o]->getChannel(0);
        float* const d0 = m_outPortWaveD0[o]->getChannel(0);
        int const samples = getOctaveSamples(o);
        for (int k = 0; k < samples - 1; ++k) {
            d0[k] = t[k + 1] - t[k];
        }
        d0[samples - 1] = t[0] - t[samples - 1];
    }
}

void Wave::mapWavesD1D2D3()
{
    // Catmull-Rom through T[k-1..k+2]: T[k] + ((D1 f + D2) f + D3) f passes
    // through T[k] at f = 0 and T[k+1] at f = 1 with the slopes (T[k+1] - T[k-1])/2.
    for (int o = 0; o < OCTAVE_COUNT; ++o) {
        float const* const t = m_outPortWave[o]->getChannel(0);
        float* const d1 = m_outPortWaveD1[o]->getChannel(0);
        float* const d2 = m_outPortWaveD2[o]->getChannel(0);
        float* const d3 = m_outPortWaveD3[o]->getChannel(0);
        int const samples = getOctaveSamples(o);
        int const mask = samples - 1; // lengths are powers of two
        for (int k = 0; k < samples; ++k) {
            float const p0 = t[(k - 1) & mask];
            float const p1 = t[k];
            float const p2 = t[(k + 1) & mask];
            float const p3 = t[(k + 2) & mask];
            d1[k] = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
            d2[k] = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
            d3[k] = (p2 - p0) * 0.5f;
        }
    }
}

} // namespace hx
