// The editor as a host sees it, through Swivelo.so's record only (the effect
// starts its editor process on the first effEditOpen; an older module may
// build its editor in the host's process instead, and the same measurements
// apply to it).
//
// Mode "open" (every run a fresh process; median and maximum over the runs):
//   - effEditOpen to the first painted frame in the host's X window: the
//     host polls its window with XGetImage every 2 ms (calling effEditIdle
//     each time, as often as any host would) until the window is covered and
//     stays unchanged for 400 ms; the frame is the first of that unchanged
//     run. Also the first changed pixel, and the time effEditOpen took;
//   - effEditClose, and a reopen in a new host window (as hosts make one per
//     open) with the about screen still up, and after it was dismissed (a
//     click; the waveform editor is then drawn with OpenGL);
//   - memory: VmRSS and PSS (smaps_rollup) of each editor process, and the
//     host's own VmRSS increase, for one editor and for --instances editors
//     open at once.
// Goals: open <= 500 ms, reopen <= 100 ms.
//
// Mode "cpu": one instance with its editor open showing wave 1 (the about
// screen dismissed), the Y of that wave's first point automated every
// 512-frame block at 44.1 kHz in real time (an audio thread processing a
// block every 11.6 ms, the host's UI thread calling effEditIdle at 30 Hz),
// for --seconds: CPU (utime + stime) of the host process, of the editor
// process and of the X server, in percent of one core. Before that, for
// --baseline-seconds each, the same with the editor closed (the effect's own
// share) and with it open while nothing is automated (the editor at rest).
// Goal: host + editor <= 15 % of one core.
//
// Run under a display, e.g.:
//   tests/run-with-display.sh build-bench/bench/swivelo_editor_process_bench open [--runs 10] [--instances 4]
//   tests/run-with-display.sh build-bench/bench/swivelo_editor_process_bench cpu [--seconds 10]
// with --module PATH for another build of the module.

#include "BenchChildRun.h"
#include "ProcFile.h"
#include "platform/vst/AEffect.h"
#include "platform/vst/ERect.h"
#include "platform/vst/VstTimeInfo.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr float kSampleRate = 44100.0f;
constexpr int kBlockFrames = 512;
constexpr unsigned long kHostColour = 0xFF00FF;
// Every kGridStep-th pixel in both directions is compared.
constexpr int kGridStep = 4;
constexpr double kPollMs = 2.0;
// Covered: at most this share of the sampled pixels still shows the host's colour.
constexpr double kUncoveredShare = 0.01;
// Two frames are the same when at most this share of the samples differ.
constexpr double kDifferentShare = 0.005;
constexpr double kSettleMs = 400.0;
constexpr double kPaintTimeoutMs = 15000.0;
// Parameter ids of the product graph: settings first, then X, Y, Type of
// every point of every wave from id 24 on.
constexpr int kIdUsedWave = 1;
constexpr int kIdVisibleWave = 2;
constexpr int kIdFirstPointY = 25;
// A click on the about screen away from its link dismisses it.
constexpr int kAboutClickX = 250;
constexpr int kAboutClickY = 200;

double msSince(Clock::time_point from, Clock::time_point to = Clock::now())
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

using hxbench::procField;
using hxbench::readProcFile;

long rssKb(pid_t pid)
{
    return procField(readProcFile("/proc/" + std::to_string(pid) + "/status"), "VmRSS:");
}

long pssKb(pid_t pid)
{
    return procField(readProcFile("/proc/" + std::to_string(pid) + "/smaps_rollup"), "\nPss:");
}

long threadCount(pid_t pid)
{
    return procField(readProcFile("/proc/" + std::to_string(pid) + "/status"), "Threads:");
}

// utime + stime of a process in seconds (all its threads, not its children).
double cpuSeconds(pid_t pid)
{
    std::string const stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t const close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1.0;
    }
    // Fields after the command: 3 state, ..., 14 utime, 15 stime.
    char const* p = stat.c_str() + close + 2;
    long values[13] = {};
    char state = 0;
    if (std::sscanf(p, "%c %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld %ld", &state, &values[0], &values[1], &values[2],
                    &values[3], &values[4], &values[5], &values[6], &values[7], &values[8], &values[9], &values[10],
                    &values[11]) != 13) {
        return -1.0;
    }
    return static_cast<double>(values[10] + values[11]) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// This process's own CPU time, to the microsecond.
double ownCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::string commandOf(pid_t pid)
{
    std::string name = readProcFile("/proc/" + std::to_string(pid) + "/comm");
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

pid_t parentOf(pid_t pid)
{
    std::string const stat = readProcFile("/proc/" + std::to_string(pid) + "/stat");
    std::size_t const close = stat.rfind(')');
    if (close == std::string::npos) {
        return -1;
    }
    char state = 0;
    int parent = -1;
    std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &parent);
    return parent;
}

