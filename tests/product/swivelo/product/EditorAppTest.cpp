// The editor process's checks, without starting the toolkit: the command
// line, the control socket on descriptor 3 and the host's process descriptor
// on 4 at start, and an attaching instance's socket and shared state.

#include "product/swivelo/product/EditorApp.h"

#include "wrapper/channel/SharedEditorState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using hx::EditorApp;

// One command line, whether parseArguments should accept it, and the parent pid it should then
// yield.
struct ArgumentCase
{
    std::vector<char const*> argv;
    bool accepted;
    long parentPid;
};

TEST(EditorAppStartTest, TheCommandLineNeedsTheHostsProcessAndNothingElse)
{
    // Only "--parent-pid" followed by a positive decimal that fits is accepted; zero, a sign,
    // trailing characters, a 20-digit value beyond the range of long, a missing value, an extra
    // argument and the parent-death option are all refused.
    ArgumentCase const cases[] = {
        {{"swivelo-editor", "--parent-pid", "1234"}, true, 1234},
        {{"swivelo-editor", "--parent-pid", "1"}, true, 1},
        {{"swivelo-editor"}, false, 0},
        {{"swivelo-editor", "--parent-pid"}, false, 0},
        {{"swivelo-editor", "--parent-pid", "0"}, false, 0},
        {{"swivelo-editor", "--parent-pid", "-4"}, false, 0},
        {{"swivelo-editor", "--parent-pid", "12x"}, false, 0},
        {{"swivelo-editor", "--parent-pid", "99999999999999999999"}, false, 0},
        {{"swivelo-editor", "--parent-pid", "12", "--verbose"}, false, 0},
        // The editor is no longer the host's child: the parent-death signal
        // would name the intermediate process that started it.
        {{"swivelo-editor", "--parent-pid", "77", "--die-with-parent"}, false, 0},
        {{"swivelo-editor", "--die-with-parent"}, false, 0},
    };
    for (ArgumentCase const& c : cases) {
        EditorApp::Options options;
        std::string error;
        bool const accepted = EditorApp::parseArguments(static_cast<int>(c.argv.size()), c.argv.data(), options, error);
        std::string line;
        // Starts at 1 to skip the program's name, so a failure names its case as, for example, "
        // --parent-pid 12x".
        for (std::size_t i = 1; i < c.argv.size(); ++i) {
            line += std::string(" ") + c.argv[i];
        }
        EXPECT_EQ(accepted, c.accepted) << line;
        // Only an accepted line is checked for its pid; a refused one must leave a message in
        // error.
        if (accepted) {
            EXPECT_EQ(options.parentPid, c.parentPid) << line;
        } else {
            EXPECT_FALSE(error.empty()) << line;
        }
    }
}

// Calls pidfd_open through syscall, so it returns -1 when the kernel refuses.
int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

TEST(EditorAppStartTest, OnlyTheHostsProcessDescriptorIsTheHost)
{
    // A child that ended and was reaped: its descriptor names no process.
    pid_t const child = fork();
    // The child ends at once; only the fork's return value tells the parent from the child.
    if (child == 0) {
        _exit(0);
    }
    ASSERT_GT(child, 0);
    // Opened before waitpid: once the child is reaped, its pid can no longer be opened, but a
    // descriptor taken before still names it.
    int const endedFd = openProcessDescriptor(child);
    ASSERT_GE(endedFd, 0);
    int status = 0;
    // Reaping the child makes endedFd a descriptor of a process that has ended.
    ASSERT_EQ(waitpid(child, &status, 0), child);

    int const ownFd = openProcessDescriptor(getpid());
    int const initFd = openProcessDescriptor(1);
    ASSERT_GE(ownFd, 0);
    ASSERT_GE(initFd, 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);

    using HostProcess = EditorApp::HostProcess;
    struct Case
    {
        char const* what;
        int fd;
        long pid;
        HostProcess expected;
    };
    // kRunning needs a process descriptor whose process is the pid given; a mismatched pid,
    // another process, a pipe or -1 is kRefused, and the reaped child is kEnded.
    Case const cases[] = {
        {"the host's", ownFd, getpid(), HostProcess::kRunning},
        {"another process's", initFd, getpid(), HostProcess::kRefused},
        {"the host's, for another host", ownFd, 1, HostProcess::kRefused},
        {"a pipe", pipeEnds[0], getpid(), HostProcess::kRefused},
        {"none", -1, getpid(), HostProcess::kRefused},
        {"of an ended host", endedFd, child, HostProcess::kEnded},
    };
    for (Case const& c : cases) {
        std::string error;
        EXPECT_EQ(EditorApp::checkHostProcess(c.fd, c.pid, error), c.expected) << c.what;
        // An ended host is not an error, so error stays empty for every result but kRefused.
        EXPECT_EQ(error.empty(), c.expected != HostProcess::kRefused) << c.what << ": " << error;
    }
    for (int fd : {endedFd, ownFd, initFd, pipeEnds[0], pipeEnds[1]}) {
        close(fd);
    }
}

