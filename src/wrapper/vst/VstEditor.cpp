#include "wrapper/vst/VstEditor.h"

#include "wrapper/channel/SharedEditorState.h"
#include "wrapper/vst/EditorStateWriter.h"
#include "wrapper/vst/EffectLog.h"
#include "wrapper/vst/VstPlugin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include <unistd.h>

namespace hx {

namespace {

// Refusal reasons beyond the decoder's own, for the once-per-reason lines.
constexpr unsigned int kNotEditable = 16;
constexpr unsigned int kCarriedDescriptors = 17;

bool isEdit(EditorMessage::Type type)
{
    return type == EditorMessage::kBeginEdit || type == EditorMessage::kSetValue || type == EditorMessage::kEndEdit;
}

} // namespace

VstEditor::VstEditor(VstPlugin* plugin, EditorStateWriter* state, std::string editorProgram)
    : AEffEditor(nullptr)
    , m_plugin(plugin)
    , m_state(state)
    , m_editorProgram(std::move(editorProgram))
    , m_generation(0)
    , m_pid(-1)
    , m_ownerPid(static_cast<long>(getpid()))
    , m_rect{0, 0, HEIGHT, WIDTH}
    , m_sequence(0)
    , m_started(false)
    , m_ready(false)
    , m_shown(false)
    , m_openSequence(0)
    , m_restartAttempts(0)
    , m_restartStopped(false)
    , m_mayWaitAtTheEnd(true)
    , m_awaitedClose(0)
    , m_answered(false)
    , m_pendingAt(0)
    , m_laterValue(static_cast<std::size_t>(EditorMessage::PARAMETER_COUNT), 0)
    , m_reportedReasons(0)
    , m_unreportedRefusals(0)
    , m_droppedAtClose(0)
{
    m_pending.reserve(BATCH_RECORDS);
    m_begunThisCall.reserve(static_cast<std::size_t>(EditorMessage::PARAMETER_COUNT));
    SharedEditorProcess::instance().join();
}

VstEditor::~VstEditor()
{
    // Whatever ends here, nothing comes back: the effect goes.
    m_systemWindow = nullptr;
    m_restartStopped = true;
    // The effect's close has begun: nothing the editor still sends is
    // applied, and the host hears nothing more. The socket's end ends the
    // editor in the process, and the last instance's end ends the process.
    if (!dropParentsSession()) {
        if (m_mayWaitAtTheEnd) {
            leaveAtTheEnd();
        } else {
            tellToLeave();
        }
    }
    m_socket.close();
    SharedEditorProcess::instance().leave(m_mayWaitAtTheEnd);
}

AudioEffect* VstEditor::getEffect()
{
    return nullptr;
}

bool VstEditor::getRect(ERect** rect)
{
    m_rect = ERect{0, 0, HEIGHT, WIDTH};
    if (rect != nullptr) {
        *rect = &m_rect;
    }
    return false;
}

bool VstEditor::dropParentsSession()
{
    long const self = static_cast<long>(getpid());
    if (m_ownerPid == self) {
        return false;
    }
    // Only this process's copy of the socket goes, unread: the parent's
    // editor does not see it end, and what waits in it (edits, a Ready, the
    // answer to a Close) is the parent's to read. The host window is the
    // parent's too.
    m_socket.closeUnread();
    dropSession();
    m_systemWindow = nullptr;
    m_restartAttempts = 0;
    m_ownerPid = self;
    return true;
}

bool VstEditor::checkProcess()
{
    if (m_socket.isOpen() && SharedEditorProcess::instance().isRunning(m_generation)) {
        return true;
    }
    if (m_started) {
        editorEnded(true);
    }
    return false;
}

bool VstEditor::ensureSession()
{
    if (checkProcess()) {
        return true;
    }
    if (m_state->fileDescriptor() < 0) {
        EffectLog::line("no editor: no shared memory for it.");
        return false;
    }
    // A new editor numbers its edits from 1 again.
    m_state->state().appliedEditSequence.store(0, std::memory_order_release);
    std::string why;
    SharedEditorProcess::Session const session =
        SharedEditorProcess::instance().attach(m_editorProgram, m_state->fileDescriptor(), &why);
    if (session.socket < 0) {
        EffectLog::line("no editor: %s.", why.c_str());
        return false;
    }
    m_socket.adopt(session.socket, session.refusing);
    m_generation = session.generation;
    m_pid = session.pid;
    m_ownerPid = static_cast<long>(getpid());
    m_started = true;
    m_ready = false;
    m_shown = false;
    m_sequence = 0;
    m_openSequence = 0;
    m_awaitedClose = 0;
    m_answered = false;
    m_reportedReasons = 0;
    return true;
}

bool VstEditor::sendOpen(void* window)
{
    m_openSequence = ++m_sequence;
    if (!m_socket.send(EditorMessage::open(m_openSequence, reinterpret_cast<std::uintptr_t>(window)))) {
        return false;
    }
    m_shown = true;
    return true;
}

bool VstEditor::open(void* ptr)
{
    if (ptr == nullptr) {
        return false;
    }
    dropParentsSession();
    // The host opens it anew: whatever ended before, it may come back.
    m_restartAttempts = 0;
    m_restartStopped = false;
    if (!ensureSession()) {
        return false;
    }
    if (!sendOpen(ptr)) {
        EffectLog::line("no editor: the editor process does not answer.");
        stopEditor();
        return false;
    }
    m_systemWindow = ptr;
    return true;
}

void VstEditor::close()
{
    m_systemWindow = nullptr;
    m_restartAttempts = 0;
    if (dropParentsSession() || m_plugin->isClosingForEditor() || !checkProcess()) {
        return;
    }
    // The host destroys its window once this returns: the editor must have
    // left it by then, or it goes with the window. An editor that does not
    // confirm in time is ended, which takes its window out at once.
    m_awaitedClose = ++m_sequence;
    m_answered = false;
    if (!m_socket.send(EditorMessage::close(m_awaitedClose))) {
        EffectLog::line("the editor does not read its messages; it was ended.");
        stopEditor();
        return;
    }
    m_begunThisCall.clear();
    Clock::time_point const now = Clock::now();
    CloseWait const wait = awaitClosed(Reading::kClose, now + APPLY_BUDGET, now + CLOSE_TIMEOUT);
    endGesturesBegunWhileClosing();
    if (wait == CloseWait::kEffectClosing || wait == CloseWait::kEnded) {
        // Closing: the host hears nothing more. Ended: an editor whose host
        // window was destroyed under it ends at the close.
        return;
    }
    m_awaitedClose = 0;
    m_answered = false;
    if (wait == CloseWait::kTimedOut) {
        stopEditorThatStayed();
        return;
    }
    m_shown = false;
    // Whatever the editor still had open, the host hears it end with the
    // editor's window.
    m_plugin->endEditorGestures();
    reportCounts();
}

bool VstEditor::isOpen()
{
    return m_systemWindow != nullptr;
}

void VstEditor::idle()
{
    if (dropParentsSession() || m_plugin->isClosingForEditor()) {
        return;
    }
    Clock::time_point const now = Clock::now();
    if (!m_started) {
        restartIfDue(now);
        return;
    }
    // What an editor sent before it ended is applied first; its end shows
    // as the socket's end, or, should anything else hold the socket, as its
    // process descriptor once nothing is waiting.
    m_begunThisCall.clear();
    Clock::time_point const until = now + APPLY_BUDGET;
    PumpEnd const end = pump(Reading::kIdle, until, until);
    if (m_plugin->isClosingForEditor()) {
        endGesturesBegunWhileClosing();
        return;
    }
    if (end == PumpEnd::kNothingWaiting) {
        checkProcess();
    }
    if (m_ready && m_restartAttempts > 0 && now - m_readySince >= STABLE_AFTER) {
        m_restartAttempts = 0;
    }
}

void VstEditor::endGesturesBegunWhileClosing()
{
    // Without a close, the gestures are the editor's drags under way. A
    // close on this thread came from inside a host callback this call made:
    // the host has let go of the effect, and hears nothing more.
    if (m_begunThisCall.empty() || !m_plugin->isClosingForEditor() || m_plugin->isClosingOnThisThreadForEditor()) {
        return;
    }
    m_plugin->endGesturesBegunWhileClosing(m_begunThisCall);
    m_begunThisCall.clear();
}

void VstEditor::scheduleRestart()
{
    if (m_systemWindow == nullptr || m_restartStopped || m_plugin->isClosingForEditor()) {
        return;
    }
    if (m_restartAttempts >= MAX_RESTARTS) {
        m_restartStopped = true;
        EffectLog::line("the editor ended %d times in a row; it stays closed until the host opens it again.",
                        m_restartAttempts);
        return;
    }
    Clock::duration wait = Clock::duration::zero();
    if (m_restartAttempts > 0) {
        wait = RESTART_BACKOFF * (1 << std::min(m_restartAttempts - 1, 16));
    }
    m_nextRestart = Clock::now() + wait;
}

void VstEditor::restartIfDue(Clock::time_point now)
{
    if (m_systemWindow == nullptr || m_restartStopped || now < m_nextRestart) {
        return;
    }
    ++m_restartAttempts;
    if (!ensureSession()) {
        scheduleRestart();
        return;
    }
    if (!sendOpen(m_systemWindow)) {
        stopEditor();
    }
}

VstEditor::CloseWait VstEditor::awaitClosed(Reading reading, Clock::time_point applyUntil, Clock::time_point deadline)
{
    while (true) {
        PumpEnd const end = pump(reading, applyUntil, deadline);
        switch (end) {
        case PumpEnd::kEffectClosing:
            return CloseWait::kEffectClosing;
        case PumpEnd::kEnded:
            return CloseWait::kEnded;
        case PumpEnd::kAnswered:
            return CloseWait::kAnswered;
        case PumpEnd::kNothingWaiting:
            if (!m_ready) {
                return CloseWait::kStillStarting;
            }
            break;
        case PumpEnd::kDeadline:
            break;
        }
        auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            return CloseWait::kTimedOut;
        }
        if (end == PumpEnd::kNothingWaiting && !m_socket.waitReadable(left)) {
            return CloseWait::kTimedOut;
        }
    }
}

