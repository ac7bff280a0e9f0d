#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace hx {

// One editor process as the effect sees it: its end of the private socket
// and a process file descriptor (pidfd).
//
// The editor is not the host's child. It is started through a short-lived
// intermediate process that ends as soon as the editor runs, so the editor
// is reparented and reaped by the system: no zombie of ours is ever left in
// the host, whether the host calls us again or not, and no host call ever
// waits for the editor's teardown. Both processes' descriptors come from the
// clone itself, so neither can be confused with a process that got a reused
// id; every signal goes through the descriptor.
//
// Host user-interface or dispatcher threads; never the audio thread. Not
// thread-safe: its owner serialises the calls.
class EditorProcess
{
public:
    // The file descriptors the editor process finds its channel on: its
    // socket, the shared state and a process descriptor of the host, which
    // it watches so that it ends with the host whichever thread started it.
    static constexpr int SOCKET_FD = 3;
    static constexpr int STATE_FD = 4;
    static constexpr int HOST_FD = 5;

    EditorProcess() = default;
    // Ends the process, if any.
    ~EditorProcess();
    EditorProcess(EditorProcess const&) = delete;
    EditorProcess& operator=(EditorProcess const&) = delete;

    // Starts the executable with the shared state's file descriptor; any
    // process of this object's is ended first. False, with the reason in
    // *why, when it cannot start (no display, no executable, the system
    // refused).
    bool start(std::string const& executable, int stateFd, std::string* why);
    // True while the process runs and its socket is open. Does not wait.
    bool isRunning();
    // Kills the process (it holds nothing of the host's) and lets it go:
    // the system reaps it. Does not wait.
    void stop();

    // Sends one message without waiting; false when the process is gone or
    // its socket is full.
    bool send(EditorMessage const& message);
    // Receives one record without waiting into bytes (at most capacity);
    // its length, 0 when none is waiting, -1 when the process has gone (end
    // of file or an error). A record longer than capacity is cut and reported
    // with its full length.
    long receive(unsigned char* bytes, std::size_t capacity);
    // Waits up to timeout for a record to arrive; true when one is waiting.
    bool waitReadable(std::chrono::milliseconds timeout);

    // The process id, for tests and messages only (never signalled); -1
    // when none runs.
    pid_t pid() const { return m_pid; }

private:
    void closeDescriptors();

    pid_t m_pid = -1;
    int m_socket = -1;
    int m_pidFd = -1;
};

} // namespace hx
