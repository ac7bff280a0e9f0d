// VstPlugin in-process on the fake host: what only the instance's insides
// show (the shared state's texts and suspended flag, edits applied from the
// editor, values bounded on their way in, timing and warm-up). The editor
// process is the fake editor; nothing here starts it.

#include "wrapper/vst/VstPlugin.h"
#include "audio/base/Parameter.h"
#include "audio/base/Port.h"
#include "audio/base/VstDocument.h"
#include "product/swivelo/product/GlobalConstants.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/FakeHost.h"
#include "utility/BundleLookup.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/VstEditor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace {

using hxtest::FakeHost;

// The graph as the shell drives it, remembering the timing it was last given.
class TimingGraph : public hx::Plugin
{
public:
    using hx::Plugin::Plugin;
    // A second program selection from inside the first, as a second host
    // thread could start one.
    void setParameter(int id, float value) override
    {
        hx::Plugin::setParameter(id, value);
        if (reenterInto != nullptr && id == 0) {
            hx::VstPlugin* const plugin = reenterInto;
            reenterInto = nullptr;
            plugin->setProgram(9);
        }
    }
    hx::VstPlugin* reenterInto = nullptr;
    void setTempoInBpm(float bpm) override
    {
        tempo = bpm;
        hx::Plugin::setTempoInBpm(bpm);
    }
    void setPpqPos(float ppqPos) override
    {
        position = ppqPos;
        positions.push_back(ppqPos);
        hx::Plugin::setPpqPos(ppqPos);
    }
    void setAllowSync(bool allowSync) override
    {
        sync = allowSync;
        syncs.push_back(allowSync);
        hx::Plugin::setAllowSync(allowSync);
    }
    float tempo = -1.0f;
    float position = -1.0f;
    bool sync = true;
    // Every value given, in order (a test clears them first).
    std::vector<float> positions;
    std::vector<bool> syncs;
};

class VstPluginTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string const image = std::string(SWIVELO_BUILT_BUNDLE_DIR) + "/Contents/x86_64-linux/Swivelo.so";
        SetOwnImagePathForTesting(image.c_str());
        ExitMachOLibrary();
        globals = new hx::Globals();
        graph = new TimingGraph(globals);
        plugin = new hx::VstPlugin(globals, graph, FakeHost::callback(), SWIVELO_FAKE_EDITOR);
        effect = plugin->getAeffect();
    }
    void TearDown() override
    {
        dispatch(hx::effClose);
        SetOwnImagePathForTesting(nullptr);
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, 0.0f);
    }

    float plain(int id) { return graph->getParameter(id)->getPort()->getValue(); }
    hx::SharedEditorState& shared() { return plugin->getEditorState()->state(); }
    std::string sharedText()
    {
        std::string text;
        std::uint32_t seen = 0xFFFFFFFFu;
        shared().loadText(text, seen);
        return text;
    }

    void processBlocks(int count, int frames = 256)
    {
        std::vector<float> l(static_cast<std::size_t>(frames), 0.25f), r = l;
        float* in[2] = {l.data(), r.data()};
        for (int i = 0; i < count; ++i) {
            plugin->processReplacing(in, in, frames);
        }
    }

    FakeHost host;
    hx::Globals* globals = nullptr;
    TimingGraph* graph = nullptr;
    hx::VstPlugin* plugin = nullptr;
    hx::AEffect* effect = nullptr;
};

// What the editor shows of suspend and resume lands in the shared state.
TEST_F(VstPluginTest, ResumesShowTheWelcomeTwiceThenActivated)
{
    EXPECT_TRUE(shared().loadBypassed()) << "built suspended";
    std::string const welcome = hx::GlobalConstants::WELCOME_TEXT;
    char const* const expected[] = {welcome.c_str(), welcome.c_str(), "Plugin is activated.", "Plugin is activated."};
    for (char const* text : expected) {
        plugin->resume();
        EXPECT_EQ(sharedText(), text);
        EXPECT_FALSE(shared().loadBypassed());
        plugin->suspend();
        EXPECT_TRUE(shared().loadBypassed());
    }
    EXPECT_EQ(host.countOf(hx::audioMasterWantMidi), 4) << "every resume asks for MIDI";
}

