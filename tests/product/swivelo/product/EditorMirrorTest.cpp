// The editor process's mirror without any window: what the effect shares
// reaches the mirror graph (bounded), nothing received goes back as an edit,
// and the editor's own edits hold until the effect has applied them.

#include "EditorChannelFixture.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

namespace {

using hx::Plugin;
using hxtest::EditorChannelFixture;

struct EditorMirrorTest : EditorChannelFixture
{
};

struct SharedValueCase
{
    char const* what;
    int id;
    float shared;
    float shown;
};

TEST_F(EditorMirrorTest, SharedValuesReachTheMirrorBoundedAndNothingIsSentBack)
{
    SharedValueCase const cases[] = {
        {"loop length entry", 0, 5.0f, 5.0f},
        {"used wave", 1, 3.0f, 3.0f},
        {"LFO type", 4, 1.0f, 1.0f},
        {"speed", 5, 0.37f, 0.37f},
        {"reserved parameter, shown as it is", 10, 123.5f, 123.5f},
        {"first point X", pointId(0, 1, 0), 0.25f, 0.25f},
        {"last point Y", pointId(9, 19, 1), 0.8f, 0.8f},
        {"point type", pointId(3, 2, 2), 0.5f, 0.5f},
        {"interpolation's last entry", 3, 2.0f, 2.0f},
        {"another point X", pointId(2, 4, 0), 0.6f, 0.6f},
        {"loop length past the last entry", 0, 99.0f, 17.0f},
        {"interpolation below the first entry", 3, -3.0f, 0.0f},
        {"speed above 1", 5, 1.5f, 1.0f},
        {"point X below 0", pointId(2, 4, 0), -0.5f, 0.0f},
    };
    for (SharedValueCase const& c : cases) {
        shown.values.clear();
        state->storeValue(c.id, c.shared);
        EXPECT_TRUE(mirror->poll()) << c.what;
        EXPECT_EQ(mirrorValue(c.id), c.shown) << c.what;
        // Through the graph to the editor's controls, once.
        ASSERT_EQ(shown.values.size(), 1u) << c.what;
        EXPECT_EQ(shown.values[0].first, c.id) << c.what;
        EXPECT_EQ(shown.values[0].second, c.shown) << c.what;
    }
    // Nothing polled again without a change; no edit went to the effect.
    shown.values.clear();
    EXPECT_FALSE(mirror->poll());
    EXPECT_TRUE(shown.values.empty());
    EXPECT_TRUE(receiveAll().empty());
    EXPECT_EQ(sender->getLastSequence(), 0u);
    EXPECT_EQ(mirror->getRefusedCount(), 0);
}

// How the effect's change count may move between two polls: it is the
// effect's own count, stored, so it may also go back (two effect threads
// racing) or wrap.
struct CountMove
{
    char const* what;
    std::uint32_t (*next)(std::uint32_t seen);
};

TEST_F(EditorMirrorTest, APollReadsNoValueUntilTheChangeCountMovesThenTakesEveryChangedValue)
{
    mirror->loadAll();
    CountMove const moves[] = {
        {"one on", [](std::uint32_t seen) { return seen + 1u; }},
        {"many on", [](std::uint32_t seen) { return seen + 5000u; }},
        {"back", [](std::uint32_t seen) { return seen - 1u; }},
        {"to the top", [](std::uint32_t) { return 0xFFFFFFFFu; }},
        {"over the top to 0", [](std::uint32_t seen) { return seen + 1u; }},
    };
    // Every point's Y, the speed and the last id: a change anywhere is found.
    std::vector<int> ids = {5, pointId(9, 19, 2)};
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        for (int p = 0; p < Plugin::POINT_COUNT; ++p) {
            ids.push_back(pointId(w, p, 1));
        }
    }
    float round = 0.0f;
    for (CountMove const& move : moves) {
        round += 1.0f;
        auto valueOf = [round](int id) { return 0.125f * round + 0.0001f * static_cast<float>(id % 100); };
        std::uint32_t const seen = state->valueChanges.load();
        std::vector<float> before;
        for (int id : ids) {
            before.push_back(mirrorValue(id));
            // Into the memory as the effect stores it, the count left alone.
            state->values[id].store(hx::SharedEditorState::bitsOf(valueOf(id)));
        }
        shown.values.clear();
        EXPECT_FALSE(mirror->poll()) << move.what;
        EXPECT_TRUE(shown.values.empty()) << move.what;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            ASSERT_EQ(mirrorValue(ids[i]), before[i]) << move.what << ", id " << ids[i];
        }

