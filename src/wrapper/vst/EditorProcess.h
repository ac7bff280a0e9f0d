#pragma once

#include "wrapper/channel/EditorDescriptors.h"
#include "wrapper/channel/EditorMessage.h"

#include <cstdint>
#include <string>
#include <sys/types.h>

namespace hx {

// The editor process as the effect sees it: its end of the control socket,
// over which each instance's editor is attached, and a process file
// descriptor (pidfd).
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
    // The file descriptors the editor process finds at start: the control
    // socket and a process descriptor of the host, which it watches so that
    // it ends with the host whichever thread started it.
    static constexpr int CONTROL_FD = EditorDescriptors::CONTROL;
    static constexpr int HOST_FD = EditorDescriptors::HOST_PROCESS;

    EditorProcess() = default;
    // Ends the process, if any.
    ~EditorProcess();
    EditorProcess(EditorProcess const&) = delete;
    EditorProcess& operator=(EditorProcess const&) = delete;

    // Starts the executable; any process of this object's is ended first.
    // False, with the reason in *why, when it cannot start (no display, no
    // executable, the system refused).
    bool start(std::string const& executable, std::string* why);
    // True while the process runs. Does not wait.
    bool isRunning();
    // Kills the process (it holds nothing of the host's) and lets it go:
    // the system reaps it. Does not wait.
    void stop();
    // In a child the host forked: lets go of the descriptors without a
    // signal, as the process is the parent's.
    void forget();

    // Gives the process one instance's editor: a new socket pair for its
    // records and the instance's shared state go over the control socket.
    // The effect's end of the new socket (non-blocking, close-on-exec), or
    // -1 with the reason in *why.
    int attach(int stateFd, std::string* why);

    // The process id, for tests and messages only (never signalled); -1
    // when none runs.
    pid_t pid() const { return m_pid; }

private:
    void closeDescriptors();

    pid_t m_pid = -1;
    int m_control = -1;
    int m_pidFd = -1;
    std::uint32_t m_attachSequence = 0;
};

} // namespace hx
