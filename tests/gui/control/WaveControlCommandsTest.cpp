/*
 * Drives the waveform editor's commands through the test fixture and checks three things: the
 * parameter edits sent, the values the graph ends up holding, and the control's own point arrays.
 * Each wave has 20 slots of three parameters, so slot p of wave w has its X at kFirstPointId + 60
 * w + 3 p, its Y one above and its Type two above. Each test fills a wave from a seed, clears the
 * recorded events and log, runs one command and then takes the edits it sent. Expectations repeat
 * the arithmetic in float, so most checks compare exactly.
 */
#include "gui/control/WaveControl.h"

#include "gui/control/WaveControlFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <random>

namespace {

using hxtest::kFirstPointId;

// The largest X a stored point keeps, one step of the 1/8192 grid below 1. The control caps X
// here, while the graph can hold values up to 1.
constexpr float kMaxX = 8191.0f / 8192.0f;
// Scales each std::rand() result in the replay. The exact comparisons there need this factor and
// this order of float multiplications.
constexpr float kRandScale = 4.656612873077393e-10f; // 2^-31
// Seeds of the generated waves, recorded so that a failure can be replayed.
unsigned const kSeeds[] = {1u, 2024u, 987654321u};

// Adds a seeded wave generator to the shared fixture, which supplies the control, the graph, the
// recorded opcodes and the information log.
class WaveControlCommandsTest : public hxtest::WaveControlFixture
{
protected:
    // Fills the wave with generated points: about half of the slots active,
    // the others free but with values of their own.
    void fillWave(int wave, unsigned seed)
    {
        // A fixed seed gives the same sequence on every run, so a failing seed from kSeeds replays
        // the same wave.
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (int p = 0; p < 20; ++p) {
            // X is scaled by kMaxX so every generated point lies where the control can store it
            // without capping.
            float const x = unit(random) * kMaxX;
            float const y = unit(random);
            // Each slot draws a type from 0 to 3. Slot 0 is forced to type 1, so at least one
            // point is active whatever the seed.
            int const type = static_cast<int>(random() % 4);
            putPoint(wave, p, x, y, p == 0 ? 1 : type);
        }
        // Drops what putPoint recorded, so the next takeEdits returns only the edits of the
        // command under test.
        opcodes.events.clear();
        info.log.clear();
    }
};

// A level command: its name for the trace, the call that runs it, and the new Y it must give each
// slot from that slot's old Y.
struct LevelCommand
{
    char const* name;
    std::function<void(hx::WaveControl&)> run;
    std::function<float(float)> expected;
};

TEST_F(WaveControlCommandsTest, LevelCommandsSendOneEditPerSlotWithTheirFormula)
{
    float const coarse = 1.05f;
    float const fine = 1.006f;
    // Stretches about 0.5, then clamps into 0..1. With factor 1.05, y 0 gives -0.025, which is
    // stored as 0.
    auto scaleMult = [](float f) {
        return [f](float y) {
            float v = (y - 0.5f) * f + 0.5f;
            return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
        };
    };
    // Divides, then shifts so that 1 stays at 1. y 1 gives 1/f + 1 - 1/f = 1, and y 0 gives 1 -
    // 1/1.05 = 0.047619.
    auto divMove = [](float f) {
        return [f](float y) {
            float const c = (-1.0f / f) + 1.0f;
            return y / f + c;
        };
    };
    LevelCommand const commands[] = {
        {"mirror", [](hx::WaveControl& c) { c.waveMirrorXAxis(); }, [](float y) { return 1.0f - y; }},
        {"scaleDiv", [](hx::WaveControl& c) { c.waveScaleDiv(false); },
         [&](float y) { return (y - 0.5f) / coarse + 0.5f; }},
        {"scaleDivPrecise", [](hx::WaveControl& c) { c.waveScaleDiv(true); },
         [&](float y) { return (y - 0.5f) / fine + 0.5f; }},
        {"scaleMult", [](hx::WaveControl& c) { c.waveScaleMult(false); }, scaleMult(coarse)},
        {"scaleMultPrecise", [](hx::WaveControl& c) { c.waveScaleMult(true); }, scaleMult(fine)},
        {"div", [](hx::WaveControl& c) { c.waveDiv(false); }, [&](float y) { return y / coarse; }},
        {"divPrecise", [](hx::WaveControl& c) { c.waveDiv(true); }, [&](float y) { return y / fine; }},
        {"divMove", [](hx::WaveControl& c) { c.waveDivMove(false); }, divMove(coarse)},
        {"divMovePrecise", [](hx::WaveControl& c) { c.waveDivMove(true); }, divMove(fine)},
        {"mult", [](hx::WaveControl& c) { c.waveMult(false); }, [&](float y) { return std::min(1.0f, coarse * y); }},
        {"multPrecise", [](hx::WaveControl& c) { c.waveMult(true); },
         [&](float y) { return std::min(1.0f, fine * y); }},
    };
    // Wave 3 puts the ids 180 above kFirstPointId, so a mix-up between waves shows in the ids.
    int const wave = 3;
    control->setVisibleWave(wave);
    for (unsigned seed : kSeeds) {
        for (auto const& command : commands) {
            SCOPED_TRACE(::testing::Message() << command.name << " seed " << seed);
            fillWave(wave, seed);
            // The snapshot is taken first, because the command overwrites the control's arrays in
            // place.
            float before[20];
            float x[20];
            float type[20];
            for (int p = 0; p < 20; ++p) {
                before[p] = control->m_pointY[wave][p];
                x[p] = control->m_pointX[wave][p];
                type[p] = control->m_pointType[wave][p];
            }
            command.run(*control);
            auto const edits = takeEdits();
            // One Y edit per slot, free slots included, in slot order.
            ASSERT_EQ(edits.size(), 20u);
            for (int p = 0; p < 20; ++p) {
                float const expected = command.expected(before[p]);
                // The Y id of slot p; for example, slot 2 of wave 3 is kFirstPointId + 180 + 6 +
                // 1.
                EXPECT_EQ(edits[p].first, kFirstPointId + 60 * wave + 3 * p + 1);
                EXPECT_EQ(edits[p].second, expected);
                EXPECT_EQ(graphY(wave, p), expected);
                EXPECT_EQ(control->m_pointY[wave][p], expected);
                // Level commands change Y only, so X and Type must come back bit for bit.
                EXPECT_EQ(control->m_pointX[wave][p], x[p]);
                EXPECT_EQ(control->m_pointType[wave][p], type[p]);
            }
        }
    }
}

TEST_F(WaveControlCommandsTest, LevelCommandEdgeValues)
{
    struct Row
    {
        char const* name;
        std::function<void(hx::WaveControl&)> run;
        float in;
        float out;
        float tolerance;
    } const rows[] = {
        // 0.5 +- 0.5 / 1.05 = 0.5 +- 0.476190...
        {"scaleDiv 0", [](hx::WaveControl& c) { c.waveScaleDiv(false); }, 0.0f, 0.0238095f, 1e-6f},
        {"scaleDiv 1", [](hx::WaveControl& c) { c.waveScaleDiv(false); }, 1.0f, 0.9761905f, 1e-6f},
        {"scaleMult 0", [](hx::WaveControl& c) { c.waveScaleMult(false); }, 0.0f, 0.0f, 0.0f},
        {"scaleMult 1", [](hx::WaveControl& c) { c.waveScaleMult(false); }, 1.0f, 1.0f, 0.0f},
        {"divMove 1", [](hx::WaveControl& c) { c.waveDivMove(false); }, 1.0f, 1.0f, 1e-7f},
        // 1 - 1/f
        {"divMove 0", [](hx::WaveControl& c) { c.waveDivMove(false); }, 0.0f, 0.0476190f, 1e-6f},
        {"divMove 0 precise", [](hx::WaveControl& c) { c.waveDivMove(true); }, 0.0f, 0.0059642f, 1e-6f},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row rewrites slot 0 of wave 0, so it starts from its own input and not the previous
        // row's output.
        putPoint(0, 0, 0.2f, row.in, 1);
        row.run(*control);
        EXPECT_NEAR(graphY(0, 0), row.out, row.tolerance);
    }
}

// The coarse move is 0.0625 and the precise one 1/256, and the result wraps into 0..1 once. 0.95 +
// 0.0625 = 1.0125 is sent as 0.0125. 0.9375 lands on exactly 1 and is sent as 0. A left move from
// 0 is sent as 0.9375.
TEST_F(WaveControlCommandsTest, MovesWrapOnceAndTheControlCapsWhatTheGraphKeeps)
{
    struct Row
    {
        bool right;
        bool precise;
        float in;
        float sent;
    } const rows[] = {
        {true, false, 0.95f, 0.95f + 0.0625f - 1.0f}, // about 0.0125
        {true, false, 0.9375f, 0.0f},
        {false, false, 0.0f, 0.9375f},
        {false, true, 0.0f, 1.0f - 0.00390625f},
        {true, true, 0.5f, 0.50390625f},
        {false, false, 0.3f, 0.3f - 0.0625f},
        // Below 1 but above the largest stored position: sent as computed,
        // stored capped.
        {true, true, 0.99603271484375f, 0.99993896484375f},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.in << (row.right ? " right" : " left") << row.precise);
        putPoint(0, 0, row.in, 0.5f, 1);
        // Drops putPoint's edits so that edits holds only the move's.
        opcodes.events.clear();
        if (row.right) {
            control->waveMoveRight(row.precise);
        } else {
            control->waveMoveLeft(row.precise);
        }
        auto const edits = takeEdits();
        // Every slot gets one X edit, but only slot 0's, at kFirstPointId, is checked.
        ASSERT_EQ(edits.size(), 20u);
        EXPECT_EQ(edits[0], std::make_pair(kFirstPointId, row.sent));
        EXPECT_EQ(graphX(0, 0), row.sent);
        // The last row sends 0.99993896484375, which is above kMaxX = 0.9998779296875. The graph
        // keeps the sent value, while the control stores kMaxX.
        EXPECT_EQ(control->m_pointX[0][0], std::min(row.sent, kMaxX));
    }
    // A point above the largest stored position (from the host) moves from
    // the stored value.
    graph.setParameter(kFirstPointId, 1.0f);
    control->waveMoveRight(false);
    EXPECT_EQ(graphX(0, 0), kMaxX + 0.0625f - 1.0f);
}

