// A display-only node (the editor's copy of the graph) builds a fraction of
// the tables, yet must show exactly what the full node would: the editor's
// curve and spectrograph are compared with the effect's by bits.

#include "audio/other/WaveBandlimited.h"

#include "audio/base/Parameter.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using hx::Wave;
using hx::WaveBandlimited;

struct Point
{
    float x;
    float y;
    float type;
};

struct PointSet
{
    char const* name;
    std::vector<Point> points;
};

// Twenty points of multiplicity 3: every segment has a corner, so the render
// is rich in high harmonics, which the band-limited modes cut per octave.
std::vector<Point> twentyCorners()
{
    std::vector<Point> points;
    for (int i = 0; i < Wave::POINT_COUNT; ++i) {
        points.push_back({0.05f * static_cast<float>(i), (i % 2 == 0) ? 0.95f : 0.05f, 0.75f});
    }
    return points;
}

std::vector<PointSet> const& pointSets()
{
    static std::vector<PointSet> const sets = {
        {"mixed multiplicities",
         {{0.05f, 0.9f, 0.25f}, {0.3f, 0.1f, 0.75f}, {0.55f, 0.7f, 0.5f}, {0.8f, 0.2f, 0.25f}, {0.8f, 0.6f, 0.5f}}},
        {"twenty corners", twentyCorners()},
        {"two smooth points", {{0.2f, 1.0f, 0.25f}, {0.6f, 0.0f, 0.25f}}},
        {"one point", {{0.4f, 0.8f, 0.25f}}},
    };
    return sets;
}

void setPoints(Wave& wave, std::vector<Point> const& points)
{
    for (int i = 0; i < Wave::POINT_COUNT; ++i) {
        Point const p = i < static_cast<int>(points.size()) ? points[static_cast<size_t>(i)] : Point{0, 0, 0};
        wave.m_inPortX[i]->setValue(p.x);
        wave.m_inPortY[i]->setValue(p.y);
        wave.m_inPortType[i]->setValue(p.type);
    }
}

void recompute(Wave& wave)
{
    wave.setDirty();
    wave.process(0);
    wave.process(0);
}

::testing::AssertionResult sameBits(float const* full, float const* display, int n, bool expectSignal)
{
    for (int i = 0; i < n; ++i) {
        if (std::memcmp(&full[i], &display[i], sizeof(float)) != 0) {
            return ::testing::AssertionFailure()
                   << "index " << i << ": full " << full[i] << ", display-only " << display[i];
        }
    }
    // Two untouched arrays of zeros would compare equal too.
    bool signal = false;
    for (int i = 0; i < n; ++i) {
        signal = signal || full[i] != 0.0f;
    }
    if (expectSignal && !signal) {
        return ::testing::AssertionFailure() << "all zero";
    }
    return ::testing::AssertionSuccess();
}

// A full and a display-only node of one kind, fed the same points, with the
// editor's copy of the signal taken before the first recomputation, as the
// editor does.
template <typename Node>
struct Pair
{
    explicit Pair(hx::Globals* globals, hx::AudioNode* parent)
        : full(globals, parent)
        , display(globals, parent)
    {
        display.setDisplayOnly();
        full.getSignalForGui();
        display.getSignalForGui();
    }

    void recomputeFrom(std::vector<Point> const& points)
    {
        for (Wave* wave : {static_cast<Wave*>(&full), static_cast<Wave*>(&display)}) {
            setPoints(*wave, points);
            recompute(*wave);
        }
    }

    ::testing::AssertionResult sameSignal()
    {
        return sameBits(full.getSignalForGui(), display.getSignalForGui(), Wave::SIGNAL_FOR_GUI_SAMPLES, true);
    }

    Node full;
    Node display;
};

TEST(WaveDisplayOnly, PlainWaveShowsTheFullNodesSignal)
{
    hx::Globals globals;
    Pair<Wave> pair(&globals, nullptr);
    // In sequence: each recomputation starts from the previous one's state.
    for (PointSet const& set : pointSets()) {
        pair.recomputeFrom(set.points);
        EXPECT_TRUE(pair.sameSignal()) << set.name;
    }
}

