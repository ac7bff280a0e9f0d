// The plug-in through its entry against the graph alone and the floor kernel
// of the graph benchmark, all in one process: the built Swivelo.so loaded by
// the offline test host and driven through processReplacing, the product
// graph driven the way the shell drives it, both on the same factory
// program, in 64- and 512-frame blocks with a running transport. Then the
// time from dlopen to a ready effect, for the first and a second instance.
//
// Run (no display needed: the effect starts its editor process only when a
// host opens the editor, which this benchmark never does):
//   build/bench/swivelo_shell_bench [program]

#include "audio/base/ParameterMirror.h"
#include "audio/base/VstDocument.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/TestHost.h"
#include "support/VstModule.h"
#include "utility/BundleLookup.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Each benchmark pass covers 20 s of audio at 44.1 kHz, which is 882000 frames, and every figure
// is the median of 7 such passes.
constexpr double kRate = 44100.0;
constexpr int kSeconds = 20;
constexpr int kFrames = static_cast<int>(kRate) * kSeconds;
constexpr int kRounds = 7;
constexpr double kTempo = 120.0;

using Clock = std::chrono::steady_clock;

// Half-amplitude sines of 220 Hz on the left and 331 Hz on the right, built once and fed to every
// variant.
struct Signal
{
    std::vector<float> left = std::vector<float>(kFrames);
    std::vector<float> right = std::vector<float>(kFrames);
    Signal()
    {
        for (int i = 0; i < kFrames; ++i) {
            double const t = i / kRate;
            left[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * t));
            right[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * t));
        }
    }
};

class SilentMirror : public hx::ParameterMirror
{
public:
    void setParameter(int, float) override {}
};

// The product graph with a factory program, driven as the shell drives it.
struct GraphRunner
{
    hx::Globals globals;
    SilentMirror mirror;
    hx::Plugin plugin{&globals};
    std::vector<float> outLeft = std::vector<float>(kFrames);
    std::vector<float> outRight = std::vector<float>(kFrames);

    // Copies every parameter of factory program `program` from the document into the graph, the
    // same program the module is switched to.
    GraphRunner(hx::VstDocument& document, int program)
    {
        plugin.setAudioEditor(&mirror);
        for (int id = 0; id < document.getParameterCount(); ++id) {
            plugin.setParameter(id, document.getParameter(program, id));
        }
        plugin.preProcess();
        plugin.preProcess();
    }

    // Walks the input in host blocks of blockFrames and splits each block into chunks of at most
    // MAX_BLOCK_FRAMES; with 512 the last block holds 882000 - 1722 x 512 = 336 frames.
    void run(Signal& in, int blockFrames)
    {
        double ppq = 0.0;
        for (int start = 0; start < kFrames; start += blockFrames) {
            int const n = std::min(blockFrames, kFrames - start);
            plugin.setTempoInBpm(static_cast<float>(kTempo));
            plugin.setPpqPos(static_cast<float>(ppq));
            // Sync is allowed only for the first chunk of each block: it is set before preProcess
            // and cleared after every chunk.
            plugin.setAllowSync(true);
            plugin.preProcess();
            for (int offset = 0; offset < n; offset += hx::Plugin::MAX_BLOCK_FRAMES) {
                int const m = std::min(hx::Plugin::MAX_BLOCK_FRAMES, n - offset);
                plugin.processInnerLoop(&in.left[start + offset], &in.right[start + offset], &outLeft[start + offset],
                                        &outRight[start + offset], m);
                plugin.setAllowSync(false);
            }
            // The beat position moves by the block's length in quarter notes: 512 frames at 120
            // bpm give 512 x 2 / 44100, about 0.0232.
            ppq += n * kTempo / 60.0 / kRate;
        }
    }
};

