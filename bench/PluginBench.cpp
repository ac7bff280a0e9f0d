// Speed of the product graph against floor kernels, and the worst block
// after a program change against the time budget of an audio block.
//
// Run: build/bench/swivelo_plugin_bench [--program-change]
//
// Everything runs in one process on the same hot, block-sized buffers (one
// input and one output block, as a host hands them over), in interleaved
// rounds, so that clock changes and cache state hit every variant alike; the
// median round is reported. The floors (see the README's benchmark section):
//   minimal  a 8192-entry float table read by a 32-bit fixed-point phase,
//            float interpolation, two float square roots, two multiplies
//   parts    the graph's own arithmetic fused in one loop: a double phase
//            step, interpolation in double from the float table entries,
//            the pan law's two square roots in double rounded to float
//   current  the earlier floor: a double phase converted to a float
//            fraction per sample, linear only

#include "audio/other/Wave.h"
#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/RecordingListeners.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include <sys/resource.h>
#include <time.h>

namespace {

constexpr double kRate = 44100.0;
constexpr int kMaxBlock = 512;
constexpr int kTableLength = 8192;
// Frames per measured trial: long enough to time, short of any cache limit
// since every buffer is reused.
constexpr int kTrialFrames = 1 << 19;
constexpr int kRounds = 21;
constexpr int kModeCount = 3;
char const* const kModeNames[kModeCount] = {"none", "linear", "cubic"};
// Table samples per output sample: an LFO period of about 0.75 s, read
// from octave 0's table as the graph does at that speed.
constexpr double kIncrement = 0.25;

using Clock = std::chrono::steady_clock;

double secondsOf(std::function<void()> const& f)
{
    auto const start = Clock::now();
    f();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

std::string loadAverage()
{
    std::ifstream in("/proc/loadavg");
    std::string one;
    std::string five;
    in >> one >> five;
    return one + " " + five;
}

// One host block of input and one of output, reused for every block.
struct HotBuffers
{
    std::vector<float> inLeft = std::vector<float>(kMaxBlock);
    std::vector<float> inRight = std::vector<float>(kMaxBlock);
    std::vector<float> outLeft = std::vector<float>(kMaxBlock);
    std::vector<float> outRight = std::vector<float>(kMaxBlock);

    HotBuffers()
    {
        for (int i = 0; i < kMaxBlock; ++i) {
            inLeft[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 220.0 * i / kRate));
            inRight[i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * 331.0 * i / kRate));
        }
    }
};

// The LFO shape every floor reads: one sine period, as levels m in -1..1,
// with the interpolation tables the graph builds (slope, Catmull-Rom).
struct FloorTables
{
    std::vector<float> t = std::vector<float>(kTableLength + 1);
    std::vector<float> d0 = std::vector<float>(kTableLength);
    std::vector<float> d1 = std::vector<float>(kTableLength);
    std::vector<float> d2 = std::vector<float>(kTableLength);
    std::vector<float> d3 = std::vector<float>(kTableLength);
    // 2p = m + 1, the minimal floor's table: its gains are sqrt(2p) and
    // sqrt(2 - 2p) with no further arithmetic.
    std::vector<float> twoP = std::vector<float>(kTableLength + 1);
    std::vector<float> twoPd1 = std::vector<float>(kTableLength);
    std::vector<float> twoPd2 = std::vector<float>(kTableLength);
    std::vector<float> twoPd3 = std::vector<float>(kTableLength);

    FloorTables()
    {
        int const mask = kTableLength - 1;
        for (int i = 0; i <= kTableLength; ++i) {
            t[i] = static_cast<float>(0.95 * std::sin(2.0 * M_PI * i / kTableLength));
            twoP[i] = t[i] + 1.0f;
        }
        for (int k = 0; k < kTableLength; ++k) {
            float const p0 = t[(k - 1) & mask];
            float const p1 = t[k];
            float const p2 = t[(k + 1) & mask];
            float const p3 = t[(k + 2) & mask];
            d0[k] = p2 - p1;
            d1[k] = ((p1 - p2) * 3.0f - p0 + p3) * 0.5f;
            d2[k] = (p2 + p2 + p0) + (p1 * 5.0f + p3) * (-0.5f);
            d3[k] = (p2 - p0) * 0.5f;
            twoPd1[k] = d1[k];
            twoPd2[k] = d2[k];
            twoPd3[k] = d3[k];
        }
    }
};

