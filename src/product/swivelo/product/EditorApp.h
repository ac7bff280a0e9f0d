#pragma once

#include "product/swivelo/product/EditorSession.h"
#include "wrapper/channel/EditorDescriptors.h"

#include <wx/app.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace hx {

struct SharedEditorState;

// The editor process (swivelo-editor): a toolkit application that the effect
// starts once per host process, with its end of a control socket on
// descriptor 3 and a process descriptor of the host's process on 4. Every
// instance of the effect in that host attaches to it over the control socket
// (an Attach record with the instance's own socket and shared state) and
// gets a session of its own (EditorSession), built one at a time between
// the other sessions' records, so that no session waits long for its
// answers while many attach. The process runs the toolkit, one tick for
// every session, and the watches of the control socket and the host's
// process; the host's process ending, or the end of the control socket (the
// effect gone), ends it with status 0. A session ends with its own socket,
// and the process goes on without it, also with none.
//
// Start-up refuses to run, with one line on standard error and status 2,
// when the arguments or the descriptors are not what the effect hands over;
// an Attach that is not is refused with one line, and the process goes on.
class EditorApp : public wxApp, private EditorSession::Owner
{
public:
    // What the command line asks for.
    struct Options
    {
        long parentPid = 0;
    };

    // What a process descriptor says about the host's process.
    enum class HostProcess
    {
        kRunning,
        // The descriptor is the host's, but its process has ended already.
        kEnded,
        // Not a process descriptor, or one of another process.
        kRefused,
    };

    // How often the shared states are read and the mirrors recomputed while
    // anything moves in any session: values, the text, the editors' own
    // edits, frames.
    static constexpr int TICK_MS = 15;
    // While nothing has moved for QUIET_AFTER_TICKS ticks, the shared states
    // are looked at this often while any editor is open, and not at all
    // while none is: a wake-up costs more than what it reads. The pointer,
    // the keyboard and the effect's records bring the quick tick back at
    // once.
    static constexpr int QUIET_TICK_MS = 200;
    static constexpr int QUIET_AFTER_TICKS = 20;

    EditorApp();
    ~EditorApp() override;

    // Before the toolkit starts: the variables set for it alone, unset again
    // once it has started (see EditorEnvironment).
    static void setToolkitEnvironment(std::vector<std::string> names);

    // Before the toolkit starts: the start-up contract (arguments, parent,
    // descriptors), then the toolkit.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;

    // The command line: "--parent-pid N" (N > 0, the host's process), and
    // nothing else. False, with the reason, on anything else.
    static bool parseArguments(int argc, char const* const* argv, Options& options, std::string& error);
    // Maps the shared state from the descriptor after checking its size and
    // header; null, with the reason, when it is not one.
    static SharedEditorState* mapSharedState(int fd, std::string& error);
    // True when the descriptor is a record-keeping (SOCK_SEQPACKET) socket.
    static bool isChannelSocket(int fd, std::string& error);
    // Whether the descriptor is a process descriptor of process `pid`, and
    // whether that process still runs; the reason when it is refused.
    static HostProcess checkHostProcess(int fd, long pid, std::string& error);

    // The control socket's watch, on the main loop: takes every Attach
    // waiting, its descriptors checked, for a session to be built. False when
    // the socket ended (the effect is gone); the main loop is then left.
    bool readControl();
    // The build's source on the main loop, below every other source: builds
    // the session of the instance that attached first and still waits (each
    // takes milliseconds; another instance's Close is answered between two).
    // False once none waits.
    bool buildSource();
    // Toolkit thread: true while a loop of its own (a pop-up menu's, a modal
    // dialog's) runs inside a handler further up the stack; the caller was
    // dispatched from that loop.
    static bool isInsideANestedLoop();
    // The host process's watch, on the main loop: it ended; the main loop is
    // left.
    void hostProcessEnded();
    // The toolkit's filter of X events, before the toolkit sees the event: an
    // X window was destroyed (see the definition).
    void windowDestroyed();
    // The tick's source on the main loop: false when it is to end (another
    // one, at another interval, has replaced it, or the loop is left).
    bool tickSource();
    // Toolkit thread: the quick tick from now on (something moved).
    void hurryTick();

private:
    // Startup without the toolkit: exits the process when refused.
    void startOrExit(int argc, char const* const* argv);
    // An instance whose Attach was taken, waiting for its session: its
    // socket and its mapped shared state.
    struct WaitingInstance
    {
        int socket;
        SharedEditorState* state;
    };

    // One record of the control socket with the descriptors it carried (a
    // count of -1: they were wrong, and closed already): queued for its
    // session, or refused with one line.
    void accept(unsigned char const* bytes, std::size_t length, int const* fds, int fdCount);
    // Builds the instance's session and starts it (it says Ready).
    void attach(WaitingInstance const& instance);
    // Deletes the sessions whose socket ended.
    void removeEndedSessions();
    // The tick's source at `intervalMs` (0: none) from now on.
    void scheduleTick(int intervalMs);
    bool isAnyShownInAGoneWindow();
    // Leaves the main loop; the process then ends with status 0.
    void finish();

    // EditorSession::Owner
    void sessionBusy() override;
    // Ends this process at once, every session's look stored, without
    // touching a toolkit object and without answering a Close (see the
    // definition).
    [[noreturn]] void endForANewProcess() override;
    bool isFinished() const override { return m_finished; }

    std::vector<std::unique_ptr<EditorSession>> m_sessions;
    // In the order they attached.
    std::deque<WaitingInstance> m_waiting;
    // The display's time from one frame to the next, found once.
    double m_frameInterval;
    unsigned int m_tickSource;
    int m_tickIntervalMs;
    int m_quietTicks;
    unsigned int m_controlWatch;
    unsigned int m_hostWatch;
    unsigned int m_buildSource;
    bool m_finished;
};

} // namespace hx
