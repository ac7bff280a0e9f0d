#include "product/swivelo/product/EditorSession.h"

#include "gui/base/WxWindow.h"
#include "gui/base/X11ErrorTrap.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvas.h"
#include "product/swivelo/product/EditorEditSender.h"
#include "product/swivelo/product/EditorMirror.h"
#include "product/swivelo/product/EditorStateWord.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"
#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>

#include <sys/mman.h>
#include <unistd.h>

namespace hx {

namespace {

// The largest id the X server gives a window: its resource ids have 29 bits.
constexpr std::uint64_t X_RESOURCE_ID_MAX = 0x1FFFFFFFu;

gboolean sessionEvent(gint, GIOCondition, gpointer session)
{
    return static_cast<EditorSession*>(session)->readMessages() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

Display* toolkitDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return GDK_DISPLAY_XDISPLAY(display);
}

// Whether the X server has the window: false, never an X error, for one
// that is gone or never was, or for an id X cannot name.
bool windowExists(std::uint64_t window)
{
    Display* const display = toolkitDisplay();
    // X names its resources with 29 bits: Xlib would send the low 32 bits
    // of a longer id, another window's.
    if (display == nullptr || window == 0 || window > X_RESOURCE_ID_MAX) {
        return false;
    }
    // Asked of the server, under a trap: the toolkit would meet the error of
    // a gone window later, on a request of its own, and end the process on
    // it.
    X11ErrorTrap trap;
    XWindowAttributes attributes{};
    bool const answered = XGetWindowAttributes(display, static_cast<Window>(window), &attributes) != 0;
    return !trap.failed() && answered;
}

} // namespace

EditorSession::EditorSession(Owner& owner, int socket, SharedEditorState* state, double frameInterval)
    : m_owner(owner)
    , m_socket(socket)
    , m_state(state)
    , m_globals(nullptr)
    , m_plugin(nullptr)
    , m_gui(nullptr)
    , m_sender(nullptr)
    , m_mirror(nullptr)
    , m_framePacer(frameInterval, WAVE_VIEW_BUDGET, LONGEST_FRAME_INTERVAL)
    , m_watch(0)
    , m_ended(false)
{
}

EditorSession::~EditorSession()
{
    if (m_watch != 0) {
        g_source_remove(m_watch);
        m_watch = 0;
    }
    if (isOpen()) {
        closeOut();
    }
    delete m_mirror;
    m_mirror = nullptr;
    // The graph goes before the editor, as in the effect: nothing mirrors a
    // value into a half-deleted editor.
    delete m_plugin;
    m_plugin = nullptr;
    delete m_gui;
    m_gui = nullptr;
    delete m_sender;
    m_sender = nullptr;
    delete m_globals;
    m_globals = nullptr;
    if (m_state != nullptr) {
        munmap(m_state, sizeof(SharedEditorState));
        m_state = nullptr;
    }
    // The effect's end of the socket sees the end of file now (if it is
    // still there to see it).
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
}

bool EditorSession::start(std::string& error)
{
    m_globals = new Globals();
    // The editor's copy of the graph processes no audio: what it does not
    // use costs nothing, and it builds only the waveforms' tables the editor
    // shows (the oscillator's are the effect's).
    m_globals->setReservesPortStorage(false);
    m_plugin = new Plugin(m_globals);
    m_plugin->setDisplayOnly();
    m_gui = new VstPluginGui(m_globals, m_plugin);
    if (m_gui->getRootPanel() == nullptr) {
        error = "the editor's windows cannot be made";
        return false;
    }
    ParameterConversions const conversions(*m_plugin);
    m_sender = new EditorEditSender(m_socket, conversions);
    // As the effect wires its graph and editor, less the host: the edits go
    // to the socket, the waveform notices straight to the editor (all on
    // this thread).
    m_plugin->addOpcodeListener(m_sender);
    m_plugin->setWaveControlListener(m_gui);
    m_plugin->setAudioEditor(m_gui);
    m_gui->setAudioGraph(m_plugin);
    // The view's frames follow the ticks, at the pace the view can afford.
    m_gui->setWaveRepaintPaced(true);

    m_mirror = new EditorMirror(*m_state, *m_plugin, conversions, *m_sender, m_gui, m_gui);
    m_mirror->loadAll();
    m_plugin->recomputeWhenIdle();
    restoreLook();

    m_watch = g_unix_fd_add(m_socket, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), sessionEvent, this);
    // The watch runs once the main loop is back: nothing of the effect's has
    // been acted on yet.
    m_sender->sendReady();
    return true;
}

