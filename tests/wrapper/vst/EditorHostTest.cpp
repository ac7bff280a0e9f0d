// Swivelo.so's editor, which runs in a process of its own, in host programs
// that imitate the Linux hosts it meets (tests/support/hosts,
// tests/support/wxhost): one on Xlib alone with its own event loop, one on
// GTK 2 with the editor in a GtkSocket, and one that runs wxWidgets itself
// and loads the module with RTLD_DEEPBIND, with its effect windows in a
// modal dialog or in modeless ones. Each host is started as a child process,
// runs one scenario (EditorScenario) from its own loop and prints a line per
// check; these tests read the lines and check that every expected check
// passed and that the host ended by itself.

#include "support/ChildProcess.h"
#include "support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Xlib last: its macros clash with the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using hxtest::ChildProcess;
using hxtest::ScratchFolder;

// Bound for a host that hangs: far above what a scenario takes (10 to 60 s;
// the editor process starts several times).
constexpr int kHostSeconds = 240;

// The sanitizer runtimes refuse RTLD_DEEPBIND (the module would bind around
// their interceptors): built with them, the wx host loads normally.
#ifdef SWIVELO_SANITIZED
char const* const kWxLoad = "normal";
#else
char const* const kWxLoad = "deepbind";
#endif

enum HostKind
{
    kXlib,
    kGtk2,
    kWxModal,
    kWxModeless
};

char const* const kHostNames[] = {"Xlib", "Gtk2", "WxModal", "WxModeless"};

std::vector<std::string> hostCommand(int kind, std::string const& scenario)
{
    std::vector<std::string> command;
    switch (kind) {
    case kXlib:
        command = {SWIVELO_XLIB_TEST_HOST};
        break;
    case kGtk2:
        command = {SWIVELO_GTK2_TEST_HOST};
        break;
    default:
        command = {SWIVELO_WX_TEST_HOST, "--load", kWxLoad, "--dialog", kind == kWxModal ? "modal" : "modeless"};
        break;
    }
    command.insert(command.end(), {"--module", SWIVELO_PLUGIN_MODULE, "--scenario", scenario});
    return command;
}

// The checks a host of its kind makes of itself, in every scenario.
std::vector<std::string> hostChecks(int kind)
{
    switch (kind) {
    case kXlib:
        return {"the host connects to the display", "the test connects to the display"};
    case kGtk2:
        return {"GTK 2 loads", "GTK 2 starts", "the host runs GTK 2.24", "the test connects to the display"};
    default:
        return {"the host holds its own copies of the toolkit's globals",
                "the host holds its own copy of the C library's environ", "the test connects to the display",
                "after the scenario: the module starts no wx application of its own",
                "after the scenario: the host's assert handler is kept"};
    }
}

struct HostRun
{
    bool ended = false;
    int status = -1;
    // Standard output, then standard error.
    std::string output;
    std::vector<std::string> lines;

    bool has(std::string const& line) const
    {
        for (std::string const& l : lines) {
            if (l == line) {
                return true;
            }
        }
        return false;
    }
};

// The hosts' environment: the test's, and under ThreadSanitizer the
// suppressions of the toolkit libraries' reports (passed on to the editor
// process too).
ChildProcess::Environment hostEnvironment()
{
    ChildProcess::Environment environment;
#ifdef SWIVELO_HOST_TSAN_SUPPRESSIONS
    static std::string options;
    char const* const own = std::getenv("TSAN_OPTIONS");
    options = std::string("suppressions=") + SWIVELO_HOST_TSAN_SUPPRESSIONS + (own != nullptr ? ":" : "") +
              (own != nullptr ? own : "");
    environment["TSAN_OPTIONS"] = options.c_str();
#endif
    return environment;
}

