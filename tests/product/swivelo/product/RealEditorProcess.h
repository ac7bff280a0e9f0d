#pragma once

// The editor process started as the effect starts it: its end of the
// control socket (a packet socket) and the host's process descriptor (the
// test stands in for the host, or a helper child of the test does) on the
// descriptors EditorDescriptors names, the effect's arguments, and here also
// its standard error on a pipe, so a test can read what it says. Each
// instance attaches with an Attach record on the control socket carrying its
// own socket and its shared state (a memory file), and talks on its own
// socket from then on.

#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorDescriptors.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hxtest {

// The shared state in a memory file, mapped here as the effect maps it.
class SharedStateFile
{
public:
    SharedStateFile()
    {
        fd = memfd_create("swivelo-editor-test", MFD_CLOEXEC);
        if (fd >= 0 && ftruncate(fd, sizeof(hx::SharedEditorState)) == 0) {
            void* memory = mmap(nullptr, sizeof(hx::SharedEditorState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            if (memory != MAP_FAILED) {
                state = static_cast<hx::SharedEditorState*>(memory);
                state->initialize();
            }
        }
    }
    ~SharedStateFile()
    {
        if (state != nullptr) {
            munmap(state, sizeof(hx::SharedEditorState));
        }
        if (fd >= 0) {
            close(fd);
        }
    }
    SharedStateFile(SharedStateFile const&) = delete;
    SharedStateFile& operator=(SharedStateFile const&) = delete;

    int fd = -1;
    hx::SharedEditorState* state = nullptr;
};

// A process descriptor (close-on-exec); -1 when the kernel has none.
inline int openProcessDescriptor(pid_t pid)
{
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
}

// A stand-in host process: a child of the test that only waits, so that the
// test can end it while it keeps the effect's ends of the sockets itself. Made
// before the editor process, it holds none of the channel's descriptors.
class HelperHost
{
public:
    HelperHost()
    {
        pid = fork();
        if (pid == 0) {
            for (;;) {
                pause();
            }
        }
        if (pid > 0) {
            processFd = openProcessDescriptor(pid);
        }
    }
    ~HelperHost()
    {
        end();
        if (processFd >= 0) {
            close(processFd);
        }
    }
    HelperHost(HelperHost const&) = delete;
    HelperHost& operator=(HelperHost const&) = delete;

    // Ends the process and reaps it.
    void end()
    {
        if (pid > 0 && !m_ended) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            m_ended = true;
        }
    }

    pid_t pid = -1;
    int processFd = -1;

private:
    bool m_ended = false;
};

// Whether the other end of the descriptor (a socket or a pipe) has gone
// within the bound: the editor closed its copy.
inline bool seesTheOtherEndGo(int fd, int timeoutMs = 20000)
{
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // No events asked for: the end of the other side shows anyway.
        pollfd p{fd, 0, 0};
        if (::poll(&p, 1, 50) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
    }
}

// The effect's end of one instance's socket: the records the instance sends
// and those it receives, as the effect numbers and decodes them.
class SessionEnd
{
public:
    // Takes the descriptor. whileWaiting runs between looks at the socket
    // (it reads the process's standard error).
    SessionEnd(int fd, std::function<void()> whileWaiting)
        : effectEnd(fd)
        , m_whileWaiting(std::move(whileWaiting))
    {
    }
    ~SessionEnd() { closeEffectEnd(); }
    SessionEnd(SessionEnd const&) = delete;
    SessionEnd& operator=(SessionEnd const&) = delete;

    bool send(hx::EditorMessage const& message)
    {
        unsigned char bytes[hx::EditorMessage::BYTES];
        message.encode(bytes);
        return ::send(effectEnd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes);
    }
    bool open(std::uint64_t window) { return send(hx::EditorMessage::open(++m_sequence, window)); }
    bool closeEditor() { return send(hx::EditorMessage::close(++m_sequence)); }
    // The sequence number of the last record sent.
    std::uint32_t lastSent() const { return m_sequence; }

