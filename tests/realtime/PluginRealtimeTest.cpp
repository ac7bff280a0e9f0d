#include "product/swivelo/product/Plugin.h"
#include "realtime/AllocationCounter.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

using hx::Plugin;

// preProcess and processInnerLoop run on the host's audio thread: no heap
// allocation at all, whatever was edited between the blocks. Edits come in
// program-change-sized bursts (all 624 values), between the armed calls.
TEST(PluginRealtime, ProcessingAllocatesNothing)
{
    hx::Globals globals;
    hxtest::RecordingMirror mirror;
    Plugin plugin(&globals);
    plugin.setAudioEditor(&mirror);
    mirror.values.reserve(1 << 16);

    std::mt19937 rng(2024);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    std::vector<float> left(512);
    std::vector<float> right(512);
    std::size_t allocations = 0;

    for (int burst = 0; burst < 12; ++burst) {
        for (int id = 0; id < Plugin::PARAMETER_COUNT; ++id) {
            float value = unit(rng);
            if (id == 0) {
                value = static_cast<float>(rng() % 18);
            } else if (id == 1 || id == 2) {
                value = static_cast<float>(rng() % 10);
            } else if (id == 3) {
                value = static_cast<float>(burst % 5);
            } else if (id == 4) {
                value = static_cast<float>(burst % 2);
            } else if ((id - Plugin::FIRST_POINT_PARAMETER) % 3 == 2) {
                value = 0.25f * static_cast<float>(rng() % 4);
            }
            plugin.setParameter(id, value);
        }
        mirror.values.clear();
        for (int block = 0; block < 4; ++block) {
            for (int i = 0; i < 512; ++i) {
                left[i] = std::sin(0.05f * static_cast<float>(i));
                right[i] = left[i];
            }
            hxtest::AllocationCounter::arm();
            plugin.setTempoInBpm(90.0f + static_cast<float>(burst));
            plugin.setPpqPos(static_cast<float>(block) * 0.37f);
            plugin.setAllowSync(true);
            plugin.preProcess();
            plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), 512);
            plugin.setAllowSync(false);
            plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), 64);
            allocations += hxtest::AllocationCounter::disarm();
        }
    }
    EXPECT_EQ(allocations, 0u);
}

// Hosts may write parameters from their audio thread. Choosing another
// waveform re-points sixty table inputs at the next block; a point write marks
// a waveform dirty. Neither may touch the heap.
TEST(PluginRealtime, UsedWaveAndPointWritesAllocateNothing)
{
    hx::Globals globals;
    hxtest::RecordingMirror mirror;
    Plugin plugin(&globals);
    plugin.setAudioEditor(&mirror);
    mirror.values.reserve(1024);

    hxtest::AllocationCounter::arm();
    for (int w : {3, 7, 0, 9, 9, 1}) {
        plugin.setParameter(1, static_cast<float>(w));
        plugin.preProcess();
    }
    for (int id = Plugin::FIRST_POINT_PARAMETER; id < Plugin::FIRST_POINT_PARAMETER + 120; ++id) {
        plugin.setParameter(id, 0.5f);
    }
    std::size_t const allocations = hxtest::AllocationCounter::disarm();
    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(plugin.getUsedWave(), 1);
}

} // namespace