VstEditor::PumpEnd VstEditor::pump(Reading reading, Clock::time_point applyUntil, Clock::time_point readUntil)
{
    // The host may have begun to close the effect, on another thread or from
    // inside the callback the last record made: stop calling it. At the
    // effect's end the reading is the close's own.
    auto const effectClosing = [this, reading] { return reading != Reading::kEnd && m_plugin->isClosingForEditor(); };
    while (true) {
        if (effectClosing()) {
            return PumpEnd::kEffectClosing;
        }
        PumpEnd stop;
        if (m_pendingAt == m_pending.size() && !readBatch(reading, readUntil, &stop)) {
            return stop;
        }
        while (m_pendingAt < m_pending.size()) {
            if (effectClosing()) {
                return PumpEnd::kEffectClosing;
            }
            Clock::time_point const now = Clock::now();
            if (now >= readUntil) {
                return PumpEnd::kDeadline;
            }
            handle(m_pending[m_pendingAt++], reading, reading != Reading::kEnd && now < applyUntil);
            if (m_awaitedClose != 0 && m_answered) {
                return PumpEnd::kAnswered;
            }
        }
    }
}

bool VstEditor::readBatch(Reading reading, Clock::time_point readUntil, PumpEnd* stop)
{
    m_pending.clear();
    m_pendingAt = 0;
    // One record more than a message holds, so an overlong one shows.
    unsigned char bytes[EditorMessage::BYTES + 1];
    bool late = false;
    while (m_pending.size() < BATCH_RECORDS) {
        // Refused records cost time too: a flood of them must not hold the
        // host's thread past its budget.
        if (Clock::now() >= readUntil) {
            late = true;
            break;
        }
        std::size_t length = 0;
        EditorSocket::Received const received = m_socket.receive(bytes, sizeof bytes, &length);
        if (received == EditorSocket::Received::kNothingWaiting) {
            break;
        }
        if (received == EditorSocket::Received::kGone && !m_pending.empty()) {
            // What it sent before it ended comes first; the end shows again
            // on the next read.
            break;
        }
        if (received == EditorSocket::Received::kGone) {
            // The editor process ended (crashed, or was killed): the host
            // carries on, and the editor comes back while the host shows
            // it. What it sent last is not applied: its gestures have ended.
            // An editor whose host window was destroyed under it ends at the
            // close instead of answering: no news.
            endSharedProcessAtSocketEnd();
            editorEnded(reading == Reading::kIdle);
            *stop = PumpEnd::kEnded;
            return false;
        }
        if (received == EditorSocket::Received::kCarriedDescriptors) {
            reportRefused(kCarriedDescriptors, "a message from the editor was dropped: it carried descriptors.");
            continue;
        }
        EditorMessage message;
        EditorMessageError const error = decodeFromEditor(bytes, length, message);
        if (error != EditorMessageError::kAccepted) {
            reportRefused(static_cast<unsigned int>(error), "a message from the editor was dropped: %s.",
                          describe(error));
            continue;
        }
        m_pending.push_back(Pending{message, false});
    }
    if (m_pending.empty()) {
        *stop = late ? PumpEnd::kDeadline : PumpEnd::kNothingWaiting;
        return false;
    }
    // Backwards: a value is superseded by a later one of its parameter
    // unless a begin or end of that parameter lies between them.
    std::fill(m_laterValue.begin(), m_laterValue.end(), 0);
    for (std::size_t i = m_pending.size(); i-- > 0;) {
        EditorMessage const& message = m_pending[i].message;
        if (!isEdit(message.type)) {
            continue;
        }
        unsigned char& later = m_laterValue[static_cast<std::size_t>(message.id)];
        if (message.type == EditorMessage::kSetValue) {
            m_pending[i].superseded = later != 0;
            later = 1;
        } else {
            later = 0;
        }
    }
    return true;
}