// The minimal floor, for one interpolation mode.
template <int Mode>
struct MinimalFloor
{
    FloorTables const& tables;
    uint32_t phase = 0;
    uint32_t const increment = static_cast<uint32_t>(kIncrement * (1u << 19));

    void run(float const* inLeft, float const* inRight, float* outLeft, float* outRight, int n)
    {
        float const* const t = tables.twoP.data();
        float const* const d1 = tables.twoPd1.data();
        float const* const d2 = tables.twoPd2.data();
        float const* const d3 = tables.twoPd3.data();
        uint32_t ph = phase;
        for (int i = 0; i < n; ++i) {
            uint32_t const index = ph >> 19;
            float v;
            if constexpr (Mode == 0) {
                v = t[index];
            } else {
                float const f = static_cast<float>(ph & 0x7FFFFu) * (1.0f / 524288.0f);
                if constexpr (Mode == 1) {
                    v = t[index] + f * (t[index + 1] - t[index]);
                } else {
                    v = ((d1[index] * f + d2[index]) * f + d3[index]) * f + t[index];
                }
            }
            outLeft[i] = inLeft[i] * std::sqrt(v);
            outRight[i] = inRight[i] * std::sqrt(2.0f - v);
            ph += increment;
        }
        phase = ph;
    }
};

// The floor with the graph's own arithmetic, for one interpolation mode.
template <int Mode>
struct PartsFloor
{
    FloorTables const& tables;
    double phase = 0.0;

    void run(float const* inLeft, float const* inRight, float* outLeft, float* outRight, int n)
    {
        float const* const t = tables.t.data();
        float const* const d0 = tables.d0.data();
        float const* const d1 = tables.d1.data();
        float const* const d2 = tables.d2.data();
        float const* const d3 = tables.d3.data();
        double const size = kTableLength;
        double const sqrt2 = std::sqrt(2.0);
        double ph = phase;
        for (int i = 0; i < n; ++i) {
            int const index = static_cast<int>(ph);
            double const f = ph - index;
            double value;
            if constexpr (Mode == 0) {
                (void)f;
                value = t[index];
            } else if constexpr (Mode == 1) {
                value = static_cast<double>(t[index]) + f * static_cast<double>(d0[index]);
            } else {
                value = ((static_cast<double>(d1[index]) * f + static_cast<double>(d2[index])) * f +
                         static_cast<double>(d3[index])) *
                            f +
                        static_cast<double>(t[index]);
            }
            float p = static_cast<float>(value) * 0.5f + 0.5f;
            p = p < 0.0f ? 0.0f : p;
            p = p > 1.0f ? 1.0f : p;
            outLeft[i] = static_cast<float>(std::sqrt(static_cast<double>(p)) * sqrt2) * inLeft[i];
            outRight[i] = static_cast<float>(std::sqrt(static_cast<double>(1.0f - p)) * sqrt2) * inRight[i];
            ph += kIncrement;
            if (ph >= size) {
                ph -= size;
            }
        }
        phase = ph;
    }
};

// The earlier floor: linear, a double phase with a float fraction.
struct CurrentFloor
{
    FloorTables const& tables;
    double phase = 0.0;

    void run(float const* inLeft, float const* inRight, float* outLeft, float* outRight, int n)
    {
        float const* const table = tables.t.data();
        for (int i = 0; i < n; ++i) {
            int const index = static_cast<int>(phase);
            float const frac = static_cast<float>(phase - index);
            float const m = table[index] + frac * (table[index + 1] - table[index]);
            float const p = std::min(1.0f, std::max(0.0f, (m + 1.0f) * 0.5f));
            outLeft[i] = inLeft[i] * std::sqrt(2.0f * p);
            outRight[i] = inRight[i] * std::sqrt(2.0f * (1.0f - p));
            phase += kIncrement;
            if (phase >= kTableLength) {
                phase -= kTableLength;
            }
        }
    }
};