// An edit from the editor process, applied: the host hears a gesture and
// the value normalised (a menu's entry, a continuous value rastered), the
// graph holds the plain value, the shared state the applied sequence.
TEST_F(VstPluginTest, EditorEditsReachTheHostAsGestureAndAutomation)
{
    struct Case
    {
        int id;
        float sent;
        float plain;
        float automated;
    };
    Case const cases[] = {{5, 0.3f, 0.3f, 0.3f},           {4, 1.0f, 1.0f, 0.5f},  {4, 0.2f, 0.0f, 0.0f},
                          {0, 1.0f, 17.0f, 17.0f / 18.0f}, {26, 0.6f, 0.5f, 0.5f}, {623, 1.0f, 0.75f, 0.75f}};
    std::uint32_t sequence = 0;
    for (Case const& c : cases) {
        host.clear();
        using Result = hx::VstPlugin::EditResult;
        EXPECT_EQ(plugin->applyEditorMessage(hx::EditorMessage::beginEdit(++sequence, c.id)), Result::kApplied);
        EXPECT_EQ(plugin->applyEditorMessage(hx::EditorMessage::setValue(++sequence, c.id, c.sent)), Result::kApplied);
        EXPECT_EQ(plugin->applyEditorMessage(hx::EditorMessage::endEdit(++sequence, c.id)), Result::kApplied);
        ASSERT_EQ(host.calls.size(), 3u) << c.id;
        EXPECT_EQ(host.calls[0].opcode, hx::audioMasterBeginEdit);
        EXPECT_EQ(host.calls[1].opcode, hx::audioMasterAutomate);
        EXPECT_EQ(host.calls[1].opt, c.automated) << c.id << " " << c.sent;
        EXPECT_EQ(host.calls[2].opcode, hx::audioMasterEndEdit);
        for (auto const& call : host.calls) {
            EXPECT_EQ(call.index, c.id);
        }
        EXPECT_EQ(plain(c.id), c.plain) << c.id << " " << c.sent;
        EXPECT_EQ(shared().loadValue(c.id), c.plain) << "the editor sees the value it set";
    }
}

// The gestures the host hears from the editor's edits are balanced per
// parameter: a begin only without an open gesture, an end only with one;
// whatever is still open ends when the editor goes.
TEST_F(VstPluginTest, EditorGesturesReachTheHostBalanced)
{
    using Result = hx::VstPlugin::EditResult;
    struct Step
    {
        hx::EditorMessage message;
        Result result;
    };
    Step const steps[] = {
        {hx::EditorMessage::endEdit(1, 5), Result::kUnbalanced},
        {hx::EditorMessage::beginEdit(2, 5), Result::kApplied},
        {hx::EditorMessage::beginEdit(3, 5), Result::kUnbalanced},
        {hx::EditorMessage::beginEdit(4, 24), Result::kApplied},
        {hx::EditorMessage::endEdit(5, 5), Result::kApplied},
        {hx::EditorMessage::endEdit(6, 5), Result::kUnbalanced},
        {hx::EditorMessage::beginEdit(7, 6), Result::kNotEditable},
    };
    host.clear();
    for (Step const& step : steps) {
        EXPECT_EQ(plugin->applyEditorMessage(step.message), step.result) << step.message.sequence;
    }
    EXPECT_EQ(host.countOf(hx::audioMasterBeginEdit), 2);
    EXPECT_EQ(host.countOf(hx::audioMasterEndEdit), 1);
    EXPECT_TRUE(plugin->isEditorGestureOpen(24));
    plugin->endEditorGestures();
    EXPECT_EQ(host.countOf(hx::audioMasterEndEdit), 2);
    EXPECT_EQ(host.calls.back().index, 24);
    EXPECT_FALSE(plugin->isEditorGestureOpen(24));
    plugin->endEditorGestures();
    EXPECT_EQ(host.countOf(hx::audioMasterEndEdit), 2) << "each gesture ends once";
}

