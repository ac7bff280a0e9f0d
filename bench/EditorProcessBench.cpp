// The editor as a host sees it, through the module's record only (the effect
// starts its editor process on the first effEditOpen, detached, so the
// editor processes that serve the host are found by the "--parent-pid" on
// their command line, never as the host's children; an older module may
// build its editor in the host's process instead, and the same measurements
// apply to it). Every figure sums over all the editor processes that serve
// the host, whether there is one per instance or one for them all.
//
// Mode "compare" (bench/editor/CompareMode.cpp): Swivelo and a reference
// plug-in whose editor runs in the host's process (Debian's Ping Pong Pan,
// where installed), each run a fresh host of each in turn: first opens,
// reopen, PSS of host and editors with 1, 4 and 16 editors open and after
// closing them, CPU at rest and automated, editor processes left after the
// last instance closed. It prints the goals beside the figures, and the
// rows of docs/benchmarks.md's table.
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
//   - memory: VmRSS and PSS (smaps_rollup) of the editor processes, and the
//     host's own VmRSS increase, for one editor and for --instances editors
//     open at once.
// Goals: open <= 500 ms, reopen <= 100 ms.
//
// Mode "cpu": one instance with its editor open showing wave 1 (the about
// screen dismissed), the Y of that wave's first point automated every
// 512-frame block at 44.1 kHz in real time (an audio thread processing a
// block every 11.6 ms, the host's UI thread calling effEditIdle at 30 Hz),
// for --seconds: CPU (user + system) of the host process, of the editor
// processes and of the X server, in percent of one core. Before that, for
// --baseline-seconds each, the same with the editor closed (the effect's own
// share) and with it open while nothing is automated (the editor at rest).
// Goal: host + editor <= 15 % of one core.
//
// Run under a display, e.g.:
//   tests/run-with-display.sh build-bench/bench/swivelo_editor_process_bench compare [--runs 5]
//   tests/run-with-display.sh build-bench/bench/swivelo_editor_process_bench open [--runs 10] [--instances 4]
//   tests/run-with-display.sh build-bench/bench/swivelo_editor_process_bench cpu [--seconds 10]
// with --module PATH for another build of the module.

#include "BenchChildRun.h"
#include "editor/BenchHost.h"
#include "editor/CompareMode.h"
#include "editor/CpuMeter.h"
#include "editor/HostWindow.h"
#include "editor/ProcessFigures.h"
#include "editor/RunFigures.h"
#include "editor/SwiveloFacts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace hxbench;

// effEditClose (its time printed as closeKey), the host's window destroyed,
// and the editor reopened in a new one, as hosts make one per open; its
// frame printed and dumped as `name`.
PaintTimes closeAndReopen(Instance& instance, std::unique_ptr<HostWindow>& window, char const* closeKey,
                          char const* name, double& callMs)
{
    Display* const display = window->display();
    int const width = window->width();
    int const height = window->height();
    Clock::time_point const start = Clock::now();
    instance.dispatch(hx::effEditClose);
    std::printf("%s %.2f\n", closeKey, msSince(start));
    window.reset();
    idleFor({&instance}, 100.0);
    window = std::make_unique<HostWindow>(display, width, height);
    PaintTimes const reopened = openAndPaint(instance, {&instance}, *window, callMs);
    printPaint(name, reopened);
    dumpIfAsked(*window, name);
    return reopened;
}

double editorsCpuSeconds(pid_t host)
{
    double total = 0.0;
    for (pid_t const editor : editorsOf(host)) {
        total += std::max(0.0, cpuSeconds(editor));
    }
    return total;
}

// ---- mode "open" ----

