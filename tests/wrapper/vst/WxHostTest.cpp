// Swivelo.so in a host that runs wxWidgets itself and loads plug-ins with
// RTLD_DEEPBIND: the wx test host (tests/support/wxhost), started as a child
// process, drives the module from its own main loop and prints one line per
// check. These tests start it, read its lines and check what it left behind:
// chunks exchanged with an instance loaded normally in this process, and
// that its main loop ended by itself once its last window closed.

#include "support/TestHost.h"
#include "support/VstModule.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Xlib last: its macros clash with the test framework's names.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

using hxtest::TestHost;
using hxtest::VstModule;

// Bounds for a child that hangs (a main loop that never ends): far above
// what a run takes (a few seconds).
constexpr int kChildSeconds = 90;

struct HostRun
{
    bool exited = false;
    int status = -1;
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

// Starts a program with arguments, collects standard output and error until
// it ends, and kills it (by its own id) when it is still running after
// kChildSeconds.
HostRun runChild(std::vector<std::string> const& arguments)
{
    HostRun run;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return run;
    }
    pid_t const pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        std::vector<char*> argv;
        for (std::string const& a : arguments) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(pipeEnds[1]);
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kChildSeconds);
    bool killed = false;
    for (;;) {
        pollfd fd{pipeEnds[0], POLLIN, 0};
        int const ready = poll(&fd, 1, 200);
        if (ready > 0) {
            char buffer[4096];
            ssize_t const n = read(pipeEnds[0], buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            run.output.append(buffer, static_cast<std::size_t>(n));
        }
        if (!killed && std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            killed = true;
        }
    }
    close(pipeEnds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    run.exited = !killed && WIFEXITED(status);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::size_t start = 0;
    while (start < run.output.size()) {
        std::size_t const end = run.output.find('\n', start);
        run.lines.push_back(run.output.substr(start, end == std::string::npos ? std::string::npos : end - start));
        start = end == std::string::npos ? run.output.size() : end + 1;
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

std::vector<unsigned char> readFile(std::string const& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeFile(std::string const& path, std::vector<unsigned char> const& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<char const*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string scratch(std::string const& name)
{
    char const* const dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/swivelo-wxhost-" + std::to_string(getpid()) + "-" + name;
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

class WxHostTable : public ::testing::TestWithParam<std::string>
{
};

// The host-level table inside the wx host, the module loaded deep-bound (as
// the wx-based editor we met loads plug-ins) or normally; chunks cross with
// an instance this process loads normally, byte for byte both ways.
TEST_P(WxHostTable, RunsInTheHostsToolkitAndChunksCrossByteForByte)
{
    if (GetParam() != "normal" && std::string(kHostLoad) == "normal") {
        GTEST_SKIP() << "the sanitizer runtimes refuse RTLD_DEEPBIND";
    }
    VstModule module(SWIVELO_PLUGIN_MODULE);
    ASSERT_TRUE(module.isLoaded()) << module.error();
    TestHost normal(module);
    ASSERT_NE(normal.effect(), nullptr);
    normal.start();
    normal.dispatch(hx::effSetProgram, 0, 9);
    normal.setParameter(4, 1.0f);
    normal.setParameter(5, 0.8f);
    normal.setParameter(40, 0.2f);
    std::vector<unsigned char> const bank = normal.getChunk(false);
    ASSERT_EQ(bank.size(), 40388u);

    std::string const in = scratch("in.fxb"), out = scratch("out.fxb"), own = scratch("own.fxb");
    writeFile(in, bank);
    std::vector<std::string> command = hostCommand("table", GetParam());
    command.insert(command.end(), {"--chunk-in", in, "--chunk-out", out, "--own-chunk-out", own});
    HostRun const run = runChild(command);
    expectHostPassed(run);
    expectChecks(run,
                 {"the host holds its own copies of the toolkit's globals",
                  "after loading: the module runs in the host's toolkit, no second one",
                  "after loading: the host's assert handler is kept", "identity record", "identity strings",
                  "parameter names", "parameters bounded and kept", "sixteen named programs",
                  "chunks round trip byte for byte", "the first four calls pass through bit for bit",
                  "processing pans by the pan law", "automation during processing keeps the output finite and bounded",
                  "a bank from a normally loaded instance is accepted"});
    EXPECT_EQ(readFile(out), bank) << "the bank came back changed";

    std::vector<unsigned char> const theirs = readFile(own);
    ASSERT_EQ(theirs.size(), 40388u);
    EXPECT_EQ(normal.setChunk(theirs, false), 1);
    EXPECT_EQ(normal.getChunk(false), theirs) << "the deep-bound instance's bank, with its edits, crosses";
    EXPECT_NE(theirs, bank);
    std::remove(in.c_str());
    std::remove(out.c_str());
    std::remove(own.c_str());
}

INSTANTIATE_TEST_SUITE_P(Loading, WxHostTable, ::testing::Values("deepbind", "normal"),
                         [](::testing::TestParamInfo<std::string> const& info) {
                             return info.param == "deepbind" ? std::string("DeepBind") : std::string("Normal");
                         });

std::vector<std::string> editorChecks(std::string const& dialog, int reopenings)
{
    std::vector<std::string> checks = {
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
// of a waveform point keeps the other controls shown.
TEST(WxHostEditor, InAModalDialog)
{
    std::vector<std::string> command = hostCommand("modal", kHostLoad);
    command.insert(command.end(), {"--reopen", "3", "--drag-ms", "3000"});
    HostRun const run = runChild(command);
    expectHostPassed(run);
    std::vector<std::string> checks = editorChecks("modal dialog", 3);
    checks.push_back("modal dialog: 3.0 s into a drag: the waveform buttons and menus still show");
    checks.push_back("modal dialog: 3.0 s into a drag: the information line shows the read-out");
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