    // The next message from the editor within the bound, also kept in
    // `received`; false on none, or on a record the effect would refuse.
    bool receive(hx::EditorMessage& message, int timeoutMs = 20000)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (m_whileWaiting) {
                m_whileWaiting();
            }
            pollfd p{effectEnd, POLLIN, 0};
            int const ready = ::poll(&p, 1, 50);
            if (ready == 1) {
                break;
            }
            if (ready < 0 || std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
        }
        unsigned char bytes[64];
        std::int64_t sentAt = 0;
        ssize_t const length = receiveBytes(bytes, sizeof bytes, 0, sentAt);
        if (length <= 0 || hx::decodeFromEditor(bytes, static_cast<std::size_t>(length), message) !=
                               hx::EditorMessageError::kAccepted) {
            return false;
        }
        received.push_back(message);
        sentAtNs.push_back(sentAt);
        return true;
    }

    // Waits for a record of the type, skipping others; false when none comes.
    bool waitFor(hx::EditorMessage::Type type, hx::EditorMessage* found = nullptr)
    {
        hx::EditorMessage message;
        while (receive(message)) {
            if (message.type == type) {
                if (found != nullptr) {
                    *found = message;
                }
                return true;
            }
        }
        return false;
    }
    // Waits for the Closed that answers the last Close sent, skipping other
    // records; false when none comes.
    bool waitForClosed()
    {
        hx::EditorMessage closed;
        return waitFor(hx::EditorMessage::kClosed, &closed) && closed.answered == m_sequence;
    }
    // Reads every record until the end of file (the editor closed its end
    // of the socket); false when it does not come within the bound.
    bool waitForTheEnd(int timeoutMs = 20000)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            if (m_whileWaiting) {
                m_whileWaiting();
            }
            pollfd p{effectEnd, POLLIN, 0};
            if (::poll(&p, 1, 50) == 1) {
                unsigned char bytes[64];
                std::int64_t sentAt = 0;
                ssize_t const length = receiveBytes(bytes, sizeof bytes, MSG_DONTWAIT, sentAt);
                hx::EditorMessage message;
                if (length == 0 || (length < 0 && errno != EAGAIN)) {
                    return length == 0;
                }
                if (length > 0 && hx::decodeFromEditor(bytes, static_cast<std::size_t>(length), message) ==
                                      hx::EditorMessageError::kAccepted) {
                    received.push_back(message);
                    sentAtNs.push_back(sentAt);
                }
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
        }
    }

    // As the effect that closes the instance.
    void closeEffectEnd()
    {
        if (effectEnd >= 0) {
            close(effectEnd);
            effectEnd = -1;
        }
    }

    int effectEnd = -1;
    // Every record received from the editor, in order.
    std::vector<hx::EditorMessage> received;
    // For each of them, when the editor sent it (the kernel's time stamp, in
    // nanoseconds of the real-time clock; 0 when the socket gave none): the
    // order of records sent on different sockets.
    std::vector<std::int64_t> sentAtNs;

private:
    // One record with the kernel's time stamp of its sending.
    ssize_t receiveBytes(unsigned char* bytes, std::size_t size, int flags, std::int64_t& sentAt)
    {
        iovec part{bytes, size};
        alignas(cmsghdr) unsigned char control[CMSG_SPACE(sizeof(timespec))];
        msghdr header{};
        header.msg_iov = &part;
        header.msg_iovlen = 1;
        header.msg_control = control;
        header.msg_controllen = sizeof control;
        ssize_t const length = recvmsg(effectEnd, &header, flags);
        sentAt = 0;
        for (cmsghdr* item = CMSG_FIRSTHDR(&header); length > 0 && item != nullptr; item = CMSG_NXTHDR(&header, item)) {
            if (item->cmsg_level == SOL_SOCKET && item->cmsg_type == SCM_TIMESTAMPNS) {
                timespec stamp{};
                std::memcpy(&stamp, CMSG_DATA(item), sizeof stamp);
                sentAt = static_cast<std::int64_t>(stamp.tv_sec) * 1000000000 + stamp.tv_nsec;
            }
        }
        return length;
    }

    std::function<void()> m_whileWaiting;
    std::uint32_t m_sequence = 0;
};