// Whatever an editor writes into the shared memory, the effect reads none
// of it back: the texts and values it stores next reach the next editor.
TEST_F(VstPluginTest, WhatAnEditorWritesIntoTheSharedMemoryStopsNothingTheEffectStores)
{
    hx::SharedEditorState& memory = shared();
    memory.textSequence.store(1); // a writer inside, forever
    memory.textLength.store(0xFFFFFFFFu);
    memory.valueChanges.store(0xFFFFFFFFu);
    plugin->resume();
    std::string text;
    std::uint32_t seen = 1;
    ASSERT_TRUE(memory.loadText(text, seen));
    EXPECT_EQ(text, hx::GlobalConstants::WELCOME_TEXT);
    std::uint32_t const changes = memory.valueChanges.load();
    plugin->setParameter(5, 0.25f);
    EXPECT_NE(memory.valueChanges.load(), changes);
    EXPECT_EQ(memory.loadValue(5), 0.25f);
}

// Edits the graph reports itself reach the host converted through the
// table, whether or not an editor process runs.
TEST_F(VstPluginTest, GraphEditsReachTheHostNormalised)
{
    host.clear();
    int const lfoType = graph->m_parameterLfoType->getPort()->getId();
    graph->beginEdit(lfoType);
    graph->setParameterAutomated(lfoType, 1.0f);
    graph->endEdit(lfoType);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].opcode, hx::audioMasterBeginEdit);
    EXPECT_EQ(host.calls[1].opcode, hx::audioMasterAutomate);
    EXPECT_EQ(host.calls[1].opt, 0.5f) << "\"Fixed\", the second of two entries";
    EXPECT_EQ(host.calls[2].opcode, hx::audioMasterEndEdit);
    EXPECT_EQ(effect->getParameter(effect, lfoType), 0.5f);
    // A plain value outside what the conversion normalises to 0..1 reaches
    // the host bounded.
    host.clear();
    graph->setParameterAutomated(5, 7.0f);
    ASSERT_EQ(host.countOf(hx::audioMasterAutomate), 1);
    EXPECT_EQ(host.callsWith(hx::audioMasterAutomate)[0].opt, 1.0f);
}

TEST_F(VstPluginTest, SelectionsKeepOrDropEditsAndASecondSelectionIsDropped)
{
    plugin->setProgram(2);
    plugin->setParameter(5, 0.75f);
    plugin->setProgram(4);
    plugin->setProgram(2);
    EXPECT_EQ(plain(5), 0.75f) << "edits of a program left stay in the store";
    plugin->setParameter(5, 0.125f);
    plugin->setProgram(2);
    EXPECT_EQ(plain(5), 0.75f) << "re-selecting the current program drops the edit";

    graph->reenterInto = plugin;
    plugin->setProgram(6);
    EXPECT_EQ(graph->reenterInto, nullptr) << "the nested selection was tried";
    EXPECT_EQ(plugin->getProgram(), 6) << "and dropped";
    plugin->setProgram(3);
    EXPECT_EQ(plugin->getProgram(), 3) << "the guard is free again";
}

