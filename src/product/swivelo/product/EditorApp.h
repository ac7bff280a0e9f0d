#pragma once

#include "product/swivelo/product/EditorFramePacer.h"

#include <wx/app.h>

#include <cstdint>
#include <string>
#include <vector>

namespace hx {

class EditorEditSender;
class EditorMirror;
class Globals;
class Plugin;
class VstPluginGui;
struct EditorMessage;
struct SharedEditorState;

// The editor process (swivelo-editor): a toolkit application that the effect
// starts with its end of a private socket on descriptor 3, the shared state
// on descriptor 4 and a process descriptor of the host's process on 5. It
// builds the mirror graph and the product editor on it, says Ready, shows the
// editor in the host's window on Open and takes it out on Close, keeps the
// mirror in step with the shared state on a timer and sends the edits made in
// the editor to the effect. The host's process ending, or the end of the
// socket (the effect gone), ends the process with status 0.
//
// Start-up refuses to run, with one line on standard error and status 2,
// when the arguments, the descriptors or the shared state are not what the
// effect hands over.
class EditorApp : public wxApp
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

    // The descriptors the effect hands over.
    static constexpr int CHANNEL_FD = 3;
    static constexpr int STATE_FD = 4;
    static constexpr int HOST_PROCESS_FD = 5;
    // The first descriptor that is closed at start: nothing else the effect's
    // host had open stays open here.
    static constexpr int FIRST_CLOSED_FD = 6;
    // How often the shared state is read and the mirror recomputed while
    // anything moves: values, the text, the editor's own edits, frames.
    static constexpr int TICK_MS = 15;
    // While nothing has moved for QUIET_AFTER_TICKS ticks, an open editor
    // looks at the shared state this often, and a closed one not at all: a
    // wake-up costs more than what it reads. The pointer, the keyboard and
    // the effect's records bring the quick tick back at once.
    static constexpr int QUIET_TICK_MS = 200;
    static constexpr int QUIET_AFTER_TICKS = 20;
    // The share of one core the waveform view may take while its curve
    // keeps changing, and the longest wait for its next frame meanwhile.
    static constexpr double WAVE_VIEW_BUDGET = 0.08;
    static constexpr double LONGEST_FRAME_INTERVAL = 0.25;
    // At most this many idle recomputations at an open (each rebuilds every
    // pending table when nothing interrupts it).
    static constexpr int RECOMPUTE_ROUNDS_AT_OPEN = 4;

    EditorApp();
    ~EditorApp() override;

    // Before the toolkit starts: the variables set for it alone, unset again
    // once it has started (see EditorEnvironment).
    static void setToolkitEnvironment(std::vector<std::string> names);

    // Before the toolkit starts: the start-up contract (arguments, parent,
    // descriptors, shared state), then the toolkit.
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

    // The socket's watch, on the main loop: reads every message waiting on
    // the socket, then acts on them in order. False when the socket ended
    // (the effect is gone); the main loop is then left.
    bool readMessages();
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
    // One tick; true when anything moved or waits for a later tick.
    bool onTick();
    // The tick's source at `intervalMs` (0: none) from now on.
    void scheduleTick(int intervalMs);
    // Repaints the waveform view when it changed and its next frame is due;
    // true while a frame is requested, held back or being drawn.
    bool paceWaveView();
    // The messages of one read, in order; an Open that a later Close of the
    // same read takes back is not shown.
    void actOn(std::vector<EditorMessage> const& messages);
    void openIn(std::uint64_t window);
    // Takes the editor out of the host's window and answers the Close
    // numbered `close`.
    void answerClose(std::uint32_t close);
    // Every message waiting on the socket, in order; false when the socket
    // ended.
    bool receiveWaiting(std::vector<EditorMessage>& messages);
    // Toolkit thread, while open: the editor's window keeps the editor's size.
    void keepEditorSize();
    // Toolkit thread, on a Close: whether the host destroyed its window
    // while the editor was in it.
    bool isHostWindowGone();
    // True while the editor is shown in a window the host has destroyed.
    bool isShownInAGoneWindow();
    // Ends this process at once, its look stored, without touching a toolkit
    // object and without answering a Close (see the definition).
    [[noreturn]] void endForANewProcess();
    // After the host destroyed its window under the editor: the toolkit runs
    // no more; the next message, or the end of the socket or of the host's
    // process, ends this process.
    [[noreturn]] void waitForTheEndWithoutTheToolkit();
    void closeOut();
    // The editor's own look to and from the shared state's editor words.
    void storeLook();
    void restoreLook();
    // Leaves the main loop; the process then ends with status 0.
    void finish();

    SharedEditorState* m_state;
    Globals* m_globals;
    Plugin* m_plugin;
    VstPluginGui* m_gui;
    EditorEditSender* m_sender;
    EditorMirror* m_mirror;
    unsigned int m_tickSource;
    int m_tickIntervalMs;
    int m_quietTicks;
    EditorFramePacer m_framePacer;
    unsigned int m_channelWatch;
    unsigned int m_hostWatch;
    bool m_finished;
};

} // namespace hx
