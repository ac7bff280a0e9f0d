#include "audio/other/Wave.h"

#include "audio/other/WaveTables.h"
#include "gui/event/WaveControlListener.h"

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

// The octave tables of one kind: the first `octaves` of them, the others
// left null so that their ports stay unused.
WaveTables::Octaves octavesOf(Wave const& wave, Port<float>* const (&ports)[Wave::OCTAVE_COUNT],
                              int octaves = Wave::OCTAVE_COUNT)
{
    WaveTables::Octaves tables = {};
    for (int o = 0; o < octaves; ++o) {
        tables.table[o] = ports[o]->getChannel(0);
        tables.samples[o] = wave.getOctaveSamples(o);
    }
    return tables;
}

WaveVectorPath const& vectorPathNamed(char const* name)
{
    WaveVectorPath const* path = WaveVectorPath::byName(name);
    return path != nullptr ? *path : WaveVectorPath::best();
}

} // namespace

Wave::Wave(Globals* globals, AudioNode* parent, char const* vectorPath)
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
    , m_signalStorage()
    , m_signalForGui(nullptr)
    , m_dirty(false)
    , m_updatePhase(0)
    , m_controlPointX()
    , m_controlPointY()
    , m_controlPointCount(0)
    , m_waveControlListener(nullptr)
    , m_displayOnly(false)
    , m_render(vectorPathNamed(vectorPath))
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

float* Wave::getSignalForGui()
{
    float* signal = m_signalForGui.load(std::memory_order_acquire);
    if (signal == nullptr) {
        m_signalStorage.reset(new float[SIGNAL_FOR_GUI_SAMPLES]);
        signal = m_signalStorage.get();
        float const* table0 = m_outPortWave[0]->getChannel(0);
        std::copy(table0, table0 + SIGNAL_FOR_GUI_SAMPLES, signal);
        m_signalForGui.store(signal, std::memory_order_release);
    }
    return signal;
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
        if (float* const signal = m_signalForGui.load(std::memory_order_acquire)) {
            float const* table0 = m_outPortWave[0]->getChannel(0);
            std::copy(table0, table0 + SIGNAL_FOR_GUI_SAMPLES, signal);
        }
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
    int const j =
        static_cast<int>(std::upper_bound(m_controlPointX, m_controlPointX + m_controlPointCount, x) - m_controlPointX);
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
        int32_t const x =
            static_cast<int32_t>(boundedX(m_inPortX[i]->getValue()) * static_cast<float>(WAVE_BASIS_SAMPLES));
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
        int32_t const wrappedX[8] = {x1 - 2 * period, x0 - period, x1 - period,    x0, x1,
                                     x0 + period,     x1 + period, x0 + 2 * period};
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
    m_render.render(m_controlPointX, m_controlPointY, m_controlPointCount, m_outPortWaveBasis->getChannel(0));
}

void Wave::mapAliasedWaves(int displayedOctaves)
{
    float const* const render = m_outPortWaveBasis->getChannel(0);
    if (m_displayOnly) {
        WaveTables::averageOctaves(render, octavesOf(*this, m_outPortWave, displayedOctaves), displayedOctaves);
        return;
    }
    WaveTables::averageOctaves(render, octavesOf(*this, m_outPortWave));
    mapWavesD0();
    mapWavesD1D2D3();
}

void Wave::mapWavesD0()
{
    WaveTables::slopes(octavesOf(*this, m_outPortWave), octavesOf(*this, m_outPortWaveD0));
}

void Wave::mapWavesD1D2D3()
{
    WaveTables::cubicCoefficients(octavesOf(*this, m_outPortWave), octavesOf(*this, m_outPortWaveD1),
                                  octavesOf(*this, m_outPortWaveD2), octavesOf(*this, m_outPortWaveD3));
}

} // namespace hx
