// The editor process's start and end as the effect makes them, in hosts set
// up the unusual ways real ones are: a thread that takes signals while it
// checks the editor, standard streams closed before the effect makes its
// descriptors, a host that is a child subreaper, a seccomp policy that
// refuses waitid on a pidfd and close_range. The program started is the
// fake editor (tests/wrapper/vst/fakeeditor), which reports what it was
// started with. A host's process state that a test cannot undo (closed
// standard streams, a subreaper, a seccomp filter) lives in a child process
// of its own (a death test, re-executed), whose exit code tells the result
// and whose standard error says why.
//
// Also the effect's log line: never waiting on a pipe that another writer
// fills between the line's checks and its write.

#include "product/swivelo/product/Plugin.h"
#include "shared/Globals.h"
#include "support/FakeEditorLink.h"
#include "support/FakeHost.h"
#include "support/ProcessCensus.h"
#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/DetachedSpawn.h"
#include "wrapper/vst/EditorProcess.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/EffectLog.h"
#include "wrapper/vst/VstPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <future>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <ostream>
#include <pthread.h>
#include <random>
#include <string>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef P_PIDFD
#define P_PIDFD 3
#endif
#ifndef SYS_close_range
#define SYS_close_range 436
#endif

extern char** environ;

namespace {

using hxtest::FakeEditorLink;
using hxtest::FakeHost;
using hxtest::ProcessCensus;

constexpr std::uintptr_t kWindow = 0x1234;
constexpr std::chrono::seconds kBound{10};
// The fake editor's report of a signal set with none in it.
char const* const kNoSignals = "0000000000000000";

// A check inside a child process: what failed goes to a copy of the child's
// standard error taken before the test closes or moves it, and the exit
// code is the verdict.
class ChildChecks
{
public:
    ChildChecks()
        : m_report(fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 100))
    {
    }
    bool check(bool holds, std::string const& what)
    {
        if (!holds) {
            std::string const line = what + "\n";
            if (::write(m_report, line.data(), line.size()) < 0) {
                m_failed = true;
            }
            m_failed = true;
        }
        return holds;
    }
    [[noreturn]] void finish() { std::_Exit(m_failed ? 1 : 0); }

private:
    int m_report;
    bool m_failed = false;
};

std::string describeFd(int fd)
{
    char target[256] = {};
    ssize_t const length = readlink(("/proc/self/fd/" + std::to_string(fd)).c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string("?");
}

std::atomic<unsigned long> s_handledSignals(0);

void countSignal(int)
{
    s_handledSignals.fetch_add(1, std::memory_order_relaxed);
}

// A signal with a handler (SA_RESTART, as most hosts install theirs),
// arriving on the checking thread at a high rate, interrupts the zero-timeout
// poll of the editor's pidfd: an interruption is no end, and the editor
// runs on, the same process throughout.
TEST(EditorProcessStartTest, SignalsOnTheCheckingThreadNeverEndARunningEditor)
{
    FakeEditorLink link;
    hx::EditorProcess process;
    std::string why;
    ASSERT_TRUE(process.start(SWIVELO_FAKE_EDITOR, &why)) << why;
    pid_t const editor = process.pid();

    struct sigaction handler = {};
    handler.sa_handler = countSignal;
    handler.sa_flags = SA_RESTART;
    sigemptyset(&handler.sa_mask);
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGUSR1, &handler, &previous), 0);
    s_handledSignals = 0;
    pthread_t const checker = pthread_self();
    std::atomic<bool> checking(true);
    std::thread sender([&checking, checker]() {
        while (checking.load()) {
            pthread_kill(checker, SIGUSR1);
        }
    });
    // Checks go on until both many checks and many signals have been made,
    // however the two threads are scheduled: on a loaded machine under a
    // thread sanitizer, which delivers signals late, that took over 10 s.
    constexpr int kChecks = 20000;
    constexpr unsigned long kSignals = 2000;
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int checks = 0;
    bool same = true;
    while ((checks < kChecks || s_handledSignals.load() < kSignals) && std::chrono::steady_clock::now() < deadline) {
        if (!process.isRunning() || process.pid() != editor) {
            same = false;
            break;
        }
        ++checks;
    }
    checking = false;
    sender.join();
    // Ignoring it drops one still pending; then the test's own disposition.
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR1, &ignore, nullptr);
    sigaction(SIGUSR1, &previous, nullptr);

    EXPECT_TRUE(same) << "taken for ended after " << checks << " checks";
    EXPECT_GE(s_handledSignals.load(), kSignals) << "the signals did not reach the checking thread";
    char const state = ProcessCensus::processState(editor);
    EXPECT_TRUE(state != 0 && state != 'Z') << "the editor was ended";
    EXPECT_TRUE(process.isRunning());
    EXPECT_EQ(process.pid(), editor);
    process.stop();
}

