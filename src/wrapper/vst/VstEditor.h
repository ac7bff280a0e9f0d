#pragma once

#include "platform/vst/AEffEditor.h"
#include "platform/vst/ERect.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/vst/EditorSocket.h"
#include "wrapper/vst/SharedEditorProcess.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace hx {

class EditorStateWriter;
class VstPlugin;

// The editor as the host sees it. The editor itself runs in the module's
// editor process (the host's process gets no toolkit, no OpenGL and no thread
// of ours), one for all the instances (SharedEditorProcess): this bridge
// attaches the instance's editor to it on the first open, tells it which host
// window to go into and when to leave it, and on the host's idle applies the
// edits the editor sent. The editor stays between a close and the next open,
// so it reopens at once and as it was left; it goes with the effect.
//
// An editor that ends while the host shows it (its process was killed,
// crashed, or ended for another instance's sake) comes back by itself: the
// next idle or open attaches it to a new process and reopens it in the host
// window it was given, looking as it was left, so a host that opens once
// and then only hides and shows its own window gets it back all the same.
// Restarts back off and stop after MAX_RESTARTS in a row (one line says
// so), and an editor that refuses the window (it no longer exists) is not
// reopened there.
//
// Every call is bounded in time whatever the editor does: the editor's
// records, accepted or refused, are read within APPLY_BUDGET per call, a
// close waits at most CLOSE_TIMEOUT for the editor to leave the host's window
// (and not at all while the editor is still starting, as it then never shows
// itself in that window), and nothing waits for the editor process to start
// showing or to end. Once the host has begun to close the effect, the host
// hears nothing more of it (see AudioEffect::callHost).
//
// Host user-interface thread (whatever thread the host opens, closes and
// idles the editor on); the destructor on whatever thread the effect is
// taken down, the audio thread included (see setMayWaitAtTheEnd).
class VstEditor : public AEffEditor
{
public:
    using Clock = std::chrono::steady_clock;

    // The editor's size: its background image.
    static constexpr int WIDTH = 499;
    static constexpr int HEIGHT = 669;
    // How long a close waits for the editor to leave the host's window before
    // it ends the editor process instead: hosts destroy their window right
    // after the close, and our window must not be in it then.
    static constexpr std::chrono::milliseconds CLOSE_TIMEOUT{500};
    // The time one idle or close spends applying the editor's records at
    // most; what is left waits for the next idle (a close drops it: the
    // editor's gestures end with the close all the same).
    static constexpr std::chrono::microseconds APPLY_BUDGET{4000};
    // Restarts of an editor that ended while the host showed it, in a row,
    // before it stays closed until the host opens it again; the wait before
    // the second doubles from RESTART_BACKOFF (the first is at once). An
    // editor that ran STABLE_AFTER since its restart starts the count anew.
    static constexpr int MAX_RESTARTS = 5;
    static constexpr std::chrono::milliseconds RESTART_BACKOFF{250};
    static constexpr std::chrono::seconds STABLE_AFTER{5};
    // Records read from the socket at once. Within one such batch, the
    // values for one parameter between its gestures' begin and end come to
    // the host as the last of them.
    static constexpr std::size_t BATCH_RECORDS = 512;

    // editorProgram: the editor executable's path.
    VstEditor(VstPlugin* plugin, EditorStateWriter* state, std::string editorProgram);
    ~VstEditor() override;

    AudioEffect* getEffect() override;
    // Stores the editor's full rectangle (top 0, left 0, bottom its height,
    // right its width) where rect points; answers false, as the host reads
    // the rectangle through the pointer.
    bool getRect(ERect** rect) override;
    // ptr is the host's X11 window; a null one is refused, and so is an open
    // when the editor process cannot start (one line on standard error says
    // why).
    bool open(void* ptr) override;
    void close() override;
    bool isOpen() override;
    void idle() override;

    // Before the destructor: whether it may wait for the editor to leave the
    // host's window. Not on the audio thread: there a shown editor is told to
    // leave and nothing waits for its answer.
    void setMayWaitAtTheEnd(bool mayWait) { m_mayWaitAtTheEnd = mayWait; }

    // For tests: the editor process this instance's editor is in, -1 when
    // none.
    long getEditorProcessId() const { return m_socket.isOpen() ? m_pid : -1; }
    // For tests: restarts tried since the last open by the host.
    int getRestartAttempts() const { return m_restartAttempts; }

private:
    struct Pending
    {
        EditorMessage message;
        // A later value for the same parameter in the same batch, with no
        // begin or end of it in between, replaces this one.
        bool superseded;
    };