// The processes whose parent is `parent` (and, if given, whose command is `name`).
std::vector<pid_t> childrenOf(pid_t parent, char const* name)
{
    std::vector<pid_t> children;
    DIR* const proc = opendir("/proc");
    if (proc == nullptr) {
        return children;
    }
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long const pid = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0') {
            continue;
        }
        if (parentOf(static_cast<pid_t>(pid)) == parent &&
            (name == nullptr || commandOf(static_cast<pid_t>(pid)) == name)) {
            children.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(proc);
    std::sort(children.begin(), children.end());
    return children;
}

// ---- the host ----

struct Transport
{
    hx::VstTimeInfo info{};
    Transport()
    {
        info.sampleRate = kSampleRate;
        info.tempo = 120.0;
        info.timeSigNumerator = 4;
        info.timeSigDenominator = 4;
        info.flags = hx::kVstTransportPlaying | hx::kVstTempoValid | hx::kVstPpqPosValid | hx::kVstTimeSigValid;
    }
    void advance(int frames)
    {
        info.samplePos += frames;
        info.ppqPos = info.samplePos / kSampleRate * info.tempo / 60.0;
    }
};

Transport g_transport;
std::atomic<int> g_automateCalls{0};

intptr_t hostCallback(hx::AEffect*, int32_t opcode, int32_t, intptr_t, void*, float)
{
    switch (opcode) {
    case hx::audioMasterVersion:
        return hx::kVstInterfaceVersion;
    case hx::audioMasterGetTime:
        return reinterpret_cast<intptr_t>(&g_transport.info);
    case hx::audioMasterGetSampleRate:
        return static_cast<intptr_t>(kSampleRate);
    case hx::audioMasterGetBlockSize:
        return kBlockFrames;
    case hx::audioMasterAutomate:
        g_automateCalls.fetch_add(1, std::memory_order_relaxed);
        return 0;
    default:
        return 0;
    }
}

typedef hx::AEffect* (*Entry)(hx::audioMasterCallback);

struct Instance
{
    hx::AEffect* effect = nullptr;
    std::vector<float> in[2];
    std::vector<float> out[2];
    float* inputs[2] = {};
    float* outputs[2] = {};

    explicit Instance(Entry entry)
    {
        for (int c = 0; c < 2; ++c) {
            in[c].assign(kBlockFrames, 0.25f);
            out[c].assign(kBlockFrames, 0.0f);
            inputs[c] = in[c].data();
            outputs[c] = out[c].data();
        }
        effect = entry(hostCallback);
        if (effect == nullptr || effect->magic != hx::kEffectMagic) {
            std::fprintf(stderr, "the entry returned no effect\n");
            std::exit(1);
        }
        dispatch(hx::effOpen);
        dispatch(hx::effSetSampleRate, 0, 0, nullptr, kSampleRate);
        dispatch(hx::effSetBlockSize, 0, kBlockFrames);
        dispatch(hx::effMainsChanged, 0, 1);
        process();
    }
    intptr_t dispatch(int32_t opcode, int32_t index = 0, intptr_t value = 0, void* ptr = nullptr, float opt = 0.0f)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    void process() { effect->processReplacing(effect, inputs, outputs, kBlockFrames); }
    void setParameter(int id, float value) { effect->setParameter(effect, id, value); }
    std::string display(int id)
    {
        char text[256] = {};
        dispatch(hx::effGetParamDisplay, id, 0, text);
        return text;
    }
};

Entry loadModule(std::string const& module)
{
    void* const handle = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "dlopen failed: %s\n", dlerror());
        std::exit(1);
    }
    Entry const entry = reinterpret_cast<Entry>(dlsym(handle, "VSTPluginMain"));
    if (entry == nullptr) {
        std::fprintf(stderr, "no VSTPluginMain in %s\n", module.c_str());
        std::exit(1);
    }
    return entry;
}

int ignoreXError(Display*, XErrorEvent* event)
{
    std::fprintf(stderr, "X error %d (request %d) ignored\n", event->error_code, event->request_code);
    return 0;
}

// The host's window for an editor, on the host's own X connection, in a
// colour the editor never paints.
struct HostWindow
{
    Display* display;
    Window window = 0;
    int width;
    int height;

