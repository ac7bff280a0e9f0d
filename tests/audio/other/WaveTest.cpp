/*
 * Tests for the Wave node: its port layout, how its points render as a spline, how out-of-range
 * values are bounded, and how the tables derive from the render. The fixture sets the X, Y and
 * Type ports of all point slots, marks the node dirty, and calls process twice: the first call
 * renders the basis, and the second builds the octave tables and notifies the listener. Other
 * tests reach the table builders directly through OpenWave, check that dirty marks merge with a
 * recomputation in flight, and check that the vector path is picked at construction.
 */
#include "audio/other/Wave.h"

#include "audio/other/WaveVectorPath.h"
#include "gui/event/WaveControlListener.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <vector>

namespace {

using hx::Wave;

// The tests assume this is 32768, the size checked on the basis port.
constexpr int kRender = Wave::WAVE_BASIS_SAMPLES;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Counts finished recomputations, each of which ends with one waveDisplayChanged notice.
class CountingListener : public hx::WaveControlListener
{
public:
    void waveDisplayChanged() override { ++displayChanged; }
    void pluginBypassed(bool) override {}
    int displayChanged = 0;
};

// Reaches the table builders the way a variant of the node does.
class OpenWave : public Wave
{
public:
    using Wave::mapAliasedWaves;
    using Wave::mapWavesD0;
    using Wave::mapWavesD1D2D3;
    using Wave::Wave;
};

// Port values in 0..1. The level is 2Y - 1. Type steps by 0.25: 0 is an empty slot, 0.25 a smooth
// point, 0.5 a point counted twice, 0.75 and above a corner counted three times.
struct Point
{
    float x;
    float y;
    float type;
};

class WaveFixture : public ::testing::Test
{
protected:
    WaveFixture()
        : wave(&globals, nullptr)
    {
        wave.setWaveControlListener(&listener);
    }

    // Every slot is written. Slots past the list get Type 0, which empties them, so no point
    // survives from an earlier call.
    void setPoints(std::vector<Point> const& points)
    {
        for (int i = 0; i < Wave::POINT_COUNT; ++i) {
            Point const p = i < static_cast<int>(points.size()) ? points[static_cast<size_t>(i)] : Point{0, 0, 0};
            wave.m_inPortX[i]->setValue(p.x);
            wave.m_inPortY[i]->setValue(p.y);
            wave.m_inPortType[i]->setValue(p.type);
        }
    }

    // Both phases of a recomputation.
    void recompute()
    {
        wave.setDirty();
        wave.process(0);
        wave.process(0);
    }

    // The basis render, with 32768 samples; table(o) is the T table of octave o.
    float const* render() { return wave.m_outPortWaveBasis->getChannel(0); }
    float* table(int o) { return wave.m_outPortWave[o]->getChannel(0); }

    hx::Globals globals;
    OpenWave wave;
    CountingListener listener;
};

// Exact comparison, NaN included: a NaN never equals value.
bool allEqual(float const* v, int n, float value)
{
    for (int i = 0; i < n; ++i) {
        if (v[i] != value) {
            return false;
        }
    }
    return true;
}

TEST_F(WaveFixture, PortsInCreationOrderWithTheirSizes)
{
    std::vector<hx::Port<float>*> const& ports = wave.getPorts();
    // 20 points with three input ports each, one basis output, and five outputs for each of the 12
    // octaves.
    ASSERT_EQ(ports.size(), 60u + 1u + 60u);
    for (int i = 0; i < Wave::POINT_COUNT; ++i) {
        EXPECT_EQ(ports[static_cast<size_t>(3 * i)], wave.m_inPortX[i]);
        EXPECT_EQ(ports[static_cast<size_t>(3 * i + 1)], wave.m_inPortY[i]);
        EXPECT_EQ(ports[static_cast<size_t>(3 * i + 2)], wave.m_inPortType[i]);
        EXPECT_EQ(wave.m_inPortX[i]->getType(), hx::kHxPortType_In);
        EXPECT_EQ(wave.m_inPortX[i]->getChannelSize(), 1);
    }
    EXPECT_EQ(ports[60], wave.m_outPortWaveBasis);
    EXPECT_EQ(wave.m_outPortWaveBasis->getChannelSize(), 32768);
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        // The five ports of octave o follow the 61 ports before them, in the order T, D0, D1, D2,
        // D3.
        size_t const base = 61u + 5u * static_cast<size_t>(o);
        EXPECT_EQ(ports[base], wave.m_outPortWave[o]);
        EXPECT_EQ(ports[base + 1], wave.m_outPortWaveD0[o]);
        EXPECT_EQ(ports[base + 2], wave.m_outPortWaveD1[o]);
        EXPECT_EQ(ports[base + 3], wave.m_outPortWaveD2[o]);
        EXPECT_EQ(ports[base + 4], wave.m_outPortWaveD3[o]);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(ports[base + static_cast<size_t>(k)]->getChannelSize(), 8192 >> o);
            EXPECT_EQ(ports[base + static_cast<size_t>(k)]->getType(), hx::kHxPortType_Out);
        }
    }
    // The GUI signal is as long as octave 0, whose T table it equals (checked at the end of
    // TablesFollowFromTheRender).
    EXPECT_EQ(wave.getSignalForGuiSamples(), 8192);
}

