// The effect alone, in a host that only loads it: dlopen of Swivelo.so, the
// entry, effOpen, sample rate, block size, resume, and one processReplacing
// of 512 frames. Measured per run in a fresh process (the bench starts itself
// again for every run, so no run finds the libraries of the one before in its
// memory):
//   - wall time from dlopen to the processed block, with its parts;
//   - resident memory (VmRSS, and PSS) added by the first instance and by
//     each further one (the entry called again, as a host adds an instance);
//   - threads the effect created (the Threads line of /proc/self/status);
//   - the libraries the load mapped (/proc/self/maps before and after), with
//     those an effect that leaves its editor to another process must not map.
// Then the median and the maximum over the runs.
//
// Goals: ready <= 10 ms, first instance <= +15 MB, each further <= +6 MB,
// 0 threads, no toolkit GUI, GTK, GDK, OpenGL or X11 library.
//
// Run:
//   build-bench/bench/swivelo_effect_load_bench [--module PATH] [--runs N] [--instances N]
// An editor built at load (the previous design) needs a display for that:
//   tests/run-with-display.sh build-bench/bench/swivelo_effect_load_bench --module OTHER/Swivelo.so

#include "BenchChildRun.h"
#include "ProcFile.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/VstTimeInfo.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <malloc.h>
#include <map>
#include <set>
#include <string>
#include <time.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kSampleRate = 44100.0f;
constexpr int kBlockFrames = 512;

double msBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using hxbench::procField;
using hxbench::readProcFile;

// CPU time of the calling thread: the ready time without the waits a busy
// machine adds (being scheduled out, page cache misses).
double threadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

long rssKb()
{
    return procField(readProcFile("/proc/self/status"), "VmRSS:");
}

long pssKb()
{
    return procField(readProcFile("/proc/self/smaps_rollup"), "\nPss:");
}

// Bytes the C heap has handed out (small blocks and mmapped ones).
long heapKb()
{
    struct mallinfo2 const info = mallinfo2();
    return static_cast<long>((info.uordblks + info.hblkhd) / 1024);
}

long threadCount()
{
    return procField(readProcFile("/proc/self/status"), "Threads:");
}

// The files of shared libraries mapped into this process.
std::set<std::string> mappedLibraries()
{
    std::set<std::string> libraries;
    std::string const maps = readProcFile("/proc/self/maps");
    std::size_t start = 0;
    while (start < maps.size()) {
        std::size_t end = maps.find('\n', start);
        if (end == std::string::npos) {
            end = maps.size();
        }
        std::string const line = maps.substr(start, end - start);
        start = end + 1;
        std::size_t const slash = line.find('/');
        if (slash == std::string::npos) {
            continue;
        }
        std::string const path = line.substr(slash);
        if (path.find(".so") != std::string::npos) {
            libraries.insert(path);
        }
    }
    return libraries;
}

// Libraries of the editor's toolkit, the windowing system and OpenGL.
bool isGuiLibrary(std::string const& path)
{
    std::string const name = path.substr(path.rfind('/') + 1);
    static char const* const kPrefixes[] = {"libwx_gtk", "libgtk", "libgdk",   "libGL",    "libEGL", "libgbm",  "libX",
                                            "libxcb",    "libxkb", "libcairo", "libpango", "libatk", "libepoxy"};
    for (char const* prefix : kPrefixes) {
        if (name.compare(0, std::strlen(prefix), prefix) == 0) {
            return true;
        }
    }
    return path.find("/dri/") != std::string::npos;
}

hx::VstTimeInfo g_timeInfo;

intptr_t hostCallback(hx::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case hx::audioMasterVersion:
        return hx::kVstInterfaceVersion;
    case hx::audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&g_timeInfo);
    case hx::audioMasterGetSampleRate:
        return static_cast<intptr_t>(kSampleRate);
    case hx::audioMasterGetBlockSize:
        return kBlockFrames;
    default:
        return 0;
    }
}

typedef hx::AEffect* (*Entry)(hx::audioMasterCallback);

