// One run of a subject is one host's story, in a fresh process:
//   1. 16 instances created; PSS of the host and its editor processes;
//   2. the effect alone, no editor open: CPU with 1 and with 16 instances
//      processing;
//   3. the host's first editor opened (effEditOpen to a settled picture) and,
//      for Swivelo, the about screen dismissed with a click; PSS;
//   4. CPU with that editor open, nothing changing, then with one point
//      (the reference: one parameter) automated before every block;
//   5. the editor closed and reopened in a new host window;
//   6. the other 15 instances' editors opened one by one, all left open
//      (the second one's open is the "second instance" figure); PSS at 4
//      and 16 open; CPU with 16 open, nothing changing;
//   7. all 16 editors closed; PSS again;
//   8. all 16 instances closed; the editor processes that serve the host,
//      counted for 2 s.
// Every open is timed as a host sees it: the host polls its window every
// 2 ms (effEditIdle for every open editor on each poll) until the picture
// covers the window and stays the same for 400 ms; the open took until the
// first frame of that unchanged run. CPU is the process clocks (user +
// system) of the host and of every editor process serving it, while an
// audio thread processes the instances in use every 512 / 44100 s and the
// host's UI thread calls effEditIdle on every open editor 30 times a second.
// Memory is the PSS of the host and of every editor process serving it,
// summed, so shared libraries count once whether there is one editor process
// or sixteen.

#include "CompareMode.h"

#include "BenchHost.h"
#include "CpuMeter.h"
#include "HostWindow.h"
#include "ProcessFigures.h"
#include "RunFigures.h"
#include "SwiveloFacts.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace hxbench {

namespace {

// Debian's dpf-plugins-vst: a VST 2.4 effect with an OpenGL editor built in
// the host's process.
constexpr char kReferenceModule[] = "/usr/lib/vst/PingPongPan-vst.so";
constexpr char kReferenceName[] = "Ping Pong Pan";

constexpr int kMostEditors = 16;
constexpr int kSomeEditors = 4;
// Memory settles (the editors' last frames, the allocator's returns) this
// long after the last open or close before it is read.
constexpr double kMemorySettleMs = 500.0;
// Before a CPU interval: the automation reaches its steady state, an
// editor's last frames pass.
constexpr double kCpuSettleSeconds = 1.0;
// How long after the host's last effClose its editor processes may take to end.
constexpr double kEndGraceMs = 2000.0;
constexpr double kEndPollMs = 20.0;

// The goals.
constexpr double kFirstEditorGoalMs = 150.0;
constexpr double kFurtherOpenGoalMs = 60.0;
constexpr double kPerEditorGoalMb = 15.0;
// "A few MB".
constexpr double kClosedKeepsGoalMb = 4.0;
constexpr double kIdleOneGoalPct = 0.3;
constexpr double kIdleSixteenGoalPct = 2.0;

constexpr double kMbPerKb = 1.0 / 1024.0;

struct Subject
{
    std::string key;
    // Swivelo's first open shows its about screen; a click dismisses it.
    bool aboutScreen;
    int automatedId;
};

Subject subjectFor(std::string const& key)
{
    if (key == "swivelo") {
        return Subject{key, true, kIdFirstPointY};
    }
    // Any of the reference's parameters will do: its editor shows each.
    return Subject{key, false, 0};
}

// ---- one run ----

long printMemory(pid_t host, char const* name)
{
    long const pss = hostAndEditorsPssKb(host);
    std::printf("pss_%s_kb %ld\n", name, pss);
    std::printf("procs_%s %zu\n", name, editorsOf(host).size());
    return pss;
}

// The audio thread processing `processed`, the UI thread idling `idled`,
// for `seconds` after a settling second; "<name>_pct" is host and editors
// together. With `watched`, the picture is looked at 10 times, 100 ms apart,
// after the interval.
CpuShares measureCpu(std::string const& name, std::vector<Instance*> const& processed,
                     std::vector<Instance*> const& idled, Subject const& subject, bool automate, double seconds,
                     pid_t server, HostWindow const* watched = nullptr)
{
    AudioThread audio(processed, subject.automatedId);
    audio.automate.store(automate);
    idleAt30Hz(idled, kCpuSettleSeconds);
    std::vector<pid_t> const editors = editorsOf(getpid());
    long const lateBefore = audio.late.load();
    CpuSample const from = sampleCpu(editors, server);
    idleAt30Hz(idled, seconds);
    CpuSample const to = sampleCpu(editors, server);
    CpuShares const shares = cpuBetween(from, to);
    std::printf("%s_pct %.3f\n", name.c_str(), shares.together());
    std::printf("%s_host_pct %.3f\n", name.c_str(), shares.host);
    std::printf("%s_editors_pct %.3f\n", name.c_str(), shares.editors);
    std::printf("%s_server_pct %.3f\n", name.c_str(), shares.server);
    std::printf("%s_late_blocks %ld\n", name.c_str(), audio.late.load() - lateBefore);
    if (watched != nullptr) {
        std::vector<std::uint32_t> previous = watched->grid();
        int changes = 0;
        constexpr int kLooks = 10;
        for (int i = 0; i < kLooks; ++i) {
            idleAt30Hz(idled, 0.1);
            std::vector<std::uint32_t> current = watched->grid();
            changes += differentShare(current, previous) > 0.0 ? 1 : 0;
            previous = std::move(current);
        }
        std::printf("%s_picture_changed_of_10 %d\n", name.c_str(), changes);
    }
    return shares;
}

// A click on the about screen, and the wait for the waveform view.
PaintTimes dismissAbout(std::vector<Instance*> const& idled, HostWindow const& window)
{
    Clock::time_point const start = Clock::now();
    window.click(kAboutClickX, kAboutClickY);
    return waitForPaint(idled, window, start);
}

double editorsCpuSeconds(pid_t host)
{
    double total = 0.0;
    for (pid_t const editor : editorsOf(host)) {
        total += std::max(0.0, cpuSeconds(editor));
    }
    return total;
}

} // namespace

