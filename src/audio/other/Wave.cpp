#include "audio/other/Wave.h"

#include "audio/other/AudioMath.h"
#include "gui/event/WaveControlListener.h"
#include "shared/HxAssert.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// On x86 the render's vector loops are also compiled for AVX2, used where the
// processor has it.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define HX_WAVE_AVX2 1
#include <immintrin.h>
#endif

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

// Vectors of the compiler's vector extension. Each lane performs the scalar
// code's operation, one IEEE operation for one (the build neither contracts
// nor reassociates), so the lanes give the scalar results bit for bit. The
// vector loops are written once over the vector type: four lanes (SSE, or
// any target's vectors) and, on x86 processors that have it, eight (AVX2).
// The helpers take vectors by reference and are always inlined: eight-lane
// vectors never cross a call, whose convention would depend on the
// instruction set.
#define HX_WAVE_INLINE __attribute__((always_inline)) inline

typedef float Float4 __attribute__((vector_size(16)));
typedef int32_t Int4 __attribute__((vector_size(16)));
typedef float Float8 __attribute__((vector_size(32)));
typedef int32_t Int8 __attribute__((vector_size(32)));

template <typename V>
constexpr int lanesOf()
{
    return static_cast<int>(sizeof(V) / sizeof(float));
}

template <typename V, typename E>
HX_WAVE_INLINE void loadVector(E const* p, V& v)
{
    std::memcpy(&v, p, sizeof v);
}

template <typename V, typename E>
HX_WAVE_INLINE void storeVector(E* p, V const& v)
{
    std::memcpy(p, &v, sizeof v);
}

// The even lanes of a then of b (0, 2, .. of their concatenation), and the
// odd ones.
HX_WAVE_INLINE void evenLanes(Float4 const& a, Float4 const& b, Float4& out)
{
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, 0, 2, 4, 6);
#else
    out = __builtin_shuffle(a, b, Int4{0, 2, 4, 6});
#endif
}

HX_WAVE_INLINE void oddLanes(Float4 const& a, Float4 const& b, Float4& out)
{
#if defined(__clang__)
    out = __builtin_shufflevector(a, b, 1, 3, 5, 7);
#else
    out = __builtin_shuffle(a, b, Int4{1, 3, 5, 7});
#endif
}

// Lane masks of comparisons: -1 true, 0 false.
HX_WAVE_INLINE bool allLanes(Int4 const& m)
{
    return (m[0] & m[1] & m[2] & m[3]) != 0;
}

struct Cubic
{
    float a;
    float b;
    float c;
    float d;
};

// ((a t + b) t + c) t + d, for one t or several.
template <typename T>
HX_WAVE_INLINE void evaluateCubic(T const& t, Cubic const& k, T& value)
{
    value = ((k.a * t + k.b) * t + k.c) * t + k.d;
}

// A stretch of the render's stepping: start + i step for i = firstIndex ..
// firstIndex + count - 1.
struct StepRun
{
    float start;
    float step;
    int firstIndex;
    int count;
};

// The render's stepping t_0 = 0, t_k+1 = fl(t_k + dt), for as long as
// t_k <= 1, made without a serial chain of additions. Within one binade
// [2^e, 2^(e+1)) every t is a multiple of q = 2^(e-23), and fl(t + dt) is
// t + dt rounded to a multiple of q. Unless dt/q ends in exactly one half,
// that adds the same multiple of q to every t; if it does, ties go to even,
// so an addition inside the binade leaves an even multiple of q, and from an
// even multiple every further addition adds the same even multiple. So after
// one addition that stayed inside a binade, the rest of the binade is
// t_b + i inc, and float computes that exactly: i inc and the sum are
// multiples of q below 2^(e+1). Only the first two steps of a binade are
// added one by one.
class StepSequence
{
public:
    explicit StepSequence(float dt)
        : m_dt(dt)
    {
    }