// A preset: the call that draws it, and the X, Y and Type parameters it sends for each point,
// filling slots from 0 upward.
struct PresetCase
{
    char const* name;
    std::function<void(hx::WaveControl&)> run;
    std::vector<std::array<float, 3>> points; // X, Y, Type parameter
};

TEST_F(WaveControlCommandsTest, PresetsClearAllSlotsThenSendTheirPoints)
{
    float const m = kMaxX;
    // One grid step, so square and pulse10 drop to 0 one position after their last high point.
    float const grid = 1.0f / 8192.0f;
    PresetCase const presets[] = {
        {"flat", [](hx::WaveControl& c) { c.waveFlat(); }, {}},
        {"sine",
         [](hx::WaveControl& c) { c.waveSine(); },
         {{0.0f, 0.5f, 0.75f}, {0.25f * m, 1.0f, 0.25f}, {0.5f * m, 0.5f, 0.75f}, {0.75f * m, 0.0f, 0.25f}}},
        {"triangle",
         [](hx::WaveControl& c) { c.waveTriangle(); },
         {{0.25f * m, 1.0f, 0.75f}, {0.75f * m, 0.0f, 0.75f}}},
        {"flatBottom", [](hx::WaveControl& c) { c.waveFlatBottom(); }, {{0.0f, 0.0f, 0.75f}}},
        {"saw", [](hx::WaveControl& c) { c.waveSaw(); }, {{0.0f, 1.0f, 0.75f}, {m, 0.0f, 0.75f}}},
        {"square",
         [](hx::WaveControl& c) { c.waveSquare(); },
         {{0.0f, 1.0f, 0.75f}, {0.5f * m, 1.0f, 0.75f}, {0.5f * m + grid, 0.0f, 0.75f}, {m, 0.0f, 0.75f}}},
        {"pulse10",
         [](hx::WaveControl& c) { c.wavePulse10(); },
         {{0.0f, 1.0f, 0.75f}, {0.1f * m, 1.0f, 0.75f}, {0.1f * m + grid, 0.0f, 0.75f}, {m, 0.0f, 0.75f}}},
    };
    control->setVisibleWave(6);
    for (auto const& preset : presets) {
        SCOPED_TRACE(preset.name);
        // Every slot starts active with type 2, so each clearing edit changes something.
        for (int p = 0; p < 20; ++p) {
            putPoint(6, p, 0.04f * p, 0.3f, 2);
        }
        opcodes.events.clear();
        preset.run(*control);
        auto const edits = takeEdits();
        size_t const count = preset.points.size();
        // 20 Type edits clear the slots first, then the preset sends 3 edits per point.
        ASSERT_EQ(edits.size(), 20u + 3u * count);
        for (int p = 0; p < 20; ++p) {
            // The Type of slot p, two above its X, set to 0.
            EXPECT_EQ(edits[p], std::make_pair(kFirstPointId + 360 + 3 * p + 2, 0.0f));
        }
        for (size_t i = 0; i < count; ++i) {
            int const id = kFirstPointId + 360 + 3 * static_cast<int>(i);
            for (int k = 0; k < 3; ++k) {
                EXPECT_EQ(edits[20 + 3 * i + k], std::make_pair(id + k, preset.points[i][k]));
            }
        }
        for (int p = 0; p < 20; ++p) {
            // Afterwards exactly the first count slots are active.
            EXPECT_EQ(control->paramTypeToWaveType(graphType(6, p)) >= 1, static_cast<size_t>(p) < count);
        }
    }
}

