// The node's render and tables must equal, bit for bit, those of the plain
// serial loops in WaveReference.h: the faster code may reorder work, never
// float operations.

#include "WaveReference.h"

#include "audio/other/Wave.h"
#include "audio/other/WaveVectorPath.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

using hx::Wave;
namespace ref = hxtest::waveref;

constexpr int kRender = Wave::WAVE_BASIS_SAMPLES;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

#if defined(__SANITIZE_ADDRESS__)
// The instrumented build is some 20 times slower.
constexpr int kRandomTrials = 400;
constexpr int kWideGapStride = 61;
#else
constexpr int kRandomTrials = 4000;
constexpr int kWideGapStride = 3;
#endif

class OpenWave : public Wave
{
public:
    using Wave::mapWavesD0;
    using Wave::mapWavesD1D2D3;
    using Wave::Wave;
};

struct Point
{
    float x;
    float y;
    float type;
};

// Index of the first differing float, by bits, or -1.
int firstBitDifference(float const* a, float const* b, int n)
{
    for (int i = 0; i < n; ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0) {
            return i;
        }
    }
    return -1;
}

char const* vectorPathName(bool avx2)
{
    return avx2 ? "avx2" : "portable";
}

// Run with the node's portable vector code and with its AVX2 code, where the
// processor has AVX2.
class WaveBitExact : public ::testing::TestWithParam<bool>
{
protected:
    WaveBitExact()
        : wave(&globals, nullptr, vectorPathName(GetParam()))
        , referenceRender(kRender, 0.0f)
    {
    }

    void SetUp() override
    {
        if (hx::WaveVectorPath::byName(vectorPathName(GetParam())) == nullptr) {
            GTEST_SKIP() << "the processor has no AVX2";
        }
        ASSERT_STREQ(wave.getVectorPathName(), vectorPathName(GetParam()));
        // The node's first two calls recompute from the empty points; the
        // reference follows every recomputation from there.
        wave.process(0);
        wave.process(0);
        check("new node");
    }

    void setPoints(std::vector<Point> const& points)
    {
        for (int i = 0; i < Wave::POINT_COUNT; ++i) {
            Point const p = i < static_cast<int>(points.size()) ? points[static_cast<size_t>(i)] : Point{0, 0, 0};
            wave.m_inPortX[i]->setValue(p.x);
            wave.m_inPortY[i]->setValue(p.y);
            wave.m_inPortType[i]->setValue(p.type);
        }
    }

    // Both nodes start from the same render contents, so that samples no
    // segment reaches are compared too.
    void fillRender(float value)
    {
        float* basis = wave.m_outPortWaveBasis->getChannel(0);
        std::fill(basis, basis + kRender, value);
        std::fill(referenceRender.begin(), referenceRender.end(), value);
    }

    // One recomputation of the node, then the reference from the node's
    // control polygon; true when everything matched.
    bool recomputeAndCheck(std::string const& label)
    {
        wave.setDirty();
        wave.process(0);
        wave.process(0);
        return check(label);
    }

    bool check(std::string const& label)
    {
        ref::render(wave.getControlPointX(), wave.getControlPointY(), wave.getControlPointCount(),
                    referenceRender.data());
        int const renderDiff =
            firstBitDifference(wave.m_outPortWaveBasis->getChannel(0), referenceRender.data(), kRender);
        EXPECT_EQ(renderDiff, -1) << label << ": render differs at sample " << renderDiff << " ("
                                  << (renderDiff >= 0 ? wave.m_outPortWaveBasis->getChannel(0)[renderDiff] : 0.0f)
                                  << " instead of " << (renderDiff >= 0 ? referenceRender[renderDiff] : 0.0f) << ")";
        if (renderDiff != -1) {
            return false;
        }
        ref::Tables tables;
        ref::averagedTables(referenceRender.data(), tables);
        return tablesMatch(tables, label);
    }

    bool tablesMatch(ref::Tables const& tables, std::string const& label)
    {
        bool ok = true;
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            int const n = 8192 >> o;
            struct Kind
            {
                hx::Port<float>* port;
                std::vector<float> const& expected;
                char const* name;
            };
            Kind const kinds[] = {{wave.m_outPortWave[o], tables.t[o], "T"},
                                  {wave.m_outPortWaveD0[o], tables.d0[o], "D0"},
                                  {wave.m_outPortWaveD1[o], tables.d1[o], "D1"},
                                  {wave.m_outPortWaveD2[o], tables.d2[o], "D2"},
                                  {wave.m_outPortWaveD3[o], tables.d3[o], "D3"}};
            for (Kind const& kind : kinds) {
                int const diff = firstBitDifference(kind.port->getChannel(0), kind.expected.data(), n);
                EXPECT_EQ(diff, -1) << label << ": " << kind.name << " of octave " << o << " differs at " << diff;
                ok = ok && diff == -1;
            }
        }
        int const gui = firstBitDifference(wave.getSignalForGui(), tables.t[0].data(), Wave::SIGNAL_FOR_GUI_SAMPLES);
        EXPECT_EQ(gui, -1) << label << ": display copy differs at " << gui;
        return ok && gui == -1;
    }

    hx::Globals globals;
    OpenWave wave;
    std::vector<float> referenceRender;
};