TEST(EditorAppStartTest, OnlyAPacketSocketIsTheChannel)
{
    int packet[2];
    int stream[2];
    int pipeEnds[2];
    // Of the three kinds, only the SOCK_SEQPACKET pair should pass.
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, packet), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, stream), 0);
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::string error;
    EXPECT_TRUE(EditorApp::isChannelSocket(packet[0], error));
    EXPECT_FALSE(EditorApp::isChannelSocket(stream[0], error));
    EXPECT_FALSE(EditorApp::isChannelSocket(pipeEnds[0], error));
    EXPECT_FALSE(EditorApp::isChannelSocket(-1, error));
    // error is never cleared between calls, so this only shows that some refusal wrote to it.
    EXPECT_FALSE(error.empty());
    for (int fd : {packet[0], packet[1], stream[0], stream[1], pipeEnds[0], pipeEnds[1]}) {
        close(fd);
    }
}

// A memory file of `bytes` bytes, initialised as the effect does when
// `initialise`.
int makeStateFile(std::size_t bytes, bool initialise)
{
    // ftruncate sets the length and zero-fills it; any failure gives -1.
    int const fd = memfd_create("swivelo-test-state", MFD_CLOEXEC);
    if (fd < 0 || ftruncate(fd, static_cast<off_t>(bytes)) != 0) {
        return -1;
    }
    // Only a file large enough for the whole state gets a header, so a full-size file left all
    // zeros is the "no header" case.
    if (initialise && bytes >= sizeof(hx::SharedEditorState)) {
        void* memory = mmap(nullptr, sizeof(hx::SharedEditorState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        if (memory == MAP_FAILED) {
            return -1;
        }
        hx::SharedEditorState* state = static_cast<hx::SharedEditorState*>(memory);
        state->initialize();
        // A known value at index 7 lets the test check that the mapping reaches the file's
        // contents.
        state->storeValue(7, 0.25f);
        munmap(memory, sizeof(hx::SharedEditorState));
    }
    return fd;
}

TEST(EditorAppStartTest, TheSharedStateIsMappedOnlyWhenLargeEnoughAndValid)
{
    std::size_t const size = sizeof(hx::SharedEditorState);
    struct Case
    {
        char const* what;
        std::size_t bytes;
        bool initialise;
        bool accepted;
    };
    Case const cases[] = {
        {"the effect's state", size, true, true},   {"rounded up to a page", (size + 4095) / 4096 * 4096, true, true},
        {"one byte short", size - 1, false, false}, {"empty", 0, false, false},
        {"no header", size, false, false},
    };
    for (Case const& c : cases) {
        int const fd = makeStateFile(c.bytes, c.initialise);
        ASSERT_GE(fd, 0) << c.what;
        std::string error;
        hx::SharedEditorState* const state = EditorApp::mapSharedState(fd, error);
        EXPECT_EQ(state != nullptr, c.accepted) << c.what << ": " << error;
        if (state != nullptr) {
            // Read back through the mapping that mapSharedState returned.
            EXPECT_EQ(state->loadValue(7), 0.25f) << c.what;
            munmap(state, size);
        } else {
            EXPECT_FALSE(error.empty()) << c.what;
        }
        close(fd);
    }
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    std::string error;
    // A pipe cannot be mapped, so the result must be null.
    EXPECT_EQ(EditorApp::mapSharedState(pipeEnds[0], error), nullptr);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

} // namespace