struct Buffers
{
    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2];
    float* outputs[2];
    Buffers()
    {
        for (int c = 0; c < 2; ++c) {
            in[c].assign(kBlockFrames, 0.25f);
            out[c].assign(kBlockFrames, 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
    }
};

// effOpen, sample rate, block size, resume, one block: what a host does
// before the first block it plays.
void startAndProcess(hx::AEffect* effect, Buffers& buffers)
{
    effect->dispatcher(effect, hx::effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher(effect, hx::effSetSampleRate, 0, 0, nullptr, kSampleRate);
    effect->dispatcher(effect, hx::effSetBlockSize, 0, kBlockFrames, nullptr, 0.0f);
    effect->dispatcher(effect, hx::effMainsChanged, 0, 1, nullptr, 0.0f);
    effect->processReplacing(effect, buffers.inputs, buffers.outputs, kBlockFrames);
}

// One run, in this (fresh) process. Prints "key value" lines to stdout.
int runChild(std::string const& module, int instances)
{
    g_timeInfo.sampleRate = kSampleRate;
    g_timeInfo.tempo = 120.0;
    g_timeInfo.timeSigNumerator = 4;
    g_timeInfo.timeSigDenominator = 4;
    g_timeInfo.flags = hx::kVstTempoValid | hx::kVstPpqPosValid | hx::kVstTimeSigValid;
    std::vector<Buffers> buffers(static_cast<std::size_t>(instances));
    std::vector<hx::AEffect*> effects;
    effects.reserve(static_cast<std::size_t>(instances));
    std::vector<long> rssAfter;
    std::vector<double> furtherMs;
    rssAfter.reserve(static_cast<std::size_t>(instances));
    furtherMs.reserve(static_cast<std::size_t>(instances));

    std::set<std::string> const librariesBefore = mappedLibraries();
    long const threadsBefore = threadCount();
    long const rssBefore = rssKb();
    long const pssBefore = pssKb();
    long const heapBefore = heapKb();

    double const cpu0 = threadCpuMs();
    Clock::time_point const t0 = Clock::now();
    void* const handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        return 1;
    }
    Entry const entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    Clock::time_point const t1 = Clock::now();
    hx::AEffect* const first = entry != nullptr ? entry(hostCallback) : nullptr;
    Clock::time_point const t2 = Clock::now();
    if (first == nullptr || first->magic != hx::kEffectMagic) {
        std::fprintf(stderr, "the entry returned no effect\n");
        return 1;
    }
    first->dispatcher(first, hx::effOpen, 0, 0, nullptr, 0.0f);
    first->dispatcher(first, hx::effSetSampleRate, 0, 0, nullptr, kSampleRate);
    first->dispatcher(first, hx::effSetBlockSize, 0, kBlockFrames, nullptr, 0.0f);
    first->dispatcher(first, hx::effMainsChanged, 0, 1, nullptr, 0.0f);
    Clock::time_point const t3 = Clock::now();
    first->processReplacing(first, buffers[0].inputs, buffers[0].outputs, kBlockFrames);
    Clock::time_point const t4 = Clock::now();
    double const cpu4 = threadCpuMs();
    effects.push_back(first);

    long const rssFirst = rssKb();
    long const pssFirst = pssKb();
    long const heapFirst = heapKb();
    long const threadsFirst = threadCount();
    std::set<std::string> const librariesAfter = mappedLibraries();

    for (int i = 1; i < instances; ++i) {
        Clock::time_point const start = Clock::now();
        hx::AEffect* const effect = entry(hostCallback);
        if (effect == nullptr) {
            std::fprintf(stderr, "the entry returned no further effect\n");
            return 1;
        }
        startAndProcess(effect, buffers[static_cast<std::size_t>(i)]);
        furtherMs.push_back(msBetween(start, Clock::now()));
        effects.push_back(effect);
        rssAfter.push_back(rssKb());
    }
    long const pssAll = pssKb();
    long const heapAll = heapKb();
    long const threadsAll = threadCount();

    std::printf("ready_ms %.3f\n", msBetween(t0, t4));
    std::printf("ready_cpu_ms %.3f\n", cpu4 - cpu0);
    std::printf("dlopen_ms %.3f\n", msBetween(t0, t1));
    std::printf("entry_ms %.3f\n", msBetween(t1, t2));
    std::printf("start_ms %.3f\n", msBetween(t2, t3));
    std::printf("first_block_ms %.3f\n", msBetween(t3, t4));
    std::printf("first_rss_kb %ld\n", rssFirst - rssBefore);
    std::printf("first_pss_kb %ld\n", pssFirst - pssBefore);
    std::printf("first_heap_kb %ld\n", heapFirst - heapBefore);
    if (instances > 1) {
        std::sort(furtherMs.begin(), furtherMs.end());
        std::printf("further_ready_ms %.3f\n", furtherMs[furtherMs.size() / 2]);
        std::printf("further_rss_kb %.1f\n", static_cast<double>(rssAfter.back() - rssFirst) / (instances - 1));
        long largest = 0;
        long previous = rssFirst;
        for (long rss : rssAfter) {
            largest = std::max(largest, rss - previous);
            previous = rss;
        }
        std::printf("further_rss_max_step_kb %ld\n", largest);
        std::printf("further_pss_kb %.1f\n", static_cast<double>(pssAll - pssFirst) / (instances - 1));
        std::printf("further_heap_kb %.1f\n", static_cast<double>(heapAll - heapFirst) / (instances - 1));
    }
    std::printf("threads_first %ld\n", threadsFirst - threadsBefore);
    std::printf("threads_all %ld\n", threadsAll - threadsBefore);
    for (std::string const& library : librariesAfter) {
        if (librariesBefore.count(library) == 0) {
            std::printf("mapped %s%s\n", isGuiLibrary(library) ? "GUI " : "", library.c_str());
        }
    }
    std::fflush(stdout);

    for (hx::AEffect* effect : effects) {
        effect->dispatcher(effect, hx::effMainsChanged, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, hx::effClose, 0, 0, nullptr, 0.0f);
    }
    // The toolkit of an editor built at load may not survive unloading:
    // the process ends here, as a host that quits does.
    std::_Exit(0);
}

// Starts this program again for one run and takes in what it printed.
bool runOnce(std::string const& module, int instances, std::map<std::string, std::vector<double>>& figures,
             std::set<std::string>& libraries)
{
    std::vector<hxbench::BenchLine> lines;
    if (!hxbench::runBenchChild({"--child", "--module", module, "--instances", std::to_string(instances)}, lines)) {
        return false;
    }
    for (hxbench::BenchLine const& line : lines) {
        if (line.key == "mapped") {
            libraries.insert(line.value);
        } else {
            figures[line.key].push_back(std::atof(line.value.c_str()));
        }
    }
    return true;
}

void report(char const* label, char const* unit, std::vector<double> values)
{
    if (values.empty()) {
        return;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-44s median %9.2f %-3s  p90 %9.2f  max %9.2f %s\n", label, values[values.size() / 2], unit,
                values[(values.size() * 9) / 10 < values.size() ? (values.size() * 9) / 10 : values.size() - 1],
                values.back(), unit);
}

} // namespace