struct FlatCase
{
    std::vector<Point> points;
    float level;
    char const* label;
};

// Polygons without a second position are a flat line at the first control
// point's level, wherever the point lies.
TEST_F(WaveFixture, SinglePositionRendersFlat)
{
    // Each level is 2Y - 1 of the first point in port order: Y 0.9 gives 0.8, and Y 0.75 gives
    // 0.5. Two points at one X still make a single position.
    std::vector<FlatCase> const cases = {
        {{}, 0.0f, "no point"},
        {{{0.3f, 0.9f, 0.25f}}, 0.8f, "one type 1"},
        {{{0.0f, 0.1f, 0.75f}}, -0.8f, "one type 3 at 0"},
        {{{1.0f, 0.75f, 0.5f}}, 0.5f, "one type 2 at X 1"},
        {{{0.5f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.25f}}, 1.0f, "two type 1 at one X: earlier level"},
        {{{0.5f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.5f}}, 1.0f, "type 1 then type 2 at one X"},
        {{{0.5f, 0.0f, 0.5f}, {0.5f, 1.0f, 0.25f}}, -1.0f, "type 2 then type 1 at one X"},
        {{{0.5f, 0.25f, 1.0f}}, -0.5f, "Type 1.0 counts as 3"},
        {{{0.2f, 1.0f, 0.25f}, {0.7f, 0.0f, 0.2f}}, 1.0f, "Type 0.2 is an empty slot"},
    };
    for (FlatCase const& c : cases) {
        setPoints(c.points);
        recompute();
        ASSERT_FLOAT_EQ(render()[0], c.level) << c.label;
        EXPECT_TRUE(allEqual(render(), kRender, render()[0])) << c.label;
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            int const n = 8192 >> o;
            EXPECT_TRUE(allEqual(table(o), n, render()[0])) << c.label;
            // A constant table has zero slopes and zero cubic coefficients in every octave.
            EXPECT_TRUE(allEqual(wave.m_outPortWaveD0[o]->getChannel(0), n, 0.0f)) << c.label;
            EXPECT_TRUE(allEqual(wave.m_outPortWaveD1[o]->getChannel(0), n, 0.0f)) << c.label;
            EXPECT_TRUE(allEqual(wave.m_outPortWaveD2[o]->getChannel(0), n, 0.0f)) << c.label;
            EXPECT_TRUE(allEqual(wave.m_outPortWaveD3[o]->getChannel(0), n, 0.0f)) << c.label;
        }
    }
}

struct SampleCheck
{
    int index;
    float value;
};