        state->valueChanges.store(move.next(seen));
        EXPECT_TRUE(mirror->poll()) << move.what;
        EXPECT_EQ(shown.values.size(), ids.size()) << move.what;
        for (int id : ids) {
            ASSERT_EQ(mirrorValue(id), valueOf(id)) << move.what << ", id " << id;
        }
        EXPECT_FALSE(mirror->poll()) << move.what;
    }
    EXPECT_TRUE(receiveAll().empty());
}

TEST_F(EditorMirrorTest, ValuesThatAreNotNumbersAreRefusedAndTheMirrorKeepsItsOwn)
{
    int const id = pointId(1, 1, 1);
    state->storeValue(id, 0.5f);
    mirror->poll();
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()}) {
        state->storeValue(id, bad);
        mirror->poll();
        EXPECT_EQ(mirrorValue(id), 0.5f) << bad;
    }
    EXPECT_EQ(mirror->getRefusedCount(), 3);
    EXPECT_TRUE(receiveAll().empty());
}

TEST_F(EditorMirrorTest, AnEditedIdKeepsTheEditorsValueUntilTheEffectHasAppliedTheEdit)
{
    int const edited = pointId(0, 2, 1);
    int const other = pointId(0, 3, 1);
    state->storeValue(edited, 0.2f);
    mirror->poll();
    ASSERT_EQ(mirrorValue(edited), 0.2f);

    mirrorGraph.beginEdit(edited);
    mirrorGraph.setParameterAutomated(edited, 0.7f);
    mirrorGraph.endEdit(edited);
    ASSERT_EQ(receiveAll().size(), 3u);
    EXPECT_EQ(sender->getPendingSequence(edited), 3u);
    EXPECT_EQ(sender->getPendingSequence(other), 0u);

    // Host automation lands in the effect before it reads the edit: the
    // editor keeps its own value for the edited id, the other id follows.
    state->storeValue(edited, 0.3f);
    state->storeValue(other, 0.9f);
    mirror->poll();
    EXPECT_EQ(mirrorValue(edited), 0.7f);
    EXPECT_EQ(mirrorValue(other), 0.9f);

    // The effect applied the begin and the value, not yet the end.
    state->storeValue(edited, 0.7f);
    state->storeValue(edited, 0.4f);
    state->appliedEditSequence.store(2);
    mirror->poll();
    EXPECT_EQ(mirrorValue(edited), 0.7f);

    // Caught up: the effect's value wins, without any new value stored.
    state->appliedEditSequence.store(3);
    EXPECT_TRUE(mirror->poll());
    EXPECT_EQ(mirrorValue(edited), 0.4f);
    EXPECT_TRUE(receiveAll().empty());
}

TEST_F(EditorMirrorTest, StartLoadsEveryValueTheBypassStateAndTheText)
{
    for (int id = 0; id < Plugin::PARAMETER_COUNT; ++id) {
        // Within every parameter's range: points and speed 0..1, menus 0..1.
        state->storeValue(id, id < Plugin::FIRST_POINT_PARAMETER ? 1.0f : static_cast<float>(id % 7) / 8.0f);
    }
    state->storeBypassed(true);
    state->storeText("Plugin is bypassed. Updating the wave is disabled.");
    mirror->loadAll();
    for (int id = 0; id < Plugin::PARAMETER_COUNT; ++id) {
        ASSERT_EQ(mirrorValue(id), state->loadValue(id)) << id;
    }
    EXPECT_EQ(shown.values.size(), static_cast<std::size_t>(Plugin::PARAMETER_COUNT));
    EXPECT_EQ(bypass.bypasses, std::vector<bool>{true});
    ASSERT_EQ(text.log.size(), 1u);
    EXPECT_EQ(text.log[0], "set:Plugin is bypassed. Updating the wave is disabled.");
    EXPECT_FALSE(mirror->poll());
    EXPECT_TRUE(receiveAll().empty());
}

