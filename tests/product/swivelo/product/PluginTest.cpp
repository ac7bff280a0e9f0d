#include "OscWiring.h"

#include "product/swivelo/product/Plugin.h"

#include "audio/base/VstChunkLayout.h"
#include "audio/other/Osc.h"
#include "audio/other/Wave.h"
#include "gui/event/WaveControlListener.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

using hx::Plugin;

class RecordingWaveListener : public hx::WaveControlListener
{
public:
    void waveDisplayChanged() override { ++displayChanges; }
    void pluginBypassed(bool bypassed) override { bypasses.push_back(bypassed); }
    int displayChanges = 0;
    std::vector<bool> bypasses;
};

struct PluginFixture : ::testing::Test
{
    PluginFixture()
    {
        globals.setInfoLabelListener(&info);
        plugin.setAudioEditor(&mirror);
        plugin.setWaveControlListener(&waves);
    }

    int pointId(int wave, int point, int field) const
    {
        return Plugin::FIRST_POINT_PARAMETER + Plugin::PARAMETERS_PER_WAVE * wave + 3 * point + field;
    }

    // A flat waveform at level y (0..1): two smooth points at the same height.
    void drawFlat(int wave, float y)
    {
        for (int p = 0; p < 2; ++p) {
            plugin.setParameter(pointId(wave, p, 0), 0.5f * static_cast<float>(p));
            plugin.setParameter(pointId(wave, p, 1), y);
            plugin.setParameter(pointId(wave, p, 2), 0.25f);
        }
    }

    // Enough calls for every waveform to finish, however many are pending.
    void settle()
    {
        for (int call = 0; call < 2 * Plugin::WAVE_COUNT; ++call) {
            plugin.preProcess();
        }
    }

    void process(std::vector<float>& left, std::vector<float>& right, int n)
    {
        plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), n);
    }

    // Whether all sixty table inputs of the oscillator read waveform w's tables.
    bool wiredTo(int w) const { return hxtest::oscillatorReadsWave(plugin, w); }

    hx::Globals globals;
    hxtest::RecordingInfoLabel info;
    hxtest::RecordingMirror mirror;
    RecordingWaveListener waves;
    Plugin plugin{&globals};
};

TEST_F(PluginFixture, ParameterNamesAndIds)
{
    EXPECT_EQ(plugin.getParameterCount(), 624);
    struct Named
    {
        int id;
        char const* name;
        bool hostSettable;
    };
    for (Named const& n : {Named{0, "Loop Length", true}, Named{1, "Used Wave", true}, Named{2, "Visible Wave", true},
                           Named{3, "Interpolation", true}, Named{4, "LFO Type", true}, Named{5, "Speed", true},
                           Named{24, "Wave1.1 X", true}, Named{25, "Wave1.1 Y", true}, Named{26, "Wave1.1 Type", true},
                           Named{84, "Wave2.1 X", true}, Named{623, "Wave10.20 Type", true}}) {
        ASSERT_NE(plugin.getParameter(n.id), nullptr) << n.id;
        EXPECT_EQ(plugin.getParameter(n.id)->getPort()->getName(), n.name) << n.id;
        EXPECT_EQ(plugin.getParameter(n.id)->isHostSettable(), n.hostSettable) << n.id;
        EXPECT_EQ(plugin.getParameter(n.id)->getPort()->getId(), n.id);
    }
    for (int id = 6; id <= 23; ++id) {
        EXPECT_EQ(plugin.getParameter(id)->getPort()->getName(), "-") << id;
        EXPECT_FALSE(plugin.getParameter(id)->isHostSettable()) << id;
    }
    EXPECT_EQ(plugin.getParameter(624), nullptr);
    EXPECT_EQ(plugin.m_waveParameterType[9][19], plugin.getParameter(623));
    EXPECT_EQ(*static_cast<int*>(plugin.getProperty(0, nullptr)), 0x4E565331);
    EXPECT_EQ(*static_cast<int*>(plugin.getProperty(3, nullptr)), 2);
    EXPECT_EQ(*static_cast<int*>(plugin.getProperty(4, nullptr)), 2);
}