// One instance made as a host makes it, closed with effClose.
struct Instance
{
    Instance()
    {
        hx::Globals* const globals = new hx::Globals();
        plugin = new hx::VstPlugin(globals, new hx::Plugin(globals), FakeHost::callback(), SWIVELO_FAKE_EDITOR);
        effect = plugin->getAeffect();
    }
    intptr_t dispatch(int32_t opcode, intptr_t value = 0, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, value, ptr, 0.0f);
    }
    void close() { dispatch(hx::effClose); }

    hx::VstPlugin* plugin;
    hx::AEffect* effect;
};

// A host started with 0, 1 and 2 closed: its instances' shared memories,
// the editor's sockets and pidfds all take numbers from 3 on, so the
// effect's own line on "standard error" lands nowhere instead of on an
// instance's shared state, and every editor still finds its state valid.
void hostWithoutStandardStreams()
{
    ChildChecks checks;
    FakeHost host;
    FakeEditorLink link;
    close(STDIN_FILENO);
    close(STDOUT_FILENO);
    close(STDERR_FILENO);

    constexpr int kInstances = 3;
    std::vector<Instance> instances(kInstances);
    for (int i = 0; i < kInstances; ++i) {
        checks.check(instances[static_cast<std::size_t>(i)].dispatch(hx::effEditOpen, 0,
                                                                     reinterpret_cast<void*>(kWindow + i)) == 1,
                     "an editor did not open");
    }
    for (Instance& instance : instances) {
        instance.dispatch(hx::effEditIdle);
    }
    for (int fd = 0; fd <= 2; ++fd) {
        checks.check(fcntl(fd, F_GETFD) < 0, "descriptor " + std::to_string(fd) + " is " + describeFd(fd));
    }
    checks.check(!hx::EffectLog::line("a line with standard error closed."), "a line went somewhere");
    for (Instance& instance : instances) {
        checks.check(instance.plugin->getEditorState()->state().isValid(), "a shared state was overwritten");
    }
    for (int i = 0; i < kInstances; ++i) {
        if (checks.check(link.accept(), "an editor session did not come")) {
            checks.check(link.hello().stateValid, "an editor found its state invalid");
            checks.check(link.nextEvent() == "open " + std::to_string(kWindow + i) + " 1", "an open went amiss");
        }
    }
    for (Instance& instance : instances) {
        instance.close();
    }
    checks.finish();
}

TEST(EditorProcessStartTest, WithTheStandardStreamsClosedTheEffectKeepsOffTheirNumbers)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(hostWithoutStandardStreams(), ::testing::ExitedWithCode(0), "");
}

#if defined(__x86_64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr std::uint32_t kAuditArch = AUDIT_ARCH_AARCH64;
#endif

// A policy as strict as some sandboxes', or an older kernel's: waitid on a
// pidfd refused (EINVAL, as Linux 5.3 answers), close_range unknown.
bool refusePidfdWaitAndCloseRange(ChildChecks& checks)
{
    sock_filter program[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_close_range, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | ENOSYS),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, SYS_waitid, 0, 3),
        // The first argument's low half (little-endian), the id type.
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args[0])),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, P_PIDFD, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog const filter{static_cast<unsigned short>(sizeof program / sizeof program[0]), program};
    if (!checks.check(prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
                          syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0,
                      std::string("no seccomp filter: ") + std::strerror(errno))) {
        return false;
    }
    siginfo_t info{};
    bool const waitRefused = syscall(SYS_waitid, P_PIDFD, 0, &info, WEXITED | WNOHANG, nullptr) != 0 && errno == EINVAL;
    bool const closeRefused = syscall(SYS_close_range, 1000, 1000, 0) != 0 && errno == ENOSYS;
    return checks.check(waitRefused && closeRefused, "the filter does not hold");
}