// Closed forms of the uniform cubic B-spline at its knots, (P- + 4P + P+)/6,
// and at the midpoint of a symmetric segment. Tolerance 1e-3: float stepping
// of t lands within a fraction of a sample of the knot.
TEST_F(WaveFixture, SplineThroughTheExamplePolygons)
{
    struct Case
    {
        std::vector<Point> points;
        std::vector<SampleCheck> checks;
        int controlPoints;
        char const* label;
    };
    // Knot values are (P- + 4P + P+) / 6. With levels 1 and -1 at 8192 and 24576, the knot at 8192
    // is (-1 + 4 - 1) / 6 = 1/3, and sample 0 is the midpoint between the two, 0. The counts are
    // the points' multiplicities plus six periodic copies.
    std::vector<Case> const cases = {
        {{{0.25f, 1.0f, 0.25f}, {0.75f, 0.0f, 0.25f}},
         {{0, 0.0f}, {8192, 1.0f / 3.0f}, {16384, 0.0f}, {24576, -1.0f / 3.0f}},
         8,
         "two smooth points"},
        {{{0.0f, 1.0f, 0.25f}, {1.0f / 3.0f, 0.0f, 0.25f}, {2.0f / 3.0f, 1.0f, 0.25f}},
         {{0, 2.0f / 3.0f}, {10922, -1.0f / 3.0f}, {21845, 2.0f / 3.0f}},
         9,
         "three smooth points"},
    };
    for (Case const& c : cases) {
        setPoints(c.points);
        recompute();
        EXPECT_EQ(wave.getControlPointCount(), c.controlPoints) << c.label;
        for (SampleCheck const& check : c.checks) {
            EXPECT_NEAR(render()[check.index], check.value, 1e-3) << c.label << " sample " << check.index;
        }
        // Smooth and continuous, also across the period boundary.
        for (int i = 0; i < kRender; ++i) {
            // The modulo compares the last sample with sample 0.
            ASSERT_NEAR(render()[(i + 1) % kRender], render()[i], 1e-3) << c.label << " at " << i;
        }
    }
}

TEST_F(WaveFixture, TwoSmoothPointsPolygonAndRange)
{
    setPoints({{0.25f, 1.0f, 0.25f}, {0.75f, 0.0f, 0.25f}});
    recompute();
    std::vector<int32_t> const x(wave.getControlPointX(), wave.getControlPointX() + 8);
    // Three copies before the two points and three after, shifted by whole periods of 32768, so
    // that the segments around both ends of the period have their neighbours.
    EXPECT_EQ(x, (std::vector<int32_t>{24576 - 65536, 8192 - 32768, 24576 - 32768, 8192, 24576, 8192 + 32768,
                                       24576 + 32768, 8192 + 65536}));
    for (int i = 0; i < kRender; ++i) {
        // In the B-spline's convex hull, these alternating knots never get past 1/3 in size.
        ASSERT_LE(std::fabs(render()[i]), 1.0f / 3.0f + 1e-6f) << "never reaches either level";
    }
}

TEST_F(WaveFixture, CornerPointIsPassedExactlyAndFollowedByAStraightLine)
{
    // One corner counted three times between two smooth points: 1 + 3 + 1 = 5 control points.
    setPoints({{0.25f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.75f}, {0.75f, 0.5f, 0.25f}});
    recompute();
    EXPECT_EQ(wave.getControlPointCount(), 5 + 6);
    // The triple knot puts the spline exactly on the corner level at 0.5 × 32768.
    EXPECT_NEAR(render()[16384], 1.0f, 1e-6);
    EXPECT_LT(render()[16383], 1.0f);
    // From the corner, the line towards (24576, 0) reaches a sixth of the
    // way: y = 1 - m / 8192 for m = 0 .. 8192/6. The line starts with the
    // corner's own level at the first unwritten sample, which may repeat the
    // corner once: allow one sample of slope, 1/8192.
    for (int m = 0; m < 1365; ++m) {
        // 1.3e-4 is just over one sample of slope, 1/8192 ≈ 1.22e-4, which covers the repeated
        // corner sample.
        ASSERT_NEAR(render()[16384 + m], 1.0f - static_cast<float>(m) / 8192.0f, 1.3e-4) << m;
    }
}

TEST_F(WaveFixture, EqualXKeepPortOrder)
{
    setPoints({{0.5f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.5f}, {0.1f, 0.5f, 0.25f}});
    // Only sorts, without rendering. The three points count 1 + 2 + 1 = 4.
    wave.step1SortValues();
    ASSERT_EQ(wave.getControlPointCount(), 4 + 6);
    std::vector<int32_t> const x(wave.getControlPointX() + 3, wave.getControlPointX() + 7);
    std::vector<float> const y(wave.getControlPointY() + 3, wave.getControlPointY() + 7);
    // 0.1 × 32768 truncates to 3276. At 16384 the smooth point comes first, then the doubled
    // point, as in port order.
    EXPECT_EQ(x, (std::vector<int32_t>{3276, 16384, 16384, 16384}));
    EXPECT_EQ(y, (std::vector<float>{0.0f, 1.0f, -1.0f, -1.0f}));
}