// The examples of the waveform tests and the shapes that take special paths:
// flat polygons, the two-point polygon, corners drawn as straight lines,
// coincident and end-of-period positions, the full polygon.
TEST_P(WaveBitExact, FixturesMatchTheReference)
{
    struct Case
    {
        std::vector<Point> points;
        char const* label;
    };
    std::vector<Point> twentyCorners;
    std::vector<Point> twentyMixed;
    for (int i = 0; i < 20; ++i) {
        twentyCorners.push_back({static_cast<float>(19 - i) / 20.0f, (i % 2) ? 1.0f : 0.0f, 0.75f});
        float const x = static_cast<float>(i) / 20.0f;
        twentyMixed.push_back({x, 0.5f + 0.45f * static_cast<float>(std::sin(2.0 * M_PI * x * 3.0)),
                               0.25f * static_cast<float>(1 + i % 3)});
    }
    std::vector<Case> const cases = {
        {{}, "no point"},
        {{{0.3f, 0.9f, 0.25f}}, "one type 1"},
        {{{0.0f, 0.1f, 0.75f}}, "one type 3 at 0"},
        {{{1.0f, 0.75f, 0.5f}}, "one type 2 at X 1"},
        {{{0.5f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.25f}}, "two type 1 at one X"},
        {{{0.5f, 0.25f, 1.0f}}, "Type 1.0"},
        {{{0.25f, 1.0f, 0.25f}, {0.75f, 0.0f, 0.25f}}, "two smooth points"},
        {{{0.0f, 1.0f, 0.25f}, {1.0f, 0.0f, 0.25f}}, "two smooth points at 0 and 1"},
        {{{0.0f, 1.0f, 0.25f}, {1.0f / 3.0f, 0.0f, 0.25f}, {2.0f / 3.0f, 1.0f, 0.25f}}, "three smooth points"},
        {{{0.25f, 0.5f, 0.25f}, {0.5f, 1.0f, 0.75f}, {0.75f, 0.5f, 0.25f}}, "corner among smooth points"},
        {{{0.5f, 1.0f, 0.25f}, {0.5f, 0.0f, 0.5f}, {0.1f, 0.5f, 0.25f}}, "equal X in port order"},
        {{{0.05f, 0.9f, 0.25f}, {0.3f, 0.1f, 0.5f}, {0.5f, 1.0f, 0.75f}, {0.8f, 0.3f, 0.25f}}, "four mixed"},
        {{{0.0f, 0.0f, 0.75f}, {1.0f, 1.0f, 0.75f}, {0.5f, 0.5f, 0.75f}}, "corners at 0, 1/2 and 1"},
        {twentyCorners, "twenty corners"},
        {twentyMixed, "twenty mixed kinds"},
    };
    for (float const fill : {0.0f, 7.0f}) {
        for (Case const& c : cases) {
            fillRender(fill);
            setPoints(c.points);
            ASSERT_TRUE(recomputeAndCheck(c.label));
        }
    }
}

// Segments of every widest gap from 1 to 1024 samples, a sweep of wider ones
// and of the two-point polygon up to the whole period: each gap fixes the
// stepping increment 1/G, the float sequence of t and so the samples the
// stepping writes.
TEST_P(WaveBitExact, EveryGapWidth)
{
    for (int gap = 1; gap <= 2700; gap += gap < 1024 ? 1 : kWideGapStride) {
        // Ten smooth points gap samples apart, a corner and a point of type 2
        // further on: segments whose gaps are gap, mixed with 0 and wider ones.
        std::vector<Point> points;
        float const start = static_cast<float>(gap % 97) / 32768.0f;
        for (int i = 0; i < 10; ++i) {
            points.push_back({start + static_cast<float>(i * gap) / 32768.0f, (i % 2) ? 0.8f : 0.2f, 0.25f});
        }
        points.push_back({start + static_cast<float>(10 * gap + gap / 2) / 32768.0f, 0.6f, 0.75f});
        points.push_back({start + static_cast<float>(12 * gap) / 32768.0f, 0.3f, 0.5f});
        setPoints(points);
        ASSERT_TRUE(recomputeAndCheck("gap " + std::to_string(gap)));
    }
    for (int d = 1; d < kRender; d += 8 * kWideGapStride + 1) {
        setPoints({{0.0f, 0.9f, 0.25f}, {static_cast<float>(d) / 32768.0f, 0.1f, 0.25f}});
        ASSERT_TRUE(recomputeAndCheck("two points " + std::to_string(d) + " apart"));
    }
}