int runCompareChild(std::string const& key, std::string const& module, double seconds, double baselineSeconds,
                    pid_t server)
{
    Subject const subject = subjectFor(key);
    Display* const display = openDisplay();
    VstEntry const entry = loadModule(module);
    pid_t const self = getpid();

    std::vector<std::unique_ptr<Instance>> owned;
    std::vector<Instance*> all;
    for (int i = 0; i < kMostEditors; ++i) {
        owned.push_back(std::make_unique<Instance>(entry));
        all.push_back(owned.back().get());
        if (subject.aboutScreen) {
            // Wave 1 is the one played and the one shown.
            all.back()->setParameter(kIdUsedWave, 0.0f);
            all.back()->setParameter(kIdVisibleWave, 0.0f);
        }
    }
    std::vector<Instance*> const first{all.front()};
    int width = 0;
    int height = 0;
    all.front()->editorSize(width, height);
    std::printf("server_found %d\n", server > 0 ? 1 : 0);
    long const pssNone = printMemory(self, "none");

    CpuShares const alone1 = measureCpu("alone1", first, {}, subject, false, baselineSeconds, server);
    CpuShares const alone16 = measureCpu("alone16", all, {}, subject, false, baselineSeconds, server);

    // The host's first editor.
    std::vector<std::unique_ptr<HostWindow>> windows;
    std::vector<Instance*> open{all.front()};
    windows.push_back(std::make_unique<HostWindow>(display, width, height));
    double callMs = 0.0;
    PaintTimes const opened = openAndPaint(*all.front(), open, *windows.front(), callMs);
    printPaint("first_open", opened);
    std::printf("first_open_call_ms %.3f\n", callMs);
    std::printf("first_open_editors_cpu_ms %.1f\n", 1000.0 * editorsCpuSeconds(self));
    dumpIfAsked(*windows.front(), key + "-first-open");
    std::vector<std::uint32_t> const about = subject.aboutScreen ? opened.final : std::vector<std::uint32_t>();
    if (subject.aboutScreen) {
        PaintTimes const dismissed = dismissAbout(open, *windows.front());
        printPaint("dismiss", dismissed);
        std::printf("dismiss_changed %d\n", differentShare(dismissed.final, about) > kDifferentShare);
        dumpIfAsked(*windows.front(), key + "-dismissed");
    }
    idleFor(open, kMemorySettleMs);
    long const pssOne = printMemory(self, "1");

    CpuShares const idle1 = measureCpu("idle1", first, open, subject, false, seconds, server);
    std::printf("idle1_over_alone_pct %.3f\n", idle1.together() - alone1.together());
    measureCpu("auto1", first, open, subject, true, seconds, server, windows.front().get());

    // Reopen: the picture as the editor was left, then a close and an open
    // in a new host window, as hosts make one per open.
    PaintTimes const left = waitForPaint(open, *windows.front(), Clock::now());
    Clock::time_point const closing = Clock::now();
    all.front()->dispatch(hx::effEditClose);
    std::printf("close_ms %.3f\n", msSince(closing));
    windows.front().reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    windows.front() = std::make_unique<HostWindow>(display, width, height);
    PaintTimes const reopened = openAndPaint(*all.front(), open, *windows.front(), callMs);
    printPaint("reopen", reopened);
    std::printf("reopen_call_ms %.3f\n", callMs);
    std::printf("reopen_same %d\n", left.settled && differentShare(reopened.final, left.final) <= kDifferentShare);
    dumpIfAsked(*windows.front(), key + "-reopened");

    // The other instances' editors, each opened while the earlier ones stay
    // open, in a window above theirs.
    for (int i = 1; i < kMostEditors; ++i) {
        Instance& instance = *all[static_cast<std::size_t>(i)];
        windows.push_back(std::make_unique<HostWindow>(display, width, height));
        open.push_back(&instance);
        PaintTimes const further = openAndPaint(instance, open, *windows.back(), callMs);
        printPaint(i == 1 ? "second_open" : "further_open", further);
        if (subject.aboutScreen && further.settled && differentShare(further.final, about) <= kDifferentShare) {
            std::printf("further_about 1\n");
            printPaint("further_dismiss", dismissAbout(open, *windows.back()));
        }
        if (i + 1 == kSomeEditors) {
            idleFor(open, kMemorySettleMs);
            printMemory(self, "4");
        }
    }
    dumpIfAsked(*windows.back(), key + "-sixteenth");
    idleFor(open, kMemorySettleMs);
    long const pssAll = printMemory(self, "16");
    std::printf("per_further_kb %.1f\n", static_cast<double>(pssAll - pssOne) / (kMostEditors - 1));

    CpuShares const idle16 = measureCpu("idle16", all, open, subject, false, seconds, server);
    std::printf("idle16_over_alone_pct %.3f\n", idle16.together() - alone16.together());

    // Every editor closed; the instances stay.
    for (Instance* instance : open) {
        instance->dispatch(hx::effEditClose);
    }
    windows.clear();
    open.clear();
    std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kMemorySettleMs));
    long const pssClosed = printMemory(self, "closed");
    std::printf("kept_total_kb %ld\n", pssClosed - pssNone);
    std::printf("kept_per_editor_kb %.1f\n", static_cast<double>(pssClosed - pssNone) / kMostEditors);
    // With one editor process per host, most of that is the process, which
    // the first open starts: what each further closed editor keeps besides.
    std::printf("kept_beyond_first_kb %.1f\n", static_cast<double>(pssClosed - pssOne) / (kMostEditors - 1));

    // The host closes its last instance: its editor processes should end.
    for (Instance* instance : all) {
        instance->close();
    }
    Clock::time_point const closed = Clock::now();
    std::printf("procs_at_last_close %zu\n", editorsOf(self).size());
    std::size_t left2s = 0;
    double endedMs = -1.0;
    while (true) {
        left2s = editorsOf(self).size();
        if (left2s == 0) {
            endedMs = msSince(closed);
            break;
        }
        if (msSince(closed) >= kEndGraceMs) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::duration<double, std::milli>(kEndPollMs));
    }
    std::printf("procs_left %zu\n", left2s);
    if (endedMs >= 0.0) {
        std::printf("procs_ended_ms %.1f\n", endedMs);
    }
    std::fflush(stdout);
    // The toolkit of an editor in the host's process may not survive
    // unloading: end here, as a host that quits does.
    std::_Exit(0);
}