TEST_F(WaveFixture, TwentyCornersFillTheWholePolygon)
{
    std::vector<Point> points;
    for (int i = 0; i < 20; ++i) {
        // X positions in falling order, so sorting has to reverse them. Twenty corners of
        // multiplicity 3 make 60 control points, plus 6 copies.
        points.push_back({static_cast<float>(19 - i) / 20.0f, (i % 2) ? 1.0f : 0.0f, 0.75f});
    }
    setPoints(points);
    // NaN marks unwritten samples, which the finiteness loop below then reports.
    std::fill(wave.m_outPortWaveBasis->getChannel(0), wave.m_outPortWaveBasis->getChannel(0) + kRender, kNaN);
    recompute();
    EXPECT_EQ(wave.getControlPointCount(), Wave::MAX_CONTROL_POINTS);
    for (int i = 0; i < 20; ++i) {
        // Point j lies at (19 - j) / 20, so the corner at i / 20 has index 19 - i and level 1 when
        // i is even.
        int const x = static_cast<int>(static_cast<float>(i) / 20.0f * 32768.0f);
        // Reached by float stepping of t towards 1: within a few ulps. Sample
        // 0 takes the first x(t) in (-1, 0] (truncation toward zero), up to
        // one sample before the corner: within one sample of the segment's
        // mean slope, 2 over a sixth of the 1639-sample gap.
        double const tolerance = x == 0 ? 2.0 / (1639.0 / 6.0) : 1e-5;
        EXPECT_NEAR(render()[x], (i % 2) ? -1.0f : 1.0f, tolerance) << "corner " << i;
    }
    for (int i = 0; i < kRender; ++i) {
        ASSERT_TRUE(std::isfinite(render()[i])) << i;
    }
}

// Any polygon of points inside the ranges renders every sample, within the
// hull of its levels.
TEST_F(WaveFixture, RandomPointsRenderTheWholePeriod)
{
    // A fixed seed makes the 300 trials the same on every run.
    std::mt19937 rng{12345};
    std::uniform_int_distribution<int> count(0, 20);
    std::uniform_int_distribution<int> grid(0, 8192);
    std::uniform_int_distribution<int> type(0, 4);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    for (int trial = 0; trial < 300; ++trial) {
        std::vector<Point> points;
        int const n = count(rng);
        for (int i = 0; i < n; ++i) {
            // Coarse grid on some trials so that positions coincide.
            int const g = grid(rng);
            // g / 1024 lies in 0..8, so on every third trial the X values are eighths, and
            // positions often coincide.
            float const x = (trial % 3 == 0) ? static_cast<float>(g / 1024) / 8.0f : static_cast<float>(g) / 8192.0f;
            points.push_back({x, level(rng), 0.25f * static_cast<float>(type(rng))});
        }
        setPoints(points);
        float* basis = wave.m_outPortWaveBasis->getChannel(0);
        std::fill(basis, basis + kRender, kNaN);
        recompute();
        for (int i = 0; i < kRender; ++i) {
            // Levels lie in -1..1, and a leftover NaN fails both comparisons.
            ASSERT_TRUE(render()[i] >= -1.000001f && render()[i] <= 1.000001f)
                << "trial " << trial << " sample " << i << " value " << render()[i];
        }
    }
}