void VstEditor::handle(Pending const& pending, Reading reading, bool apply)
{
    EditorMessage const& message = pending.message;
    switch (message.type) {
    case EditorMessage::kReady:
        m_ready = true;
        m_readySince = Clock::now();
        return;
    case EditorMessage::kOpenRefused:
        if (m_openSequence != 0 && message.answered == m_openSequence) {
            // The host's window has gone: nothing to show in, and nothing to
            // come back to until the host opens the editor again.
            m_shown = false;
            m_restartStopped = true;
            EffectLog::line("the host's window for the editor no longer exists; the editor is not shown there.");
        }
        return;
    case EditorMessage::kClosed:
        // An answer to an earlier Close that nobody waits for any more is
        // left alone.
        if (m_awaitedClose != 0 && message.answered == m_awaitedClose) {
            m_answered = true;
        }
        return;
    default:
        break;
    }
    // Applied, coalesced or dropped: the editor's mirror stops waiting for
    // this edit, and shows the effect's values again.
    m_state->state().appliedEditSequence.store(message.sequence, std::memory_order_release);
    if (!apply) {
        if (reading != Reading::kEnd) {
            ++m_droppedAtClose;
        }
        return;
    }
    if (pending.superseded) {
        return;
    }
    VstPlugin::EditResult const result = m_plugin->applyEditorMessage(message);
    if (result == VstPlugin::EditResult::kNotEditable) {
        reportRefused(kNotEditable, "an edit from the editor was dropped: parameter %d is not editable.",
                      static_cast<int>(message.id));
    } else if (result == VstPlugin::EditResult::kApplied && message.type == EditorMessage::kBeginEdit) {
        m_begunThisCall.push_back(message.id);
    }
}