    // The next values, at most capacity of them: run.start + i run.step for
    // i from run.firstIndex on (a single value comes with step 0). False
    // once past the last.
    bool next(int capacity, StepRun& run)
    {
        if (m_runIndex < m_runCount) {
            run = StepRun{m_runStart, m_runStep, m_runIndex, std::min(m_runCount - m_runIndex, capacity)};
            m_runIndex += run.count;
            if (m_runIndex == m_runCount) {
                m_next = m_runStart + static_cast<float>(m_runCount - 1) * m_runStep + m_dt;
            }
            return true;
        }
        if (!(m_next <= 1.0f)) {
            return false;
        }
        float const current = m_next;
        run = StepRun{current, 0.0f, 0, 1};
        m_next = current + m_dt;
        startRun(current);
        return true;
    }

private:
    static uint32_t bitsOf(float v)
    {
        uint32_t bits;
        std::memcpy(&bits, &v, sizeof bits);
        return bits;
    }
    // For positive normal floats: the binade, and the multiple of q.
    static uint32_t binadeOf(float v) { return bitsOf(v) >> 23; }
    static int32_t significandOf(float v) { return static_cast<int32_t>((bitsOf(v) & 0x7FFFFFu) | 0x800000u); }

    // m_next has just been added to previous; a run starts there when that
    // addition and the next one stay in previous's binade.
    void startRun(float previous)
    {
        if (!(previous > 0.0f) || !(m_next <= 1.0f) || binadeOf(m_next) != binadeOf(previous)) {
            return;
        }
        float const after = m_next + m_dt;
        if (binadeOf(after) != binadeOf(m_next)) {
            return;
        }
        int32_t const first = significandOf(m_next);
        int32_t const step = significandOf(after) - first;
        if (step <= 0) {
            return; // dt below half a grid step; not with the render's gaps
        }
        m_runStart = m_next;
        m_runStep = after - m_next;
        m_runIndex = 0;
        // The multiples first + i step below 2^24, the end of the binade.
        m_runCount = (0xFFFFFF - first) / step + 1;
    }

    float const m_dt;
    float m_next = 0.0f; // the next value when no run is under way
    float m_runStart = 0.0f;
    float m_runStep = 0.0f;
    int m_runIndex = 0;
    int m_runCount = 0;
};

// trunc(x(t)) and y(t) for the steps of one run, a vector of lanes at a
// time: up to lanes - 1 values past the run's end are written too. Indices
// stay below 2^24: exact in float, also after adding the lane count.
template <typename FloatV, typename IntV>
HX_WAVE_INLINE void evaluateRunLanes(StepRun run, Cubic x, Cubic y, int32_t* stepX, float* stepY)
{
    constexpr int lanes = lanesOf<FloatV>();
    FloatV index = {};
    for (int lane = 0; lane < lanes; ++lane) {
        index[lane] = static_cast<float>(run.firstIndex + lane);
    }
    for (int i = 0; i < run.count; i += lanes) {
        FloatV const t = run.start + index * run.step;
        FloatV xt;
        FloatV yt;
        evaluateCubic(t, x, xt);
        evaluateCubic(t, y, yt);
        IntV const truncated = __builtin_convertvector(xt, IntV);
        storeVector(stepX + i, truncated);
        storeVector(stepY + i, yt);
        index += static_cast<float>(lanes);
    }
}

// Whether some trunc(x) differs from the one before (stepX[-1] for the
// first) by anything but 0 or 1; count is a multiple of four.
bool irregularRises(int32_t const* stepX, int count)
{
    Int4 rises = {};
    for (int k = 0; k < count; k += 4) {
        Int4 current;
        Int4 previous;
        loadVector(stepX + k, current);
        loadVector(stepX + k - 1, previous);
        rises |= (current - previous) & ~1; // nonzero unless the rise is 0 or 1
    }
    return (rises[0] | rises[1] | rises[2] | rises[3]) != 0;
}

// The tables' per-sample formulas, for one sample or a vector of them.
template <typename T>
HX_WAVE_INLINE void meanOfFour(T const& r0, T const& r1, T const& r2, T const& r3, T& mean)
{
    mean = (r0 + r1 + r2 + r3) * 0.25f;
}

