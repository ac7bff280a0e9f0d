#pragma once

#include "product/swivelo/product/EditorFramePacer.h"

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

// One instance's editor inside the editor process: the instance's own
// socket and shared state, a mirror graph with the product editor on it,
// the edits made in the editor, and the editor's look, kept in the shared
// state. On its socket it speaks the instance's records alone: Ready once
// it is built, then Open and Close from the effect, Closed, OpenRefused and
// the edits back, each side numbering its own records from 1. It shows the
// editor in the host's window on Open (or refuses the Open when that window
// does not exist), takes it out on Close, and keeps the mirror in step with
// the shared state on the process's tick.
//
// The end of its socket (the effect closed the instance) ends this session
// alone: its editor leaves the host's window at once, and the process tears
// the session down once nothing of it is on the stack any more.
//
// Toolkit thread only.
class EditorSession
{
public:
    // What a session needs of the process that runs it.
    class Owner
    {
    public:
        // Records came, or the session ended: the quick tick from now on.
        virtual void sessionBusy() = 0;
        // An editor is shown in a window the host destroyed: the process
        // ends at once (see EditorApp).
        [[noreturn]] virtual void endForANewProcess() = 0;
        // True once the process is leaving its main loop: nothing more is
        // acted on.
        virtual bool isFinished() const = 0;

    protected:
        ~Owner() = default;
    };

    // The share of one core the waveform view may take while its curve
    // keeps changing, and the longest wait for its next frame meanwhile.
    static constexpr double WAVE_VIEW_BUDGET = 0.08;
    static constexpr double LONGEST_FRAME_INTERVAL = 0.25;
    // At most this many idle recomputations at an open (each rebuilds every
    // pending table when nothing interrupts it).
    static constexpr int RECOMPUTE_ROUNDS_AT_OPEN = 4;

    // Takes the instance's socket (closed with the session) and its mapped
    // shared state (unmapped with it). frameInterval: the display's time
    // from one frame to the next, in seconds.
    EditorSession(Owner& owner, int socket, SharedEditorState* state, double frameInterval);
    EditorSession(EditorSession const&) = delete;
    EditorSession& operator=(EditorSession const&) = delete;
    // Takes the editor out of the host's window if it is shown, then lets go
    // of everything the session holds.
    ~EditorSession();

    // Builds the mirror graph and the editor on the shared state, says Ready
    // and watches the socket. False, with the reason, when the editor's
    // windows cannot be made.
    bool start(std::string& error);

    // The socket's watch, on the main loop: reads every record waiting on
    // the socket, then acts on them in order. False when the socket ended
    // (the session has ended) or the process is leaving.
    bool readMessages();
    // One tick of the process's: the edits sent on, the mirror in step, the
    // view's frames at their pace. True when anything moved or waits for a
    // later tick.
    bool onTick();

    bool isOpen() const;
    // True once the socket ended: the process tears the session down.
    bool hasEnded() const { return m_ended; }
    // True while the editor is shown in a window the host has destroyed.
    bool isShownInAGoneWindow();
    // Before the process ends without the toolkit: the drags end, the look
    // is stored and the edits waiting are sent, without touching a window.
    void prepareForTheEnd();

private:
    // Every record waiting on the socket, in order; false when the socket
    // ended.
    bool receiveWaiting(std::vector<EditorMessage>& messages);
    // The records of one read, in order; an Open that a later Close of the
    // same read takes back is not shown.
    void actOn(std::vector<EditorMessage> const& messages);
    // Shows the editor in the Open's window; refuses the Open when the
    // editor cannot be shown there.
    void openIn(EditorMessage const& open);
    // Takes the editor out of the host's window and answers the Close
    // numbered `close`.
    void answerClose(std::uint32_t close);
    void closeOut();
    // While open: the editor's window keeps the editor's size.
    void keepEditorSize();
    // Repaints the waveform view when it changed and its next frame is due;
    // true while a frame is requested, held back or being drawn.
    bool paceWaveView();
    // The editor's own look to and from the shared state's editor words.
    void storeLook();
    void restoreLook();
    // The socket has gone: the editor leaves the host's window, and nothing
    // more is sent or acted on.
    void end();

    Owner& m_owner;
    int m_socket;
    SharedEditorState* m_state;
    Globals* m_globals;
    Plugin* m_plugin;
    VstPluginGui* m_gui;
    EditorEditSender* m_sender;
    EditorMirror* m_mirror;
    EditorFramePacer m_framePacer;
    unsigned int m_watch;
    bool m_ended;
};

} // namespace hx