// Seeded random point sets: 1..20 points of the three kinds, positions on a
// fine or a coarse grid (so that they coincide) or at the period's ends, and
// in some trials hostile values as a chunk or a host may send them.
TEST_P(WaveBitExact, RandomPointSetsMatchTheReference)
{
    std::mt19937 rng{20240611};
    std::uniform_int_distribution<int> count(1, 20);
    std::uniform_int_distribution<int> fine(0, 32768);
    std::uniform_int_distribution<int> coarse(0, 16);
    std::uniform_int_distribution<int> type(1, 3);
    std::uniform_int_distribution<int> choice(0, 99);
    std::uniform_real_distribution<float> level(0.0f, 1.0f);
    std::vector<float> const hostile = {kNaN,    kInf,     -kInf, 600.0f, -5.0f,  1e9f,      -1e9f,
                                        3.4e38f, -3.4e38f, 1.0f,  0.0f,   1e-40f, 0.9999999f};
    std::uniform_int_distribution<size_t> pickHostile(0, hostile.size() - 1);
    for (int trial = 0; trial < kRandomTrials; ++trial) {
        int const layout = trial % 4; // fine, coarse, ends, hostile
        std::vector<Point> points;
        int const n = count(rng);
        for (int i = 0; i < n; ++i) {
            Point p{0.0f, level(rng), 0.25f * static_cast<float>(type(rng))};
            switch (layout) {
            case 0:
                p.x = static_cast<float>(fine(rng)) / 32768.0f;
                break;
            case 1:
                p.x = static_cast<float>(coarse(rng)) / 16.0f;
                break;
            case 2:
                p.x = choice(rng) < 30 ? 0.0f : (choice(rng) < 40 ? 1.0f : static_cast<float>(fine(rng)) / 32768.0f);
                break;
            default:
                p.x = choice(rng) < 30 ? hostile[pickHostile(rng)] : static_cast<float>(fine(rng)) / 32768.0f;
                if (choice(rng) < 30) {
                    p.y = hostile[pickHostile(rng)];
                }
                if (choice(rng) < 20) {
                    p.type = hostile[pickHostile(rng)];
                }
                break;
            }
            points.push_back(p);
        }
        // Now and then the render starts from a filled buffer, so that
        // samples no segment reaches are compared too.
        if (trial % 16 == 0) {
            fillRender(static_cast<float>(trial));
        }
        setPoints(points);
        ASSERT_TRUE(recomputeAndCheck("trial " + std::to_string(trial)));
    }
}

// The interpolation tables alone, from octave tables as a band-limited
// variant may write them: any finite values, tiny and huge included.
TEST_P(WaveBitExact, InterpolationTablesFromArbitraryOctaveTables)
{
    std::mt19937 rng{777};
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    std::uniform_int_distribution<int> scale(-45, 36);
    for (int trial = 0; trial < 20; ++trial) {
        ref::Tables tables;
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            float* t = wave.m_outPortWave[o]->getChannel(0);
            for (int k = 0; k < (8192 >> o); ++k) {
                t[k] = uniform(rng) * std::pow(10.0f, static_cast<float>(trial % 2 ? scale(rng) : 0));
                tables.t[o][static_cast<size_t>(k)] = t[k];
            }
        }
        wave.mapWavesD0();
        wave.mapWavesD1D2D3();
        ref::slopes(tables);
        ref::cubicCoefficients(tables);
        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            int const n = 8192 >> o;
            ASSERT_EQ(firstBitDifference(wave.m_outPortWaveD0[o]->getChannel(0), tables.d0[o].data(), n), -1) << o;
            ASSERT_EQ(firstBitDifference(wave.m_outPortWaveD1[o]->getChannel(0), tables.d1[o].data(), n), -1) << o;
            ASSERT_EQ(firstBitDifference(wave.m_outPortWaveD2[o]->getChannel(0), tables.d2[o].data(), n), -1) << o;
            ASSERT_EQ(firstBitDifference(wave.m_outPortWaveD3[o]->getChannel(0), tables.d3[o].data(), n), -1) << o;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(VectorCode, WaveBitExact, ::testing::Values(false, true),
                         [](::testing::TestParamInfo<bool> const& info) { return info.param ? "Avx2" : "Portable"; });

} // namespace