template <typename T>
HX_WAVE_INLINE void meanOfTwo(T const& r0, T const& r1, T& mean)
{
    mean = (r0 + r1) * 0.5f;
}

template <typename T>
HX_WAVE_INLINE void catmullRom(T const& p0, T const& p1, T const& p2, T const& p3, T& d1, T& d2, T& d3)
{
    d1 = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
    d2 = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
    d3 = (p2 - p0) * 0.5f;
}

// The twelve octave tables of one kind and their lengths, 8192 >> o, all
// multiples of 4.
struct OctaveTables
{
    float* table[Wave::OCTAVE_COUNT];
    int samples[Wave::OCTAVE_COUNT];
};

OctaveTables octaveTablesOf(Wave const& wave, Port<float>* const (&ports)[Wave::OCTAVE_COUNT])
{
    OctaveTables tables;
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        tables.table[o] = ports[o]->getChannel(0);
        tables.samples[o] = wave.getOctaveSamples(o);
    }
    return tables;
}

// The table builders move more memory than they compute: four lanes serve
// them as well as eight.

// T of every octave: octave 0 the mean of four render samples, each higher
// octave the mean of two samples of the one below.
void averageOctaves(float const* render, OctaveTables const& t)
{
    float* const table0 = t.table[0];
    int const samples0 = t.samples[0];
    // Lane i of column j holds r[4(k + i) + j].
    for (int k = 0; k < samples0; k += 4) {
        float const* const r = render + 4 * k;
        Float4 a;
        Float4 b;
        Float4 c;
        Float4 d;
        loadVector(r, a);
        loadVector(r + 4, b);
        loadVector(r + 8, c);
        loadVector(r + 12, d);
        Float4 evenAB;
        Float4 oddAB;
        Float4 evenCD;
        Float4 oddCD;
        evenLanes(a, b, evenAB);
        oddLanes(a, b, oddAB);
        evenLanes(c, d, evenCD);
        oddLanes(c, d, oddCD);
        Float4 column0;
        Float4 column1;
        Float4 column2;
        Float4 column3;
        evenLanes(evenAB, evenCD, column0);
        evenLanes(oddAB, oddCD, column1);
        oddLanes(evenAB, evenCD, column2);
        oddLanes(oddAB, oddCD, column3);
        Float4 mean;
        meanOfFour(column0, column1, column2, column3, mean);
        storeVector(table0 + k, mean);
    }
    for (int o = 1; o < Wave::OCTAVE_COUNT; ++o) {
        float const* const below = t.table[o - 1];
        float* const table = t.table[o];
        int const samples = t.samples[o];
        for (int k = 0; k < samples; k += 4) {
            Float4 a;
            Float4 b;
            loadVector(below + 2 * k, a);
            loadVector(below + 2 * k + 4, b);
            Float4 even;
            Float4 odd;
            evenLanes(a, b, even);
            oddLanes(a, b, odd);
            Float4 mean;
            meanOfTwo(even, odd, mean);
            storeVector(table + k, mean);
        }
    }
}

// D0 of every octave from T.
void slopes(OctaveTables const& t, OctaveTables const& d0)
{
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        float const* const table = t.table[o];
        float* const slope = d0.table[o];
        int const samples = t.samples[o];
        int k = 0;
        for (; k + 4 < samples; k += 4) {
            Float4 here;
            Float4 next;
            loadVector(table + k, here);
            loadVector(table + k + 1, next);
            Float4 const difference = next - here;
            storeVector(slope + k, difference);
        }
        for (; k < samples - 1; ++k) {
            slope[k] = table[k + 1] - table[k];
        }
        slope[samples - 1] = table[0] - table[samples - 1];
    }
}