// The process, and the effect's end of the first instance's socket when the
// start attached one.
class RealEditorProcess : public SessionEnd
{
public:
    // For Start::hostFd: a process descriptor of the test's own process.
    static constexpr int kThisProcess = -2;

    // Which descriptors the child gets: the control socket and the host's
    // process descriptor (or what the test hands instead, -1 for none).
    struct Start
    {
        std::vector<std::string> arguments;
        // The first instance's shared state, attached as soon as the process
        // runs (none when -1).
        int stateFd = -1;
        bool withControl = true;
        // Instead of the control socket (when not -1).
        int controlFd = -1;
        int hostFd = kThisProcess;
        // A descriptor left open (not close-on-exec) at its own number, as a
        // careless host would.
        int leakedFd = -1;
    };

    explicit RealEditorProcess(Start const& start)
        : SessionEnd(-1, [this] { drainErrors(); })
    {
        int errorPipe[2];
        if (pipe2(errorPipe, O_CLOEXEC) != 0) {
            return;
        }
        m_errorRead = errorPipe[0];
        fcntl(m_errorRead, F_SETFL, fcntl(m_errorRead, F_GETFL) | O_NONBLOCK);
        int control = start.controlFd;
        if (start.withControl) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
                return;
            }
            controlEnd = pair[0];
            control = pair[1];
        }
        // Moved out of the way of the editor's descriptors first, so no
        // dup2 overwrites a source another one still needs.
        int const high = 100;
        int const controlHigh = control >= 0 ? fcntl(control, F_DUPFD_CLOEXEC, high) : -1;
        int const ownProcess = start.hostFd == kThisProcess ? openProcessDescriptor(getpid()) : -1;
        int const host = start.hostFd == kThisProcess ? ownProcess : start.hostFd;
        int const hostHigh = host >= 0 ? fcntl(host, F_DUPFD_CLOEXEC, high) : -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
        if (controlHigh >= 0) {
            posix_spawn_file_actions_adddup2(&actions, controlHigh, hx::EditorDescriptors::CONTROL);
        } else {
            posix_spawn_file_actions_addclose(&actions, hx::EditorDescriptors::CONTROL);
        }
        if (hostHigh >= 0) {
            posix_spawn_file_actions_adddup2(&actions, hostHigh, hx::EditorDescriptors::HOST_PROCESS);
        } else {
            posix_spawn_file_actions_addclose(&actions, hx::EditorDescriptors::HOST_PROCESS);
        }
        if (start.leakedFd >= 0) {
            int const flags = fcntl(start.leakedFd, F_GETFD);
            fcntl(start.leakedFd, F_SETFD, flags & ~FD_CLOEXEC);
        }
        std::vector<std::string> arguments = {SWIVELO_EDITOR_EXECUTABLE};
        arguments.insert(arguments.end(), start.arguments.begin(), start.arguments.end());
        std::vector<char*> argv;
        for (std::string& argument : arguments) {
            argv.push_back(&argument[0]);
        }
        argv.push_back(nullptr);
        if (posix_spawn(&pid, SWIVELO_EDITOR_EXECUTABLE, &actions, nullptr, argv.data(), environ) != 0) {
            pid = -1;
        }
        posix_spawn_file_actions_destroy(&actions);
        close(errorPipe[1]);
        for (int fd : {controlHigh, hostHigh, ownProcess}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        if (start.withControl) {
            close(control);
        }
        if (start.leakedFd >= 0) {
            int const flags = fcntl(start.leakedFd, F_GETFD);
            fcntl(start.leakedFd, F_SETFD, flags | FD_CLOEXEC);
        }
        if (start.stateFd >= 0) {
            effectEnd = attachSocket(start.stateFd);
        }
    }

    ~RealEditorProcess()
    {
        if (pid > 0 && !m_reaped) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        closeEffectEnd();
        closeControl();
        if (m_errorRead >= 0) {
            close(m_errorRead);
        }
    }
    RealEditorProcess(RealEditorProcess const&) = delete;
    RealEditorProcess& operator=(RealEditorProcess const&) = delete;

    // A record on the control socket with the descriptors (the test keeps
    // its own copies).
    bool sendControl(hx::EditorMessage const& message, std::vector<int> const& fds)
    {
        unsigned char bytes[hx::EditorMessage::BYTES];
        message.encode(bytes);
        return hx::ChannelSocket::sendWithDescriptors(controlEnd, bytes, sizeof bytes, fds.data(),
                                                      static_cast<int>(fds.size())) == hx::ChannelSocket::Result::kDone;
    }
    // Attaches an instance as the effect does: the editor's end of a new
    // socket and the shared state. The effect's end of that socket; -1 when
    // the Attach could not be sent.
    int attachSocket(int stateFd)
    {
        int pair[2];
        if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
            return -1;
        }
        // Before the editor can send anything: every record is time-stamped.
        int const on = 1;
        setsockopt(pair[0], SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        struct stat status
        {
        };
        if (fstat(pair[1], &status) == 0) {
            editorEndNames.push_back("socket:[" + std::to_string(status.st_ino) + "]");
        }
        bool const sent = sendControl(hx::EditorMessage::attach(++m_attachSequence), {pair[1], stateFd});
        close(pair[1]);
        if (!sent) {
            close(pair[0]);
            return -1;
        }
        return pair[0];
    }
    // Another instance with its shared state.
    std::unique_ptr<SessionEnd> attach(int stateFd)
    {
        return std::make_unique<SessionEnd>(attachSocket(stateFd), [this] { drainErrors(); });
    }
    // The sequence number for the next Attach.
    std::uint32_t nextAttach() { return ++m_attachSequence; }

    // As the effect side's end: the whole process is to end.
    void closeControl()
    {
        if (controlEnd >= 0) {
            close(controlEnd);
            controlEnd = -1;
        }
    }

    // The exit status, or -1 when it has not ended within the bound (or
    // ended on a signal).
    int waitForExit(int timeoutMs = 20000)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (pid > 0) {
            int status = 0;
            pid_t const done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                m_reaped = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return -1;
            }
            drainErrors();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return -1;
    }

    // True while the process has not ended (it is not reaped here).
    bool isRunning()
    {
        siginfo_t info{};
        return pid > 0 && !m_reaped && waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == 0;
    }

    // Whether the process holds a descriptor shown in /proc/PID/fd under the
    // name (one of editorEndNames: that instance's session lives).
    bool holds(std::string const& name)
    {
        std::string const directory = "/proc/" + std::to_string(pid) + "/fd/";
        DIR* const list = opendir(directory.c_str());
        bool found = false;
        while (list != nullptr && !found) {
            dirent* const entry = readdir(list);
            if (entry == nullptr) {
                break;
            }
            char target[256] = {};
            ssize_t const length = readlink((directory + entry->d_name).c_str(), target, sizeof target - 1);
            found = length > 0 && name == std::string(target, static_cast<std::size_t>(length));
        }
        if (list != nullptr) {
            closedir(list);
        }
        return found;
    }

    void killHard()
    {
        if (pid > 0 && !m_reaped) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
            m_reaped = true;
        }
    }

    // What the process wrote to standard error so far.
    std::string errorOutput()
    {
        drainErrors();
        return m_errors;
    }

    // Reads standard error, so that a chatty process never blocks on it.
    void drainErrors()
    {
        char buffer[4096];
        for (;;) {
            ssize_t const n = read(m_errorRead, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            m_errors.append(buffer, static_cast<std::size_t>(n));
        }
    }

    pid_t pid = -1;
    int controlEnd = -1;
    // What the editor's end of each instance's socket shows as in
    // /proc/PID/fd, in the order they were attached.
    std::vector<std::string> editorEndNames;

private:
    int m_errorRead = -1;
    std::string m_errors;
    std::uint32_t m_attachSequence = 0;
    bool m_reaped = false;
};

} // namespace hxtest