TEST_F(WaveControlCommandsTest, RandomReplaysTheRuntimeSequence)
{
    for (unsigned seed : kSeeds) {
        SCOPED_TRACE(seed);
        fillWave(0, seed);
        float x[20];
        float y[20];
        float type[20];
        for (int p = 0; p < 20; ++p) {
            x[p] = control->m_pointX[0][p];
            type[p] = control->m_pointType[0][p];
        }
        // The expectation draws the same sequence with the same operations.
        std::srand(seed);
        int xSent = 0;
        // For each slot an X draw comes first, then a Y draw. Types are drawn only after all 20
        // slots, and that order is kept here.
        for (int p = 0; p < 20; ++p) {
            float const candidate = static_cast<float>(std::rand()) * kMaxX * kRandScale;
            bool crowded = false;
            // A candidate within 0.01 of any slot's current X, including X values already moved in
            // this pass, is dropped. That slot keeps its X and sends no X edit.
            for (int q = 0; q < 20; ++q) {
                crowded = crowded || std::fabs(x[q] - candidate) < 0.01f;
            }
            if (!crowded) {
                x[p] = candidate;
                ++xSent;
            }
            // Y is drawn and sent for every slot, whether or not its X moved.
            y[p] = static_cast<float>(std::rand()) * kRandScale;
        }
        int active = 0;
        for (int p = 0; p < 20; ++p) {
            if (control->paramTypeToWaveType(type[p]) >= 1) {
                // Only active slots draw a type. The code is 1 to 3 and is sent as 0.25, 0.5 or
                // 0.75; free slots stay free.
                int const code = static_cast<int>(static_cast<float>(std::rand()) * kRandScale * 3.0f) + 1;
                type[p] = 0.25f * static_cast<float>(code);
                ++active;
            }
        }
        std::srand(seed);
        control->waveRandom();
        for (int p = 0; p < 20; ++p) {
            EXPECT_EQ(graphX(0, p), x[p]);
            EXPECT_EQ(graphY(0, p), y[p]);
            EXPECT_EQ(graphType(0, p), type[p]);
        }
        // One X edit per taken candidate, a Y edit per slot, a Type edit per
        // active slot.
        EXPECT_EQ(takeEdits().size(), static_cast<size_t>(xSent + 20 + active));
        ASSERT_FALSE(info.log.empty());
        EXPECT_EQ(info.log.back(), "set:Randomized " + std::to_string(active) + " existing points.");
    }
}