bool EditorSession::isOpen() const
{
    return m_gui != nullptr && m_gui->isOpen();
}

void EditorSession::end()
{
    if (m_ended) {
        return;
    }
    m_ended = true;
    if (m_watch != 0) {
        g_source_remove(m_watch);
        m_watch = 0;
    }
    // The effect is gone, and its host may destroy the window next: the
    // editor leaves it now, not when the session goes, which waits until a
    // menu or dialog of this editor, or of another, has closed. Taking it
    // out ends its drags and closes its pop-up menu, as a Close does.
    if (isShownInAGoneWindow()) {
        m_owner.endForANewProcess();
    }
    if (isOpen()) {
        closeOut();
    }
    // The quick tick tears the session down.
    m_owner.sessionBusy();
}

bool EditorSession::readMessages()
{
    if (m_ended || m_owner.isFinished()) {
        m_watch = 0;
        return false;
    }
    // Everything waiting first: the effect does not wait for an editor that
    // is still starting, so an Open may be followed by its Close before this
    // session reads either.
    std::vector<EditorMessage> messages;
    bool const connected = receiveWaiting(messages);
    // What came before the end still counts: a Close the effect sent before
    // it closed the instance takes the editor out of the window.
    actOn(messages);
    if (!connected) {
        // The effect closed the instance, or its process is gone: nobody
        // hears an answer any more. The watch goes as this returns.
        m_watch = 0;
        end();
        return false;
    }
    m_owner.sessionBusy();
    return true;
}

bool EditorSession::receiveWaiting(std::vector<EditorMessage>& messages)
{
    for (;;) {
        // One byte more than a record holds, so an overlong one shows.
        unsigned char bytes[EditorMessage::BYTES + 1];
        std::size_t received = 0;
        ChannelSocket::Result const result = ChannelSocket::receive(m_socket, bytes, sizeof bytes, &received);
        if (result == ChannelSocket::Result::kWouldBlock) {
            return true;
        }
        if (result == ChannelSocket::Result::kGone) {
            return false;
        }
        EditorMessage message;
        EditorMessageError const error = decodeFromEffect(bytes, received, message);
        if (error != EditorMessageError::kAccepted) {
            std::fprintf(stderr, "swivelo-editor: a message from the effect was refused: %s\n", describe(error));
            continue;
        }
        messages.push_back(message);
    }
}

void EditorSession::actOn(std::vector<EditorMessage> const& messages)
{
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].type == EditorMessage::kOpen) {
            // The host may be destroying that window already.
            bool const takenBack =
                std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(i) + 1, messages.end(),
                            [](EditorMessage const& later) { return later.type == EditorMessage::kClose; });
            if (!takenBack) {
                openIn(messages[i]);
            }
        } else if (messages[i].type == EditorMessage::kClose) {
            answerClose(messages[i].sequence);
        }
    }
}

void EditorSession::answerClose(std::uint32_t close)
{
    if (isShownInAGoneWindow()) {
        m_owner.endForANewProcess();
    }
    // A drag still running ends as the editor leaves the window: its end
    // goes to the effect before the answer.
    if (isOpen()) {
        closeOut();
    }
    m_sender->sendClosed(close);
}

void EditorSession::openIn(EditorMessage const& open)
{
    // The toolkit cannot move its windows out of a window the host destroyed.
    if (isShownInAGoneWindow()) {
        m_owner.endForANewProcess();
    }
    // The host may have destroyed the window before the Open came: the
    // editor is shown nowhere, and the effect hears so.
    bool shown = windowExists(open.window);
    if (shown) {
        // The values may have moved since the last tick: shown as they are
        // now.
        m_mirror->poll();
        // The tables rest while the editor is closed: all of them may be due.
        for (int round = 0; round < RECOMPUTE_ROUNDS_AT_OPEN && m_plugin->recomputeWhenIdle(); ++round) {}
        shown = m_gui->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(open.window)));
    }
    if (!shown) {
        std::fprintf(stderr, "swivelo-editor: the editor cannot be shown in window 0x%llx\n",
                     static_cast<unsigned long long>(open.window));
        // Nor in the window it was in before, which the effect has left
        // (a failed open has let go of that one already).
        if (isOpen()) {
            closeOut();
        }
        m_sender->sendOpenRefused(open.sequence);
        return;
    }
    m_gui->applyPendingUpdates();
    m_gui->repaintWaveView();
    // The view shown again must not wait for the pace of frames before it.
    m_framePacer.restart();
}

