// The shell's processing-thread calls allocate nothing: block processing in
// any length (split into sub-blocks, the pass-through calls, empty blocks),
// MIDI event lists, and host automation arriving on the processing thread
// (stored into the editor's shared state too), with the editor process
// running and without one.

#include "platform/vst/VstEvents.h"
#include "product/swivelo/product/Plugin.h"
#include "realtime/AllocationCounter.h"
#include "shared/Globals.h"
#include "support/FakeEditorLink.h"
#include "support/FakeHost.h"
#include "wrapper/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// With the editor process (the fake editor) running and without one: the
// same calls, the same answer.
class ShellRealtime : public ::testing::TestWithParam<bool>
{
};

TEST_P(ShellRealtime, ProcessingEventsAndAutomationAllocateNothing)
{
    hxtest::FakeHost host;
    hxtest::FakeEditorLink link;
    hx::Globals* const globals = new hx::Globals();
    hx::Plugin* const graph = new hx::Plugin(globals);
    hx::VstPlugin* const plugin = new hx::VstPlugin(globals, graph, hxtest::FakeHost::callback(), SWIVELO_FAKE_EDITOR);
    hx::AEffect* const effect = plugin->getAeffect();
    if (GetParam()) {
        ASSERT_EQ(effect->dispatcher(effect, hx::effEditOpen, 0, 0, reinterpret_cast<void*>(0x1234), 0.0f), 1);
        ASSERT_TRUE(link.accept());
    }
    plugin->resume();
    host.setPlaying(true);

    std::vector<float> left(6000, 0.25f), right(6000, -0.25f);
    float* channels[2] = {left.data(), right.data()};
    hx::VstMidiEvent midi{};
    midi.type = hx::kVstMidiType;
    midi.byteSize = sizeof midi;
    midi.midiData[0] = static_cast<char>(0x90);
    midi.midiData[1] = 60;
    midi.midiData[2] = 100;
    hx::VstEvents events{};
    events.numEvents = 2;
    events.events[0] = reinterpret_cast<hx::VstEvent*>(&midi);
    events.events[1] = nullptr;

    int const lengths[] = {64, 1300, 0, 512, -7, 5000, 1, 777, 4096};
    hxtest::AllocationCounter::arm();
    for (int round = 0; round < 3; ++round) {
        for (int frames : lengths) {
            plugin->processEvents(&events);
            plugin->setParameter(5, 0.1f * static_cast<float>(round));
            plugin->setParameter(24 + 3 * round + 1, 0.3f);
            (void)plugin->getParameter(5);
            plugin->processReplacing(channels, channels, frames);
        }
        host.timeInfoAvailable = round != 1;
    }
    std::size_t const allocations = hxtest::AllocationCounter::disarm();
    EXPECT_EQ(allocations, 0u);

    effect->dispatcher(effect, hx::effClose, 0, 0, nullptr, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Editor, ShellRealtime, ::testing::Bool(), [](::testing::TestParamInfo<bool> const& info) {
    return std::string(info.param ? "WithEditorProcess" : "WithoutEditorProcess");
});

} // namespace