// The floor kernel of the graph benchmark: a precomputed table read with
// linear interpolation and the two square-root gains.
struct FloorKernel
{
    // 8192 steps of one sine cycle plus a closing entry equal to the first, so table[index + 1]
    // stays in range for the largest index, 8191.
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
        // 8192 x 0.5 / 44100, about 0.0929 table steps per frame, sweeps the table once every 2 s,
        // a 0.5 Hz modulation.
        double const increment = 8192.0 * 0.5 / kRate;
        for (int i = 0; i < kFrames; ++i) {
            int const index = static_cast<int>(phase);
            float const frac = static_cast<float>(phase - index);
            float const m = table[index] + frac * (table[index + 1] - table[index]);
            // The sine is mapped from -1..1 to a position p in 0..1; the gains sqrt(2p) and
            // sqrt(2(1 - p)) keep the summed power at 2.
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

// Takes v by value and sorts the copy; with 7 rounds it returns element 3, the middle one.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Wall time of one call of f, in seconds, on the steady clock.
double secondsOf(std::function<void()> const& f)
{
    auto const start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void runThroughModule(hxtest::TestHost& host, Signal& in, std::vector<float>& outLeft, std::vector<float>& outRight,
                      int blockFrames)
{
    // Rewinds the host's transport before each pass, so every pass through the module plays from
    // beat 0, as GraphRunner::run does.
    host.timeInfo.ppqPos = 0.0;
    host.timeInfo.samplePos = 0.0;
    for (int start = 0; start < kFrames; start += blockFrames) {
        int const n = std::min(blockFrames, kFrames - start);
        host.process(&in.left[start], &in.right[start], &outLeft[start], &outRight[start], n);
    }
}

} // namespace

int main(int argc, char** argv)
{
    int const program = argc > 1 ? std::atoi(argv[1]) : 1;
    std::string const bundle = SWIVELO_BUNDLE_DIR;
    std::string const modulePath = bundle + "/Contents/x86_64-linux/Swivelo.so";

    // dlopen to a ready effect (entry, open, rate, block size, resume).
    auto const loadStart = Clock::now();
    hxtest::VstModule module(modulePath);
    if (!module.isLoaded()) {
        std::fprintf(stderr, "cannot load %s: %s\n", modulePath.c_str(), module.error().c_str());
        return 1;
    }
    hxtest::TestHost host(module);
    if (host.effect() == nullptr) {
        std::fprintf(stderr, "no effect (is the bundle built?)\n");
        return 1;
    }
    host.start(static_cast<float>(kRate), 512);
    // The first figure spans loading the module, creating the effect and starting it; the second
    // covers only a further effect from the loaded module.
    double const firstMs = std::chrono::duration<double, std::milli>(Clock::now() - loadStart).count();
    auto const secondStart = Clock::now();
    std::unique_ptr<hxtest::TestHost> second(new hxtest::TestHost(module));
    second->start(static_cast<float>(kRate), 512);
    double const secondMs = std::chrono::duration<double, std::milli>(Clock::now() - secondStart).count();
    second.reset();

    host.setTempo(kTempo);
    host.setPlaying(true);
    host.dispatch(hx::effSetProgram, 0, program);
    std::string const name = host.text(hx::effGetProgramName);

    SetOwnImagePathForTesting(modulePath.c_str());
    InitMachOLibrary();
    // An in-process document and graph; each GraphRunner reads the factory program's parameter
    // values from this document.
    hx::Globals documentGlobals;
    hx::Plugin documentGraph(&documentGlobals);
    hx::VstDocument document(&documentGlobals, &documentGraph);

    Signal signal;
    FloorKernel floorKernel;
    std::vector<float> outLeft(kFrames), outRight(kFrames);
    int const blocks[] = {64, 512};
    std::vector<double> floorTimes;
    std::vector<double> graphTimes[2];
    std::vector<double> moduleTimes[2];
    // A sample of every pass is folded into sink and the exit status depends on it, so no pass's
    // output goes unused.
    float sink = 0.0f;
    // The pass-through calls at the start of the instance are spent here.
    runThroughModule(host, signal, outLeft, outRight, 512);
    // Each round runs the floor kernel, then graph and module back to back per block size, so a
    // change in load falls on all variants alike.
    for (int round = 0; round < kRounds; ++round) {
        floorTimes.push_back(secondsOf([&] { floorKernel.run(signal); }));
        sink += floorKernel.outLeft[kFrames / 2];
        for (int b = 0; b < 2; ++b) {
            // A fresh graph each time, built outside the timed call, so every graph pass starts
            // from the program's freshly set state.
            GraphRunner graph(document, program);
            graphTimes[b].push_back(secondsOf([&] { graph.run(signal, blocks[b]); }));
            sink += graph.outLeft[kFrames / 3];
            moduleTimes[b].push_back(secondsOf([&] { runThroughModule(host, signal, outLeft, outRight, blocks[b]); }));
            sink += outLeft[kFrames / 3];
        }
    }

    // Per-frame cost: a median of 0.1 s over 882000 frames gives about 113.4 ns per frame, and the
    // other rows are multiples of this.
    double const floorNs = median(floorTimes) * 1e9 / kFrames;
    std::printf("factory program %d \"%s\", %d s at %.0f Hz, median of %d rounds\n", program, name.c_str(), kSeconds,
                kRate, kRounds);
    std::printf("%-28s %10s %8s %10s\n", "variant", "ns/frame", "x floor", "x graph");
    std::printf("%-28s %10.2f %8.2f %10s\n", "floor kernel", floorNs, 1.0, "");
    for (int b = 0; b < 2; ++b) {
        double const graphNs = median(graphTimes[b]) * 1e9 / kFrames;
        double const moduleNs = median(moduleTimes[b]) * 1e9 / kFrames;
        std::printf("%-28s %10.2f %8.2f %10s\n", (std::string("graph alone, ") + std::to_string(blocks[b])).c_str(),
                    graphNs, graphNs / floorNs, "1.00");
        // The module row's last column is its cost over the graph alone at the same block size, so
        // the graph row is 1.00 by definition.
        std::printf("%-28s %10.2f %8.2f %10.3f\n",
                    (std::string("Swivelo.so entry, ") + std::to_string(blocks[b])).c_str(), moduleNs,
                    moduleNs / floorNs, moduleNs / graphNs);
    }
    std::printf("dlopen to a ready effect: first instance %.1f ms, second instance %.1f ms\n", firstMs, secondMs);
    ExitMachOLibrary();
    return sink == 12345.0f ? 1 : 0;
}