// ---- the report ----

namespace {

enum class Unit
{
    Ms,
    Mb,
    Pct,
    Count
};

enum class Judge
{
    // No goal: the figure is shown only.
    Shown,
    // The median at most the goal.
    AtMost,
    // The worst run at most the goal.
    WorstAtMost,
    // Swivelo's median at most the reference's.
    NotAboveReference
};

struct Row
{
    char const* key;
    char const* label;
    char const* goalText;
    Unit unit;
    Judge judge;
    double goal;
};

double scaleOf(Unit unit)
{
    return unit == Unit::Mb ? kMbPerKb : 1.0;
}

std::string number(double value, Unit unit)
{
    char text[64];
    if (unit == Unit::Count) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else if (unit == Unit::Pct) {
        std::snprintf(text, sizeof text, "%.2f", value);
    } else if (std::fabs(value) >= 100.0) {
        std::snprintf(text, sizeof text, "%.0f", value);
    } else {
        std::snprintf(text, sizeof text, "%.1f", value);
    }
    return text;
}

char const* unitText(Unit unit)
{
    switch (unit) {
    case Unit::Ms:
        return " ms";
    case Unit::Mb:
        return " MB";
    case Unit::Pct:
        return " %";
    case Unit::Count:
        return "";
    }
    return "";
}

// The key's name without "_ms", "_kb", "_pct": where printPaint says "_failed".
std::string failedKey(std::string const& key)
{
    std::size_t const underscore = key.rfind('_');
    return (underscore == std::string::npos ? key : key.substr(0, underscore)) + "_failed";
}

// "median / max unit" for times and the count of processes left, the median
// otherwise; with the runs that failed to settle.
std::string cell(RunFigures const& figures, Row const& row)
{
    std::size_t const failed = figures.count(failedKey(row.key));
    if (figures.count(row.key) == 0) {
        return failed > 0 ? "failed to settle" : "-";
    }
    double const scale = scaleOf(row.unit);
    std::string text = number(figures.median(row.key) * scale, row.unit);
    if (row.unit == Unit::Ms || row.judge == Judge::WorstAtMost) {
        text += " / " + number(figures.max(row.key) * scale, row.unit);
    }
    text += unitText(row.unit);
    if (failed > 0) {
        text += " (" + std::to_string(failed) + " did not settle)";
    }
    return text;
}

std::string ratio(RunFigures const& swivelo, RunFigures const* reference, Row const& row)
{
    if (reference == nullptr || row.unit == Unit::Count || swivelo.count(row.key) == 0 ||
        reference->count(row.key) == 0) {
        return "-";
    }
    // A reference figure at or below nothing (a difference within the
    // noise) makes no ratio.
    double const theirs = reference->median(row.key);
    if (!(theirs > 0.0)) {
        return "-";
    }
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", swivelo.median(row.key) / theirs);
    return text;
}

std::string verdict(RunFigures const& swivelo, RunFigures const* reference, Row const& row)
{
    if (row.judge == Judge::Shown) {
        return "";
    }
    if (swivelo.count(row.key) == 0) {
        return "not measured";
    }
    double const scale = scaleOf(row.unit);
    switch (row.judge) {
    case Judge::AtMost:
        return swivelo.median(row.key) * scale <= row.goal ? "yes" : "no";
    case Judge::WorstAtMost:
        return swivelo.max(row.key) * scale <= row.goal ? "yes" : "no";
    case Judge::NotAboveReference:
        if (reference == nullptr || reference->count(row.key) == 0) {
            return "no reference";
        }
        return swivelo.median(row.key) <= reference->median(row.key) ? "yes" : "no";
    case Judge::Shown:
        break;
    }
    return "";
}

// "1 / 4 / 16 / 16": editor processes with 1, 4 and 16 editors open and
// after all were closed, medians.
std::string processCounts(RunFigures const& figures)
{
    std::string text;
    for (char const* key : {"procs_1", "procs_4", "procs_16", "procs_closed"}) {
        text += (text.empty() ? "" : " / ") +
                (figures.count(key) > 0 ? number(figures.median(key), Unit::Count) : std::string("-"));
    }
    return text;
}

Row const kRows[] = {
    {"first_open_ms", "host's first editor: effEditOpen to a settled picture", "150 ms", Unit::Ms, Judge::AtMost,
     kFirstEditorGoalMs},
    {"second_open_ms", "a second instance's first open, the first editor open", "60 ms", Unit::Ms, Judge::AtMost,
     kFurtherOpenGoalMs},
    {"further_open_ms", "each further instance's first open (3rd to 16th)", "60 ms", Unit::Ms, Judge::AtMost,
     kFurtherOpenGoalMs},
    {"reopen_ms", "reopen in a new host window, waveform view", "60 ms", Unit::Ms, Judge::AtMost, kFurtherOpenGoalMs},
    {"pss_none_kb", "PSS, host + editor processes: 16 instances, no editor open", "-", Unit::Mb, Judge::Shown, 0.0},
    {"pss_1_kb", "PSS, host + editor processes: 1 editor open", "-", Unit::Mb, Judge::Shown, 0.0},
    {"pss_4_kb", "PSS, host + editor processes: 4 editors open", "-", Unit::Mb, Judge::Shown, 0.0},
    {"pss_16_kb", "PSS, host + editor processes: 16 editors open", "-", Unit::Mb, Judge::Shown, 0.0},
    {"per_further_kb", "PSS per further open editor (1 to 16)", "15 MB", Unit::Mb, Judge::AtMost, kPerEditorGoalMb},
    {"pss_closed_kb", "PSS, host + editor processes: all 16 closed again", "-", Unit::Mb, Judge::Shown, 0.0},
    {"kept_per_editor_kb", "PSS a closed editor keeps (all 16 closed, less none opened, / 16)", "a few MB", Unit::Mb,
     Judge::AtMost, kClosedKeepsGoalMb},
    {"kept_beyond_first_kb", "of which each further closed editor (all 16 closed, less 1 open, / 15)", "-", Unit::Mb,
     Judge::Shown, 0.0},
    {"alone1_pct", "CPU, effect alone: 1 instance processing, no editor open", "-", Unit::Pct, Judge::Shown, 0.0},
    {"idle1_pct", "CPU, 1 editor open, nothing changing (host + editors)", "-", Unit::Pct, Judge::Shown, 0.0},
    {"idle1_over_alone_pct", "of which the open editor (less the effect alone)", "0.3 %", Unit::Pct, Judge::AtMost,
     kIdleOneGoalPct},
    {"alone16_pct", "CPU, effect alone: 16 instances processing, no editor open", "-", Unit::Pct, Judge::Shown, 0.0},
    {"idle16_pct", "CPU, 16 editors open, nothing changing (host + editors)", "-", Unit::Pct, Judge::Shown, 0.0},
    {"idle16_over_alone_pct", "of which the 16 open editors (less the effect alone)", "2 %", Unit::Pct, Judge::AtMost,
     kIdleSixteenGoalPct},
    {"auto1_pct", "CPU, 1 editor open, a point automated every block (host + editors)", "the reference's", Unit::Pct,
     Judge::NotAboveReference, 0.0},
    {"auto1_server_pct", "X server meanwhile", "-", Unit::Pct, Judge::Shown, 0.0},
    {"procs_left", "editor processes left 2 s after the host closed its last instance", "none", Unit::Count,
     Judge::WorstAtMost, 0.0},
};

void printDetails(RunFigures const& figures, char const* name, int runs)
{
    std::printf("%s:\n", name);
    std::printf("  failed to settle: first open %zu, second %zu, further %zu, reopen %zu; reopen showed the picture "
                "left %.0f/%d\n",
                figures.count("first_open_failed"), figures.count("second_open_failed"),
                figures.count("further_open_failed"), figures.count("reopen_failed"), figures.sum("reopen_same"), runs);
    figures.report("first_open_ms", "host's first editor: effEditOpen to a settled picture", "ms");
    figures.report("first_open_first_change_ms", "  first changed pixel", "ms");
    figures.report("first_open_call_ms", "  effEditOpen call", "ms");
    figures.report("first_open_editors_cpu_ms", "  editor processes' CPU by then", "ms");
    figures.report("dismiss_ms", "about screen dismissed: click to waveform view", "ms");
    figures.report("second_open_ms", "second instance's first open", "ms");
    figures.report("further_open_ms", "further instances' first opens (3rd to 16th)", "ms");
    figures.report("further_dismiss_ms", "  about screen dismissed (where shown)", "ms");
    figures.report("close_ms", "effEditClose", "ms");
    figures.report("reopen_ms", "reopen, waveform view: to a settled picture", "ms");
    figures.report("reopen_call_ms", "  effEditOpen call", "ms");
    figures.report("pss_none_kb", "PSS host + editors, no editor open", "MB", kMbPerKb);
    figures.report("pss_1_kb", "PSS host + editors, 1 open", "MB", kMbPerKb);
    figures.report("pss_4_kb", "PSS host + editors, 4 open", "MB", kMbPerKb);
    figures.report("pss_16_kb", "PSS host + editors, 16 open", "MB", kMbPerKb);
    figures.report("pss_closed_kb", "PSS host + editors, all 16 closed", "MB", kMbPerKb);
    figures.report("per_further_kb", "PSS per further open editor", "MB", kMbPerKb);
    figures.report("kept_total_kb", "PSS kept by the 16 closed editors", "MB", kMbPerKb);
    figures.report("kept_per_editor_kb", "PSS a closed editor keeps", "MB", kMbPerKb);
    figures.report("kept_beyond_first_kb", "  of which each further closed editor", "MB", kMbPerKb);
    figures.report("procs_1", "editor processes, 1 open", "");
    figures.report("procs_4", "editor processes, 4 open", "");
    figures.report("procs_16", "editor processes, 16 open", "");
    figures.report("procs_closed", "editor processes, all closed", "");
    for (char const* phase : {"alone1", "idle1", "auto1", "alone16", "idle16"}) {
        std::string const key = phase;
        std::string const label = key == "alone1"    ? "effect alone, 1 instance"
                                  : key == "idle1"   ? "1 editor open, nothing changing"
                                  : key == "auto1"   ? "1 editor open, automated"
                                  : key == "alone16" ? "effect alone, 16 instances"
                                                     : "16 editors open, nothing changing";
        figures.report(key + "_pct", (label + ": host + editors").c_str(), "%");
        figures.report(key + "_host_pct", "  host", "%");
        figures.report(key + "_editors_pct", "  editor processes", "%");
        figures.report(key + "_server_pct", "  X server", "%");
        figures.report(key + "_late_blocks", "  blocks that missed their period", "");
    }
    figures.report("idle1_over_alone_pct", "1 open editor at rest, less the effect alone", "%");
    figures.report("idle16_over_alone_pct", "16 open editors at rest, less the effect alone", "%");
    figures.report("auto1_picture_changed_of_10", "automated: picture changed (of 10 looks, 100 ms apart)", "");
    figures.report("procs_at_last_close", "editor processes when the last effClose returned", "");
    figures.report("procs_left", "editor processes left 2 s later", "");
    figures.report("procs_ended_ms", "  all ended after", "ms");
}

} // namespace