TEST_F(EditorMirrorTest, BypassAndTextChangesReachTheEditorOnce)
{
    mirror->loadAll();
    bypass.bypasses.clear();
    state->storeBypassed(true);
    EXPECT_TRUE(mirror->poll());
    EXPECT_FALSE(mirror->poll());
    state->storeBypassed(false);
    mirror->poll();
    EXPECT_EQ(bypass.bypasses, (std::vector<bool>{true, false}));

    std::string const texts[] = {"Plugin is activated.", "Could not load bank. It was made with a newer version.",
                                 "\xC3\x9C"
                                 "ber \xE2\x80\x9Cquoted\xE2\x80\x9D"};
    for (std::string const& t : texts) {
        state->storeText(t);
        EXPECT_TRUE(mirror->poll()) << t;
        EXPECT_FALSE(mirror->poll()) << t;
        ASSERT_FALSE(text.log.empty());
        EXPECT_EQ(text.log.back(), "set:" + t) << t;
    }
    EXPECT_EQ(text.log.size(), 3u);
}

// The effect's graph run as the effect runs it (values stored through its
// mirror into the shared state, tables rebuilt by preProcess) and the
// editor's mirror graph fed from the shared state with only idle
// recomputation: the drawn tables are the same, bit for bit.
TEST_F(EditorMirrorTest, TheMirrorsWaveTablesEqualTheEffectsBitForBit)
{
    hx::Globals effectGlobals;
    hxtest::RecordingInfoLabel effectInfo;
    effectGlobals.setInfoLabelListener(&effectInfo);
    Plugin effect(&effectGlobals);
    hxtest::SharedStateWriter writer(*state);
    hxtest::RecordingBypass effectWaves;
    effect.setAudioEditor(&writer);
    effect.setWaveControlListener(&effectWaves);
    mirrorGraph.setWaveControlListener(&bypass);
    for (int id = 0; id < Plugin::PARAMETER_COUNT; ++id) {
        state->storeValue(id, effect.getParameter(id)->getPort()->getValue());
    }
    mirror->loadAll();

    struct PointEdit
    {
        int wave;
        int point;
        float x;
        float y;
        float type;
    };
    // Two rounds: a set of new points, then changes to some of them and a
    // point taken out.
    std::vector<std::vector<PointEdit>> const rounds = {
        {{0, 0, 0.0f, 0.5f, 0.25f},
         {0, 1, 0.3f, 0.9f, 0.5f},
         {0, 2, 0.7f, 0.1f, 0.75f},
         {3, 0, 0.1f, 0.2f, 0.25f},
         {3, 5, 0.55f, 0.95f, 0.5f},
         {9, 19, 0.99f, 0.33f, 0.25f},
         {9, 0, 0.01f, 0.66f, 0.75f}},
        {{0, 1, 0.35f, 0.05f, 0.25f}, {3, 5, 0.0f, 0.0f, 0.0f}, {9, 10, 0.5f, 1.0f, 0.5f}},
    };
    for (std::vector<PointEdit> const& round : rounds) {
        for (PointEdit const& e : round) {
            effect.setParameter(pointId(e.wave, e.point, 0), e.x);
            effect.setParameter(pointId(e.wave, e.point, 1), e.y);
            effect.setParameter(pointId(e.wave, e.point, 2), e.type);
        }
        // The used wave moves too: the effect rebuilds it first.
        effect.setParameter(1, round.size() > 3 ? 3.0f : 9.0f);
        for (int block = 0; block < 200; ++block) {
            effect.preProcess();
        }
        mirror->poll();
        int steps = 0;
        while (mirrorGraph.recomputeWhenIdle() && steps < 1000) {
            ++steps;
        }
        for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
            int const samples = effect.getWaveSignalForGuiSamples(w);
            ASSERT_EQ(mirrorGraph.getWaveSignalForGuiSamples(w), samples) << w;
            ASSERT_GT(samples, 0) << w;
            EXPECT_EQ(std::memcmp(mirrorGraph.getWaveSignalForGui(w), effect.getWaveSignalForGui(w),
                                  sizeof(float) * static_cast<std::size_t>(samples)),
                      0)
                << "wave " << w;
        }
    }
    // The edited waves do differ from an untouched one: the tables compared
    // above carry the edits.
    int const samples = effect.getWaveSignalForGuiSamples(0);
    EXPECT_NE(std::memcmp(effect.getWaveSignalForGui(0), effect.getWaveSignalForGui(5),
                          sizeof(float) * static_cast<std::size_t>(samples)),
              0);
    EXPECT_TRUE(receiveAll().empty());
}

} // namespace