TEST_F(VstPluginTest, ChunkValuesAreBoundedWhenSelectedAndKeptAsTheyCame)
{
    void* data = nullptr;
    int const size = plugin->getChunk(&data, true);
    ASSERT_EQ(size, 2524);
    std::vector<unsigned char> chunk(static_cast<unsigned char*>(data), static_cast<unsigned char*>(data) + size);
    struct Case
    {
        int id;
        float stored;
        float bounded;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    Case const cases[] = {{0, 40.0f, 17.0f}, {0, -3.0f, 0.0f},  {1, 12.0f, 9.0f}, {2, nan, 0.0f},    {3, 5.0f, 2.0f},
                          {4, 3.0f, 1.0f},   {5, inf, 1.0f},    {5, -0.5f, 0.0f}, {24, 1.5f, 1.0f},  {25, -inf, 0.0f},
                          {26, 0.3f, 0.25f}, {26, 0.9f, 0.75f}, {26, nan, 0.0f},  {623, 0.5f, 0.5f}, {7, nan, 0.0f}};
    for (Case const& c : cases) {
        std::vector<unsigned char> bytes = chunk;
        std::memcpy(bytes.data() + 28 + 4 * c.id, &c.stored, 4);
        ASSERT_EQ(plugin->setChunk(bytes.data(), size, true), 1) << c.id;
        EXPECT_EQ(plain(c.id), c.bounded) << "id " << c.id << " stored " << c.stored;
        float kept = 0.0f;
        float const inStore = plugin->getDocument()->getParameter(plugin->getProgram(), c.id);
        std::memcpy(&kept, &inStore, 4);
        if (std::isnan(c.stored)) {
            EXPECT_TRUE(std::isnan(kept)) << c.id;
        } else {
            EXPECT_EQ(kept, c.stored) << "the store keeps the chunk's bytes, id " << c.id;
        }
    }
}

TEST_F(VstPluginTest, RefusedChunksSayWhyAndAnswerZero)
{
    struct Case
    {
        bool isPreset;
        char const* message;
    };
    Case const cases[] = {{true, "Could not load preset. It was made with a newer version."},
                          {false, "Could not load bank. It was made with a newer version."}};
    for (Case const& c : cases) {
        std::vector<unsigned char> bytes(40388, 0);
        int32_t const seven = 7;
        std::memcpy(bytes.data(), &seven, 4);
        shared().storeText("");
        EXPECT_EQ(plugin->setChunk(bytes.data(), static_cast<int>(bytes.size()), c.isPreset), 0);
        EXPECT_EQ(sharedText(), c.message);
        EXPECT_EQ(plugin->setChunk(nullptr, 0, c.isPreset), 0);
    }
}

TEST_F(VstPluginTest, BridgeRectOpenStateAndRefusals)
{
    hx::VstEditor* const bridge = static_cast<hx::VstEditor*>(plugin->getEditor());
    hx::ERect* rect = nullptr;
    EXPECT_FALSE(bridge->getRect(&rect));
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom, 669);
    EXPECT_EQ(rect->right, 499);
    EXPECT_FALSE(bridge->isOpen());
    EXPECT_FALSE(bridge->open(nullptr));
    EXPECT_FALSE(bridge->isOpen());
    EXPECT_EQ(bridge->getEffect(), nullptr);
    bridge->idle();
    bridge->close();
    EXPECT_EQ(bridge->getEditorProcessId(), -1) << "none of these starts the editor process";
}

TEST_F(VstPluginTest, SampleRatesThatAreNotFiniteOrPositiveAreIgnored)
{
    plugin->setSampleRate(48000.0f);
    float const bad[] = {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()};
    for (float rate : bad) {
        plugin->setSampleRate(rate);
        float now = 0.0f;
        graph->getProperty(hx::AudioGraph::kPropertySampleRate, &now);
        EXPECT_EQ(now, 48000.0f) << rate;
        EXPECT_EQ(plugin->getSampleRate(), 48000.0f) << rate;
    }
}

TEST_F(VstPluginTest, MissingTimeInfoKeepsGoingWithSyncOff)
{
    host.timeInfoAvailable = false;
    processBlocks(8, 700);
    EXPECT_GE(host.timeInfoRequests, 8);
    EXPECT_EQ(host.lastTimeInfoMask, hx::kVstPpqPosValid | hx::kVstTempoValid);
    EXPECT_EQ(graph->tempo, 120.0f) << "no time information yet: the starting tempo";
    EXPECT_FALSE(graph->sync);
}