    // What a call that reads the editor's records reads them for.
    enum class Reading
    {
        // An idle: edits applied within the budget, the begins collected; an
        // end of the editor is news, and it comes back while the host shows
        // it.
        kIdle,
        // A close: as an idle, and edits after the budget are dropped and
        // counted; an end of the editor is no news (its host window went).
        kClose,
        // The effect's end: nothing applied, only the Close's answer looked
        // for, and the effect's own closing does not stop the reading.
        kEnd,
    };

    enum class PumpEnd
    {
        kNothingWaiting,
        kDeadline,
        kAnswered,
        kEnded,
        kEffectClosing,
    };

    enum class CloseWait
    {
        kAnswered,
        // Not ready yet: it reads the Close before it shows anything.
        kStillStarting,
        kEnded,
        kEffectClosing,
        kTimedOut,
    };

    // In a child the host forked, the editor, its socket, its records and
    // the host window are the parent's: the child closes its copy of the
    // socket unread and forgets the window, and the editor counts as closed.
    // True when it did so (this is such a child, and the first call in it).
    bool dropParentsSession();
    // Whether the editor's process runs; notices (once) that it ended.
    bool checkProcess();
    bool ensureSession();
    bool sendOpen(void* window);
    // Reads and handles records: edits applied until applyUntil, dropped
    // after it; returns at readUntil at the latest, refused records counted.
    PumpEnd pump(Reading reading, Clock::time_point applyUntil, Clock::time_point readUntil);
    // Reads up to BATCH_RECORDS waiting records into m_pending until
    // readUntil; false, with why in *stop, when none came.
    bool readBatch(Reading reading, Clock::time_point readUntil, PumpEnd* stop);
    void handle(Pending const& pending, Reading reading, bool apply);
    // Waits for the answer to the Close numbered m_awaitedClose, handling
    // what comes meanwhile (see pump), until deadline.
    CloseWait awaitClosed(Reading reading, Clock::time_point applyUntil, Clock::time_point deadline);
    // The editor ended or was ended: its gestures end, its leftovers go, and
    // an editor the host still shows comes back later. unexpected: one line
    // says so.
    void editorEnded(bool unexpected);
    // Lets go of the editor's socket and of what it sent.
    void dropSession();
    // After an end while the host shows the editor: when the next restart
    // is due, or that there is none.
    void scheduleRestart();
    void restartIfDue(Clock::time_point now);
    // The host began to close the effect on another thread while this idle
    // or close ran: the gestures it began end before it returns.
    void endGesturesBegunWhileClosing();
    // The editor failed: its process ends, and every editor in it.
    void stopEditor();
    // The same for an editor that did not leave the host's window in time
    // when asked to, with a line saying so.
    void stopEditorThatStayed();
    // The editor's socket ended: its process is taken for gone and ended
    // (see the definition).
    void endSharedProcessAtSocketEnd();
    // At the effect's end, with the editor possibly still in the host's
    // window: it leaves it, or its process is ended (see the definition).
    void leaveAtTheEnd();
    // The same without waiting: a shown editor is told to leave.
    void tellToLeave();
    // One line for the first record refused for a reason; the rest counted.
    void reportRefused(unsigned int reason, char const* format, ...) __attribute__((format(printf, 3, 4)));
    void reportCounts();

    VstPlugin* m_plugin;
    EditorStateWriter* m_state;
    std::string m_editorProgram;
    EditorSocket m_socket;
    SharedEditorProcess::Generation m_generation;
    long m_pid;
    // The process that attached the editor.
    long m_ownerPid;
    ERect m_rect;
    std::uint32_t m_sequence;
    // The editor was attached and not yet noticed as ended.
    bool m_started;
    // The editor has said it reads its messages.
    bool m_ready;
    // An Open went out that no Closed has answered yet: the editor may be in
    // the host's window.
    bool m_shown;
    std::uint32_t m_openSequence;
    Clock::time_point m_readySince;
    // Restarts while the host shows the editor (see MAX_RESTARTS).
    int m_restartAttempts;
    Clock::time_point m_nextRestart;
    bool m_restartStopped;
    bool m_mayWaitAtTheEnd;
    // The gestures the running idle or close began, which the host heard.
    std::vector<int> m_begunThisCall;
    // The Close whose answer a close waits for, and whether it came.
    std::uint32_t m_awaitedClose;
    bool m_answered;
    std::vector<Pending> m_pending;
    std::size_t m_pendingAt;
    std::vector<unsigned char> m_laterValue;
    std::uint32_t m_reportedReasons;
    unsigned long m_unreportedRefusals;
    unsigned long m_droppedAtClose;
};

} // namespace hx
