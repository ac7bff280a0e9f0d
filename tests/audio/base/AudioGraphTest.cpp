/*
 * Tests the graph's parameter and property surface with a fixture of eight parameters, a recording
 * mirror and two recording opcode listeners. Edits the graph raises reach every listener in
 * registration order and store the value. Host writes store and mirror the value without raising
 * events. Properties are set and read through typed pointers, and misuse such as a missing mirror
 * or a repeated listener stops on an assertion.
 */
#include "audio/base/AudioGraph.h"
#include "audio/base/Parameter.h"
#include "audio/other/AudioMath.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <gtest/gtest.h>

namespace {

using hx::AudioGraph;
using hxtest::RecordingOpcodeListener;

struct GraphFixture : ::testing::Test
{
    // The mirror is set before any write, since a write or a begin edit without one stops (see
    // MisuseStops); listener 1 is added before listener 2, which fixes the expected order.
    GraphFixture()
    {
        for (int i = 0; i < 8; ++i) {
            graph.addParameter(new hx::Parameter(&globals, &graph, "P" + std::to_string(i), true));
        }
        graph.setAudioEditor(&mirror);
        graph.addOpcodeListener(&first);
        graph.addOpcodeListener(&second);
    }
    hx::Globals globals;
    AudioGraph graph{&globals};
    hxtest::RecordingMirror mirror;
    std::vector<int> order;
    RecordingOpcodeListener first{1, &order};
    RecordingOpcodeListener second{2, &order};
};

TEST_F(GraphFixture, EditEventsReachEveryListenerInOrder)
{
    graph.beginEdit(5);
    graph.setParameterAutomated(5, 0.25f);
    graph.setParameterAutomated(5, 0.5f);
    graph.endEdit(5);

    struct Expected
    {
        hx::EventOpcode opcode;
        int index;
        float value;
    };
    // Begin and end carry no value, so 0 is expected for both.
    std::vector<Expected> const expected = {{hx::kEventOpcode_BeginEdit, 5, 0.0f},
                                            {hx::kEventOpcode_SetParameterAutomated, 5, 0.25f},
                                            {hx::kEventOpcode_SetParameterAutomated, 5, 0.5f},
                                            {hx::kEventOpcode_EndEdit, 5, 0.0f}};
    for (RecordingOpcodeListener const* listener : {&first, &second}) {
        ASSERT_EQ(listener->events.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            EXPECT_EQ(listener->events[i].opcode, expected[i].opcode) << i;
            EXPECT_EQ(listener->events[i].index, expected[i].index) << i;
            EXPECT_EQ(listener->events[i].value, expected[i].value) << i;
        }
    }
    // The alternating ids show each event reaching listener 1 and then listener 2 before the next
    // event is raised.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 1, 2, 1, 2, 1, 2}));
    EXPECT_EQ(graph.getParameter(5)->getPort()->getValue(), 0.5f);
    // Each stored value is mirrored to the editor; begin/end edit are not.
    EXPECT_EQ(mirror.values, (std::vector<std::pair<int, float>>{{5, 0.25f}, {5, 0.5f}}));
}

TEST_F(GraphFixture, HostWritesAreStoredAndMirroredWithoutEvents)
{
    graph.setParameter(3, 0.75f);
    EXPECT_EQ(graph.getParameter(3)->getPort()->getValue(), 0.75f);
    EXPECT_EQ(mirror.values, (std::vector<std::pair<int, float>>{{3, 0.75f}}));
    EXPECT_TRUE(first.events.empty());
    EXPECT_EQ(graph.getParameterCount(), 8);
}

TEST_F(GraphFixture, Properties)
{
    int const id = 0x4E565331;
    int const two = 2;
    EXPECT_TRUE(graph.setProperty(AudioGraph::kPropertyUniqueId, &id));
    EXPECT_TRUE(graph.setProperty(AudioGraph::kPropertyNumInputs, &two));
    EXPECT_EQ(*static_cast<int*>(graph.getProperty(AudioGraph::kPropertyUniqueId, nullptr)), id);
    EXPECT_EQ(*static_cast<int*>(graph.getProperty(AudioGraph::kPropertyNumInputs, nullptr)), 2);
    int out = -7;
    // Asking for the output count gives the same pointer as asking for id 4, and writes 0 into the
    // caller's slot in place of -7.
    EXPECT_EQ(graph.getProperty(AudioGraph::kPropertyNumOutputs, &out), graph.getProperty(4, nullptr));
    EXPECT_EQ(out, 0);

    float const rate = 48000.0f;
    EXPECT_TRUE(graph.setProperty(AudioGraph::kPropertySampleRate, &rate));
    EXPECT_EQ(globals.getAudioMath()->getSamplerate(), 48000.0f);
    // The rate reaches the shared maths, whose derived ratio here is 8192 / 48000, about 0.1707.
    EXPECT_EQ(globals.getAudioMath()->getWaveSizeDivSamplerate(), 8192.0 / 48000.0);
    float rateOut = 0.0f;
    EXPECT_EQ(*static_cast<float*>(graph.getProperty(AudioGraph::kPropertySampleRate, &rateOut)), 48000.0f);
    EXPECT_EQ(rateOut, 48000.0f);

    // A rate a host should never send is kept out of the maths.
    float const zero = 0.0f;
    EXPECT_TRUE(graph.setProperty(AudioGraph::kPropertySampleRate, &zero));
    // The zero is accepted, yet the stored rate, read here through id 6, stays 48000.
    EXPECT_EQ(*static_cast<float*>(graph.getProperty(6, nullptr)), 48000.0f);

    int untouched = 99;
    // Id 1 accepts a value but reads back as null and leaves the caller's slot at 99; an unknown
    // id such as 42 is refused.
    EXPECT_TRUE(graph.setProperty(1, &two));
    EXPECT_EQ(graph.getProperty(1, &untouched), nullptr);
    EXPECT_EQ(untouched, 99);
    EXPECT_FALSE(graph.setProperty(42, &two));
}

TEST(AudioGraphDeathTest, MisuseStops)
{
    hx::Globals globals;
    AudioGraph graph(&globals);
    RecordingOpcodeListener listener;
    // Without a mirror, a host write or a begin edit stops; a null mirror, a null listener and
    // adding the same listener twice stop too.
    EXPECT_DEATH(graph.setParameter(0, 1.0f), "failed assertion `m_audioEditor != 0'");
    EXPECT_DEATH(graph.beginEdit(0), "failed assertion `m_audioEditor != 0'");
    EXPECT_DEATH(graph.setAudioEditor(nullptr), "failed assertion `audioEditor != 0'");
    EXPECT_DEATH(graph.addOpcodeListener(nullptr), "failed assertion `listener != 0'");
    graph.addOpcodeListener(&listener);
    EXPECT_DEATH(graph.addOpcodeListener(&listener), "failed assertion `std::find");
}

} // namespace