TEST_F(WaveControlCommandsTest, RandomOnAnEmptyWaveAddsNoPoint)
{
    // A fixed seed keeps the run repeatable. With no active slot, nothing becomes active.
    std::srand(77u);
    control->waveRandom();
    for (int p = 0; p < 20; ++p) {
        EXPECT_EQ(graphType(0, p), 0.0f);
    }
    EXPECT_EQ(info.log.back(), "set:Randomized 0 existing points.");
}

TEST_F(WaveControlCommandsTest, CopyAndPasteThroughTheGraphAcrossWaves)
{
    // Pasting before any copy sends nothing and only logs a message.
    control->wavePaste();
    EXPECT_TRUE(opcodes.events.empty());
    EXPECT_EQ(info.log.back(), "set:There is no waveform in the buffer which can be pasted.");
    fillWave(1, kSeeds[1]);
    control->setVisibleWave(1);
    control->waveCopy();
    EXPECT_TRUE(opcodes.events.empty());
    EXPECT_EQ(info.log.back(), "set:Copied waveform to the buffer.");
    control->setVisibleWave(2);
    control->wavePaste();
    // Pasting into wave 2 rewrites all 20 slots, three parameters each.
    EXPECT_EQ(takeEdits().size(), 60u);
    EXPECT_EQ(info.log.back(), "set:Pasted waveform from the buffer.");
    for (int p = 0; p < 20; ++p) {
        EXPECT_EQ(graphX(2, p), graphX(1, p));
        EXPECT_EQ(graphY(2, p), graphY(1, p));
        EXPECT_EQ(graphType(2, p), graphType(1, p));
    }
}

