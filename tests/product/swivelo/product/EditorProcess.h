#pragma once

// The editor process started as the effect starts it: its end of a packet
// socket on descriptor 3, the shared state (a memory file) on 4, the
// effect's arguments, and here also its standard error on a pipe, so a test
// can read what it says.

#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/socket.h>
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

class EditorProcess
{
public:
    // Which descriptors the child gets: the socket on 3 and the state on 4
    // (or what the test hands instead, -1 for none).
    struct Start
    {
        std::vector<std::string> arguments;
        int stateFd = -1;
        bool withSocket = true;
        // Instead of the socket on 3 (when not -1).
        int channelFd = -1;
        // A descriptor left open (not close-on-exec) at its own number, as a
        // careless host would.
        int leakedFd = -1;
    };

    explicit EditorProcess(Start const& start)
    {
        int errorPipe[2];
        if (pipe2(errorPipe, O_CLOEXEC) != 0) {
            return;
        }
        m_errorRead = errorPipe[0];
        fcntl(m_errorRead, F_SETFL, fcntl(m_errorRead, F_GETFL) | O_NONBLOCK);
        int channel = start.channelFd;
        if (start.withSocket) {
            int pair[2];
            if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, pair) != 0) {
                return;
            }
            effectEnd = pair[0];
            channel = pair[1];
        }
        // Moved out of the way of 3 and 4 first, so no dup2 overwrites a
        // source another one still needs.
        int const high = 100;
        int const channelHigh = channel >= 0 ? fcntl(channel, F_DUPFD_CLOEXEC, high) : -1;
        int const stateHigh = start.stateFd >= 0 ? fcntl(start.stateFd, F_DUPFD_CLOEXEC, high) : -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, errorPipe[1], 2);
        if (channelHigh >= 0) {
            posix_spawn_file_actions_adddup2(&actions, channelHigh, 3);
        } else {
            posix_spawn_file_actions_addclose(&actions, 3);
        }
        if (stateHigh >= 0) {
            posix_spawn_file_actions_adddup2(&actions, stateHigh, 4);
        } else {
            posix_spawn_file_actions_addclose(&actions, 4);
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
        if (channelHigh >= 0) {
            close(channelHigh);
        }
        if (stateHigh >= 0) {
            close(stateHigh);
        }
        if (start.withSocket) {
            close(channel);
        }
        if (start.leakedFd >= 0) {
            int const flags = fcntl(start.leakedFd, F_GETFD);
            fcntl(start.leakedFd, F_SETFD, flags | FD_CLOEXEC);
        }
    }

    ~EditorProcess()
    {
        if (pid > 0 && !m_reaped) {
            kill(pid, SIGKILL);
            int status = 0;
            waitpid(pid, &status, 0);
        }
        closeEffectEnd();
        if (m_errorRead >= 0) {
            close(m_errorRead);
        }
    }
    EditorProcess(EditorProcess const&) = delete;
    EditorProcess& operator=(EditorProcess const&) = delete;

    bool send(hx::EditorMessage const& message)
    {
        unsigned char bytes[hx::EditorMessage::BYTES];
        message.encode(bytes);
        return ::send(effectEnd, bytes, sizeof bytes, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof bytes);
    }
    bool open(std::uint64_t window) { return send(hx::EditorMessage::open(++m_sequence, window)); }
    bool closeEditor() { return send(hx::EditorMessage::close(++m_sequence)); }

    // The next message from the editor within the bound; false on none, or
    // on a record the effect would refuse.
    bool receive(hx::EditorMessage& message, int timeoutMs = 20000)
    {
        auto const deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            drainErrors();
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
        ssize_t const received = recv(effectEnd, bytes, sizeof bytes, 0);
        if (received <= 0) {
            return false;
        }
        return hx::decodeFromEditor(bytes, static_cast<std::size_t>(received), message) ==
               hx::EditorMessageError::kAccepted;
    }

    // Waits for a Closed, skipping edits; false when none comes.
    bool waitForClosed()
    {
        hx::EditorMessage message;
        while (receive(message)) {
            if (message.type == hx::EditorMessage::kClosed) {
                return true;
            }
        }
        return false;
    }

    void closeEffectEnd()
    {
        if (effectEnd >= 0) {
            close(effectEnd);
            effectEnd = -1;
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
    int effectEnd = -1;

private:
    int m_errorRead = -1;
    std::string m_errors;
    std::uint32_t m_sequence = 0;
    bool m_reaped = false;
};

} // namespace hxtest