// Out-of-range values as a chunk or host may send them: bounded where they
// are read (X to 0..1, NaN to 0; Type and Y not finite as 0 and 0.5).
TEST_F(WaveFixture, OutOfRangePointsAreBounded)
{
    struct Equivalence
    {
        Point bad;
        Point same;
        char const* label;
    };
    // A fixed in-range point, so that the out-of-range one has to share the render with it.
    Point const other{0.3f, 0.9f, 0.25f};
    std::vector<Equivalence> const cases = {
        {{600.0f, 0.0f, 0.25f}, {1.0f, 0.0f, 0.25f}, "X 600"},
        {{1e9f, 0.0f, 0.25f}, {1.0f, 0.0f, 0.25f}, "X 1e9"},
        {{kInf, 0.0f, 0.25f}, {1.0f, 0.0f, 0.25f}, "X inf"},
        {{-5.0f, 0.0f, 0.5f}, {0.0f, 0.0f, 0.5f}, "X -5"},
        {{kNaN, 0.0f, 0.75f}, {0.0f, 0.0f, 0.75f}, "X NaN"},
        {{-kInf, 0.0f, 0.25f}, {0.0f, 0.0f, 0.25f}, "X -inf"},
        {{0.7f, kNaN, 0.25f}, {0.7f, 0.5f, 0.25f}, "Y NaN"},
        {{0.7f, kInf, 0.25f}, {0.7f, 0.5f, 0.25f}, "Y inf"},
        {{0.7f, 0.0f, kNaN}, {0.7f, 0.0f, 0.0f}, "Type NaN"},
        {{0.7f, 0.0f, kInf}, {0.7f, 0.0f, 0.0f}, "Type inf"},
        {{0.7f, 0.0f, 1e30f}, {0.7f, 0.0f, 0.75f}, "Type 1e30"},
        {{0.7f, 0.0f, 3e38f}, {0.7f, 0.0f, 0.75f}, "Type 3e38"},
        {{0.7f, 0.0f, -2.0f}, {0.7f, 0.0f, 0.0f}, "Type -2"},
    };
    for (Equivalence const& c : cases) {
        // The render with the equivalent in-range point is the expected result, compared sample by
        // sample for equality.
        setPoints({other, c.same});
        recompute();
        std::vector<float> const expected(render(), render() + kRender);
        setPoints({other, c.bad});
        recompute();
        std::vector<float> const got(render(), render() + kRender);
        EXPECT_EQ(got, expected) << c.label;
    }
}

TEST_F(WaveFixture, HostileValuesFinishWithFiniteTables)
{
    // Values that are not finite, too large or negative, given at random to X, Y and Type alike.
    std::vector<float> const hostile = {kNaN, kInf, -kInf, 600.0f, -5.0f, 1e9f, -1e9f, 3.4e38f, -3.4e38f, 1.0f, 0.0f};
    std::mt19937 rng{4242};
    std::uniform_int_distribution<size_t> pick(0, hostile.size() - 1);
    for (int trial = 0; trial < 50; ++trial) {
        std::vector<Point> points;
        for (int i = 0; i < 20; ++i) {
            points.push_back({hostile[pick(rng)], hostile[pick(rng)], hostile[pick(rng)]});
        }
        setPoints(points);
        recompute();
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            for (hx::Port<float>* port : {wave.m_outPortWave[o], wave.m_outPortWaveD0[o], wave.m_outPortWaveD1[o],
                                          wave.m_outPortWaveD2[o], wave.m_outPortWaveD3[o]}) {
                float const* v = port->getChannel(0);
                for (int k = 0; k < (8192 >> o); ++k) {
                    ASSERT_TRUE(std::isfinite(v[k])) << "trial " << trial << " octave " << o << " index " << k;
                }
            }
        }
    }
}