HostRun runHost(std::vector<std::string> const& command, int boundSeconds = kHostSeconds)
{
    ChildProcess::Result const result = ChildProcess::run(command, hostEnvironment(), boundSeconds);
    HostRun run;
    run.ended = result.ended;
    run.status = result.status;
    run.output = result.out + result.err;
    std::size_t start = 0;
    while (start < result.out.size()) {
        std::size_t const end = result.out.find('\n', start);
        run.lines.push_back(result.out.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? result.out.size() : end + 1;
    }
    return run;
}

// Every check the host printed passed, every expected one is there, and the
// host ended by itself with status 0.
void expectPassed(HostRun const& run, std::vector<std::string> const& expected)
{
    for (std::string const& line : run.lines) {
        if (line.compare(0, 5, "FAIL ") == 0) {
            ADD_FAILURE() << line;
        }
    }
    for (std::string const& name : expected) {
        EXPECT_TRUE(run.has("ok " + name)) << "missing check \"" << name << "\"";
    }
    EXPECT_TRUE(run.ended) << "still running (or its output still held open) after " << kHostSeconds << " s";
    EXPECT_EQ(run.status, 0);
    if (::testing::Test::HasFailure()) {
        std::cerr << "the host's output:\n" << run.output;
    }
}

std::vector<std::string> plus(std::vector<std::string> a, std::vector<std::string> const& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<std::string> openChecks(std::string const& when)
{
    return {when + ": effEditOpen answers 1", when + ": the editor paints in the host's window at 499 x 669"};
}

// Two effects A and B made, both editors opened and clicked past their
// about screens: how the scenarios with two effects begin.
std::vector<std::string> twoEffectChecks()
{
    std::vector<std::string> const checks = {
        "A: the entry returns an effect",
        "B: the entry returns an effect",
        "A: a click past the about screen changes the editor",
        "B: a click past the about screen changes the editor",
    };
    return plus(plus(checks, openChecks("A: first open")), openChecks("B: first open"));
}

class EditorHostTest : public ::testing::TestWithParam<int>
{
};

// One effect through the whole life of an editor in the host.
TEST_P(EditorHostTest, EditorScenario)
{
    int const kind = GetParam();
    std::vector<std::string> command = hostCommand(kind, "editor");
    if (kind == kWxModal) {
        command.insert(command.end(), {"--drag-ms", "3000"});
    }
    std::string const quiet = "loaded, opened, resumed and one block processed without an editor";
    std::vector<std::string> expected = {
        "the module loads",
        "the module: the entry returns an effect",
        quiet + ": the output is finite",
        quiet + ": no toolkit library mapped",
        quiet + ": no thread started",
        "the editor's rectangle is 499 x 669",
        "first open: effEditOpen answers 1",
        "first open: the editor paints in the host's window at 499 x 669",
        "first open: no toolkit library mapped and no thread started in the host",
        "first open: the editor runs in one process of its own, not a child of the host",
        "a click past the about screen changes the editor",
        "a knob drag reaches the host as begin, automate and end edits of the speed",
        "the knob's edits reach the host on its main thread",
        "the host reads the speed the knob sent last",
        "host automation of the speed moves the knob",
        "host automation is not sent back to the host as edits",
        "a program change repaints the editor",
        "a killed editor: there is one editor process to kill",
        "a killed editor: the host keeps processing and idling",
        "a killed editor: reopening starts a new editor process",
        "a restarted editor looks as the killed one was left",
        "effClose with the editor open leaves no child process",
    };
    expected = plus(expected, openChecks("reopened after a kill"));
    expected = plus(expected, openChecks("in a new window after the host destroyed the open one"));
    if (kind == kWxModal) {
        // A long drag of a waveform point: the other controls keep showing.
        expected = plus(expected,
                        {"0.4 s into a drag: the waveform buttons and menus still show",
                         "0.4 s into a drag: the information line shows the read-out",
                         "3.0 s into a drag: the waveform buttons and menus still show",
                         "3.0 s into a drag: the information line shows the read-out", "the drag was pictured twice"});
    }
    expectPassed(runHost(command), plus(expected, hostChecks(kind)));
}

// Two effects with their editors open at once, each in its own window, both
// in the host's one editor process; 20 open/close cycles with a new host
// window each time; the process killed under both editors, both reopened as
// they were left; one effect closed while the other's editor is open; the
// last one closed leaves no editor process.
TEST_P(EditorHostTest, TwoInstancesAndTwentyCycles)
{
    int const kind = GetParam();
    std::string const cycles = "20 open/close cycles of two instances";
    std::vector<std::string> expected = {
        "the module loads",
        "two instances: one editor process for both",
        "A: a program change repaints A's editor",
        "B stays as it was when A changes program",
        "A: first close: effEditClose leaves the host's window empty",
        "B: first close: effEditClose leaves the host's window empty",
        cycles + ": every effEditOpen answers 1",
        cycles + ": every open paints at 499 x 669",
        cycles + ": every effEditClose leaves the host's window empty",
        cycles + ": the host keeps its one editor process",
        "a killed editor: there is one editor process to kill",
        "A: a killed editor: the host keeps processing and idling",
        "B: a killed editor: the host keeps processing and idling",
        "a killed editor: reopening starts a new editor process",
        "A: a restarted editor looks as the killed one was left",
        "B: a restarted editor looks as the killed one was left",
        "A: closed before its effect: effEditClose leaves the host's window empty",
        "B: with A's effect closed, a program change repaints B's editor",
        "B's editor stays in the same process",
        "effClose with the editor open leaves no child process",
        "closing both effects leaves no child process",
        "the last instance closed leaves no editor process",
    };
    expected = plus(expected, twoEffectChecks());
    for (char const* when :
         {"A: opened again", "B: opened again", "A: reopened after a kill", "B: reopened after a kill"}) {
        expected = plus(expected, openChecks(when));
    }
    expectPassed(runHost(hostCommand(kind, "two-instances")), plus(expected, hostChecks(kind)));
}

// The bundle copied elsewhere (as a user keeps two installs), both copies
// loaded in one host: each starts its own editor, and closing one leaves
// the other working.
TEST_P(EditorHostTest, TwoCopiesOfTheBundle)
{
    int const kind = GetParam();
    ScratchFolder folder(std::string("bundle-copy-") + kHostNames[kind]);
    fs::path const copy = folder.path() / "Swivelo.vst";
    std::error_code error;
    fs::copy(SWIVELO_BUNDLE_DIR, copy, fs::copy_options::recursive | fs::copy_options::copy_symlinks, error);
    ASSERT_FALSE(error) << "cannot copy " << SWIVELO_BUNDLE_DIR << ": " << error.message();
    fs::path const module = copy / fs::path(SWIVELO_PLUGIN_MODULE).lexically_relative(SWIVELO_BUNDLE_DIR);
    ASSERT_TRUE(fs::exists(module)) << module;

    std::vector<std::string> command = hostCommand(kind, "two-bundles");
    command.insert(command.end(), {"--module2", module.string()});
    std::vector<std::string> expected = {
        "the first copy loads",
        "the second copy loads",
        "each copy starts the editor of its own bundle",
        "A: first close: effEditClose leaves the host's window empty",
        "B: with A's editor closed, a program change repaints B's editor",
        "A: second close: effEditClose leaves the host's window empty",
        "B: with A's effect closed, a program change repaints B's editor",
        "B: close: effEditClose leaves the host's window empty",
        "closing both effects leaves no child process",
    };
    expected = plus(expected, twoEffectChecks());
    expected = plus(expected, openChecks("A: reopened"));
    expectPassed(runHost(command), plus(expected, hostChecks(kind)));
}

// What some hosts do to the one editor process that serves all their
// editors, one scenario of the hosts' each (EditorScenario), in the hosts
// whose kind matters to it: the checks each must print.
struct HostFaultScenario
{
    char const* test;
    char const* scenario;
    std::vector<int> hosts;
    std::vector<std::string> (*checks)();
};

std::vector<std::string> knobDragChecks(std::string const& prefix)
{
    return {prefix + "a knob drag reaches the host as begin, automate and end edits of the speed",
            prefix + "the knob's edits reach the host on its main thread",
            prefix + "the host reads the speed the knob sent last"};
}

// A, B shown; the process killed while the host only idles.
std::vector<std::string> comesBackChecks()
{
    std::vector<std::string> checks = {
        "the module loads",
        "A: the entry returns an effect",
        "B: the entry returns an effect",
        "comes back: there is one editor process to kill",
        "A: comes back: with the host only idling, the editor paints again in the same host window",
        "B: comes back: with the host only idling, the editor paints again in the same host window",
        "comes back: one new editor process serves both",
    };
    return plus(plus(checks, openChecks("A: first open")), openChecks("B: first open"));
}

std::vector<std::string> signalStormChecks()
{
    std::vector<std::string> const checks = {
        "the module loads",
        "under signals: A: a program change repaints A's editor",
        "B stays as it was when A changes program",
        "under signals: the idling thread took at least 1000 signals",
        "under signals: the editor process is the same one throughout",
        "A: under signals: the editor still paints",
        "B: under signals: the editor still paints",
    };
    return plus(checks, twoEffectChecks());
}

std::vector<std::string> closeWithMenuChecks()
{
    std::vector<std::string> checks = {
        "the module loads",
        "C: the entry returns an effect",
        "C: a click past the about screen changes the editor",
    };
    checks = plus(plus(checks, twoEffectChecks()), openChecks("C: first open"));
    for (auto const& row : {std::make_pair("effEditClose and effClose of A with its menu open", "A"),
                            std::make_pair("effClose alone of C with its menu open", "C")}) {
        std::string const when = row.first;
        checks = plus(checks, {when + ": a click on " + row.second + "'s menu pops its list up",
                               when + ": the close returns", when + ": the menu's list goes with its editor",
                               when + ": the editor process lives on", when + ": B still paints"});
        checks = plus(checks, knobDragChecks(when + ": B: "));
    }
    return checks;
}

std::vector<std::string> forkExitChecks()
{
    std::vector<std::string> checks = plus({"the module loads"}, twoEffectChecks());
    for (std::string const when :
         {"a forked child that calls exit()", "a forked child that idles A, then calls exit()"}) {
        checks = plus(checks, {when + ": the host forks", when + ": the child ends by itself with status 0",
                               when + ": the host's editor process is the same one",
                               "A: after " + when + ": the editor still paints",
                               "B: after " + when + ": the editor still paints"});
    }
    return plus(checks, knobDragChecks("A: after a forked child that idles A, then calls exit(): "));
}

std::vector<std::string> closeWhileAttachingChecks()
{
    std::vector<std::string> checks = {
        "the module loads",
        "first: the entry returns an effect",
        "first: closed while 16 editors open: effEditClose leaves the host's window empty",
        "16 editors opened at once: every effEditOpen answers 1",
        "16 editors opened at once: every one paints",
        "16 editors opened at once: no editor was ended: the same editor process serves them all",
    };
    for (int i = 1; i <= 16; ++i) {
        checks.push_back("editor " + std::to_string(i) + ": the entry returns an effect");
    }
    return plus(checks, openChecks("first: open"));
}

std::vector<std::string> closedDescriptorsChecks()
{
    std::vector<std::string> checks = {
        "the host's log keeps a copy of its output",
        "the module loads",
        "A: the entry returns an effect",
        "B: the entry returns an effect",
        "C: the entry returns an effect",
        "closed descriptors: the editor process is stopped",
        "A: reopened after a close timed out: the editor looks as it was left",
        "B: reopened after a close timed out: the editor looks as it was left",
    };
    for (char const* when : {"A: first open", "B: first open", "A: reopened after a close timed out",
                             "B: reopened after A's close timed out", "C: first open after A's close timed out"}) {
        checks = plus(checks, openChecks(when));
    }
    return checks;
}

std::vector<std::string> closeInTimeQueryChecks()
{
    std::vector<std::string> checks = {
        "the module loads",
        "B: the entry returns an effect",
        "A: the entry returns an effect",
        "effClose in the time query, the editor process stopped: the editor process is stopped",
    };
    checks = plus(checks, openChecks("B: first open"));
    for (std::string const when :
         {"effClose in the time query, A's editor shown", "effClose in the time query, the editor process stopped"}) {
        checks = plus(checks, openChecks(when + ": A: open"));
        checks = plus(checks, {when + ": the processing thread comes back from processReplacing",
                               when + ": processReplacing returns within 100 ms",
                               when + ": the host goes on processing and idling", when + ": B's editor still paints"});
    }
    return checks;
}

// The host kind matters where the host's own loop does: the editor comes
// back into a GTK 2 socket as into a plain X window. The rest is the
// effect's and the editor process's alone: the Xlib host.
HostFaultScenario const kHostFaultScenarios[] = {
    {"ComesBackWhileTheHostOnlyIdles", "comes-back", {kXlib, kGtk2}, &comesBackChecks},
    {"SignalsOnTheIdlingThread", "signal-storm", {kXlib}, &signalStormChecks},
    {"CloseWithTheMenuOpen", "close-with-menu", {kXlib}, &closeWithMenuChecks},
    {"ForkedChildThatCallsExit", "fork-exit", {kXlib}, &forkExitChecks},
    {"CloseWhileSixteenAttach", "close-while-attaching", {kXlib}, &closeWhileAttachingChecks},
    {"ClosedStandardDescriptors", "closed-descriptors", {kXlib}, &closedDescriptorsChecks},
    {"CloseInTheTimeQuery", "close-in-time-query", {kXlib}, &closeInTimeQueryChecks},
};

struct HostFaultCase
{
    std::size_t scenario;
    int host;
};

std::vector<HostFaultCase> hostFaultCases()
{
    std::vector<HostFaultCase> cases;
    for (std::size_t i = 0; i < sizeof kHostFaultScenarios / sizeof kHostFaultScenarios[0]; ++i) {
        for (int const host : kHostFaultScenarios[i].hosts) {
            cases.push_back(HostFaultCase{i, host});
        }
    }
    return cases;
}

void PrintTo(HostFaultCase const& c, std::ostream* out)
{
    *out << kHostFaultScenarios[c.scenario].scenario << " in the " << kHostNames[c.host] << " host";
}

class EditorHostFaultTest : public ::testing::TestWithParam<HostFaultCase>
{
};

TEST_P(EditorHostFaultTest, Scenario)
{
    HostFaultScenario const& row = kHostFaultScenarios[GetParam().scenario];
    int const kind = GetParam().host;
    expectPassed(runHost(hostCommand(kind, row.scenario)), plus(row.checks(), hostChecks(kind)));
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorHostFaultTest, ::testing::ValuesIn(hostFaultCases()),
                         [](::testing::TestParamInfo<HostFaultCase> const& info) {
                             return std::string(kHostFaultScenarios[info.param.scenario].test) + "_" +
                                    kHostNames[info.param.host];
                         });

// Whether a process still runs swivelo-editor (a zombie has ended).
bool editorRuns(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(stat, text)) {
        return false;
    }
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos || close + 2 >= text.size() || text[close + 2] == 'Z') {
        return false;
    }
    char path[4096];
    ssize_t const n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    std::string const exe = n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
    return exe.find("/swivelo-editor") != std::string::npos;
}