// Starts an editor and hands it one instance's state, whose socket goes
// into sockets (the session lasts as long as it is open); its hello, or an
// empty pid when any of it failed.
FakeEditorLink::Hello startEditor(ChildChecks& checks, hx::EditorProcess& process, FakeEditorLink& link,
                                  hx::EditorStateWriter& state, std::vector<int>& sockets)
{
    // Each call before its message: the reason is in why only once it returned.
    std::string why;
    bool const started = process.start(SWIVELO_FAKE_EDITOR, &why);
    if (!checks.check(started, "no start: " + why)) {
        return FakeEditorLink::Hello();
    }
    bool refusing = false;
    int const socket = process.attach(state.fileDescriptor(), &refusing, &why);
    if (!checks.check(socket >= 0, "no attach: " + why)) {
        return FakeEditorLink::Hello();
    }
    sockets.push_back(socket);
    if (!checks.check(link.accept(), "the editor did not come")) {
        return FakeEditorLink::Hello();
    }
    return link.hello();
}

std::string childrenText()
{
    std::string text;
    for (pid_t const child : ProcessCensus::children()) {
        text += " " + std::to_string(child) + ProcessCensus::processState(child);
    }
    return text.empty() ? " none" : text;
}

// A host that is a child subreaper, optionally under the policy above:
// whatever the editor's start leaves reaches this process as its child, so
// its children show every zombie left. Only the running editor may be one.
void subreaperHost(bool refusing)
{
    ChildChecks checks;
    checks.check(prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) == 0, "no subreaper");
    if (refusing && !refusePidfdWaitAndCloseRange(checks)) {
        checks.finish();
    }
    // What the host holds: a descriptor open across exec, high up; blocked,
    // ignored and handled signals.
    int const held = dup2(STDOUT_FILENO, 900);
    checks.check(held == 900 && (fcntl(held, F_GETFD) & FD_CLOEXEC) == 0, "no descriptor held");
    sigset_t blocked;
    sigemptyset(&blocked);
    sigaddset(&blocked, SIGUSR1);
    sigaddset(&blocked, SIGRTMIN + 2);
    pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGUSR2, &ignore, nullptr);
    struct sigaction handled = {};
    handled.sa_handler = countSignal;
    sigaction(SIGRTMIN + 3, &handled, nullptr);

    FakeEditorLink link;
    hx::EditorStateWriter state;
    hx::EditorProcess process;
    std::vector<int> sockets;

    FakeEditorLink::Hello const first = startEditor(checks, process, link, state, sockets);
    checks.check(first.fds == "0,1,2,3,4", "the editor got descriptors " + first.fds);
    checks.check(first.blockedSignals == kNoSignals && first.ignoredSignals == kNoSignals,
                 "the editor got blocked signals " + first.blockedSignals + ", ignored " + first.ignoredSignals);
    checks.check(first.stateValid, "the editor found its state invalid");
    checks.check(ProcessCensus::children() == std::vector<pid_t>{first.pid},
                 "the subreaper's children besides the editor:" + childrenText());

    // It ends by itself; the end noticed collects it.
    link.command("exit");
    checks.check(ProcessCensus::waitUntilEnded(first.pid), "the editor did not end");
    checks.check(!process.isRunning(), "an ended editor runs");
    checks.check(ProcessCensus::children().empty(), "after the editor ended, children:" + childrenText());

    // It is stopped; once it has ended, the next call collects it.
    FakeEditorLink::Hello const second = startEditor(checks, process, link, state, sockets);
    process.stop();
    checks.check(ProcessCensus::waitUntilEnded(second.pid), "the stopped editor did not end");
    process.collect();
    checks.check(ProcessCensus::children().empty(), "after the editor was stopped, children:" + childrenText());

    // A program that cannot be executed: neither it nor the intermediate
    // process is left.
    char const* const missing = "/nonexistent/swivelo-editor";
    char const* const argv[] = {missing, nullptr};
    hx::DetachedSpawn::Result const failed =
        hx::DetachedSpawn::start(missing, const_cast<char* const*>(argv), environ, nullptr, 0);
    checks.check(failed.error == ENOENT && failed.pidFd < 0,
                 "a missing program: " + std::string(std::strerror(failed.error)));
    checks.check(ProcessCensus::children().empty(), "after a failed start, children:" + childrenText());
    for (int socket : sockets) {
        close(socket);
    }
    checks.finish();
}

class EditorProcessSubreaperTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(EditorProcessSubreaperTest, NoZombieIsLeftAndTheEditorGetsOnlyItsDescriptorsAndNoSignalState)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(subreaperHost(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(Kernel, EditorProcessSubreaperTest, ::testing::Bool(),
                         [](::testing::TestParamInfo<bool> const& info) {
                             return info.param ? std::string("PidfdWaitAndCloseRangeRefused")
                                               : std::string("Unrestricted");
                         });

// What the host has on one of its standard streams' numbers when it starts
// an editor: a pipe of its own, nothing, or a descriptor the editor's exec
// would close.
enum class Stream
{
    kOpen,
    kClosed,
    kCloseOnExec,
};

struct HostStreams
{
    char const* name;
    Stream streams[3];
};

void PrintTo(HostStreams const& host, std::ostream* out)
{
    *out << host.name;
}

bool sameFile(struct stat const& a, struct stat const& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Once the editor has taken a session (a socket and a shared state from the
// effect, a connection to the test), each of its 0 to 2 is the host's own
// file where the host has one open, and /dev/null where the host's is
// closed or close-on-exec: never one of the editor's own descriptors, which
// would take in what it writes on its standard output or error.
void hostWithStandardStreams(HostStreams const& host)
{
    ChildChecks checks;
    FakeEditorLink link;
    hx::EditorStateWriter state;
    int hostPipe[2];
    checks.check(pipe2(hostPipe, O_CLOEXEC) == 0, "no pipe");
    for (int fd = 0; fd <= 2; ++fd) {
        switch (host.streams[fd]) {
        case Stream::kOpen:
            dup2(hostPipe[1], fd);
            break;
        case Stream::kClosed:
            close(fd);
            break;
        case Stream::kCloseOnExec:
            dup3(hostPipe[1], fd, O_CLOEXEC);
            break;
        }
    }

    hx::EditorProcess process;
    std::vector<int> sockets;
    FakeEditorLink::Hello const hello = startEditor(checks, process, link, state, sockets);
    checks.check(hello.fds == "0,1,2,3,4", "the editor started with descriptors " + hello.fds);
    struct stat devNull
    {
    };
    checks.check(stat("/dev/null", &devNull) == 0, "no /dev/null");
    for (int fd = 0; fd <= 2 && hello.pid > 0; ++fd) {
        std::string const path = "/proc/" + std::to_string(hello.pid) + "/fd/" + std::to_string(fd);
        char target[256] = {};
        ssize_t const length = readlink(path.c_str(), target, sizeof target - 1);
        std::string const what = "the editor's descriptor " + std::to_string(fd) + " is " +
                                 (length > 0 ? std::string(target, static_cast<std::size_t>(length)) : "closed");
        struct stat editorFile
        {
        };
        bool const open = stat(path.c_str(), &editorFile) == 0;
        if (host.streams[fd] == Stream::kOpen) {
            struct stat hostFile
            {
            };
            checks.check(open && fstat(hostPipe[1], &hostFile) == 0 && sameFile(editorFile, hostFile),
                         what + ", not the host's");
        } else {
            checks.check(open && S_ISCHR(editorFile.st_mode) && sameFile(editorFile, devNull), what);
        }
    }
    process.stop();
    for (int socket : sockets) {
        close(socket);
    }
    checks.finish();
}

class EditorProcessStandardStreamsTest : public ::testing::TestWithParam<HostStreams>
{
};

TEST_P(EditorProcessStandardStreamsTest, TheEditorGetsDevNullWhereTheHostHasNone)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(hostWithStandardStreams(GetParam()), ::testing::ExitedWithCode(0), "");
}

INSTANTIATE_TEST_SUITE_P(
    Host, EditorProcessStandardStreamsTest,
    ::testing::Values(HostStreams{"AllClosed", {Stream::kClosed, Stream::kClosed, Stream::kClosed}},
                      HostStreams{"InputClosed", {Stream::kClosed, Stream::kOpen, Stream::kOpen}},
                      HostStreams{"OutputAndErrorClosed", {Stream::kOpen, Stream::kClosed, Stream::kClosed}},
                      HostStreams{"ErrorClosed", {Stream::kOpen, Stream::kOpen, Stream::kClosed}},
                      HostStreams{"OutputCloseOnExec", {Stream::kOpen, Stream::kCloseOnExec, Stream::kOpen}}),
    [](::testing::TestParamInfo<HostStreams> const& info) { return std::string(info.param.name); });

// Standard error a pipe of one page, written blocking by the host, that a
// writer of its own fills at a random moment while the line runs (between
// the line's readiness check and its write, now and then); nobody reads it
// until the line has returned. A line that waited for room would wait for
// ever; every one returns, written or dropped.
TEST(EffectLogTest, ALineNeverWaitsForAPipeAnotherWriterFills)
{
    int ends[2];
    ASSERT_EQ(pipe2(ends, O_CLOEXEC), 0);
    long const capacity = fcntl(ends[1], F_SETPIPE_SZ, 1);
    ASSERT_GT(capacity, 0);
    ASSERT_EQ(fcntl(ends[0], F_SETFL, O_NONBLOCK), 0);
    int const filler = open(("/proc/self/fd/" + std::to_string(ends[1])).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(filler, 0);
    int const savedError = dup(STDERR_FILENO);
    ASSERT_GE(savedError, 0);
    ASSERT_EQ(dup2(ends[1], STDERR_FILENO), STDERR_FILENO);
    char drained[4096];
    auto const drain = [&]() {
        while (::read(ends[0], drained, sizeof drained) > 0) {}
    };

    // How long a line into an empty pipe takes here: the writer's moments
    // spread over twice that, so that it comes before, during and after.
    constexpr int kTimedLines = 200;
    std::chrono::steady_clock::duration timed{};
    for (int i = 0; i < kTimedLines; ++i) {
        drain();
        auto const started = std::chrono::steady_clock::now();
        hx::EffectLog::line("timed %d", i);
        timed += std::chrono::steady_clock::now() - started;
    }
    long const spreadNs = 2 * std::chrono::duration_cast<std::chrono::nanoseconds>(timed).count() / kTimedLines;

    constexpr int kRounds = 5000;
    std::atomic<int> round(0);
    std::atomic<int> filled(0);
    std::atomic<bool> done(false);
    std::thread writer([&]() {
        std::mt19937 random(12345);
        std::uniform_int_distribution<long> delayNs(0, spreadNs);
        std::vector<char> const chunk(static_cast<std::size_t>(capacity), 'x');
        int seen = 0;
        while (!done.load()) {
            int const now = round.load();
            if (now == seen) {
                continue;
            }
            seen = now;
            auto const moment = std::chrono::steady_clock::now() + std::chrono::nanoseconds(delayNs(random));
            while (std::chrono::steady_clock::now() < moment) {}
            while (::write(filler, chunk.data(), chunk.size()) > 0) {}
            filled.store(now);
        }
    });
    std::future<int> lines = std::async(std::launch::async, [&]() {
        int written = 0;
        for (int i = 1; i <= kRounds; ++i) {
            drain();
            round.store(i);
            written += hx::EffectLog::line("round %d", i) ? 1 : 0;
            while (filled.load() != i) {}
        }
        return written;
    });
    bool const returned = lines.wait_for(kBound) == std::future_status::ready;
    done = true;
    dup2(savedError, STDERR_FILENO);
    close(savedError);
    if (!returned) {
        ADD_FAILURE() << "a line waited on a full standard error";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    writer.join();
    int const written = lines.get();
    // Both outcomes came, so the writer's moments covered the line's.
    EXPECT_GT(written, 0) << "no line went into an empty pipe";
    EXPECT_LT(written, kRounds) << "no line met a full pipe";
    for (int fd : {ends[0], ends[1], filler}) {
        close(fd);
    }
}

} // namespace