void VstEditor::editorEnded(bool unexpected)
{
    // Once started, an editor ends on its own only for a reason that is not
    // news (its host window went, the host ends, or another instance's
    // editor failed and took the process with it); one that never got that
    // far did not start as it should.
    if (unexpected && m_started && !m_ready) {
        EffectLog::line("the editor ended before it showed its window.");
    }
    dropSession();
    m_plugin->endEditorGestures();
    reportCounts();
    scheduleRestart();
}

void VstEditor::dropSession()
{
    m_socket.close();
    m_pid = -1;
    m_started = false;
    m_ready = false;
    m_shown = false;
    m_awaitedClose = 0;
    m_pending.clear();
    m_pendingAt = 0;
}

void VstEditor::endSharedProcessAtSocketEnd()
{
    // The process ends a started editor's socket only as it ends itself, and
    // the system may tell the socket's end before the process's (it releases
    // a dying process's descriptors in no set order): the process is taken
    // for gone at once, so that the next attach does not go to it.
    if (m_ready) {
        SharedEditorProcess::instance().stop(m_generation);
    }
}

void VstEditor::stopEditor()
{
    SharedEditorProcess::instance().stop(m_generation);
    editorEnded(false);
}

void VstEditor::stopEditorThatStayed()
{
    // Ending the process takes its window out of the host's at once.
    EffectLog::line("the editor did not leave the host's window in time; it was ended.");
    stopEditor();
}