// The chunk upgrade resets two parameters by id; they must be the graph's.
TEST_F(PluginFixture, ChunkLayoutIdsAreTheGraphsParameters)
{
    EXPECT_EQ(plugin.getParameter(hx::VstChunkLayout::LFO_TYPE_ID), plugin.m_parameterLfoType);
    EXPECT_EQ(plugin.getParameter(hx::VstChunkLayout::SPEED_ID), plugin.m_parameterSpeed);
    EXPECT_EQ(plugin.getParameterCount(), hx::VstChunkLayout::PARAMETER_COUNT);
}

// "Used Wave" is only stored where it is written; the next block re-points
// the oscillator's sixty table inputs to it.
TEST_F(PluginFixture, UsedWaveRewiresAllSixtyTableInputsAtTheNextBlock)
{
    EXPECT_EQ(plugin.getUsedWave(), 0);
    EXPECT_TRUE(wiredTo(0));
    plugin.setParameter(1, 3.0f);
    EXPECT_TRUE(wiredTo(0));
    plugin.preProcess();
    EXPECT_EQ(plugin.getUsedWave(), 3);
    EXPECT_TRUE(wiredTo(3));
    EXPECT_FALSE(wiredTo(0));
    EXPECT_TRUE(plugin.getWave(0)->m_outPortWave[0]->getInPorts().empty());
    plugin.setParameter(1, 3.7f);
    plugin.preProcess();
    EXPECT_TRUE(wiredTo(3));

    // Chunks and hosts can hold anything here: bounded to the ten waveforms.
    struct Case
    {
        float value;
        int wave;
    };
    for (Case const& c : {Case{12.0f, 9}, Case{-1.0f, 0}, Case{1e30f, 9}, Case{std::nanf(""), 0}, Case{9.99f, 9},
                          Case{-std::numeric_limits<float>::infinity(), 0}}) {
        plugin.setParameter(1, 5.0f);
        plugin.preProcess();
        plugin.setParameter(1, c.value);
        plugin.preProcess();
        EXPECT_EQ(plugin.getUsedWave(), c.wave) << c.value;
        EXPECT_TRUE(wiredTo(c.wave)) << c.value;
    }
}

TEST_F(PluginFixture, PointWriteDirtiesOnlyItsWaveAndRecomputesOverTwoBlocks)
{
    settle();
    int const before = waves.displayChanges;
    for (int w = 0; w < 10; ++w) {
        ASSERT_FALSE(plugin.getWave(w)->isDirty()) << w;
    }
    plugin.setParameter(25 + 60 * 2 + 3 * 4, 1.0f); // waveform 2, point 4, Y
    for (int w = 0; w < 10; ++w) {
        EXPECT_EQ(plugin.getWave(w)->isDirty(), w == 2) << w;
    }

    drawFlat(2, 1.0f);
    float const* display = plugin.getWaveSignalForGui(2);
    EXPECT_EQ(plugin.getWaveSignalForGuiSamples(2), 8192);
    float const old = display[100];
    plugin.preProcess();
    EXPECT_EQ(display[100], old);
    EXPECT_EQ(waves.displayChanges, before);
    plugin.preProcess();
    EXPECT_EQ(waves.displayChanges, before + 1);
    // Display values are 2Y - 1.
    EXPECT_NEAR(display[100], 1.0f, 1e-6f);
    EXPECT_NEAR(display[8000], 1.0f, 1e-6f);
}

// With no blocks coming (a host's dialog before processing), the editor's
// idle recomputes instead: the display follows the points and the tables
// follow "Used Wave", and the block count is the audio thread's alone.
TEST_F(PluginFixture, IdleRecomputationDoesWhatTheBlocksWould)
{
    settle();
    std::uint64_t const blocks = plugin.getPreProcessCount();
    int const before = waves.displayChanges;
    EXPECT_FALSE(plugin.recomputeWhenIdle());

    drawFlat(2, 1.0f);
    drawFlat(5, 0.25f);
    plugin.setParameter(1, 2.0f);
    EXPECT_TRUE(plugin.recomputeWhenIdle());
    EXPECT_EQ(plugin.getUsedWave(), 2);
    EXPECT_TRUE(wiredTo(2));
    EXPECT_EQ(waves.displayChanges, before + 2);
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        EXPECT_FALSE(plugin.getWave(w)->isDirty() || plugin.getWave(w)->getUpdatePhase() != 0) << w;
    }
    // Display values are 2Y - 1.
    EXPECT_NEAR(plugin.getWaveSignalForGui(2)[100], 1.0f, 1e-6f);
    EXPECT_NEAR(plugin.getWaveSignalForGui(5)[4000], -0.5f, 1e-6f);
    EXPECT_FALSE(plugin.recomputeWhenIdle());
    EXPECT_EQ(plugin.getPreProcessCount(), blocks);

    // The oscillator reads what the idle call built: a flat LFO at 1 sends
    // everything left.
    std::vector<float> left(64, 0.5f);
    std::vector<float> right(64, 0.5f);
    process(left, right, 64);
    EXPECT_NEAR(left[10], 0.5f * std::sqrt(2.0f), 2e-6f);
    EXPECT_NEAR(right[10], 0.0f, 2e-6f);
    plugin.preProcess();
    EXPECT_EQ(plugin.getPreProcessCount(), blocks + 1);
}