int main(int argc, char** argv)
{
    std::string module = SWIVELO_PLUGIN_MODULE_FILE;
    int runs = 20;
    int instances = 8;
    bool child = false;
    for (int i = 1; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--child") {
            child = true;
        } else if (arg == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--instances" && i + 1 < argc) {
            instances = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--module PATH] [--runs N] [--instances N]\n", argv[0]);
            return 2;
        }
    }
    if (child) {
        return runChild(module, instances);
    }

    std::map<std::string, std::vector<double>> figures;
    std::set<std::string> libraries;
    for (int run = 0; run < runs; ++run) {
        if (!runOnce(module, instances, figures, libraries)) {
            return 1;
        }
    }
    char const* const display = std::getenv("DISPLAY");
    std::printf("Effect load: %s\n  %d runs, each a fresh process; %d instances; DISPLAY %s\n", module.c_str(), runs,
                instances, display != nullptr && display[0] != '\0' ? display : "(none)");
    report("ready: dlopen to first processed block", "ms", figures["ready_ms"]);
    report("  of it CPU time of the loading thread", "ms", figures["ready_cpu_ms"]);
    report("  dlopen", "ms", figures["dlopen_ms"]);
    report("  entry (VSTPluginMain)", "ms", figures["entry_ms"]);
    report("  effOpen .. resume", "ms", figures["start_ms"]);
    report("  first processReplacing (512)", "ms", figures["first_block_ms"]);
    report("further instance: entry to processed block", "ms", figures["further_ready_ms"]);
    std::vector<double> toMb[6] = {figures["first_rss_kb"],   figures["first_pss_kb"],  figures["further_rss_kb"],
                                   figures["further_pss_kb"], figures["first_heap_kb"], figures["further_heap_kb"]};
    for (std::vector<double>& values : toMb) {
        for (double& value : values) {
            value /= 1024.0;
        }
    }
    report("RSS increase, first instance", "MB", toMb[0]);
    report("PSS increase, first instance", "MB", toMb[1]);
    report("C heap in use, first instance", "MB", toMb[4]);
    report("RSS increase per further instance (mean)", "MB", toMb[2]);
    std::vector<double> maxStep = figures["further_rss_max_step_kb"];
    for (double& value : maxStep) {
        value /= 1024.0;
    }
    report("RSS increase, largest further step", "MB", maxStep);
    report("PSS increase per further instance (mean)", "MB", toMb[3]);
    report("C heap in use per further instance (mean)", "MB", toMb[5]);
    report("threads created, first instance", "", figures["threads_first"]);
    report("threads created, all instances", "", figures["threads_all"]);
    int gui = 0;
    std::printf("  libraries mapped by the load (%zu):\n", libraries.size());
    for (std::string const& library : libraries) {
        std::printf("    %s\n", library.c_str());
        gui += library.compare(0, 4, "GUI ") == 0 ? 1 : 0;
    }
    std::printf("  GUI, X11 or OpenGL libraries among them: %d\n", gui);
    return 0;
}
