// Speed of the product graph against a floor kernel, and the cost of waveform
// recomputation against the time budget of an audio block.
//
// Run: build/bench/swivelo_plugin_bench
//
// All variants run in the same process, in interleaved rounds, so that clock
// changes and cache state hit them alike; the median round is reported.

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr double kRate = 44100.0;
constexpr int kSeconds = 60;
constexpr int kFrames = static_cast<int>(kRate) * kSeconds;
constexpr int kRounds = 5;

using Clock = std::chrono::steady_clock;

struct Signal
{
    std::vector<float> left;
    std::vector<float> right;
};

Signal makeSignal()
{
    Signal s;
    s.left.resize(kFrames);
    s.right.resize(kFrames);
    for (int i = 0; i < kFrames; ++i) {
        double const t = i / kRate;
        s.left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
        s.right[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * t));
    }
    return s;
}

// Two points, or twenty mixing the three point kinds.
void drawWave(hx::Plugin& plugin, int points)
{
    for (int p = 0; p < hx::Plugin::POINT_COUNT; ++p) {
        int const id = hx::Plugin::FIRST_POINT_PARAMETER + 3 * p;
        if (p < points) {
            float const x = static_cast<float>(p) / static_cast<float>(points);
            float const y = 0.5f + 0.45f * static_cast<float>(std::sin(2.0 * M_PI * x * 3.0));
            plugin.setParameter(id, x);
            plugin.setParameter(id + 1, y);
            plugin.setParameter(id + 2, 0.25f * static_cast<float>(1 + p % 3));
        } else {
            plugin.setParameter(id + 2, 0.0f);
        }
    }
}

struct Variant
{
    std::string name;
    int interpolation;
    int lfoType; // 0 "Beat", 1 "Fixed"
    int points;
    int blockFrames;
};

struct PluginRunner
{
    hx::Globals globals;
    hxtest::RecordingMirror mirror;
    hx::Plugin plugin{&globals};
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);

    explicit PluginRunner(Variant const& v)
    {
        plugin.setAudioEditor(&mirror);
        drawWave(plugin, v.points);
        plugin.setParameter(3, static_cast<float>(v.interpolation));
        plugin.setParameter(4, static_cast<float>(v.lfoType));
        plugin.setParameter(0, 8.0f); // a note value in "Beat"
        plugin.setParameter(5, 0.3f); // a rate in "Fixed"
        plugin.preProcess();
        plugin.preProcess();
    }

    void run(Signal& in, int blockFrames)
    {
        double ppq = 0.0;
        for (int start = 0; start < kFrames; start += blockFrames) {
            int const n = std::min(blockFrames, kFrames - start);
            plugin.setTempoInBpm(120.0f);
            plugin.setPpqPos(static_cast<float>(ppq));
            plugin.setAllowSync(true);
            plugin.preProcess();
            for (int offset = 0; offset < n; offset += hx::Plugin::MAX_BLOCK_FRAMES) {
                int const m = std::min(hx::Plugin::MAX_BLOCK_FRAMES, n - offset);
                plugin.processInnerLoop(&in.left[start + offset], &in.right[start + offset], &outLeft[start + offset],
                                        &outRight[start + offset], m);
                plugin.setAllowSync(false);
            }
            ppq += n * 2.0 / kRate;
        }
    }
};

// The least any drawn-LFO panner must do per frame: read a precomputed table
// with linear interpolation and apply the two square-root gains.
struct FloorKernel
{
    std::vector<float> table = std::vector<float>(8193);
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);

    FloorKernel()
    {
        for (int i = 0; i <= 8192; ++i) {
            table[i] = static_cast<float>(std::sin(2.0 * M_PI * i / 8192.0));
        }
    }

    void run(Signal& in)
    {
        double phase = 0.0;
        double const increment = 8192.0 * 0.5 / kRate;
        for (int i = 0; i < kFrames; ++i) {
            int const index = static_cast<int>(phase);
            float const frac = static_cast<float>(phase - index);
            float const m = table[index] + frac * (table[index + 1] - table[index]);
            float const p = std::min(1.0f, std::max(0.0f, (m + 1.0f) * 0.5f));
            outLeft[i] = in.left[i] * std::sqrt(2.0f * p);
            outRight[i] = in.right[i] * std::sqrt(2.0f * (1.0f - p));
            phase += increment;
            if (phase >= 8192.0) {
                phase -= 8192.0;
            }
        }
    }
};

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double secondsOf(std::function<void()> const& f)
{
    auto const start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

} // namespace