int runCompare(CompareOptions const& options)
{
    std::string const referenceModule =
        options.referenceModule.empty() ? std::string(kReferenceModule) : options.referenceModule;
    bool const haveReference = access(referenceModule.c_str(), R_OK) == 0;
    std::string const loadBefore = loadAverages();
    RunFigures swivelo;
    RunFigures reference;
    auto arguments = [&options](char const* subject, std::string const& module) {
        std::vector<std::string> list{"compare",
                                      "--child",
                                      "--subject",
                                      subject,
                                      "--module",
                                      module,
                                      "--seconds",
                                      std::to_string(options.seconds),
                                      "--baseline-seconds",
                                      std::to_string(options.baselineSeconds),
                                      "--server-pid",
                                      std::to_string(options.server)};
        if (!options.dumpDirectory.empty()) {
            list.push_back("--dump");
            list.push_back(options.dumpDirectory);
        }
        return list;
    };
    // Alternating, so that a change in the machine's load falls on both.
    for (int run = 0; run < options.runs; ++run) {
        std::fprintf(stderr, "run %d of %d: Swivelo\n", run + 1, options.runs);
        if (!swivelo.runOnce(arguments("swivelo", options.swiveloModule))) {
            return 1;
        }
        if (haveReference) {
            std::fprintf(stderr, "run %d of %d: %s\n", run + 1, options.runs, kReferenceName);
            if (!reference.runOnce(arguments("reference", referenceModule))) {
                return 1;
            }
        }
    }
    RunFigures const* const theirs = haveReference ? &reference : nullptr;

    char const* const display = std::getenv("DISPLAY");
    std::printf("Editor side by side: %s\n", options.command.c_str());
    std::printf("  Swivelo: %s\n", options.swiveloModule.c_str());
    if (haveReference) {
        std::printf("  reference: %s %s\n", kReferenceName, referenceModule.c_str());
    } else {
        std::printf("  reference: %s not installed (%s; Debian package dpf-plugins-vst): not measured\n",
                    kReferenceName, referenceModule.c_str());
    }
    std::printf("  %d runs of each, every run a fresh host process; %.0f s per CPU figure (%.0f s for the effect "
                "alone); DISPLAY %s; X server %s\n",
                options.runs, options.seconds, options.baselineSeconds, display != nullptr ? display : "(none)",
                options.server > 0 ? "found" : "not found");
    std::printf("  machine: %ld x %s; load average %s before, %s after\n", sysconf(_SC_NPROCESSORS_ONLN),
                cpuModel().c_str(), loadBefore.c_str(), loadAverages().c_str());
    printDetails(swivelo, "Swivelo", options.runs);
    if (haveReference) {
        printDetails(reference, kReferenceName, options.runs);
    }

    std::printf("\nRows for docs/benchmarks.md (median of %d runs; times median / max):\n\n", options.runs);
    std::printf("| figure | goal | Swivelo | %s | Swivelo / %s | goal met |\n", kReferenceName, kReferenceName);
    std::printf("|-|-|-|-|-|-|\n");
    for (Row const& row : kRows) {
        std::string const ours = cell(swivelo, row);
        std::string const theirsCell = haveReference ? cell(reference, row) : std::string("not installed");
        std::printf("| %s | %s | %s | %s | %s | %s |\n", row.label, row.goalText, ours.c_str(), theirsCell.c_str(),
                    ratio(swivelo, theirs, row).c_str(), verdict(swivelo, theirs, row).c_str());
        if (std::string(row.key) == "pss_closed_kb") {
            std::printf("| editor processes: 1 / 4 / 16 open, all closed | - | %s | %s | - | |\n",
                        processCounts(swivelo).c_str(),
                        haveReference ? processCounts(reference).c_str() : "not installed");
        }
    }
    return 0;
}

} // namespace hxbench