void VstEditor::leaveAtTheEnd()
{
    // A host may close the effect with the editor open, or close it while
    // the editor's close is still unanswered, and destroy its window right
    // after: the editor leaves it first, as at a close. The process serves
    // other instances, so it is ended only when the editor does not answer
    // in time. Nothing is applied: the host is closing the effect.
    if (!m_socket.isOpen() || !m_shown || !checkProcess()) {
        return;
    }
    if (m_awaitedClose == 0) {
        m_awaitedClose = ++m_sequence;
        m_answered = false;
        if (!m_socket.send(EditorMessage::close(m_awaitedClose))) {
            stopEditor();
            return;
        }
    }
    CloseWait const wait = awaitClosed(Reading::kEnd, Clock::now(), Clock::now() + CLOSE_TIMEOUT);
    if (wait == CloseWait::kTimedOut) {
        stopEditorThatStayed();
    }
}

void VstEditor::tellToLeave()
{
    // On the audio thread: the Close goes out without a wait, and the
    // socket's end follows; the editor reads both and leaves the host's
    // window. No lock is taken here.
    if (!m_socket.isOpen() || !m_shown || m_awaitedClose != 0) {
        return;
    }
    m_socket.send(EditorMessage::close(++m_sequence));
}

void VstEditor::reportRefused(unsigned int reason, char const* format, ...)
{
    std::uint32_t const bit = 1u << (reason % 32);
    if ((m_reportedReasons & bit) != 0) {
        ++m_unreportedRefusals;
        return;
    }
    m_reportedReasons |= bit;
    char text[EffectLog::LINE_BYTES];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    EffectLog::line("%s", text);
}

void VstEditor::reportCounts()
{
    if (m_unreportedRefusals > 0) {
        EffectLog::line("%lu more messages from the editor were dropped for the same reasons.", m_unreportedRefusals);
        m_unreportedRefusals = 0;
    }
    if (m_droppedAtClose > 0) {
        EffectLog::line("%lu edits from the editor came too late for the close and were dropped.", m_droppedAtClose);
        m_droppedAtClose = 0;
    }
}

} // namespace hx