// D1, D2, D3 of every octave from T: Catmull-Rom through T[k-1..k+2], so that
// T[k] + ((D1 f + D2) f + D3) f passes through T[k] at f = 0 and T[k+1] at
// f = 1 with the slopes (T[k+1] - T[k-1])/2.
void cubicCoefficients(OctaveTables const& t, OctaveTables const& d1, OctaveTables const& d2, OctaveTables const& d3)
{
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        float const* const table = t.table[o];
        float* const c1 = d1.table[o];
        float* const c2 = d2.table[o];
        float* const c3 = d3.table[o];
        int const samples = t.samples[o];
        int const mask = samples - 1; // lengths are powers of two
        auto row = [&](int k) {
            catmullRom(table[(k - 1) & mask], table[k], table[(k + 1) & mask], table[(k + 2) & mask], c1[k], c2[k],
                       c3[k]);
        };
        // Rows 1 .. L-3 need no wrap.
        row(0);
        int k = 1;
        for (; k + 4 <= samples - 2; k += 4) {
            Float4 p0;
            Float4 p1;
            Float4 p2;
            Float4 p3;
            loadVector(table + k - 1, p0);
            loadVector(table + k, p1);
            loadVector(table + k + 1, p2);
            loadVector(table + k + 2, p3);
            Float4 v1;
            Float4 v2;
            Float4 v3;
            catmullRom(p0, p1, p2, p3, v1, v2, v3);
            storeVector(c1 + k, v1);
            storeVector(c2 + k, v2);
            storeVector(c3 + k, v3);
        }
        for (; k < samples; ++k) {
            row(k);
        }
    }
}

// Four lanes where SSE registers are all there is (eight would not fit
// the sixteen registers), eight with AVX2.
void evaluateRunPortable(StepRun const& run, Cubic const& x, Cubic const& y, int32_t* stepX, float* stepY)
{
    evaluateRunLanes<Float4, Int4>(run, x, y, stepX, stepY);
}

#if defined(HX_WAVE_AVX2)
__attribute__((target("avx2"))) void evaluateRunAvx2(StepRun const& run, Cubic const& x, Cubic const& y, int32_t* stepX,
                                                     float* stepY)
{
    evaluateRunLanes<Float8, Int8>(run, x, y, stepX, stepY);
}

// For each mask of eight lanes, the indices of its set lanes in rising
// order, then zeros.
struct LeftPackTable
{
    uint8_t lanes[256][8];
};

constexpr LeftPackTable makeLeftPackTable()
{
    LeftPackTable table{};
    for (int mask = 0; mask < 256; ++mask) {
        int count = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((mask >> lane) & 1) {
                table.lanes[mask][count++] = static_cast<uint8_t>(lane);
            }
        }
    }
    return table;
}

constexpr LeftPackTable s_leftPack = makeLeftPackTable();

// The regular case of a block (see renderSteppedSegment) in one pass: checks
// that every trunc(x) rises by 0 or 1 from the one before (stepX[-1] for the
// first) and packs the y of the steps that write, those rising to n or above,
// into packed (up to seven more values are written past them). count is a
// multiple of eight. Returns whether the block is regular; only then is
// packed meaningful.
__attribute__((target("avx2,popcnt"))) bool packWrittenAvx2(int32_t const* stepX, float const* stepY, int count,
                                                            int32_t n, float* packed, int& packedCount)
{
    __m256i const one = _mm256_set1_epi32(1);
    __m256i const notOne = _mm256_set1_epi32(~1);
    __m256i const belowN = _mm256_set1_epi32(n - 1);
    __m256i rises = _mm256_setzero_si256();
    int written = 0;
    for (int k = 0; k < count; k += 8) {
        __m256i const x = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(stepX + k));
        __m256i const previous = _mm256_loadu_si256(reinterpret_cast<__m256i const*>(stepX + k - 1));
        __m256i const rise = _mm256_sub_epi32(x, previous);
        rises = _mm256_or_si256(rises, _mm256_and_si256(rise, notOne));
        __m256i const writes = _mm256_and_si256(_mm256_cmpeq_epi32(rise, one), _mm256_cmpgt_epi32(x, belowN));
        int const mask = _mm256_movemask_ps(_mm256_castsi256_ps(writes));
        __m256i const order =
            _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<__m128i const*>(s_leftPack.lanes[mask])));
        _mm256_storeu_ps(packed + written, _mm256_permutevar8x32_ps(_mm256_loadu_ps(stepY + k), order));
        written += __builtin_popcount(static_cast<unsigned>(mask));
    }
    packedCount = written;
    return _mm256_testz_si256(rises, rises) != 0;
}

