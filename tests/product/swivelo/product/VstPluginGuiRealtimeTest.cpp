// What reaches the product editor on the audio thread (the waveform notice
// after a recomputation, parameter values stored while processing) allocates
// nothing: counted per thread, so the toolkit's own threads do not count.
// Its own executable, because the counter replaces the allocation functions.

#include "product/swivelo/product/VstPluginGui.h"

#include "product/swivelo/product/Plugin.h"
#include "realtime/AllocationCounter.h"
#include "shared/Globals.h"
#include "support/gui/GuiTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>
#include <vector>

namespace {

using hx::Plugin;

TEST(VstPluginGuiRealtime, AudioThreadNoticesAndValuesAllocateNothing)
{
    hx::Globals globals;
    Plugin plugin(&globals);
    hx::VstPluginGui gui(&globals, &plugin);
    plugin.setAudioEditor(&gui);
    gui.setAudioGraph(&plugin);
    plugin.setWaveControlListener(&gui);
    ASSERT_NE(gui.getWaveControl(), nullptr);

    std::vector<float> left(512, 0.25f);
    std::vector<float> right(512, -0.25f);
    std::size_t allocations = 1;
    std::size_t probeCount = 0;
    std::thread audio([&] {
        // Warm-up outside the count: first-use buffers of the thread itself.
        plugin.preProcess();
        hxtest::AllocationCounter::armThisThread();
        for (int round = 0; round < 4; ++round) {
            // Values stored while processing: menus, the speed group with its
            // handlers' ids, and points of the visible and another wave.
            for (int id : {0, 1, 2, 3, 4, 5, 24, 25, 26, 84, 623}) {
                plugin.setParameter(id, round % 2 == 0 ? 1.0f : 0.0f);
            }
            // Two blocks: the dirty waves render, then build their tables
            // and send the waveform notice.
            for (int block = 0; block < 2; ++block) {
                plugin.preProcess();
                plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), 512);
            }
            gui.waveDisplayChanged();
            gui.pluginBypassed(round % 2 == 0);
        }
        allocations = hxtest::AllocationCounter::disarmThisThread();
        // The count itself works: one vector counts.
        hxtest::AllocationCounter::armThisThread();
        std::vector<int> probe(16);
        probeCount = hxtest::AllocationCounter::disarmThisThread();
    });
    audio.join();
    EXPECT_EQ(allocations, 0u);
    EXPECT_GE(probeCount, 1u);
    EXPECT_TRUE(gui.isWaveRepaintPending());
    // The toolkit thread then takes what was flagged.
    gui.applyPendingValues();
    gui.applyPendingUpdates();
    EXPECT_FALSE(gui.isWaveRepaintPending());
    hxtest::pump();
}

} // namespace
