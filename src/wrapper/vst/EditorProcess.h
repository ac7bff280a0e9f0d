#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <chrono>
#include <string>
#include <sys/types.h>

namespace hx {

// One editor process as the effect sees it: the child, its end of the
// private socket, and a process file descriptor, so that it is signalled and
// reaped as exactly that process even in a host that reaps children itself.
//
// Host user-interface or dispatcher threads; never the audio thread. Not
// thread-safe: its owner serialises the calls.
class EditorProcess
{
public:
    // The file descriptors the editor process finds its channel on.
    static constexpr int SOCKET_FD = 3;
    static constexpr int STATE_FD = 4;

    EditorProcess() = default;
    // Ends and reaps the process, if any.
    ~EditorProcess();
    EditorProcess(EditorProcess const&) = delete;
    EditorProcess& operator=(EditorProcess const&) = delete;

    // Starts the executable with the shared state's file descriptor. False,
    // with the reason in *why, when it cannot start (no display, no
    // executable, the system refused).
    bool start(std::string const& executable, int stateFd, std::string* why);
    // True while the process runs and its socket is open.
    bool isRunning();
    // Kills the process (it holds nothing of the host's) and reaps it.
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

    pid_t pid() const { return m_pid; }

private:
    void closeDescriptors();

    pid_t m_pid = -1;
    int m_socket = -1;
    int m_pidFd = -1;
};

} // namespace hx