TEST_F(WaveControlCommandsTest, MirrorInTimeReadsACopyAndDeactivateClearsTypes)
{
    fillWave(0, kSeeds[2]);
    float x[20];
    float y[20];
    float type[20];
    for (int p = 0; p < 20; ++p) {
        x[p] = control->m_pointX[0][p];
        y[p] = control->m_pointY[0][p];
        type[p] = control->m_pointType[0][p];
    }
    // Slot i takes slot 19 - i, with X mirrored as kMaxX - x. The expectations read only the
    // snapshot, so overwriting slots before reading their partners would fail from i = 10 onward.
    control->waveMirrorYAxis();
    auto const edits = takeEdits();
    ASSERT_EQ(edits.size(), 60u);
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(edits[3 * i], std::make_pair(kFirstPointId + 3 * i, kMaxX - x[19 - i]));
        EXPECT_EQ(edits[3 * i + 1], std::make_pair(kFirstPointId + 3 * i + 1, y[19 - i]));
        EXPECT_EQ(edits[3 * i + 2], std::make_pair(kFirstPointId + 3 * i + 2, type[19 - i]));
    }
    // Sends one Type edit of 0 per slot.
    control->deactivateAllPoints(0);
    EXPECT_EQ(takeEdits().size(), 20u);
    for (int p = 0; p < 20; ++p) {
        EXPECT_EQ(graphType(0, p), 0.0f);
    }
}

} // namespace
