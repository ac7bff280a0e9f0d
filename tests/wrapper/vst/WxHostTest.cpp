// Swivelo.so's editor in a host that runs wxWidgets itself and loads
// plug-ins with RTLD_DEEPBIND: the wx test host (tests/support/wxhost),
// started as a child process, drives the module from its own main loop and
// prints one line per check. These tests start it, read its lines and check
// that its main loop ended by itself once its last window closed. (Its
// host-level table, compared with the other hosts', runs in HostCheckTest.)

#include "support/ChildProcess.h"

#include <gtest/gtest.h>

#include <chrono>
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

using hxtest::ChildProcess;

// Bounds for a child that hangs (a main loop that never ends): far above
// what a run takes (a few seconds).
constexpr int kChildSeconds = 90;

struct HostRun
{
    bool exited = false;
    int status = -1;
    // Standard output, then standard error.
    std::string output;
    // The lines of standard output, where the checks are.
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

HostRun runChild(std::vector<std::string> const& arguments)
{
    ChildProcess::Result const result = ChildProcess::run(arguments, ChildProcess::Environment(), kChildSeconds);
    HostRun run;
    run.exited = result.ended;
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

// Every check the host printed passed, and its life ended as a host's does:
// the main loop ended when its last window closed, and the effect was closed
// after it without a crash.
void expectHostPassed(HostRun const& run)
{
    for (std::string const& line : run.lines) {
        if (line.compare(0, 5, "FAIL:") == 0) {
            ADD_FAILURE() << line;
        }
    }
    if (run.has("host: closing its last window")) {
        EXPECT_TRUE(run.has("host: main loop ended"))
            << "the host's main loop kept running after its last window closed:\n"
            << run.output;
    }
    EXPECT_TRUE(run.has("host: effect closed after the main loop")) << run.output;
    EXPECT_TRUE(run.exited) << "killed after " << kChildSeconds << " s:\n" << run.output;
    EXPECT_EQ(run.status, 0) << run.output;
}

void expectChecks(HostRun const& run, std::vector<std::string> const& names)
{
    for (std::string const& name : names) {
        EXPECT_TRUE(run.has("ok: " + name)) << "missing check \"" << name << "\":\n" << run.output;
    }
}

// The sanitizer runtimes refuse RTLD_DEEPBIND (the module would bind around
// their interceptors): built with them, the host loads normally, and the
// deep-bound runs are left to the plain build.
#ifdef SWIVELO_SANITIZED
char const* const kHostLoad = "normal";
#else
char const* const kHostLoad = "deepbind";
#endif

std::vector<std::string> hostCommand(std::string const& scenario, std::string const& load)
{
    return {SWIVELO_WX_TEST_HOST, "--module", SWIVELO_PLUGIN_MODULE, "--load", load, "--scenario", scenario};
}

std::vector<std::string> editorChecks(std::string const& dialog, int reopenings)
{
    // What only a host with a toolkit of its own can check, in every run.
    std::vector<std::string> checks = {
        "the host holds its own copies of the toolkit's globals",
        "after loading: the module runs in the host's toolkit, no second one",
        "after loading: the host's assert handler is kept",
        "after the scenario: the module runs in the host's toolkit, no second one",
        "after the scenario: the host's assert handler is kept",
        dialog + ": the editor's rectangle is 499 x 669",
        dialog + ": first open: the editor is 499 x 669",
        dialog + ": first open: the editor paints its whole rectangle",
        dialog + ": first open: the bottom and right edges are painted",
        dialog + ": a click past the about screen reaches the editor",
        dialog + ": first close: nothing of the editor is left inside",
        dialog + ": in a new dialog after the host deleted the open one: the editor is 499 x 669",
        dialog + ": in a new dialog after the host deleted the open one: the editor paints its whole rectangle",
    };
    for (int i = 1; i <= reopenings; ++i) {
        std::string const when = dialog + ": reopening " + std::to_string(i);
        checks.push_back(when + ": the editor is 499 x 669");
        checks.push_back(when + ": the editor paints its whole rectangle");
        checks.push_back(when + ": nothing of the editor is left inside");
    }
    return checks;
}

// The two dialogs of the host: the effect dialog is modal (its grab keeps
// input from every other top-level window), the realtime panel modeless.
// In both the editor opens at its size, paints every pixel, takes a click,
// leaves nothing behind on close, and reopens; in the modal one a long drag
// of a waveform point keeps the other controls shown, and a point held still
// stops the repaints.
TEST(WxHostEditor, InAModalDialog)
{
    std::vector<std::string> command = hostCommand("modal", kHostLoad);
    command.insert(command.end(), {"--reopen", "3", "--drag-ms", "3000"});
    HostRun const run = runChild(command);
    expectHostPassed(run);
    std::vector<std::string> checks = editorChecks("modal dialog", 3);
    checks.push_back("modal dialog: 3.0 s into a drag: the waveform buttons and menus still show");
    checks.push_back("modal dialog: 3.0 s into a drag: the information line shows the read-out");
    checks.push_back("modal dialog: a point held still for 1 s: the host's window repaints at most 5 times");
    expectChecks(run, checks);
}

TEST(WxHostEditor, InAModelessDialog)
{
    std::vector<std::string> command = hostCommand("modeless", kHostLoad);
    command.insert(command.end(), {"--reopen", "3"});
    HostRun const run = runChild(command);
    expectHostPassed(run);
    expectChecks(run, editorChecks("modeless dialog", 3));
}

// A light window manager on the test's display, started and ended by the
// test (by its own process id); the wx host's windows are then framed, and
// the toolkit learns the frames' border sizes from them.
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

    // True once the manager announces itself on the root window.
    bool waitUntilRunning()
    {
        Display* const display = XOpenDisplay(nullptr);
        if (display == nullptr) {
            return false;
        }
        Atom const check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        bool running = false;
        for (int i = 0; i < 200 && !running; ++i) {
            Atom type = 0;
            int format = 0;
            unsigned long count = 0, remaining = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type, &format,
                                   &count, &remaining, &data) == Success &&
                count == 1) {
                running = true;
            }
            if (data != nullptr) {
                XFree(data);
            }
            if (!running) {
                int status = 0;
                if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
                    m_pid = -1;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        XCloseDisplay(display);
        return running;
    }

private:
    pid_t m_pid = -1;
};

// On a desktop with a window manager the editor is still exactly 499 x 669
// and paints all of it, in both dialogs.
TEST(WxHostEditor, UnderAWindowManager)
{
    WindowManager manager;
    ASSERT_TRUE(manager.waitUntilRunning()) << "openbox (scripts/setup-deps.sh installs it) did not start";
    for (char const* dialog : {"modal", "modeless"}) {
        std::vector<std::string> command = hostCommand(dialog, kHostLoad);
        command.insert(command.end(), {"--reopen", "2"});
        HostRun const run = runChild(command);
        expectHostPassed(run);
        expectChecks(run, editorChecks(std::string(dialog) + " dialog", 2));
    }
}

} // namespace