bool processorHasAvx2()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("popcnt") != 0;
}
#else
bool processorHasAvx2()
{
    return false;
}
#endif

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
    , m_useAvx2(processorHasAvx2())
    , m_stepX()
    , m_stepY()
    , m_packedY()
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
        int32_t const g = std::max(x1 - x0, x2 - x1);
        bool const straight = g == 0 && y0 == y1 && y1 == y2;
        bool const complete = straight ? !renderStraightLine(s, n) : !renderSteppedSegment(s, n);
        if (complete) {
            return;
        }
    }
    // Samples no segment reached keep their previous values.
}

bool Wave::renderStraightLine(int s, int32_t& nInOut)
{
    // Three coincident equal control points (a corner): the B-spline
    // degenerates to the line from P0 a sixth of the way towards P3.
    float* const out = m_outPortWaveBasis->getChannel(0);
    int32_t const end = WAVE_BASIS_SAMPLES;
    int32_t const x0 = m_controlPointX[s];
    int32_t const x3 = m_controlPointX[s + 3];
    float const y0 = m_controlPointY[s];
    float const y3 = m_controlPointY[s + 3];
    float const w = static_cast<float>(x3 - x0) / 6.0f;
    if (nInOut == 0 && w <= static_cast<float>(-x0)) {
        return true;
    }
    // A local count: the stores through out could otherwise alias it.
    int32_t n = nInOut;
    out[n++] = y0;
    if (n == end) {
        nInOut = n;
        return false;
    }
    float const slopePerU = (y3 - y0) / 6.0f;
    // Four samples at a time while all four lie before the line's end; the
    // last few one by one.
    Int4 const lane = {0, 1, 2, 3};
    while (n + 4 <= end) {
        Float4 const u = __builtin_convertvector((n + lane) - x0, Float4) / w;
        if (!allLanes(u < 1.0f)) {
            break;
        }
        Float4 const value = y0 + u * slopePerU;
        storeVector(out + n, value);
        n += 4;
    }
    while (n < end) {
        float const u = static_cast<float>(n - x0) / w;
        if (!(u < 1.0f)) {
            nInOut = n;
            return true;
        }
        out[n++] = y0 + u * slopePerU;
    }
    nInOut = n;
    return false;
}