// Two points, or twenty mixing the three point kinds; shift moves the shape
// so that a second program differs from the first.
void drawWave(hx::Plugin& plugin, int wave, int points, float shift)
{
    for (int p = 0; p < hx::Plugin::POINT_COUNT; ++p) {
        int const id = hx::Plugin::FIRST_POINT_PARAMETER + hx::Plugin::PARAMETERS_PER_WAVE * wave + 3 * p;
        if (p < points) {
            float const x = static_cast<float>(p) / static_cast<float>(points);
            float const y = 0.5f + 0.45f * static_cast<float>(std::sin(2.0 * M_PI * (x * 3.0 + shift + 0.1 * wave)));
            plugin.setParameter(id, x);
            plugin.setParameter(id + 1, y);
            plugin.setParameter(id + 2, 0.25f * static_cast<float>(1 + p % 3));
        } else {
            plugin.setParameter(id + 2, 0.0f);
        }
    }
}

// The product graph driven as the shell drives it, one host block at a time.
struct PluginRunner
{
    hx::Globals globals;
    hxtest::RecordingMirror mirror;
    hx::Plugin plugin{&globals};
    double ppq = 0.0;

    explicit PluginRunner(int interpolation)
    {
        plugin.setAudioEditor(&mirror);
        for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
            drawWave(plugin, w, 20, 0.0f);
        }
        plugin.setParameter(3, static_cast<float>(interpolation));
        plugin.setParameter(4, 0.0f); // "Beat"
        plugin.setParameter(0, 8.0f); // a note value
        settle();
    }

    void settle()
    {
        for (int call = 0; call < 4 * hx::Plugin::WAVE_COUNT; ++call) {
            plugin.preProcess();
        }
    }

    void block(HotBuffers& b, int n)
    {
        plugin.setTempoInBpm(120.0f);
        plugin.setPpqPos(static_cast<float>(ppq));
        plugin.setAllowSync(false);
        plugin.preProcess();
        plugin.processInnerLoop(b.inLeft.data(), b.inRight.data(), b.outLeft.data(), b.outRight.data(), n);
        ppq += n * 2.0 / kRate;
    }
};

template <typename Kernel>
void runBlocks(Kernel& kernel, HotBuffers& b, int blockFrames)
{
    for (int done = 0; done < kTrialFrames; done += blockFrames) {
        kernel.run(b.inLeft.data(), b.inRight.data(), b.outLeft.data(), b.outRight.data(), blockFrames);
    }
}

struct Timed
{
    std::string name;
    std::function<void()> trial;
    std::vector<double> seconds;

    double nsPerFrame() const { return median(seconds) * 1e9 / kTrialFrames; }
};

void speedTable(HotBuffers& buffers, FloorTables const& tables, float& sink)
{
    for (int blockFrames : {64, 512}) {
        MinimalFloor<0> minimal0{tables};
        MinimalFloor<1> minimal1{tables};
        MinimalFloor<2> minimal2{tables};
        PartsFloor<0> parts0{tables};
        PartsFloor<1> parts1{tables};
        PartsFloor<2> parts2{tables};
        CurrentFloor current{tables};
        PluginRunner graph0(0);
        PluginRunner graph1(1);
        PluginRunner graph2(2);
        auto graphTrial = [&buffers, blockFrames](PluginRunner& r) {
            return [&buffers, &r, blockFrames] {
                for (int done = 0; done < kTrialFrames; done += blockFrames) {
                    r.block(buffers, blockFrames);
                }
            };
        };
        auto kernelTrial = [&buffers, blockFrames](auto& kernel) {
            return [&buffers, &kernel, blockFrames] { runBlocks(kernel, buffers, blockFrames); };
        };
        std::vector<Timed> timed = {
            {"minimal none", kernelTrial(minimal0), {}},  {"minimal linear", kernelTrial(minimal1), {}},
            {"minimal cubic", kernelTrial(minimal2), {}}, {"parts none", kernelTrial(parts0), {}},
            {"parts linear", kernelTrial(parts1), {}},    {"parts cubic", kernelTrial(parts2), {}},
            {"current linear", kernelTrial(current), {}}, {"graph none", graphTrial(graph0), {}},
            {"graph linear", graphTrial(graph1), {}},     {"graph cubic", graphTrial(graph2), {}},
        };
        for (int round = 0; round < kRounds; ++round) {
            for (Timed& t : timed) {
                t.seconds.push_back(secondsOf(t.trial));
                sink += buffers.outLeft[blockFrames / 3];
            }
        }
        std::printf("\n%d-frame blocks, ns per frame (median of %d rounds)\n", blockFrames, kRounds);
        std::printf("%-8s %9s %9s %9s %9s %10s %10s\n", "mode", "minimal", "parts", "graph", "g/minimal", "g/parts",
                    "parts/min");
        for (int mode = 0; mode < kModeCount; ++mode) {
            double const minimal = timed[static_cast<size_t>(mode)].nsPerFrame();
            double const parts = timed[static_cast<size_t>(3 + mode)].nsPerFrame();
            double const graph = timed[static_cast<size_t>(7 + mode)].nsPerFrame();
            std::printf("%-8s %9.2f %9.2f %9.2f %9.2f %10.2f %10.2f\n", kModeNames[mode], minimal, parts, graph,
                        graph / minimal, graph / parts, parts / minimal);
        }
        double const currentNs = timed[6].nsPerFrame();
        std::printf("current floor (linear) %.2f ns: graph linear %.2f x, minimal linear %.2f x\n", currentNs,
                    timed[8].nsPerFrame() / currentNs, timed[1].nsPerFrame() / currentNs);
    }
}