// A flat LFO gives the pan law's exact gains on every sample.
TEST_F(PluginFixture, PansByTheSquareRootLaw)
{
    struct Case
    {
        float y;
        float leftGain;
        float rightGain;
    };
    // m = 2y - 1, p = (m + 1) / 2 = y; left sqrt(2p), right sqrt(2(1 - p)).
    for (Case const& c : {Case{0.5f, 1.0f, 1.0f}, Case{1.0f, std::sqrt(2.0f), 0.0f}, Case{0.0f, 0.0f, std::sqrt(2.0f)},
                          Case{0.75f, std::sqrt(1.5f), std::sqrt(0.5f)}}) {
        drawFlat(0, c.y);
        plugin.setParameter(3, 1.0f); // linear
        plugin.preProcess();
        plugin.preProcess();
        std::vector<float> left(512);
        std::vector<float> right(512);
        for (int i = 0; i < 512; ++i) {
            left[i] = std::sin(0.01f * static_cast<float>(i));
            right[i] = std::cos(0.02f * static_cast<float>(i));
        }
        std::vector<float> const inLeft = left;
        std::vector<float> const inRight = right;
        process(left, right, 512); // in place
        for (int i = 0; i < 512; ++i) {
            ASSERT_NEAR(left[i], inLeft[i] * c.leftGain, 2e-6f) << "y " << c.y << " sample " << i;
            ASSERT_NEAR(right[i], inRight[i] * c.rightGain, 2e-6f) << "y " << c.y << " sample " << i;
        }
    }
}

TEST_F(PluginFixture, EmptyBlockDoesNothing)
{
    std::vector<float> left(4, 0.25f);
    std::vector<float> right(4, -0.25f);
    plugin.preProcess();
    process(left, right, 0);
    EXPECT_EQ(left, std::vector<float>(4, 0.25f));
    EXPECT_EQ(right, std::vector<float>(4, -0.25f));
}

TEST_F(PluginFixture, SuspendAndResumeNotify)
{
    plugin.suspend();
    plugin.resume();
    EXPECT_EQ(waves.bypasses, (std::vector<bool>{true, false}));
    ASSERT_EQ(info.log.size(), 1u);
    EXPECT_EQ(info.log[0], "set:Plugin is bypassed. Updating the wave is disabled.");
}

// Chunks and hosts can put any float into any parameter, and the host any
// tempo and position: processing must go on with finite output.
TEST_F(PluginFixture, HostileValuesKeepTheOutputFinite)
{
    float const inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<float> const hostile = {nan, inf, -inf, 600.0f, -5.0f, 1e9f, -1e9f, 1e30f, 3.0f, 17.5f, -0.0001f};
    std::mt19937 rng(12345);
    std::vector<float> left(512);
    std::vector<float> right(512);
    for (int block = 0; block < 200; ++block) {
        for (int k = 0; k < 40; ++k) {
            int const id = static_cast<int>(rng() % 624);
            float const value =
                (rng() % 2) ? hostile[rng() % hostile.size()] : std::uniform_real_distribution<float>(0.0f, 1.0f)(rng);
            plugin.setParameter(id, value);
        }
        plugin.setTempoInBpm(hostile[rng() % hostile.size()]);
        plugin.setPpqPos(hostile[rng() % hostile.size()]);
        plugin.setAllowSync(true);
        plugin.preProcess();
        for (int i = 0; i < 512; ++i) {
            left[i] = 0.5f;
            right[i] = -0.5f;
        }
        int const n = 1 + static_cast<int>(rng() % 512);
        process(left, right, n);
        plugin.setAllowSync(false);
        for (int i = 0; i < n; ++i) {
            ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << "block " << block << " sample " << i;
            ASSERT_LE(std::fabs(left[i]), 0.5f * std::sqrt(2.0f) + 1e-6f);
        }
    }
}

