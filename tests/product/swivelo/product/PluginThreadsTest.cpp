// The graph's cross-thread paths as hosts drive them: "Used Wave" written from
// two threads at once, and the editor's idle recomputation beside the audio
// thread. CI runs these under ThreadSanitizer too.

#include "OscWiring.h"
#include "product/swivelo/product/Plugin.h"

#include "audio/base/ParameterMirror.h"
#include "audio/base/Port.h"
#include "audio/other/Osc.h"
#include "audio/other/Wave.h"
#include "gui/event/WaveControlListener.h"
#include "shared/Globals.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {

using hx::Plugin;

// The editor as the threading contract has it: mirrored from any thread,
// keeps nothing.
class DiscardingMirror : public hx::ParameterMirror
{
public:
    void setParameter(int, float) override {}
};

// Called at the end of every recomputation on the thread that ran it. It
// lingers there a moment, so that two recomputations running at once would
// be seen inside together.
class OverlapProbe : public hx::WaveControlListener
{
public:
    void waveDisplayChanged() override
    {
        if (inside.fetch_add(1) != 0) {
            overlaps.fetch_add(1);
        }
        for (int i = 0; i < 20; ++i) {
            std::this_thread::yield();
        }
        inside.fetch_sub(1);
        (std::this_thread::get_id() == audioThread.load() ? onAudio : onIdle).fetch_add(1);
    }
    void pluginBypassed(bool) override {}

    std::atomic<int> inside{0};
    std::atomic<int> overlaps{0};
    std::atomic<int> onAudio{0};
    std::atomic<int> onIdle{0};
    std::atomic<std::thread::id> audioThread{};
};

struct PluginThreads : ::testing::Test
{
    PluginThreads()
    {
        plugin.setAudioEditor(&mirror);
        plugin.setWaveControlListener(&probe);
        for (int call = 0; call < 2 * Plugin::WAVE_COUNT; ++call) {
            plugin.preProcess();
        }
    }

    // Whether every table input of the oscillator reads waveform w's tables.
    bool wiredTo(int w) const { return hxtest::oscillatorReadsWave(plugin, w); }

    // One host block of 64 frames of a centred 0.5; false when the output
    // leaves what the pan law can give (finite, at most 0.5 * sqrt 2).
    bool block(std::vector<float>& left, std::vector<float>& right)
    {
        plugin.preProcess();
        std::fill(left.begin(), left.end(), 0.5f);
        std::fill(right.begin(), right.end(), 0.5f);
        plugin.processInnerLoop(left.data(), right.data(), left.data(), right.data(), 64);
        for (int i = 0; i < 64; ++i) {
            if (!(std::fabs(left[i]) <= 0.7072f && std::fabs(right[i]) <= 0.7072f)) {
                return false;
            }
        }
        return true;
    }

    // A flat waveform w at level y (0..1), as the editor's idle would see it drawn.
    void drawFlat(int w, float y)
    {
        for (int p = 0; p < 2; ++p) {
            int const id = Plugin::FIRST_POINT_PARAMETER + Plugin::PARAMETERS_PER_WAVE * w + 3 * p;
            plugin.setParameter(id, 0.5f * static_cast<float>(p));
            plugin.setParameter(id + 1, y);
            plugin.setParameter(id + 2, 0.25f);
        }
    }

    hx::Globals globals;
    DiscardingMirror mirror;
    OverlapProbe probe;
    Plugin plugin{&globals};
};

// Host automation on the audio thread and menu picks on the toolkit thread,
// 5000 each at once: every block reads the tables of one waveform, never a
// mix, and after the next block the tables are those of the value the
// parameter ended with, whichever thread wrote it last.
TEST_F(PluginThreads, UsedWaveFromTwoThreadsEndsOnTheLastValueWritten)
{
    constexpr int kWrites = 5000;
    std::atomic<bool> go{false};
    int mixed = 0;
    int badBlocks = 0;
    std::thread audio([&] {
        std::vector<float> left(64);
        std::vector<float> right(64);
        while (!go.load()) {}
        for (int i = 0; i < kWrites; ++i) {
            plugin.setParameter(1, static_cast<float>(2 * (i % 5)));
            badBlocks += block(left, right) ? 0 : 1;
            mixed += wiredTo(plugin.getUsedWave()) ? 0 : 1;
        }
    });
    std::thread toolkit([&] {
        while (!go.load()) {}
        for (int i = 0; i < kWrites; ++i) {
            plugin.setParameter(1, static_cast<float>(2 * (i % 5) + 1));
        }
    });
    go.store(true);
    audio.join();
    toolkit.join();
    EXPECT_EQ(mixed, 0);
    EXPECT_EQ(badBlocks, 0);

    plugin.preProcess();
    float const last = plugin.getParameter(1)->getPort()->getValue();
    ASSERT_EQ(last, std::floor(last));
    int const wave = static_cast<int>(last);
    EXPECT_EQ(plugin.getUsedWave(), wave);
    for (int w = 0; w < Plugin::WAVE_COUNT; ++w) {
        EXPECT_EQ(wiredTo(w), w == wave) << w;
    }
}

// The editor's idle recomputes while the audio thread runs blocks: the two
// never recompute at once, both get to recompute, the audio stays within the
// pan law, and the last drawn waveform ends up in the display and the tables.
TEST_F(PluginThreads, IdleRecomputationAndBlocksNeverOverlap)
{
    constexpr int kEach = 30; // recomputations on each thread, at least
    std::atomic<bool> stop{false};
    int badBlocks = 0;
    // A host that processes in bursts: the idle recomputation works in the
    // pauses, and the bursts start while it is at work.
    std::thread audio([&] {
        probe.audioThread.store(std::this_thread::get_id());
        std::vector<float> left(64);
        std::vector<float> right(64);
        while (!stop.load()) {
            for (int b = 0; b < 40; ++b) {
                badBlocks += block(left, right) ? 0 : 1;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    });
    while (probe.audioThread.load() == std::thread::id()) {
        std::this_thread::yield();
    }
    // Edits until both threads have recomputed often; the time bound only
    // keeps a machine that starves one of them from hanging the test.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    float y = 0.0f;
    for (int i = 0;
         (probe.onIdle.load() < kEach || probe.onAudio.load() < kEach) && std::chrono::steady_clock::now() < deadline;
         ++i) {
        y = static_cast<float>(i % 11) * 0.1f;
        drawFlat(i % 3, y);
        plugin.setParameter(1, static_cast<float>(i % 3));
        plugin.recomputeWhenIdle();
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(probe.overlaps.load(), 0);
    EXPECT_GE(probe.onAudio.load(), kEach);
    EXPECT_GE(probe.onIdle.load(), kEach);
    EXPECT_EQ(badBlocks, 0);

    while (plugin.recomputeWhenIdle()) {}
    int const w = plugin.getUsedWave();
    EXPECT_TRUE(wiredTo(w));
    float const* display = plugin.getWaveSignalForGui(w);
    for (int k : {0, 2048, 8191}) {
        EXPECT_NEAR(display[k], 2.0f * y - 1.0f, 1e-6f) << k;
    }
}

} // namespace