void EditorSession::closeOut()
{
    storeLook();
    m_gui->close();
    // The host may destroy its window as soon as it hears back: the server
    // has moved ours out before the answer goes.
    if (Display* display = toolkitDisplay()) {
        XSync(display, False);
    }
}

bool EditorSession::onTick()
{
    if (m_ended) {
        return false;
    }
    m_sender->flush();
    if (m_sender->isPeerGone()) {
        end();
        return false;
    }
    bool moved = m_mirror->poll();
    if (!m_gui->isOpen()) {
        // Closed, an editor neither paints nor changes its look: its tables,
        // frames and look wait for the next open. What the mirror brought
        // still reaches the controls, so the open shows them at once.
        if (moved) {
            m_gui->applyPendingUpdates();
        }
        return moved || m_sender->getQueuedCount() > 0;
    }
    // The mirror processes no audio: its waveform tables are rebuilt here,
    // from the same values as the effect's, with the same steps.
    moved = m_plugin->recomputeWhenIdle() || moved;
    keepEditorSize();
    // What changed asks for a repaint; the toolkit paints at its own pace.
    m_gui->applyPendingUpdates();
    moved = paceWaveView() || moved;
    storeLook();
    return moved || m_sender->getQueuedCount() > 0;
}

bool EditorSession::paceWaveView()
{
    WaveControl* const waveControl = m_gui->getWaveControl();
    // While the user holds a point in the view, it follows the pointer at
    // the display's rate.
    bool const interactive = waveControl != nullptr && waveControl->m_pointIsClicked;
    // A frame the pacer holds back waits for a later tick.
    bool const waiting = m_gui->isWaveRepaintPending() || (waveControl != nullptr && waveControl->isRepaintRequested());
    double const now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (!interactive && !m_framePacer.isDue(now)) {
        return waiting;
    }
    if (!m_gui->repaintWaveView()) {
        return interactive;
    }
    WaveControlGlCanvas* const view = waveControl != nullptr ? waveControl->getGlCanvas() : nullptr;
    m_framePacer.frameRequested(now, view != nullptr ? view->getLastPaintCpuSeconds() : 0.0, interactive);
    return true;
}

void EditorSession::keepEditorSize()
{
    // GTK sizes a top-level it has just realised inside a foreign window in
    // its own time, and may give it its default size (400 x 250) after ours
    // when the host's window is busy being mapped: the editor takes its own
    // size back on the next tick.
    WxWindow* const host = m_gui->getHostWindow();
    wxSize const size(m_gui->getWidth(), m_gui->getHeight());
    if (host != nullptr && host->GetClientSize() != size) {
        host->SetClientSize(size);
    }
}

bool EditorSession::isShownInAGoneWindow()
{
    if (!isOpen()) {
        return false;
    }
    WxWindow* const host = m_gui->getHostWindow();
    return host != nullptr && host->IsHostGone();
}

void EditorSession::prepareForTheEnd()
{
    if (m_gui == nullptr || m_sender == nullptr) {
        return;
    }
    m_gui->endGestures();
    storeLook();
    m_sender->flush();
}

void EditorSession::storeLook()
{
    std::uint32_t const dismissed = m_gui->isAboutScreenDismissed() ? 1u : 0u;
    m_state->editorState[kEditorStateAboutScreenDismissed].store(dismissed, std::memory_order_relaxed);
    if (WaveControl* waveControl = m_gui->getWaveControl()) {
        std::uint32_t const zoom = static_cast<std::uint32_t>(waveControl->getZoomMargin()) + 1u;
        m_state->editorState[kEditorStateZoomMargin].store(zoom, std::memory_order_relaxed);
    }
}

void EditorSession::restoreLook()
{
    if (m_state->editorState[kEditorStateAboutScreenDismissed].load(std::memory_order_relaxed) == 1u) {
        m_gui->setAboutScreenDismissed(true);
    }
    std::uint32_t const zoom = m_state->editorState[kEditorStateZoomMargin].load(std::memory_order_relaxed);
    WaveControl* const waveControl = m_gui->getWaveControl();
    if (zoom != 0 && zoom <= static_cast<std::uint32_t>(INT_MAX) && waveControl != nullptr) {
        // A word that is not a margin of the zoom cycle leaves the default.
        waveControl->setZoomMargin(static_cast<int>(zoom - 1u));
    }
}

} // namespace hx
