#pragma once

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
// id; every signal goes through the descriptor. Every descriptor kept here
// is 3 or above (HighDescriptor), and the effect's sockets refuse
// descriptors from the editor where the kernel can (ChannelSocket).
//
// A host that is a child subreaper (PR_SET_CHILD_SUBREAPER) is the one the
// editor is reparented to, so an editor that ends is its zombie until
// someone waits for it. This collects it through its pidfd when its end is
// noticed (isRunning), and after a kill as soon as it has ended: a killed
// process's pidfd is kept until then, and every call here but pid() tries
// again, as collect() does alone; none waits. A host that reaps its own
// children first leaves nothing to collect. Where the kernel refuses waitid
// on a pidfd (before Linux 5.4, or a seccomp policy), it is collected by its
// id with waitpid instead: sound as long as nobody else has reaped it, which
// a subreaper host that waits for any child may do; its id would then have
// to come round again to one of the host's children before our next call
// for that wait to take the wrong one.
//
// Host user-interface or dispatcher threads. stop() and forget() run on the
// audio thread too: an instance taken down there may be the last to leave
// the shared process and end it (SharedEditorProcess::leave). Neither
// waits or allocates: stop() signals through the pidfd, reads and drops
// what the control socket holds (a buffer's worth at most, without
// waiting), closes the descriptors and collects only processes that have
// ended already (WNOHANG); forget() only closes descriptors. Every other
// call is for the host's other threads; start() waits for the editor's
// creation and exec. Not thread-safe: its owner serialises the calls.
class EditorProcess
{
public:
    EditorProcess() = default;
    // Ends the process, if any.
    ~EditorProcess();
    EditorProcess(EditorProcess const&) = delete;
    EditorProcess& operator=(EditorProcess const&) = delete;

    // Starts the executable; any process of this object's is ended first.
    // False, with the reason in *why, when it cannot start (no display, no
    // executable, the system refused).
    bool start(std::string const& executable, std::string* why);
    // True while the process runs: false only once its pidfd says it has
    // ended (a signal's interruption is retried, never taken for an end).
    // Does not wait.
    bool isRunning();
    // Kills the process (it holds nothing of the host's) and lets it go:
    // the system reaps it, or, in a subreaper host, a later call here does.
    // Does not wait.
    void stop();
    // Collects the killed or ended processes that are this process's
    // children (a subreaper host) and have ended since; never waits. Every
    // other call does this too: for an owner with nothing else to call.
    void collect();
    // In a child the host forked: lets go of the descriptors without a
    // signal or a wait, as the processes are the parent's.
    void forget();

    // Gives the process one instance's editor: a new socket pair for its
    // records and the instance's shared state go over the control socket.
    // The effect's end of the new socket (non-blocking, close-on-exec), or
    // -1 with the reason in *why. It refuses descriptors where the kernel
    // can, from before the editor holds its other end; *refusing tells
    // whether it does, for its owner (EditorSocket::adopt).
    int attach(int stateFd, bool* refusing, std::string* why);

    // The process id, for tests and messages only (never signalled); -1
    // when none runs.
    pid_t pid() const { return m_pid; }

private:
    // A process that was killed or has ended, kept until it is collected.
    struct Ended
    {
        pid_t pid;
        int pidFd;
    };
    // More than are ever ended and not yet gone at once; past it, the
    // oldest is let go uncollected.
    static constexpr int MOST_ENDED = 8;

    // Lets go of the running process's descriptors.
    void closeDescriptors();
    // Collects m_pidFd's process now or keeps it in m_ended for later.
    void letGoOfProcess();

    pid_t m_pid = -1;
    int m_control = -1;
    // The kernel refuses descriptors sent to m_control.
    bool m_controlRefusing = false;
    int m_pidFd = -1;
    std::uint32_t m_attachSequence = 0;
    Ended m_ended[MOST_ENDED] = {};
    int m_endedCount = 0;
};

} // namespace hx