int main()
{
    Signal signal = makeSignal();

    std::vector<Variant> variants;
    char const* const interpolationNames[] = {"none", "linear", "cubic"};
    for (int interpolation = 0; interpolation < 3; ++interpolation) {
        for (int lfoType = 0; lfoType < 2; ++lfoType) {
            for (int points : {2, 20}) {
                variants.push_back({std::string(interpolationNames[interpolation]) + (lfoType ? " fixed " : " beat  ") +
                                        std::to_string(points) + "pt 512",
                                    interpolation, lfoType, points, 512});
            }
        }
    }
    variants.push_back({"linear beat  20pt 64", 1, 0, 20, 64});
    variants.push_back({"cubic  fixed 20pt 64", 2, 1, 20, 64});

    std::vector<std::vector<double>> times(variants.size());
    std::vector<double> floorTimes;
    FloorKernel floorKernel;
    float sink = 0.0f;

    for (int round = 0; round < kRounds; ++round) {
        floorTimes.push_back(secondsOf([&] { floorKernel.run(signal); }));
        sink += floorKernel.outLeft[kFrames / 2];
        for (size_t v = 0; v < variants.size(); ++v) {
            PluginRunner runner(variants[v]);
            times[v].push_back(secondsOf([&] { runner.run(signal, variants[v].blockFrames); }));
            sink += runner.outLeft[kFrames / 3];
        }
    }

    double const floorNs = median(floorTimes) * 1e9 / kFrames;
    std::printf("%-26s %10s %8s\n", "variant", "ns/frame", "x floor");
    std::printf("%-26s %10.2f %8.2f\n", "floor kernel", floorNs, 1.0);
    for (size_t v = 0; v < variants.size(); ++v) {
        double const ns = median(times[v]) * 1e9 / kFrames;
        std::printf("%-26s %10.2f %8.2f\n", variants[v].name.c_str(), ns, ns / floorNs);
    }

    // Waveform recomputation: render in one preProcess, tables in the next.
    double const budget64 = 64.0 / kRate;
    double const budget512 = 512.0 / kRate;
    std::vector<double> one;
    std::vector<double> oneWorstPhase;
    std::vector<double> ten;
    std::vector<double> tenWorstPhase;
    for (int round = 0; round < 20; ++round) {
        PluginRunner runner(Variant{"", 1, 0, 20, 512});
        hx::Plugin& plugin = runner.plugin;
        plugin.setParameter(hx::Plugin::FIRST_POINT_PARAMETER + 1, 0.9f);
        double const render = secondsOf([&] { plugin.preProcess(); });
        double const tables = secondsOf([&] { plugin.preProcess(); });
        one.push_back(render + tables);
        oneWorstPhase.push_back(std::max(render, tables));

        for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
            plugin.setParameter(hx::Plugin::FIRST_POINT_PARAMETER + hx::Plugin::PARAMETERS_PER_WAVE * w + 1, 0.8f);
        }
        double const renderAll = secondsOf([&] { plugin.preProcess(); });
        double const tablesAll = secondsOf([&] { plugin.preProcess(); });
        ten.push_back(renderAll + tablesAll);
        tenWorstPhase.push_back(std::max(renderAll, tablesAll));
    }
    auto report = [&](char const* what, double seconds) {
        std::printf("%-40s %9.1f us  %6.1f %% of 64-frame block  %6.1f %% of 512-frame block\n", what, seconds * 1e6,
                    100.0 * seconds / budget64, 100.0 * seconds / budget512);
    };
    report("one waveform (render + tables)", median(one));
    report("one waveform, longer preProcess", median(oneWorstPhase));
    report("all ten waveforms (render + tables)", median(ten));
    report("all ten, longer preProcess", median(tenWorstPhase));

    return sink == 12345.0f ? 1 : 0;
}