// Each row is one block in order: what the host reports and what the graph
// then gets. A value counts only when its flag says it is valid: a tempo
// without its flag, outside 1..999 BPM or not finite keeps the last good one;
// a position without its flag, not finite or beyond float is absent: the last
// one stays and the oscillator runs on from its own phase (no re-lock), as
// does a block without time information.
TEST_F(VstPluginTest, HostTimingCountsOnlyWhatItsFlagsMarkValid)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    int const both = hx::kVstTempoValid | hx::kVstPpqPosValid;
    int const tempoOnly = hx::kVstTempoValid;
    int const positionOnly = hx::kVstPpqPosValid;
    struct Row
    {
        bool available;
        int flags;
        double tempo;
        double position;
        bool playing;
        float graphTempo;
        float graphPosition;
        bool graphSync;
    };
    Row const rows[] = {
        {true, both, 140.0, 8.0, true, 140.0f, 8.0f, true},
        {true, both, 0.0, 9.0, true, 140.0f, 9.0f, true},
        {true, both, 0.999, 10.0, true, 140.0f, 10.0f, true},
        {true, both, 1.0, 11.0, false, 1.0f, 11.0f, false},
        {true, both, 999.0, 12.0, true, 999.0f, 12.0f, true},
        {true, both, 999.5, 13.0, true, 999.0f, 13.0f, true},
        {true, both, -60.0, nan, true, 999.0f, 13.0f, false},
        {true, both, nan, inf, true, 999.0f, 13.0f, false},
        {true, both, inf, -inf, true, 999.0f, 13.0f, false},
        {true, both, 90.0, 1e300, true, 90.0f, 13.0f, false},
        {false, both, 200.0, 50.0, true, 90.0f, 13.0f, false},
        {true, both, 200.0, 50.0, true, 200.0f, 50.0f, true},
        {false, both, 300.0, 60.0, true, 200.0f, 50.0f, false},
        // A host that reports "playing" at position 0 on every block with the
        // position flag off: no restart, whatever the position says.
        {true, tempoOnly, 60.0, 0.0, true, 60.0f, 50.0f, false},
        {true, tempoOnly, 90.0, 70.0, true, 90.0f, 50.0f, false},
        {true, positionOnly, 150.0, 4.0, true, 90.0f, 4.0f, true},
        {true, 0, 150.0, 5.0, true, 90.0f, 4.0f, false},
        {true, both, 120.0, 0.0, true, 120.0f, 0.0f, true},
    };
    processBlocks(hx::VstPlugin::PASS_THROUGH_SUB_BLOCKS);
    int row = 0;
    for (Row const& r : rows) {
        host.timeInfoAvailable = r.available;
        host.timeInfo.flags = r.flags;
        host.timeInfo.tempo = r.tempo;
        host.timeInfo.ppqPos = r.position;
        host.setPlaying(r.playing);
        processBlocks(1, 64);
        EXPECT_EQ(graph->tempo, r.graphTempo) << "row " << row;
        EXPECT_EQ(graph->position, r.graphPosition) << "row " << row;
        EXPECT_EQ(graph->sync, r.graphSync) << "row " << row;
        ++row;
    }
}

// The warm-up counts sub-blocks of at most 512 frames. When it ends inside a
// host block, the first sub-block the graph processes re-locks to the song
// position of its own first frame, not of the block's start, and the later
// ones run on.
TEST_F(VstPluginTest, WarmUpEndingInsideABlockLocksToThePositionWhereTheGraphStarts)
{
    processBlocks(1, 1024);
    EXPECT_EQ(plugin->getProcessCount(), 2) << "two sub-blocks of the warm-up";
    host.timeInfo.flags = hx::kVstTempoValid | hx::kVstPpqPosValid;
    host.timeInfo.tempo = 120.0;
    host.timeInfo.ppqPos = 8.0;
    host.setPlaying(true);
    graph->positions.clear();
    graph->syncs.clear();
    processBlocks(1, 8192);
    EXPECT_EQ(plugin->getProcessCount(), hx::VstPlugin::PASS_THROUGH_SUB_BLOCKS);
    // 1024 frames at 120 BPM and 44.1 kHz are 1024 / 22050 quarters.
    ASSERT_EQ(graph->positions.size(), 2u);
    EXPECT_EQ(graph->positions[0], 8.0f);
    EXPECT_NEAR(graph->positions[1], 8.0 + 1024.0 / 22050.0, 1e-6);
    // Allowed at the block's start, off after each of the two passed
    // sub-blocks, allowed again where the graph starts, off after each of the
    // 14 sub-blocks it processes.
    std::vector<bool> expected = {true, false, false, true};
    expected.resize(4 + 14, false);
    EXPECT_EQ(graph->syncs, expected);
}

} // namespace