// A host that ends (crashes, or quits without closing its effects) with the
// editor open: the editor process must not outlive it.
TEST_P(EditorHostTest, HostEndingWithTheEditorOpenLeavesNoEditor)
{
    int const kind = GetParam();
    // The editor may hold the host's output open: the run ends when both
    // have ended, or at this bound.
    constexpr int kBoundSeconds = 40;
    auto const started = std::chrono::steady_clock::now();
    HostRun const run = runHost(hostCommand(kind, "exit-with-editor"), kBoundSeconds);
    long const took = static_cast<long>(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count());
    pid_t editor = 0;
    for (std::string const& line : run.lines) {
        if (line.compare(0, 16, "note editor-pid ") == 0) {
            editor = static_cast<pid_t>(std::atol(line.c_str() + 16));
        }
    }
    ASSERT_GT(editor, 0) << "the host named no editor process:\n" << run.output;
    EXPECT_TRUE(run.has("ok first open: the editor paints in the host's window at 499 x 669")) << run.output;
    EXPECT_TRUE(run.has("note host ends")) << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
    bool gone = !editorRuns(editor);
    for (int i = 0; i < 50 && !gone; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        gone = !editorRuns(editor);
    }
    EXPECT_TRUE(gone) << "editor process " << editor << " still runs 5 s after its host ended";
    EXPECT_TRUE(run.ended) << "the host's output stayed open for " << took
                           << " s after the host ended: the editor process held it";
    if (!gone) {
        // Leaves no stray editor on the test's display.
        kill(editor, SIGKILL);
    }
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorHostTest, ::testing::Values(kXlib, kGtk2, kWxModal, kWxModeless),
                         [](::testing::TestParamInfo<int> const& info) { return kHostNames[info.param]; });