// The table relations hold bit for bit; the means and the interpolation hold
// to float rounding.
TEST_F(WaveFixture, TablesFollowFromTheRender)
{
    // Smooth, doubled and corner points together, so the tables are not trivial.
    setPoints({{0.05f, 0.9f, 0.25f}, {0.3f, 0.1f, 0.5f}, {0.5f, 1.0f, 0.75f}, {0.8f, 0.3f, 0.25f}});
    recompute();
    float const* r = render();
    for (int k = 0; k < 8192; ++k) {
        // Octave 0 is exactly the float mean of four render samples, in this order of additions.
        float const mean = (r[4 * k] + r[4 * k + 1] + r[4 * k + 2] + r[4 * k + 3]) * 0.25f;
        ASSERT_EQ(table(0)[k], mean) << k;
    }
    for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
        int const n = 8192 >> o;
        float const* t = table(o);
        float const* d0 = wave.m_outPortWaveD0[o]->getChannel(0);
        float const* d1 = wave.m_outPortWaveD1[o]->getChannel(0);
        float const* d2 = wave.m_outPortWaveD2[o]->getChannel(0);
        float const* d3 = wave.m_outPortWaveD3[o]->getChannel(0);
        // Render samples covered by one table sample: 4 at octave 0 and 8192 at octave 11.
        int const span = 4 << o;
        for (int k = 0; k < n; ++k) {
            if (o > 0) {
                // Each higher octave is the exact float mean of two neighbours from the octave
                // below.
                ASSERT_EQ(t[k], (table(o - 1)[2 * k] + table(o - 1)[2 * k + 1]) * 0.5f);
            }
            double sum = 0.0;
            for (int i = 0; i < span; ++i) {
                sum += r[span * k + i];
            }
            // The double-precision mean over the span agrees only to within rounding, because the
            // float means were taken in pairs.
            ASSERT_NEAR(t[k], sum / span, 1e-5) << "octave " << o << " index " << k;
            // The indices wrap around the period, as in the node's own tables.
            float const p0 = t[(k + n - 1) % n];
            float const p1 = t[k];
            float const p2 = t[(k + 1) % n];
            float const p3 = t[(k + 2) % n];
            ASSERT_EQ(d0[k], p2 - p1);
            ASSERT_EQ(d1[k], ((p1 - p2) * 3.0f - p0 + p3) * 0.5f);
            ASSERT_EQ(d2[k], (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f));
            ASSERT_EQ(d3[k], (p2 - p0) * 0.5f);
            // The cubic form reaches the next sample at f = 1, across the wrap too.
            ASSERT_NEAR(((d1[k] + d2[k]) + d3[k]) + t[k], p2, 1e-5);
        }
    }
    EXPECT_TRUE(std::equal(table(0), table(0) + 8192, wave.getSignalForGui()));
}