int runOpenChild(std::string const& module, int instanceCount)
{
    Display* const display = openDisplay();
    VstEntry const entry = loadModule(module);
    pid_t const self = getpid();
    std::vector<std::unique_ptr<Instance>> instances;
    for (int i = 0; i < instanceCount; ++i) {
        instances.push_back(std::make_unique<Instance>(entry));
    }
    int width = 0;
    int height = 0;
    instances[0]->editorSize(width, height);
    long const hostRssBefore = rssKb(self);
    long const hostThreadsBefore = threadCount(self);

    // First open: the about screen.
    Instance& first = *instances[0];
    double callMs = 0.0;
    std::vector<pid_t> const editorsBefore = editorsOf(self);
    auto window = std::make_unique<HostWindow>(display, width, height);
    PaintTimes const opened = openAndPaint(first, {&first}, *window, callMs);
    printPaint("open", opened);
    dumpIfAsked(*window, "open");
    std::printf("open_call_ms %.2f\n", callMs);
    std::vector<pid_t> started;
    for (pid_t const pid : editorsOf(self)) {
        if (std::find(editorsBefore.begin(), editorsBefore.end(), pid) == editorsBefore.end()) {
            started.push_back(pid);
        }
    }
    std::printf("editor_process %d\n", started.empty() ? 0 : 1);
    if (!started.empty()) {
        // Start-up and first paint, plus the little the settling idle took:
        // the work behind the open time, which a busy machine stretches.
        std::printf("open_editor_cpu_ms %.1f\n", 1000.0 * editorsCpuSeconds(self));
        long rss = 0;
        long pss = 0;
        long threads = 0;
        for (pid_t const pid : started) {
            rss += rssKb(pid);
            pss += pssKb(pid);
            threads += threadCount(pid);
        }
        std::printf("editor_about_rss_kb %ld\n", rss);
        std::printf("editor_about_pss_kb %ld\n", pss);
        std::printf("editor_threads %ld\n", threads);
    }
    std::printf("host_about_rss_kb %ld\n", rssKb(self) - hostRssBefore);
    std::printf("host_threads_open %ld\n", threadCount(self) - hostThreadsBefore);

    // Close, and reopen with the about screen still up.
    PaintTimes const reopenedAbout = closeAndReopen(first, window, "close_ms", "reopen_about", callMs);
    std::printf("reopen_about_same %d\n", differentShare(reopenedAbout.final, opened.final) <= kDifferentShare);

    // Dismiss the about screen: the waveform editor appears (OpenGL).
    Clock::time_point start = Clock::now();
    window->click(kAboutClickX, kAboutClickY);
    PaintTimes const dismissed = waitForPaint({&first}, *window, start);
    printPaint("dismiss", dismissed);
    dumpIfAsked(*window, "dismiss");
    std::printf("dismiss_changed %d\n", differentShare(dismissed.final, reopenedAbout.final) > kDifferentShare);
    if (!started.empty()) {
        long rss = 0;
        long pss = 0;
        for (pid_t const pid : editorsOf(self)) {
            rss += rssKb(pid);
            pss += pssKb(pid);
        }
        std::printf("editor_rss_kb %ld\n", rss);
        std::printf("editor_pss_kb %ld\n", pss);
    }
    std::printf("host_rss_kb %ld\n", rssKb(self) - hostRssBefore);

    // Close, and reopen showing the waveform editor.
    PaintTimes const reopened = closeAndReopen(first, window, "close_gl_ms", "reopen", callMs);
    std::printf("reopen_call_ms %.2f\n", callMs);
    std::printf("reopen_same %d\n", differentShare(reopened.final, dismissed.final) <= kDifferentShare);

    // Further instances, each with its editor open beside the others.
    std::vector<std::unique_ptr<HostWindow>> windows;
    std::vector<Instance*> open{&first};
    for (int i = 1; i < instanceCount; ++i) {
        Instance& instance = *instances[static_cast<std::size_t>(i)];
        windows.push_back(std::make_unique<HostWindow>(display, width, height));
        open.push_back(&instance);
        PaintTimes const further = openAndPaint(instance, open, *windows.back(), callMs);
        printPaint("further_open", further);
        // Only on the about screen: the same click on the waveform view
        // would move a point.
        if (further.settled && differentShare(further.final, opened.final) <= kDifferentShare) {
            start = Clock::now();
            windows.back()->click(kAboutClickX, kAboutClickY);
            printPaint("further_dismiss", waitForPaint(open, *windows.back(), start));
        }
    }
    if (instanceCount > 1) {
        idleFor(open, 500.0);
        long totalRss = 0;
        long totalPss = 0;
        std::vector<pid_t> const all = editorsOf(self);
        for (pid_t const pid : all) {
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

    for (Instance* instance : open) {
        instance->dispatch(hx::effEditClose);
    }
    windows.clear();
    window.reset();
    for (std::unique_ptr<Instance>& instance : instances) {
        instance->close();
    }
    // The toolkit of an editor in the host's process may not survive
    // unloading: end here, as a host that quits does.
    std::_Exit(0);
}

// ---- mode "cpu" ----

void printCpu(char const* name, CpuSample const& from, CpuSample const& to)
{
    CpuShares const shares = cpuBetween(from, to);
    std::printf("%s_host_pct %.2f\n", name, shares.host);
    std::printf("%s_editor_pct %.2f\n", name, shares.editors);
    std::printf("%s_together_pct %.2f\n", name, shares.together());
    std::printf("%s_server_pct %.2f\n", name, shares.server);
}

int runCpuChild(std::string const& module, double seconds, double baselineSeconds, pid_t server)
{
    Display* const display = openDisplay();
    VstEntry const entry = loadModule(module);
    pid_t const self = getpid();
    Instance instance(entry);
    std::vector<Instance*> const just{&instance};
    // Wave 1 is the one played and the one shown.
    instance.setParameter(kIdUsedWave, 0.0f);
    instance.setParameter(kIdVisibleWave, 0.0f);
    instance.process();
    std::fprintf(stderr, "used wave \"%s\", visible wave \"%s\"\n", instance.display(kIdUsedWave).c_str(),
                 instance.display(kIdVisibleWave).c_str());

    std::printf("server_found %d\n", server > 0 ? 1 : 0);
    {
        // The effect's own share: automation and processing, no editor.
        AudioThread audio(just, kIdFirstPointY);
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        CpuSample const from = sampleCpu({}, server);
        std::this_thread::sleep_for(std::chrono::duration<double>(baselineSeconds));
        CpuSample const to = sampleCpu({}, server);
        printCpu("closed", from, to);
    }

    int width = 0;
    int height = 0;
    instance.editorSize(width, height);
    HostWindow window(display, width, height);
    double callMs = 0.0;
    PaintTimes const opened = openAndPaint(instance, just, window, callMs);
    Clock::time_point const clicked = Clock::now();
    window.click(kAboutClickX, kAboutClickY);
    PaintTimes const dismissed = waitForPaint(just, window, clicked);
    dumpIfAsked(window, "cpu-waveform");
    std::printf("waveform_shown %d\n",
                opened.settled && dismissed.settled && differentShare(opened.final, dismissed.final) > 0.05);
    std::vector<pid_t> const editors = editorsOf(self);
    std::printf("editor_process %d\n", editors.empty() ? 0 : 1);

    {
        // Open, processing, nothing automated: what the editor costs at rest.
        AudioThread audio(just, kIdFirstPointY);
        audio.automate.store(false);
        idleAt30Hz(just, 0.5);
        CpuSample const from = sampleCpu(editors, server);
        idleAt30Hz(just, baselineSeconds);
        CpuSample const to = sampleCpu(editors, server);
        printCpu("still", from, to);
    }
    {
        AudioThread audio(just, kIdFirstPointY);
        // Let the automation reach a steady state first.
        idleAt30Hz(just, 1.0);
        long const blocksBefore = audio.blocks.load();
        long const lateBefore = audio.late.load();
        CpuSample const from = sampleCpu(editors, server);
        idleAt30Hz(just, seconds);
        CpuSample const to = sampleCpu(editors, server);
        printCpu("open", from, to);
        std::printf("blocks %ld\n", audio.blocks.load() - blocksBefore);
        std::printf("late_blocks %ld\n", audio.late.load() - lateBefore);
        std::printf("worst_process_ms %.3f\n", audio.worstProcessUs.load() / 1000.0);

        // The editor follows the automation: its picture keeps changing.
        std::vector<std::uint32_t> previous = window.grid();
        int changes = 0;
        constexpr int kLooks = 10;
        for (int i = 0; i < kLooks; ++i) {
            idleAt30Hz(just, 0.1);
            std::vector<std::uint32_t> current = window.grid();
            changes += differentShare(current, previous) > 0.0 ? 1 : 0;
            previous = std::move(current);
        }
        std::printf("picture_changed_of_10 %d\n", changes);
        dumpIfAsked(window, "cpu-automated");

        // Edits back from the editor reach the host: none expected here.
        std::printf("automate_callbacks %d\n", automateCalls());
    }
    std::fflush(stdout);
    instance.dispatch(hx::effEditClose);
    instance.close();
    std::_Exit(0);
}

void printUsage(char const* program)
{
    std::fprintf(stderr,
                 "usage: %s compare [--module PATH] [--reference PATH] [--runs N] [--seconds S]\n"
                 "                  [--baseline-seconds S] [--dump DIR]\n"
                 "       %s open [--module PATH] [--runs N] [--instances N] [--dump DIR]\n"
                 "       %s cpu [--module PATH] [--runs N] [--seconds S] [--baseline-seconds S] [--dump DIR]\n",
                 program, program, program);
}

} // namespace

int main(int argc, char** argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    CompareOptions compare;
    compare.swiveloModule = SWIVELO_PLUGIN_MODULE_FILE;
    int runs = -1;
    int instances = 1;
    double seconds = 10.0;
    double baselineSeconds = 5.0;
    pid_t server = -1;
    bool child = false;
    std::string subject;
    std::string dumpDirectory;
    for (int i = 2; i < argc; ++i) {
        std::string const arg = argv[i];
        if (arg == "--child") {
            child = true;
        } else if (arg == "--module" && i + 1 < argc) {
            compare.swiveloModule = argv[++i];
        } else if (arg == "--reference" && i + 1 < argc) {
            compare.referenceModule = argv[++i];
        } else if (arg == "--subject" && i + 1 < argc) {
            subject = argv[++i];
        } else if (arg == "--runs" && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--instances" && i + 1 < argc) {
            instances = std::max(1, std::atoi(argv[++i]));
        } else if (arg == "--seconds" && i + 1 < argc) {
            seconds = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--baseline-seconds" && i + 1 < argc) {
            baselineSeconds = std::max(1.0, std::atof(argv[++i]));
        } else if (arg == "--dump" && i + 1 < argc) {
            dumpDirectory = argv[++i];
        } else if (arg == "--server-pid" && i + 1 < argc) {
            server = std::atoi(argv[++i]);
        } else {
            mode.clear();
            break;
        }
    }
    if (mode != "open" && mode != "cpu" && mode != "compare") {
        printUsage(argv[0]);
        return 2;
    }
    setDumpDirectory(dumpDirectory);
    std::string const& module = compare.swiveloModule;
    if (child) {
        if (mode == "compare") {
            return runCompareChild(subject, module, seconds, baselineSeconds, server);
        }
        if (mode == "open") {
            return runOpenChild(module, instances);
        }
        return runCpuChild(module, seconds, baselineSeconds, server);
    }

    if (server < 0) {
        server = findServer();
    }
    if (mode == "compare") {
        compare.runs = runs < 0 ? 5 : runs;
        compare.seconds = seconds;
        compare.baselineSeconds = baselineSeconds;
        compare.server = server;
        compare.dumpDirectory = dumpDirectory;
        for (int i = 0; i < argc; ++i) {
            compare.command += (i > 0 ? " " : "") + std::string(argv[i]);
        }
        return runCompare(compare);
    }
    if (runs < 0) {
        runs = mode == "open" ? 10 : 3;
    }
    std::vector<std::string> arguments{mode,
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
    if (!dumpDirectory.empty()) {
        arguments.push_back("--dump");
        arguments.push_back(dumpDirectory);
    }
    RunFigures figures;
    for (int run = 0; run < runs; ++run) {
        if (!figures.runOnce(arguments)) {
            return 1;
        }
    }
    std::printf("Editor, mode %s: %s\n  %d runs, each a fresh process; DISPLAY %s\n", mode.c_str(), module.c_str(),
                runs, std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "(none)");
    constexpr double kMb = 1.0 / 1024.0;
    if (mode == "open") {
        std::printf("  editor in a process of its own: %.0f of %d runs; failed paints: %.0f\n",
                    figures.sum("editor_process"), runs,
                    figures.sum("open_failed") + figures.sum("reopen_failed") + figures.sum("dismiss_failed") +
                        figures.sum("reopen_about_failed"));
        figures.report("open_ms", "open: effEditOpen to first painted frame", "ms");
        figures.report("open_first_change_ms", "  first changed pixel", "ms");
        figures.report("open_covered_ms", "  window covered", "ms");
        figures.report("open_call_ms", "  effEditOpen call", "ms");
        figures.report("open_editor_cpu_ms", "  editor processes' CPU by then", "ms");
        figures.report("open_poll_ms", "  poll interval", "ms");
        figures.report("close_ms", "effEditClose (about screen)", "ms");
        figures.report("reopen_about_ms", "reopen, about screen: to painted frame", "ms");
        figures.report("dismiss_ms", "about screen dismissed: click to waveform editor", "ms");
        figures.report("close_gl_ms", "effEditClose (waveform editor)", "ms");
        figures.report("reopen_ms", "reopen, waveform editor: to painted frame", "ms");
        figures.report("reopen_first_change_ms", "  first changed pixel", "ms");
        figures.report("reopen_call_ms", "  effEditOpen call", "ms");
        std::printf("  reopen showed the same picture: about %.0f/%d, waveform %.0f/%d; dismiss changed it %.0f/%d\n",
                    figures.sum("reopen_about_same"), runs, figures.sum("reopen_same"), runs,
                    figures.sum("dismiss_changed"), runs);
        figures.report("editor_about_rss_kb", "editor processes' RSS, about screen", "MB", kMb);
        figures.report("editor_about_pss_kb", "editor processes' PSS, about screen", "MB", kMb);
        figures.report("editor_rss_kb", "editor processes' RSS, waveform editor", "MB", kMb);
        figures.report("editor_pss_kb", "editor processes' PSS, waveform editor", "MB", kMb);
        figures.report("editor_threads", "editor processes' threads", "");
        figures.report("host_about_rss_kb", "host RSS increase, editor open (about)", "MB", kMb);
        figures.report("host_rss_kb", "host RSS increase, editor open (waveform)", "MB", kMb);
        figures.report("host_threads_open", "host threads created by the open", "");
        if (instances > 1) {
            std::printf("  %d instances, every editor open and showing the waveform editor:\n", instances);
            figures.report("further_open_ms", "further instance: open to painted frame", "ms");
            figures.report("further_dismiss_ms", "further instance: dismiss to waveform", "ms");
            figures.report("editors_running", "editor processes running", "");
            figures.report("each_editor_rss_kb", "each editor process RSS", "MB", kMb);
            figures.report("each_editor_pss_kb", "each editor process PSS", "MB", kMb);
            figures.report("all_editors_rss_kb", "all editor processes, RSS summed", "MB", kMb);
            figures.report("all_editors_pss_kb", "all editor processes, PSS summed", "MB", kMb);
            figures.report("host_all_rss_kb", "host RSS increase, all editors open", "MB", kMb);
        }
    } else {
        std::printf("  %.0f s measured per run; X server found: %s; waveform shown %.0f/%d; editor process %.0f/%d\n",
                    seconds, server > 0 ? "yes" : "no", figures.sum("waveform_shown"), runs,
                    figures.sum("editor_process"), runs);
        figures.report("closed_host_pct", "editor closed: host CPU", "%");
        figures.report("closed_server_pct", "editor closed: X server CPU", "%");
        figures.report("still_host_pct", "editor open, nothing automated: host CPU", "%");
        figures.report("still_editor_pct", "editor open, nothing automated: editor CPU", "%");
        figures.report("still_server_pct", "editor open, nothing automated: X server", "%");
        figures.report("open_host_pct", "editor open: host CPU", "%");
        figures.report("open_editor_pct", "editor open: editor processes' CPU", "%");
        figures.report("open_together_pct", "editor open: host + editors CPU", "%");
        figures.report("open_server_pct", "editor open: X server CPU", "%");
        figures.report("blocks", "blocks processed in the measured time", "");
        figures.report("late_blocks", "blocks that missed their period", "");
        figures.report("worst_process_ms", "slowest processReplacing", "ms");
        figures.report("picture_changed_of_10", "picture changed (of 10 looks, 100 ms apart)", "");
        figures.report("automate_callbacks", "audioMasterAutomate callbacks", "");
    }
    return 0;
}