// A light window manager on the test's display, started and ended by the
// test (by its own process id): the hosts' windows are then framed and may
// be placed by it.
class WindowManager
{
public:
    WindowManager()
    {
        m_pid = fork();
        if (m_pid == 0) {
            int const null = open("/dev/null", O_WRONLY);
            dup2(null, STDOUT_FILENO);
            dup2(null, STDERR_FILENO);
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~WindowManager()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    WindowManager(WindowManager const&) = delete;
    WindowManager& operator=(WindowManager const&) = delete;

    // True once the manager has taken a window of the test's through a map
    // request. Its mark on the root window alone is not enough: openbox sets
    // it before it enters its loop, and a map request that comes in between
    // is dropped about two times in three, so a host's window mapped then
    // would never show. The probe asks again every half second until one is
    // taken.
    bool waitUntilRunning()
    {
        Display* const display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return false;
        }
        bool running = waitFor([&]() { return announced(display); }, 10000);
        if (running) {
            Window const probe = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 16, 16, 0, 0, 0);
            int polls = 0;
            running = waitFor(
                [&]() {
                    if (polls++ % 10 == 0) {
                        XUnmapWindow(display, probe);
                        XMapWindow(display, probe);
                        XFlush(display);
                    }
                    XWindowAttributes attributes{};
                    return XGetWindowAttributes(display, probe, &attributes) != 0 && attributes.map_state == IsViewable;
                },
                10000);
            XDestroyWindow(display, probe);
            XSync(display, False);
        }
        XCloseDisplay(display);
        return running;
    }