TEST(WaveDisplayOnly, BandLimitedWithoutModeShowsTheFullNodesSignal)
{
    hx::Globals globals;
    Pair<WaveBandlimited> pair(&globals, nullptr);
    for (PointSet const& set : pointSets()) {
        pair.recomputeFrom(set.points);
        EXPECT_TRUE(pair.sameSignal()) << set.name;
        // Untouched by both: zeros.
        EXPECT_TRUE(sameBits(pair.full.getSpectrographForGui(), pair.display.getSpectrographForGui(),
                             WaveBandlimited::SPECTROGRAPH_LENGTH, false))
            << set.name;
    }
}

// Every mode, and every change between an averaged and a band-limited mode
// (the spectrum of one mode is the starting state of the next), for each
// point set.
TEST(WaveDisplayOnly, BandLimitedInEveryModeShowsTheFullNodesSignalAndSpectrum)
{
    hx::Globals globals;
    hx::AudioNode root(&globals, nullptr);
    hx::Parameter mode(&globals, &root, "Mode", true);
    Pair<WaveBandlimited> pair(&globals, &root);
    mode.getPort()->connect(pair.full.m_inPortMode, true);
    mode.getPort()->connect(pair.display.m_inPortMode, true);

    for (PointSet const& set : pointSets()) {
        for (float m : {0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 2.0f, 3.0f, 0.0f}) {
            SCOPED_TRACE(std::string(set.name) + ", mode " + std::to_string(m));
            mode.getPort()->setValue(m);
            pair.recomputeFrom(set.points);
            EXPECT_TRUE(pair.sameSignal());
            EXPECT_TRUE(sameBits(pair.full.getSpectrographForGui(), pair.display.getSpectrographForGui(),
                                 WaveBandlimited::SPECTROGRAPH_LENGTH, true));
        }
    }
}

// What a display-only node does not build, it never touches: the ports of
// the interpolation tables and of the octaves the display does not depend on
// stay without storage.
TEST(WaveDisplayOnly, PortsOfWhatIsNotShownStayUnused)
{
    struct Case
    {
        char const* name;
        bool bandLimited;
        float mode; // below 0: unconnected
        int builtOctaves;
    };
    Case const cases[] = {
        {"plain", false, -1.0f, 1},
        {"band-limited, no mode", true, -1.0f, 1},
        {"mode 0", true, 0.0f, 6},
        {"mode 2", true, 2.0f, 6},
        {"mode 3", true, 3.0f, 1},
        {"mode 4", true, 4.0f, 1},
        {"full node", false, -1.0f, Wave::OCTAVE_COUNT},
    };
    hx::Globals globals;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        bool const full = c.builtOctaves == Wave::OCTAVE_COUNT;
        hx::AudioNode root(&globals, nullptr);
        hx::Parameter mode(&globals, &root, "Mode", true);
        std::unique_ptr<Wave> wave(c.bandLimited ? new WaveBandlimited(&globals, &root) : new Wave(&globals, &root));
        if (!full) {
            wave->setDisplayOnly();
        }
        if (c.mode >= 0.0f) {
            mode.getPort()->setValue(c.mode);
            mode.getPort()->connect(static_cast<WaveBandlimited*>(wave.get())->m_inPortMode, true);
        }
        wave->getSignalForGui();
        setPoints(*wave, pointSets()[0].points);
        recompute(*wave);
        recompute(*wave);

        for (int o = 0; o < Wave::OCTAVE_COUNT; ++o) {
            EXPECT_EQ(wave->m_outPortWave[o]->hasStorage(), o < c.builtOctaves) << "T of octave " << o;
            for (hx::Port<float>* port : {wave->m_outPortWaveD0[o], wave->m_outPortWaveD1[o], wave->m_outPortWaveD2[o],
                                          wave->m_outPortWaveD3[o]}) {
                EXPECT_EQ(port->hasStorage(), full) << "interpolation table of octave " << o;
            }
        }
    }
}

} // namespace