// What a program change leaves: new points for all ten waveforms.
struct ProgramChange : PluginFixture
{
    static float pointValue(int wave, int point, int field)
    {
        float const phase = 0.37f * static_cast<float>(wave + 1) + 0.11f * static_cast<float>(point);
        switch (field) {
        case 0:
            return static_cast<float>(point) / 8.0f;
        case 1:
            return 0.5f + 0.4f * std::sin(6.0f * phase);
        default:
            return point < 8 ? 0.25f * static_cast<float>(1 + (wave + point) % 3) : 0.0f;
        }
    }

    void loadProgram()
    {
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
                for (int f = 0; f < 3; ++f) {
                    plugin.setParameter(pointId(w, p, f), pointValue(w, p, f));
                }
            }
        }
    }

    // Whether waveform w's tables are those a node of its own computes from
    // the program's points, bit for bit.
    ::testing::AssertionResult tablesAreTheProgramsFor(int w)
    {
        hx::Wave reference(&globals, nullptr);
        for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
            reference.m_inPortX[p]->setValue(pointValue(w, p, 0));
            reference.m_inPortY[p]->setValue(pointValue(w, p, 1));
            reference.m_inPortType[p]->setValue(pointValue(w, p, 2));
        }
        reference.process(0);
        reference.process(0);
        hx::Wave* wave = plugin.getWave(w);
        for (int o = 0; o < hx::Wave::OCTAVE_COUNT; ++o) {
            size_t const bytes = sizeof(float) * static_cast<size_t>(wave->getOctaveSamples(o));
            if (std::memcmp(wave->m_outPortWave[o]->getChannel(0), reference.m_outPortWave[o]->getChannel(0), bytes) !=
                    0 ||
                std::memcmp(wave->m_outPortWaveD3[o]->getChannel(0), reference.m_outPortWaveD3[o]->getChannel(0),
                            bytes) != 0) {
                return ::testing::AssertionFailure() << "waveform " << w << " octave " << o;
            }
        }
        return ::testing::AssertionSuccess();
    }

    bool pending(int w) const { return plugin.getWave(w)->getUpdatePhase() != 0 || plugin.getWave(w)->isDirty(); }

    // The waveforms other than the used one that one call advances.
    int othersAdvancedByOneCall()
    {
        int phases[Plugin::WAVE_COUNT];
        bool dirty[Plugin::WAVE_COUNT];
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            phases[w] = plugin.getWave(w)->getUpdatePhase();
            dirty[w] = plugin.getWave(w)->isDirty();
        }
        plugin.preProcess();
        int advanced = 0;
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            if (w != plugin.getUsedWave() &&
                (phases[w] != plugin.getWave(w)->getUpdatePhase() || dirty[w] != plugin.getWave(w)->isDirty())) {
                ++advanced;
            }
        }
        return advanced;
    }
};

// The used waveform is ready after the same two calls as a single edit; the
// nine others follow, one step of one waveform per call, within two calls
// each after those.
TEST_F(ProgramChange, UsedWaveFirstThenTheOthersOneAtATime)
{
    for (int used : {0, 4, 9}) {
        SCOPED_TRACE(used);
        plugin.setParameter(1, static_cast<float>(used));
        settle();
        loadProgram();
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            ASSERT_TRUE(pending(w)) << w;
        }
        EXPECT_EQ(othersAdvancedByOneCall(), 0);
        EXPECT_EQ(plugin.getWave(used)->getUpdatePhase(), 1);
        EXPECT_EQ(othersAdvancedByOneCall(), 0);
        EXPECT_FALSE(pending(used));
        EXPECT_TRUE(tablesAreTheProgramsFor(used));

        int const calls = 2 + 2 * (Plugin::WAVE_COUNT - 1);
        for (int call = 2; call < calls; ++call) {
            EXPECT_LE(othersAdvancedByOneCall(), 1) << call;
        }
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            EXPECT_FALSE(pending(w)) << w;
            EXPECT_TRUE(tablesAreTheProgramsFor(w));
        }
    }
}