// What one waveform rebuild step a block ran, read from the waveforms'
// phases before and after it.
enum StepKind
{
    kNoStep,
    kRenderUsed,
    kTablesUsed,
    kRenderOther,
    kTablesOther,
    kStepKinds
};
char const* const kStepNames[kStepKinds] = {"no step", "render used", "tables used", "render other", "tables other"};

struct WaveStates
{
    int32_t phase[hx::Plugin::WAVE_COUNT];
    bool dirty[hx::Plugin::WAVE_COUNT];

    explicit WaveStates(hx::Plugin const& plugin)
    {
        for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
            phase[w] = plugin.getWave(w)->getUpdatePhase();
            dirty[w] = plugin.getWave(w)->isDirty();
        }
    }
};

StepKind stepBetween(WaveStates const& before, WaveStates const& after, int used)
{
    for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
        if (before.phase[w] == 1 && after.phase[w] == 0) {
            return w == used ? kTablesUsed : kTablesOther;
        }
        if (before.phase[w] == 0 && after.phase[w] == 1) {
            return w == used ? kRenderUsed : kRenderOther;
        }
    }
    return kNoStep;
}

double clockSeconds(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// One block as the host's thread lived it: wall time, the thread's own CPU
// time (what the block's work cost, without the time the scheduler gave to
// other threads), and what the kernel did to the thread meanwhile.
struct BlockSample
{
    double wall = 0.0;
    double cpu = 0.0;
    long minorFaults = 0;
    long majorFaults = 0;
    long involuntarySwitches = 0;
    StepKind step = kNoStep;
};

// Times `work` on the calling thread.
template <typename Work>
BlockSample timedOnThisThread(Work&& work)
{
    rusage usageBefore{};
    rusage usageAfter{};
    getrusage(RUSAGE_THREAD, &usageBefore);
    double const cpu0 = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    double const wall0 = clockSeconds(CLOCK_MONOTONIC);
    work();
    double const wall1 = clockSeconds(CLOCK_MONOTONIC);
    double const cpu1 = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    getrusage(RUSAGE_THREAD, &usageAfter);
    BlockSample s;
    s.wall = wall1 - wall0;
    s.cpu = cpu1 - cpu0;
    s.minorFaults = usageAfter.ru_minflt - usageBefore.ru_minflt;
    s.majorFaults = usageAfter.ru_majflt - usageBefore.ru_majflt;
    s.involuntarySwitches = usageAfter.ru_nivcsw - usageBefore.ru_nivcsw;
    return s;
}

BlockSample timedBlock(PluginRunner& runner, HotBuffers& buffers, int blockFrames)
{
    WaveStates const before(runner.plugin);
    BlockSample s = timedOnThisThread([&] { runner.block(buffers, blockFrames); });
    s.step = stepBetween(before, WaveStates(runner.plugin), runner.plugin.getUsedWave());
    return s;
}

// The machine's own noise: a dependent chain of multiply-adds that touches no
// memory, sized to last about as long as a rebuild step. Its spikes cannot
// come from caches, page faults or the step's work, only from the machine.
volatile double controlSink = 0.0;

struct ControlWork
{
    int iterations = 1000;
    double state = 1.0;

    void run()
    {
        double x = state;
        for (int i = 0; i < iterations; ++i) {
            x = x * 0.999999 + 1e-7;
        }
        state = x;
        controlSink = x; // keeps the chain from being optimised away
    }

    BlockSample timed()
    {
        BlockSample s = timedOnThisThread([this] { run(); });
        // Its row reports no faults: the chain touches no memory.
        s.minorFaults = 0;
        s.majorFaults = 0;
        return s;
    }

    // Scales the chain to last about `seconds` (the median of a few runs).
    void calibrate(double seconds)
    {
        std::vector<double> runs;
        for (int r = 0; r < 15; ++r) {
            runs.push_back(timed().cpu);
        }
        iterations = std::max(1, static_cast<int>(iterations * seconds / median(runs)));
    }
};

double maxOf(std::vector<double> const& v)
{
    return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
}

// Time the hypervisor ran something else on this machine's processors, all
// of them together, in ticks of 10 ms (0 where the kernel does not say).
long stealTicks()
{
    std::ifstream in("/proc/stat");
    std::string cpu;
    long fields[8] = {};
    in >> cpu;
    for (long& f : fields) {
        in >> f;
    }
    return fields[7];
}

// One row of the per-step table: how long the runs took and how often they
// took far longer than usual.
void printStepRow(char const* name, std::vector<BlockSample> const& runs, double goal)
{
    if (runs.empty()) {
        return;
    }
    std::vector<double> wall;
    std::vector<double> cpu;
    for (BlockSample const& s : runs) {
        wall.push_back(s.wall);
        cpu.push_back(s.cpu);
    }
    double const medianCpu = median(cpu);
    double cpuUnswitched = 0.0;
    double cpuTotal = 0.0;
    int overGoal = 0;
    int spikes = 0;
    long faults = 0;
    long switches = 0;
    for (BlockSample const& s : runs) {
        if (s.involuntarySwitches == 0) {
            cpuUnswitched = std::max(cpuUnswitched, s.cpu);
        }
        cpuTotal += s.cpu;
        overGoal += s.cpu > goal ? 1 : 0;
        spikes += s.cpu > medianCpu + 50e-6 ? 1 : 0;
        faults += s.minorFaults + s.majorFaults;
        switches += s.involuntarySwitches;
    }
    std::printf("%-13s %6zu %8.1f %8.1f %8.1f %8.1f %8.1f %6d %9.2f %6ld %6ld\n", name, runs.size(), median(wall) * 1e6,
                maxOf(wall) * 1e6, medianCpu * 1e6, maxOf(cpu) * 1e6, cpuUnswitched * 1e6, overGoal,
                cpuTotal > 0.0 ? spikes * 0.1 / cpuTotal : 0.0, faults, switches);
}

// The longest block (preProcess and processing) after all ten waveforms
// change at once, as a program change does. Wall time is what a host sees;
// the thread's CPU time beside it tells the block's own work from time the
// thread lost to other work on the machine (a preempted block shows a long
// wall time, a short CPU time and an involuntary context switch).
void programChangeTable(HotBuffers& buffers)
{
    int const changes = 2 * kRounds;
    int const blocksPerChange = 3 * hx::Plugin::WAVE_COUNT;
    {
        PluginRunner probe(1);
        std::printf("\nrender vector code: %s\n", probe.plugin.getWave(0)->getVectorPathName());
    }
    std::printf("worst block after a program change (%d changes each, %d blocks after each); goal: every block\n"
                "under 25 %% of its budget. wall: as the host sees it; cpu: the thread's own CPU time\n",
                changes, blocksPerChange);
    std::printf("%-6s %7s %7s %8s %8s %8s %8s %8s %7s %7s %6s\n", "frames", "budget", "goal", "med wall", "med cpu",
                "max wall", "its cpu", "max cpu", ">goal w", ">goal c", "switch");
    std::vector<BlockSample> all32;
    std::vector<BlockSample> controls;
    ControlWork control;
    long steal32 = 0;
    for (int blockFrames : {32, 64, 512}) {
        PluginRunner runner(1);
        double const budget = blockFrames / kRate;
        double const goal = 0.25 * budget;
        if (blockFrames == 32) {
            control.calibrate(35e-6);
            steal32 = -stealTicks();
        }
        std::vector<double> worstWall;
        std::vector<double> worstCpu;
        BlockSample longest;
        int overWall = 0;
        int overCpu = 0;
        long overSwitches = 0;
        for (int change = 0; change < changes; ++change) {
            for (int w = 0; w < hx::Plugin::WAVE_COUNT; ++w) {
                drawWave(runner.plugin, w, 20, change % 2 == 0 ? 0.25f : 0.0f);
            }
            double changeWall = 0.0;
            double changeCpu = 0.0;
            for (int b = 0; b < blocksPerChange; ++b) {
                BlockSample const s = timedBlock(runner, buffers, blockFrames);
                changeWall = std::max(changeWall, s.wall);
                changeCpu = std::max(changeCpu, s.cpu);
                if (s.wall > longest.wall) {
                    longest = s;
                }
                if (s.wall > goal) {
                    ++overWall;
                    overSwitches += s.involuntarySwitches;
                }
                overCpu += s.cpu > goal ? 1 : 0;
                if (blockFrames == 32) {
                    all32.push_back(s);
                    controls.push_back(control.timed());
                }
            }
            worstWall.push_back(changeWall);
            worstCpu.push_back(changeCpu);
        }
        if (blockFrames == 32) {
            steal32 += stealTicks();
        }
        std::printf("%-6d %7.1f %7.1f %8.1f %8.1f %8.1f %8.1f %8.1f %7d %7d %6ld\n", blockFrames, budget * 1e6,
                    goal * 1e6, median(worstWall) * 1e6, median(worstCpu) * 1e6, longest.wall * 1e6, longest.cpu * 1e6,
                    maxOf(worstCpu) * 1e6, overWall, overCpu, overSwitches);
    }
    std::printf("(us; med: median over the changes of each change's worst block; max wall: the longest block, its\n"
                "cpu: that block's CPU time; max cpu: the most CPU time any block took; >goal w / c: blocks over the\n"
                "goal by wall / CPU time, of %d; switch: involuntary context switches within the blocks over it)\n",
                changes * blocksPerChange);

    std::printf("\n32-frame blocks after a program change by the rebuild step each ran, and the control (us)\n");
    std::printf("%-13s %6s %8s %8s %8s %8s %8s %6s %9s %6s %6s\n", "step", "runs", "med wall", "max wall", "med cpu",
                "max cpu", "cpu unsw", ">goal", "spk/100ms", "faults", "switch");
    double const goal32 = 0.25 * 32 / kRate;
    for (int kind = 0; kind < kStepKinds; ++kind) {
        std::vector<BlockSample> runs;
        std::copy_if(all32.begin(), all32.end(), std::back_inserter(runs),
                     [kind](BlockSample const& s) { return s.step == kind; });
        printStepRow(kStepNames[kind], runs, goal32);
    }
    printStepRow("control", controls, goal32);
    std::printf("(cpu unsw: the most CPU time of a run the scheduler did not switch out; >goal: runs over a 32-frame\n"
                "block's goal by CPU time; spk/100ms: runs more than 50 us over their median, per 100 ms of CPU time;\n"
                "control: a chain of multiply-adds touching no memory, run after every 32-frame block. Steal time\n"
                "reported by the hypervisor on all processors during the 32-frame run: %ld ticks of 10 ms)\n",
                steal32);
}

} // namespace

int main(int argc, char** argv)
{
    // --program-change: only the program-change figures, for quick reruns.
    bool const programChangeOnly = argc > 1 && std::string(argv[1]) == "--program-change";
    std::printf("load average at start: %s\n", loadAverage().c_str());
    HotBuffers buffers;
    FloorTables tables;
    float sink = 0.0f;
    if (!programChangeOnly) {
        speedTable(buffers, tables, sink);
    }
    programChangeTable(buffers);
    std::printf("\nload average at end: %s\n", loadAverage().c_str());
    return sink == 12345.0f ? 1 : 0;
}