    // Why the manager is not there, for a failure's message.
    std::string whyNotRunning()
    {
        return m_pid < 0 ? "openbox ended (scripts/setup-deps.sh installs it)"
                         : "openbox runs but took no window in 10 s";
    }

private:
    static bool announced(Display* display)
    {
        Atom const check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, remaining = 0;
        unsigned char* data = nullptr;
        bool const found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                              &format, &count, &remaining, &data) == Success &&
                           count == 1;
        if (data != nullptr) {
            XFree(data);
        }
        return found;
    }

    // Polls until the condition holds, the time is up or the manager ended.
    template <typename Condition>
    bool waitFor(Condition const& condition, int milliseconds)
    {
        for (int waited = 0;; waited += 50) {
            if (condition()) {
                return true;
            }
            int status = 0;
            if (m_pid < 0 || waitpid(m_pid, &status, WNOHANG) == m_pid) {
                m_pid = -1;
                return false;
            }
            if (waited >= milliseconds) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }

    pid_t m_pid = -1;
};

class EditorHostUnderAWindowManagerTest : public ::testing::TestWithParam<int>
{
};

// On a desktop with a window manager the editor is still exactly 499 x 669,
// paints, takes a click and leaves on close.
TEST_P(EditorHostUnderAWindowManagerTest, OpenClickCloseAndReopen)
{
    int const kind = GetParam();
    WindowManager manager;
    ASSERT_TRUE(manager.waitUntilRunning()) << manager.whyNotRunning();
    std::vector<std::string> expected = {
        "the module loads",
        "the module: the entry returns an effect",
        "a click past the about screen changes the editor",
        "first close: effEditClose leaves the host's window empty",
        "effClose leaves no child process",
    };
    expected = plus(expected, openChecks("first open"));
    for (int i = 1; i <= 3; ++i) {
        std::string const when = "reopening " + std::to_string(i);
        expected = plus(expected, openChecks(when));
        expected.push_back(when + ": effEditClose leaves the host's window empty");
    }
    expectPassed(runHost(hostCommand(kind, "open-close")), plus(expected, hostChecks(kind)));
}

INSTANTIATE_TEST_SUITE_P(Hosts, EditorHostUnderAWindowManagerTest,
                         ::testing::Values(kXlib, kGtk2, kWxModal, kWxModeless),
                         [](::testing::TestParamInfo<int> const& info) { return kHostNames[info.param]; });

} // namespace