// One idle call rebuilds all ten waveforms of a program, a step at a time.
TEST_F(ProgramChange, OneIdleCallRebuildsAllTen)
{
    settle();
    loadProgram();
    plugin.setParameter(1, 6.0f);
    int const before = waves.displayChanges;
    EXPECT_TRUE(plugin.recomputeWhenIdle());
    EXPECT_EQ(waves.displayChanges, before + Plugin::WAVE_COUNT);
    EXPECT_EQ(plugin.getUsedWave(), 6);
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        EXPECT_FALSE(pending(w)) << w;
        EXPECT_TRUE(tablesAreTheProgramsFor(w));
    }
}

// A waveform chosen while it still waits for its turn is rebuilt at once.
TEST_F(ProgramChange, WaveChosenWhilePendingIsRebuiltAtOnce)
{
    for (int chosenAfterCalls : {1, 2, 5}) {
        SCOPED_TRACE(chosenAfterCalls);
        plugin.setParameter(1, 0.0f);
        settle();
        loadProgram();
        for (int call = 0; call < chosenAfterCalls; ++call) {
            plugin.preProcess();
        }
        int chosen = Plugin::WAVE_COUNT - 1;
        while (chosen > 0 && !plugin.getWave(chosen)->isDirty()) {
            --chosen;
        }
        ASSERT_TRUE(plugin.getWave(chosen)->isDirty());
        plugin.setParameter(1, static_cast<float>(chosen));
        plugin.preProcess();
        plugin.preProcess();
        EXPECT_FALSE(pending(chosen)) << chosen;
        EXPECT_TRUE(tablesAreTheProgramsFor(chosen));
    }
}

// The editor's display-only copy of the graph, rebuilt when idle, shows the
// same ten curves as the effect's full graph rebuilt by its blocks, bit for
// bit: after a program, and again after edits (a point made a corner, a
// waveform emptied to one point, another waveform used).
TEST_F(ProgramChange, DisplayOnlyGraphShowsTheSameWaveforms)
{
    // Made as the editor makes it: ports take storage at their first use.
    hx::Globals displayGlobals;
    displayGlobals.setReservesPortStorage(false);
    hxtest::RecordingMirror displayMirror;
    Plugin display{&displayGlobals};
    display.setDisplayOnly();
    display.setAudioEditor(&displayMirror);
    // The editor keeps its copies from the start; the rebuilds refresh them.
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        plugin.getWaveSignalForGui(w);
        display.getWaveSignalForGui(w);
    }
    auto set = [&](int id, float value) {
        plugin.setParameter(id, value);
        display.setParameter(id, value);
    };
    auto sameCurves = [&]() -> ::testing::AssertionResult {
        size_t const bytes = sizeof(float) * static_cast<size_t>(plugin.getWaveSignalForGuiSamples(0));
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            if (std::memcmp(plugin.getWaveSignalForGui(w), display.getWaveSignalForGui(w), bytes) != 0) {
                return ::testing::AssertionFailure() << "waveform " << w;
            }
        }
        return ::testing::AssertionSuccess();
    };

    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
            for (int f = 0; f < 3; ++f) {
                set(pointId(w, p, f), pointValue(w, p, f));
            }
        }
    }
    settle();
    EXPECT_TRUE(display.recomputeWhenIdle());
    EXPECT_TRUE(sameCurves());
    EXPECT_TRUE(tablesAreTheProgramsFor(4));
    int const samples = display.getWaveSignalForGuiSamples(3);
    std::vector<float> const before(display.getWaveSignalForGui(3), display.getWaveSignalForGui(3) + samples);

    set(pointId(3, 2, 1), 0.95f);
    set(pointId(3, 2, 2), 0.75f);
    for (int p = 1; p < Plugin::POINT_COUNT; ++p) {
        set(pointId(7, p, 2), 0.0f);
    }
    set(1, 7.0f);
    settle();
    EXPECT_TRUE(display.recomputeWhenIdle());
    EXPECT_TRUE(sameCurves());
    EXPECT_NE(std::vector<float>(display.getWaveSignalForGui(3), display.getWaveSignalForGui(3) + samples), before);
    // A waveform the oscillator never read kept its interpolation tables unused.
    EXPECT_FALSE(display.getWave(5)->m_outPortWaveD0[0]->hasStorage());
    EXPECT_FALSE(display.getWave(5)->m_outPortWave[1]->hasStorage());
}

} // namespace