bool Wave::renderSteppedSegment(int s, int32_t& n)
{
    // Uniform cubic B-spline, B(t) = ((a t + b) t + c) t + d with
    // a = (-P0 + 3P1 - 3P2 + P3)/6, b = (3P0 - 6P1 + 3P2)/6,
    // c = (3P2 - 3P0)/6, d = (P0 + 4P1 + P2)/6, once for x and once for y.
    // t steps by 1/G, G the widest gap, so x(t) never skips a sample: a step
    // writes the next sample n when trunc(x(t)) >= n.
    float* const out = m_outPortWaveBasis->getChannel(0);
    int32_t const end = WAVE_BASIS_SAMPLES;
    int32_t const x0 = m_controlPointX[s];
    int32_t const x1 = m_controlPointX[s + 1];
    int32_t const x2 = m_controlPointX[s + 2];
    int32_t const x3 = m_controlPointX[s + 3];
    float const y0 = m_controlPointY[s];
    float const y1 = m_controlPointY[s + 1];
    float const y2 = m_controlPointY[s + 2];
    float const y3 = m_controlPointY[s + 3];
    int32_t const widestGap = std::max(std::max(x1 - x0, x2 - x1), x3 - x2);
    hxassert(widestGap > 0);
    float const dt = 1.0f / static_cast<float>(widestGap);
    Cubic const x = {static_cast<float>(3 * x1 - x0 - 3 * x2 + x3) / 6.0f,
                     static_cast<float>(3 * x0 - 6 * x1 + 3 * x2) / 6.0f, static_cast<float>(3 * x2 - 3 * x0) / 6.0f,
                     static_cast<float>(x0 + 4 * x1 + x2) / 6.0f};
    // Pure functions of the four levels: computing them before the first
    // written sample gives the same values as computing them at it.
    Cubic const y = {(y1 * 3.0f - y0 - y2 * 3.0f + y3) / 6.0f, (y0 * 3.0f - y1 * 6.0f + y2 * 3.0f) / 6.0f,
                     (y2 * 3.0f - y0 * 3.0f) / 6.0f, (y0 + y1 * 4.0f + y2) / 6.0f};

    int32_t* const stepX = m_stepX + 1; // m_stepX[0]: the value before the block
    StepSequence steps(dt);
    for (;;) {
        // x(t) truncated and y(t) for the next block of steps. The values a
        // run writes past its end are overwritten by the next run or lie in
        // the padding.
        int count = 0;
        StepRun run;
        while (count < STEP_BLOCK && steps.next(STEP_BLOCK - count, run)) {
#if defined(HX_WAVE_AVX2)
            if (m_useAvx2) {
                evaluateRunAvx2(run, x, y, stepX + count, m_stepY + count);
            } else
#endif
            {
                evaluateRunPortable(run, x, y, stepX + count, m_stepY + count);
            }
            count += run.count;
        }
        if (count == 0) {
            return true;
        }
        int const lanes = (count + 7) & ~7;
        for (int k = count; k < lanes; ++k) {
            stepX[k] = stepX[count - 1]; // no rise
        }

        // The usual case: trunc(x) starts at or below n and rises by 0 or 1
        // per step. Then n never falls behind: the steps that write are those
        // where trunc(x) first reaches each value from n on, and they write
        // the consecutive samples numbered by those values. Comparing the
        // first step with the lower of its own value and n - 1 folds "starts
        // at or below n" into the rise check.
        m_stepX[0] = std::min(stepX[0], n - 1);
        bool regular = false;
#if defined(HX_WAVE_AVX2)
        if (m_useAvx2) {
            int packed = 0;
            regular = packWrittenAvx2(stepX, m_stepY, lanes, n, m_packedY, packed);
            if (regular) {
                int const writable = std::min(packed, end - n);
                std::copy(m_packedY, m_packedY + writable, out + n);
                n += writable;
            }
        } else
#endif
        {
            regular = !irregularRises(stepX, lanes);
            if (regular) {
                // Written from the last step back, the first step of each
                // value has the last word.
                int first = 0;
                while (first < count && stepX[first] < n) {
                    ++first;
                }
                int last = count - 1;
                while (last >= first && stepX[last] >= end) {
                    --last;
                }
                int k = last;
                for (; k - 3 >= first; k -= 4) {
                    out[stepX[k]] = m_stepY[k];
                    out[stepX[k - 1]] = m_stepY[k - 1];
                    out[stepX[k - 2]] = m_stepY[k - 2];
                    out[stepX[k - 3]] = m_stepY[k - 3];
                }
                for (; k >= first; --k) {
                    out[stepX[k]] = m_stepY[k];
                }
                if (last >= first) {
                    n = stepX[last] + 1;
                }
            }
        }
        if (regular) {
            if (n == end) {
                return false;
            }
        } else {
            // Anything else, step by step as the rule says.
            for (int k = 0; k < count; ++k) {
                if (stepX[k] < n) {
                    continue;
                }
                out[n++] = m_stepY[k];
                if (n == end) {
                    return false;
                }
            }
        }
    }
}

void Wave::mapAliasedWaves()
{
    averageOctaves(m_outPortWaveBasis->getChannel(0), octaveTablesOf(*this, m_outPortWave));
    mapWavesD0();
    mapWavesD1D2D3();
}

void Wave::mapWavesD0()
{
    slopes(octaveTablesOf(*this, m_outPortWave), octaveTablesOf(*this, m_outPortWaveD0));
}

void Wave::mapWavesD1D2D3()
{
    cubicCoefficients(octaveTablesOf(*this, m_outPortWave), octaveTablesOf(*this, m_outPortWaveD1),
                      octaveTablesOf(*this, m_outPortWaveD2), octaveTablesOf(*this, m_outPortWaveD3));
}

} // namespace hx