TEST(WaveTables, FourSampleOctaveExample)
{
    hx::Globals globals;
    OpenWave wave(&globals, nullptr);
    // Octave 11 has 4 samples. Its T table is written directly, and the builders run without any
    // render.
    float* t = wave.m_outPortWave[11]->getChannel(0);
    float const values[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    std::copy(values, values + 4, t);
    wave.mapWavesD0();
    wave.mapWavesD1D2D3();
    float const* d0 = wave.m_outPortWaveD0[11]->getChannel(0);
    // Each value is the next sample minus this one, with the last wrapping: 1 - 0, 0 - 1, -1 - 0,
    // 0 - (-1).
    EXPECT_EQ(std::vector<float>(d0, d0 + 4), (std::vector<float>{1.0f, -1.0f, -1.0f, 1.0f}));
    float const d1 = wave.m_outPortWaveD1[11]->getChannel(0)[0];
    float const d2 = wave.m_outPortWaveD2[11]->getChannel(0)[0];
    float const d3 = wave.m_outPortWaveD3[11]->getChannel(0)[0];
    // At k = 0, p0..p3 = -1, 0, 1, 0, which gives d1 = (-3 + 1) × 0.5 = -1, d2 = (1 + 1 - 1) + 0 =
    // 1 and d3 = (1 + 1) × 0.5 = 1.
    EXPECT_EQ(d1, -1.0f);
    EXPECT_EQ(d2, 1.0f);
    EXPECT_EQ(d3, 1.0f);
    float const f = 0.5f;
    // ((-0.5 + 1) × 0.5 + 1) × 0.5 + 0 = 0.625, halfway between samples 0 and 1.
    EXPECT_EQ(((d1 * f + d2) * f + d3) * f + t[0], 0.625f);
}

TEST_F(WaveFixture, NewNodeRecomputesOnceOverItsFirstTwoCalls)
{
    setPoints({{0.5f, 1.0f, 0.75f}});
    // A node starts out dirty; setting port values alone does not mark it.
    EXPECT_TRUE(wave.isDirty());
    wave.process(0);
    EXPECT_EQ(render()[100], 1.0f) << "rendered in the first call";
    // The tables still hold their initial zeros after the render phase.
    EXPECT_EQ(table(0)[100], 0.0f) << "tables wait for the second";
    EXPECT_EQ(listener.displayChanged, 0);
    wave.process(0);
    EXPECT_EQ(table(0)[100], 1.0f);
    EXPECT_EQ(wave.getSignalForGui()[100], 1.0f);
    EXPECT_EQ(listener.displayChanged, 1);
    for (int i = 0; i < 5; ++i) {
        wave.process(0);
    }
    // Without a new mark, further calls recompute nothing.
    EXPECT_EQ(listener.displayChanged, 1);
}

TEST_F(WaveFixture, DirtyMarksMergeAndARenderInFlightCompletesFirst)
{
    // Completes the recomputation that every new node starts with.
    wave.process(0);
    wave.process(0);
    ASSERT_EQ(listener.displayChanged, 1);

    // Two marks before the next call: one recomputation.
    setPoints({{0.5f, 1.0f, 0.75f}});
    wave.setDirty();
    wave.setDirty();
    for (int i = 0; i < 6; ++i) {
        wave.process(0);
    }
    // Two marks before the next call bring a single recomputation, so only one more notice.
    EXPECT_EQ(listener.displayChanged, 2);
    EXPECT_EQ(wave.getSignalForGui()[0], 1.0f);

    // A mark between render and tables: the tables finish with the older
    // render, then the new points take two more calls.
    setPoints({{0.5f, 0.0f, 0.75f}});
    // This mark renders level -1 (Y 0) in the next call.
    wave.setDirty();
    wave.process(0);
    setPoints({{0.5f, 0.75f, 0.75f}});
    wave.setDirty();
    // The second call finishes the tables from the level -1 render, even though newer points and a
    // new mark have arrived.
    wave.process(0);
    EXPECT_EQ(listener.displayChanged, 3);
    EXPECT_EQ(table(0)[0], -1.0f);
    wave.process(0);
    EXPECT_EQ(table(0)[0], -1.0f);
    // Phase 1 means the new points are rendered and their tables are still waiting.
    EXPECT_EQ(wave.getUpdatePhase(), 1);
    wave.process(0);
    // Y 0.75 gives level 0.5 once the second phase has run.
    EXPECT_EQ(table(0)[0], 0.5f);
    EXPECT_EQ(wave.getSignalForGui()[0], 0.5f);
    EXPECT_EQ(listener.displayChanged, 4);
    EXPECT_FALSE(wave.isDirty());
}

TEST(WaveListener, NoListenerSkipsTheNotice)
{
    hx::Globals globals;
    Wave wave(&globals, nullptr);
    // No listener is set; the recomputation still completes over two calls.
    wave.m_inPortType[0]->setValue(0.25f);
    wave.m_inPortY[0]->setValue(1.0f);
    wave.process(0);
    wave.process(0);
    EXPECT_EQ(wave.getSignalForGui()[0], 1.0f);
}

// The render's vector code is picked once, at construction, by name; an
// unknown name (or one this processor cannot run) falls back to the best.
TEST(WaveVectorPath, PickedByNameAtConstruction)
{
    hx::Globals globals;
    ASSERT_NE(hx::WaveVectorPath::byName("portable"), nullptr);
    EXPECT_EQ(hx::WaveVectorPath::byName("no such path"), nullptr);
    EXPECT_EQ(hx::WaveVectorPath::byName(nullptr), nullptr);
    // The best path's own name resolves to that same path.
    EXPECT_EQ(hx::WaveVectorPath::byName(hx::WaveVectorPath::best().name), &hx::WaveVectorPath::best());

    struct Case
    {
        char const* requested;
        char const* expected;
    };
    Case const cases[] = {
        {"portable", "portable"},
        {nullptr, hx::WaveVectorPath::best().name},
        {"no such path", hx::WaveVectorPath::best().name},
    };
    for (Case const& c : cases) {
        // The third argument names the vector path. Null and unknown names both give the best
        // path.
        Wave wave(&globals, nullptr, c.requested);
        EXPECT_STREQ(wave.getVectorPathName(), c.expected) << (c.requested ? c.requested : "null");
    }
    // A null lookup means this processor cannot run the avx2 path, so the test stops here.
    if (hx::WaveVectorPath::byName("avx2") == nullptr) {
        std::printf("[ NOTE     ] the processor has no AVX2: the avx2 path is not checked\n");
        return;
    }
    Wave wave(&globals, nullptr, "avx2");
    EXPECT_STREQ(wave.getVectorPathName(), "avx2");
}

} // namespace