    HostWindow(Display* display_, int width_, int height_)
        : display(display_)
        , width(width_)
        , height(height_)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, static_cast<unsigned>(width),
                                     static_cast<unsigned>(height), 0, 0, kHostColour);
        XSelectInput(display, window, StructureNotifyMask);
        XMapRaised(display, window);
        XEvent event;
        do {
            XWindowEvent(display, window, StructureNotifyMask, &event);
        } while (event.type != MapNotify);
        XSync(display, False);
    }
    ~HostWindow()
    {
        XDestroyWindow(display, window);
        XSync(display, False);
    }
    HostWindow(HostWindow const&) = delete;
    HostWindow& operator=(HostWindow const&) = delete;

    // Every kGridStep-th pixel, RGB; empty when the image could not be read.
    std::vector<std::uint32_t> grid() const
    {
        std::vector<std::uint32_t> samples;
        XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
        if (image == nullptr) {
            return samples;
        }
        samples.reserve(static_cast<std::size_t>((width / kGridStep + 1) * (height / kGridStep + 1)));
        for (int y = kGridStep / 2; y < height; y += kGridStep) {
            for (int x = kGridStep / 2; x < width; x += kGridStep) {
                samples.push_back(static_cast<std::uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
            }
        }
        XDestroyImage(image);
        return samples;
    }

    // The whole window as a binary PPM, to look at what was measured.
    void dump(std::string const& path) const
    {
        XImage* const image = XGetImage(display, window, 0, 0, static_cast<unsigned>(width),
                                        static_cast<unsigned>(height), AllPlanes, ZPixmap);
        FILE* const file = image != nullptr ? std::fopen(path.c_str(), "wb") : nullptr;
        if (file != nullptr) {
            std::fprintf(file, "P6\n%d %d\n255\n", width, height);
            for (int y = 0; y < height; ++y) {
                for (int x = 0; x < width; ++x) {
                    unsigned long const pixel = XGetPixel(image, x, y);
                    unsigned char const rgb[3] = {static_cast<unsigned char>(pixel >> 16),
                                                  static_cast<unsigned char>(pixel >> 8),
                                                  static_cast<unsigned char>(pixel)};
                    std::fwrite(rgb, 1, 3, file);
                }
            }
            std::fclose(file);
        }
        if (image != nullptr) {
            XDestroyImage(image);
        }
    }

    // A left click at a point of the window, through the X server as a
    // person's would come.
    void click(int x, int y) const
    {
        int rootX = 0;
        int rootY = 0;
        Window child = 0;
        XTranslateCoordinates(display, window, DefaultRootWindow(display), x, y, &rootX, &rootY, &child);
        XTestFakeMotionEvent(display, -1, rootX, rootY, 0);
        XTestFakeButtonEvent(display, 1, True, 0);
        XTestFakeButtonEvent(display, 1, False, 0);
        // Away again, so no hover highlight stays in the picture.
        XTestFakeMotionEvent(display, -1, rootX, 1023, 0);
        XSync(display, False);
    }
};

// Where to write each settled picture ("--dump DIR"); nothing when empty.
std::string g_dumpDirectory;

void dumpIfAsked(HostWindow const& window, char const* name)
{
    if (!g_dumpDirectory.empty()) {
        window.dump(g_dumpDirectory + "/" + name + "-" + std::to_string(getpid()) + ".ppm");
    }
}

double uncoveredShare(std::vector<std::uint32_t> const& samples)
{
    if (samples.empty()) {
        return 1.0;
    }
    std::size_t const host =
        static_cast<std::size_t>(std::count(samples.begin(), samples.end(), static_cast<std::uint32_t>(kHostColour)));
    return static_cast<double>(host) / static_cast<double>(samples.size());
}

double differentShare(std::vector<std::uint32_t> const& a, std::vector<std::uint32_t> const& b)
{
    if (a.size() != b.size() || a.empty()) {
        return 1.0;
    }
    std::size_t different = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        different += a[i] != b[i] ? 1 : 0;
    }
    return static_cast<double>(different) / static_cast<double>(a.size());
}

struct PaintTimes
{
    bool settled = false;
    double firstChangeMs = -1.0;
    double coveredMs = -1.0;
    double paintedMs = -1.0;
    double meanPollMs = 0.0;
    std::vector<std::uint32_t> final;
};

void sleepUntil(Clock::time_point when)
{
    std::this_thread::sleep_until(when);
}

// Polls the host window from `start` on, idling the editor on every poll,
// until it is covered and has not changed for kSettleMs.
PaintTimes waitForPaint(Instance& instance, HostWindow const& window, Clock::time_point start)
{
    PaintTimes times;
    std::vector<std::uint32_t> runStart;
    double runStartMs = -1.0;
    int polls = 0;
    Clock::time_point next = Clock::now();
    while (true) {
        instance.dispatch(hx::effEditIdle);
        std::vector<std::uint32_t> samples = window.grid();
        double const now = msSince(start);
        ++polls;
        double const uncovered = uncoveredShare(samples);
        if (times.firstChangeMs < 0.0 && uncovered < 1.0) {
            times.firstChangeMs = now;
        }
        if (times.coveredMs < 0.0 && uncovered <= kUncoveredShare) {
            times.coveredMs = now;
        }
        if (runStart.empty() || differentShare(samples, runStart) > kDifferentShare) {
            runStart = std::move(samples);
            runStartMs = now;
        } else if (uncoveredShare(runStart) <= kUncoveredShare && now - runStartMs >= kSettleMs) {
            times.settled = true;
            times.paintedMs = runStartMs;
            times.final = runStart;
            break;
        }
        if (now > kPaintTimeoutMs) {
            break;
        }
        next += std::chrono::microseconds(static_cast<long>(kPollMs * 1000.0));
        Clock::time_point const current = Clock::now();
        if (next < current) {
            next = current;
        }
        sleepUntil(next);
    }
    times.meanPollMs = msSince(start) / std::max(1, polls);
    return times;
}

// Idles the editor for a while, as a host's UI thread does between events.
void idleFor(Instance& instance, double ms)
{
    Clock::time_point const start = Clock::now();
    while (msSince(start) < ms) {
        instance.dispatch(hx::effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

Display* openDisplay()
{
    Display* const display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display (run under tests/run-with-display.sh)\n");
        std::exit(1);
    }
    XSetErrorHandler(ignoreXError);
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        std::fprintf(stderr, "the X server has no XTEST extension\n");
        std::exit(1);
    }
    return display;
}

void editorSize(Instance& instance, int& width, int& height)
{
    hx::ERect* rect = nullptr;
    instance.dispatch(hx::effEditGetRect, 0, 0, &rect);
    if (rect == nullptr || rect->right <= rect->left || rect->bottom <= rect->top) {
        std::fprintf(stderr, "effEditGetRect gave no size\n");
        std::exit(1);
    }
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
}

void printPaint(char const* name, PaintTimes const& times)
{
    if (!times.settled) {
        std::printf("%s_failed 1\n", name);
        return;
    }
    std::printf("%s_ms %.2f\n", name, times.paintedMs);
    std::printf("%s_covered_ms %.2f\n", name, times.coveredMs);
    std::printf("%s_first_change_ms %.2f\n", name, times.firstChangeMs);
    std::printf("%s_poll_ms %.2f\n", name, times.meanPollMs);
}

// Opens the instance's editor in a new host window and waits for its frame.
PaintTimes openAndPaint(Instance& instance, HostWindow const& window, double& callMs)
{
    Clock::time_point const start = Clock::now();
    intptr_t const opened = instance.dispatch(hx::effEditOpen, 0, 0, reinterpret_cast<void*>(window.window));
    callMs = msSince(start);
    if (opened == 0) {
        std::fprintf(stderr, "effEditOpen answered 0\n");
    }
    return waitForPaint(instance, window, start);
}

// effEditClose (its time printed as closeKey), the host's window destroyed,
// and the editor reopened in a new one, as hosts make one per open; its
// frame printed and dumped as `name`.
PaintTimes closeAndReopen(Instance& instance, std::unique_ptr<HostWindow>& window, char const* closeKey,
                          char const* name, double& callMs)
{
    Display* const display = window->display;
    int const width = window->width;
    int const height = window->height;
    Clock::time_point const start = Clock::now();
    instance.dispatch(hx::effEditClose);
    std::printf("%s %.2f\n", closeKey, msSince(start));
    window.reset();
    idleFor(instance, 100.0);
    window = std::make_unique<HostWindow>(display, width, height);
    PaintTimes const reopened = openAndPaint(instance, *window, callMs);
    printPaint(name, reopened);
    dumpIfAsked(*window, name);
    return reopened;
}

// ---- mode "open" ----

int runOpenChild(std::string const& module, int instanceCount)
{
    Display* const display = openDisplay();
    Entry const entry = loadModule(module);
    pid_t const self = getpid();
    std::vector<Instance*> instances;
    for (int i = 0; i < instanceCount; ++i) {
        instances.push_back(new Instance(entry));
    }
    int width = 0;
    int height = 0;
    editorSize(*instances[0], width, height);
    long const hostRssBefore = rssKb(self);
    long const hostThreadsBefore = threadCount(self);

    // First open: the about screen.
    Instance& first = *instances[0];
    double callMs = 0.0;
    std::vector<pid_t> const editorsBefore = childrenOf(self, "swivelo-editor");
    auto window = std::make_unique<HostWindow>(display, width, height);
    PaintTimes const opened = openAndPaint(first, *window, callMs);
    printPaint("open", opened);
    dumpIfAsked(*window, "open");
    std::printf("open_call_ms %.2f\n", callMs);
    std::vector<pid_t> editors = childrenOf(self, "swivelo-editor");
    pid_t editor = 0;
    for (pid_t pid : editors) {
        if (std::find(editorsBefore.begin(), editorsBefore.end(), pid) == editorsBefore.end()) {
            editor = pid;
        }
    }
    std::printf("editor_process %d\n", editor != 0 ? 1 : 0);
    if (editor != 0) {
        // Start-up and first paint, plus the little the settling idle took:
        // the work behind the open time, which a busy machine stretches.
        std::printf("open_editor_cpu_ms %.1f\n", 1000.0 * cpuSeconds(editor));
        std::printf("editor_about_rss_kb %ld\n", rssKb(editor));
        std::printf("editor_about_pss_kb %ld\n", pssKb(editor));
        std::printf("editor_threads %ld\n", threadCount(editor));
    }
    std::printf("host_about_rss_kb %ld\n", rssKb(self) - hostRssBefore);
    std::printf("host_threads_open %ld\n", threadCount(self) - hostThreadsBefore);

    // Close, and reopen with the about screen still up.
    PaintTimes const reopenedAbout = closeAndReopen(first, window, "close_ms", "reopen_about", callMs);
    std::printf("reopen_about_same %d\n", differentShare(reopenedAbout.final, opened.final) <= kDifferentShare);

    // Dismiss the about screen: the waveform editor appears (OpenGL).
    Clock::time_point start = Clock::now();
    window->click(kAboutClickX, kAboutClickY);
    PaintTimes const dismissed = waitForPaint(first, *window, start);
    printPaint("dismiss", dismissed);
    dumpIfAsked(*window, "dismiss");
    std::printf("dismiss_changed %d\n", differentShare(dismissed.final, reopenedAbout.final) > kDifferentShare);
    if (editor != 0) {
        std::printf("editor_rss_kb %ld\n", rssKb(editor));
        std::printf("editor_pss_kb %ld\n", pssKb(editor));
    }
    std::printf("host_rss_kb %ld\n", rssKb(self) - hostRssBefore);

    // Close, and reopen showing the waveform editor.
    PaintTimes const reopened = closeAndReopen(first, window, "close_gl_ms", "reopen", callMs);
    std::printf("reopen_call_ms %.2f\n", callMs);
    std::printf("reopen_same %d\n", differentShare(reopened.final, dismissed.final) <= kDifferentShare);

    // Further instances, each with its editor open beside the others.
    std::vector<std::unique_ptr<HostWindow>> windows;
    for (int i = 1; i < instanceCount; ++i) {
        Instance& instance = *instances[static_cast<std::size_t>(i)];
        windows.push_back(std::make_unique<HostWindow>(display, width, height));
        PaintTimes const further = openAndPaint(instance, *windows.back(), callMs);
        printPaint("further_open", further);
        start = Clock::now();
        windows.back()->click(kAboutClickX, kAboutClickY);
        printPaint("further_dismiss", waitForPaint(instance, *windows.back(), start));
    }
    if (instanceCount > 1) {
        idleFor(first, 500.0);
        long totalRss = 0;
        long totalPss = 0;
        std::vector<pid_t> const all = childrenOf(self, "swivelo-editor");
        for (pid_t pid : all) {
            long const rss = rssKb(pid);
            long const pss = pssKb(pid);
            totalRss += rss;
            totalPss += pss;
            std::printf("each_editor_rss_kb %ld\n", rss);
            std::printf("each_editor_pss_kb %ld\n", pss);
        }
        std::printf("editors_running %zu\n", all.size());
        if (!all.empty()) {
            std::printf("all_editors_rss_kb %ld\n", totalRss);
            std::printf("all_editors_pss_kb %ld\n", totalPss);
        }
        std::printf("host_all_rss_kb %ld\n", rssKb(self) - hostRssBefore);
    }
    std::fflush(stdout);

    for (Instance* instance : instances) {
        instance->dispatch(hx::effEditClose);
    }
    windows.clear();
    window.reset();
    for (Instance* instance : instances) {
        instance->dispatch(hx::effMainsChanged, 0, 0);
        instance->dispatch(hx::effClose);
    }
    // The toolkit of an editor in the host's process may not survive
    // unloading: end here, as a host that quits does.
    std::_Exit(0);
}

// ---- mode "cpu" ----

struct CpuSample
{
    double host = 0.0;
    double editor = 0.0;
    double server = 0.0;
    Clock::time_point when;
};

CpuSample sampleCpu(pid_t editor, pid_t server)
{
    CpuSample sample;
    sample.when = Clock::now();
    sample.host = ownCpuSeconds();
    sample.editor = editor > 0 ? cpuSeconds(editor) : 0.0;
    sample.server = server > 0 ? cpuSeconds(server) : 0.0;
    return sample;
}

// The host's audio thread: a block every 512 / 44100 s, the automated point
// moved before each.
struct AudioThread
{
    Instance& instance;
    std::atomic<bool> running{true};
    std::atomic<bool> automate{true};
    std::atomic<long> blocks{0};
    std::atomic<long> late{0};
    std::atomic<long> worstProcessUs{0};
    std::thread thread;

    explicit AudioThread(Instance& instance_)
        : instance(instance_)
        , thread([this] { run(); })
    {
    }
    ~AudioThread()
    {
        running.store(false);
        thread.join();
    }

    void run()
    {
        double const periodS = kBlockFrames / static_cast<double>(kSampleRate);
        long const periodNs = static_cast<long>(periodS * 1e9);
        timespec next{};
        clock_gettime(CLOCK_MONOTONIC, &next);
        long block = 0;
        while (running.load(std::memory_order_relaxed)) {
            if (automate.load(std::memory_order_relaxed)) {
                // Down and up across most of the range once every 2 s.
                double const t = block * periodS;
                float const y = static_cast<float>(0.5 + 0.4 * std::sin(2.0 * M_PI * t / 2.0));
                instance.setParameter(kIdFirstPointY, y);
            }
            Clock::time_point const start = Clock::now();
            instance.process();
            long const us = static_cast<long>(msSince(start) * 1000.0);
            if (us > worstProcessUs.load(std::memory_order_relaxed)) {
                worstProcessUs.store(us, std::memory_order_relaxed);
            }
            g_transport.advance(kBlockFrames);
            ++block;
            blocks.store(block, std::memory_order_relaxed);
            next.tv_nsec += periodNs;
            while (next.tv_nsec >= 1000000000L) {
                next.tv_nsec -= 1000000000L;
                ++next.tv_sec;
            }
            timespec now{};
            clock_gettime(CLOCK_MONOTONIC, &now);
            if (now.tv_sec > next.tv_sec || (now.tv_sec == next.tv_sec && now.tv_nsec > next.tv_nsec)) {
                late.fetch_add(1, std::memory_order_relaxed);
            }
            clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
        }
    }
};

// The host's UI thread idling the editor at 30 Hz for a while.
void idleAt30Hz(Instance& instance, double seconds)
{
    Clock::time_point const start = Clock::now();
    Clock::time_point next = start;
    while (msSince(start) < seconds * 1000.0) {
        instance.dispatch(hx::effEditIdle);
        next += std::chrono::microseconds(1000000 / 30);
        sleepUntil(next);
    }
}

void printCpu(char const* name, CpuSample const& from, CpuSample const& to)
{
    double const wall = std::chrono::duration<double>(to.when - from.when).count();
    std::printf("%s_host_pct %.2f\n", name, 100.0 * (to.host - from.host) / wall);
    std::printf("%s_editor_pct %.2f\n", name, 100.0 * (to.editor - from.editor) / wall);
    std::printf("%s_together_pct %.2f\n", name, 100.0 * (to.host - from.host + to.editor - from.editor) / wall);
    std::printf("%s_server_pct %.2f\n", name, 100.0 * (to.server - from.server) / wall);
}

int runCpuChild(std::string const& module, double seconds, double baselineSeconds, pid_t server)
{
    Display* const display = openDisplay();
    Entry const entry = loadModule(module);
    pid_t const self = getpid();
    Instance instance(entry);
    // Wave 1 is the one played and the one shown.
    instance.setParameter(kIdUsedWave, 0.0f);
    instance.setParameter(kIdVisibleWave, 0.0f);
    instance.process();
    std::fprintf(stderr, "used wave \"%s\", visible wave \"%s\"\n", instance.display(kIdUsedWave).c_str(),
                 instance.display(kIdVisibleWave).c_str());

    std::printf("server_found %d\n", server > 0 ? 1 : 0);
    {
        // The effect's own share: automation and processing, no editor.
        AudioThread audio(instance);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        CpuSample const from = sampleCpu(0, server);
        std::this_thread::sleep_for(std::chrono::duration<double>(baselineSeconds));
        CpuSample const to = sampleCpu(0, server);
        printCpu("closed", from, to);
    }

    int width = 0;
    int height = 0;
    editorSize(instance, width, height);
    HostWindow window(display, width, height);
    double callMs = 0.0;
    PaintTimes const opened = openAndPaint(instance, window, callMs);
    Clock::time_point const clicked = Clock::now();
    window.click(kAboutClickX, kAboutClickY);
    PaintTimes const dismissed = waitForPaint(instance, window, clicked);
    dumpIfAsked(window, "cpu-waveform");
    std::printf("waveform_shown %d\n",
                opened.settled && dismissed.settled && differentShare(opened.final, dismissed.final) > 0.05);
    std::vector<pid_t> const editors = childrenOf(self, "swivelo-editor");
    pid_t const editor = editors.empty() ? 0 : editors.back();
    std::printf("editor_process %d\n", editor != 0 ? 1 : 0);

    {
        // Open, processing, nothing automated: what the editor costs at rest.
        AudioThread audio(instance);
        audio.automate.store(false);
        idleAt30Hz(instance, 0.5);
        CpuSample const from = sampleCpu(editor, server);
        idleAt30Hz(instance, baselineSeconds);
        CpuSample const to = sampleCpu(editor, server);
        printCpu("still", from, to);
    }
    {
        AudioThread audio(instance);
        // Let the automation reach a steady state first.
        idleAt30Hz(instance, 1.0);
        long const blocksBefore = audio.blocks.load();
        long const lateBefore = audio.late.load();
        CpuSample const from = sampleCpu(editor, server);
        idleAt30Hz(instance, seconds);
        CpuSample const to = sampleCpu(editor, server);
        printCpu("open", from, to);
        std::printf("blocks %ld\n", audio.blocks.load() - blocksBefore);
        std::printf("late_blocks %ld\n", audio.late.load() - lateBefore);
        std::printf("worst_process_ms %.3f\n", audio.worstProcessUs.load() / 1000.0);

        // The editor follows the automation: its picture keeps changing.
        std::vector<std::uint32_t> previous = window.grid();
        int changes = 0;
        constexpr int kLooks = 10;
        for (int i = 0; i < kLooks; ++i) {
            idleAt30Hz(instance, 0.1);
            std::vector<std::uint32_t> current = window.grid();
            changes += differentShare(current, previous) > 0.0 ? 1 : 0;
            previous = std::move(current);
        }
        std::printf("picture_changed_of_10 %d\n", changes);
        dumpIfAsked(window, "cpu-automated");

        // Edits back from the editor reach the host: none expected here.
        std::printf("automate_callbacks %d\n", g_automateCalls.load());
    }
    std::fflush(stdout);
    instance.dispatch(hx::effEditClose);
    instance.dispatch(hx::effMainsChanged, 0, 0);
    instance.dispatch(hx::effClose);
    std::_Exit(0);
}

// The X server this program draws on: an Xvfb started by the same parent
// (tests/run-with-display.sh, xvfb-run).
pid_t findServer()
{
    pid_t const parent = getppid();
    for (pid_t pid : childrenOf(parent, "Xvfb")) {
        return pid;
    }
    std::vector<pid_t> const all = childrenOf(parentOf(parent), "Xvfb");
    return all.size() == 1 ? all.front() : 0;
}

// ---- the runs ----

// Starts this program again for one run and takes in the figures it printed.
bool runOnce(std::vector<std::string> const& arguments, std::map<std::string, std::vector<double>>& figures)
{
    std::vector<hxbench::BenchLine> lines;
    if (!hxbench::runBenchChild(arguments, lines)) {
        return false;
    }
    for (hxbench::BenchLine const& line : lines) {
        figures[line.key].push_back(std::atof(line.value.c_str()));
    }
    return true;
}

void report(std::map<std::string, std::vector<double>> const& figures, char const* key, char const* label,
            char const* unit, double scale = 1.0)
{
    auto const found = figures.find(key);
    if (found == figures.end() || found->second.empty()) {
        return;
    }
    std::vector<double> values = found->second;
    for (double& value : values) {
        value *= scale;
    }
    std::sort(values.begin(), values.end());
    std::printf("  %-50s median %9.2f %-3s  min %9.2f  max %9.2f  (%zu)\n", label, values[values.size() / 2], unit,
                values.front(), values.back(), values.size());
}

double sum(std::map<std::string, std::vector<double>> const& figures, char const* key)
{
    auto const found = figures.find(key);
    double total = 0.0;
    if (found != figures.end()) {
        for (double value : found->second) {
            total += value;
        }
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    std::string module = SWIVELO_PLUGIN_MODULE_FILE;
    int runs = -1;
    int instances = 1;
    double seconds = 10.0;
    double baselineSeconds = 5.0;
    pid_t server = -1;
    bool child = false;
    for (int i = 2; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--child") {
            child = true;
        } else if (arg == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--instances" && i + 1 < argc) {
            instances = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--baseline-seconds" && i + 1 < argc) {
            baselineSeconds = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--dump" && i + 1 < argc) {
            g_dumpDirectory = argv[++i];
        } else if (arg == "--server-pid" && i + 1 < argc) {
            server = std::atoi(argv[++i]);
        } else {
            mode.clear();
            break;
        }
    }
    if (mode != "open" && mode != "cpu") {
        std::fprintf(stderr,
                     "usage: %s open [--module PATH] [--runs N] [--instances N] [--dump DIR]\n"
                     "       %s cpu [--module PATH] [--runs N] [--seconds S] [--baseline-seconds S] [--dump DIR]\n",
                     argv[0], argv[0]);
        return 2;
    }
    if (child) {
        if (mode == "open") {
            return runOpenChild(module, instances);
        }
        return runCpuChild(module, seconds, baselineSeconds, server);
    }

    if (server < 0) {
        server = findServer();
    }
    std::map<std::string, std::vector<double>> figures;
    if (runs < 0) {
        runs = mode == "open" ? 10 : 3;
    }
    std::vector<std::string> const arguments{mode,
                                             "--child",
                                             "--module",
                                             module,
                                             "--instances",
                                             std::to_string(instances),
                                             "--seconds",
                                             std::to_string(seconds),
                                             "--baseline-seconds",
                                             std::to_string(baselineSeconds),
                                             "--server-pid",
                                             std::to_string(server)};
    std::vector<std::string> childArguments = arguments;
    if (!g_dumpDirectory.empty()) {
        childArguments.push_back("--dump");
        childArguments.push_back(g_dumpDirectory);
    }
    for (int run = 0; run < runs; ++run) {
        if (!runOnce(childArguments, figures)) {
            return 1;
        }
    }
    std::printf("Editor, mode %s: %s\n  %d runs, each a fresh process; DISPLAY %s\n", mode.c_str(), module.c_str(),
                runs, std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "(none)");
    constexpr double kMb = 1.0 / 1024.0;
    if (mode == "open") {
        std::printf("  editor in a process of its own: %.0f of %d runs; failed paints: %.0f\n",
                    sum(figures, "editor_process"), runs,
                    sum(figures, "open_failed") + sum(figures, "reopen_failed") + sum(figures, "dismiss_failed") +
                        sum(figures, "reopen_about_failed"));
        report(figures, "open_ms", "open: effEditOpen to first painted frame", "ms");
        report(figures, "open_first_change_ms", "  first changed pixel", "ms");
        report(figures, "open_covered_ms", "  window covered", "ms");
        report(figures, "open_call_ms", "  effEditOpen call", "ms");
        report(figures, "open_editor_cpu_ms", "  editor process CPU by then (10 ms ticks)", "ms");
        report(figures, "open_poll_ms", "  poll interval", "ms");
        report(figures, "close_ms", "effEditClose (about screen)", "ms");
        report(figures, "reopen_about_ms", "reopen, about screen: to painted frame", "ms");
        report(figures, "dismiss_ms", "about screen dismissed: click to waveform editor", "ms");
        report(figures, "close_gl_ms", "effEditClose (waveform editor)", "ms");
        report(figures, "reopen_ms", "reopen, waveform editor: to painted frame", "ms");
        report(figures, "reopen_first_change_ms", "  first changed pixel", "ms");
        report(figures, "reopen_call_ms", "  effEditOpen call", "ms");
        std::printf("  reopen showed the same picture: about %.0f/%d, waveform %.0f/%d; dismiss changed it %.0f/%d\n",
                    sum(figures, "reopen_about_same"), runs, sum(figures, "reopen_same"), runs,
                    sum(figures, "dismiss_changed"), runs);
        report(figures, "editor_about_rss_kb", "editor process RSS, about screen", "MB", kMb);
        report(figures, "editor_about_pss_kb", "editor process PSS, about screen", "MB", kMb);
        report(figures, "editor_rss_kb", "editor process RSS, waveform editor", "MB", kMb);
        report(figures, "editor_pss_kb", "editor process PSS, waveform editor", "MB", kMb);
        report(figures, "editor_threads", "editor process threads", "");
        report(figures, "host_about_rss_kb", "host RSS increase, editor open (about)", "MB", kMb);
        report(figures, "host_rss_kb", "host RSS increase, editor open (waveform)", "MB", kMb);
        report(figures, "host_threads_open", "host threads created by the open", "");
        if (instances > 1) {
            std::printf("  %d instances, every editor open and showing the waveform editor:\n", instances);
            report(figures, "further_open_ms", "further instance: open to painted frame", "ms");
            report(figures, "further_dismiss_ms", "further instance: dismiss to waveform", "ms");
            report(figures, "editors_running", "editor processes running", "");
            report(figures, "each_editor_rss_kb", "each editor process RSS", "MB", kMb);
            report(figures, "each_editor_pss_kb", "each editor process PSS", "MB", kMb);
            report(figures, "all_editors_rss_kb", "all editor processes, RSS summed", "MB", kMb);
            report(figures, "all_editors_pss_kb", "all editor processes, PSS summed", "MB", kMb);
            report(figures, "host_all_rss_kb", "host RSS increase, all editors open", "MB", kMb);
        }
    } else {
        std::printf("  %.0f s measured per run; X server found: %s; waveform shown %.0f/%d; editor process %.0f/%d\n",
                    seconds, server > 0 ? "yes" : "no", sum(figures, "waveform_shown"), runs,
                    sum(figures, "editor_process"), runs);
        report(figures, "closed_host_pct", "editor closed: host CPU", "%");
        report(figures, "closed_server_pct", "editor closed: X server CPU", "%");
        report(figures, "still_host_pct", "editor open, nothing automated: host CPU", "%");
        report(figures, "still_editor_pct", "editor open, nothing automated: editor CPU", "%");
        report(figures, "still_server_pct", "editor open, nothing automated: X server", "%");
        report(figures, "open_host_pct", "editor open: host CPU", "%");
        report(figures, "open_editor_pct", "editor open: editor process CPU", "%");
        report(figures, "open_together_pct", "editor open: host + editor CPU", "%");
        report(figures, "open_server_pct", "editor open: X server CPU", "%");
        report(figures, "blocks", "blocks processed in the measured time", "");
        report(figures, "late_blocks", "blocks that missed their period", "");
        report(figures, "worst_process_ms", "slowest processReplacing", "ms");
        report(figures, "picture_changed_of_10", "picture changed (of 10 looks, 100 ms apart)", "");
        report(figures, "automate_callbacks", "audioMasterAutomate callbacks", "");
    }
    return 0;
}
