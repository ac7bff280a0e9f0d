#include "product/swivelo/product/EditorApp.h"

#include "gui/base/WxWindow.h"
#include "gui/control/WaveControl.h"
#include "gui/control/WaveControlGlCanvas.h"
#include "presets/DialogPresetUserInterface.h"
#include "product/swivelo/product/EditorEditSender.h"
#include "product/swivelo/product/EditorEnvironment.h"
#include "product/swivelo/product/EditorFramePacer.h"
#include "product/swivelo/product/EditorMirror.h"
#include "product/swivelo/product/EditorStateWord.h"
#include "product/swivelo/product/ParameterConversions.h"
#include "product/swivelo/product/Plugin.h"
#include "product/swivelo/product/VstPluginGui.h"
#include "shared/Globals.h"
#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <wx/log.h>

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace hx {

namespace {

// Exit status of a refused start.
constexpr int kRefusedStatus = 2;

[[noreturn]] void refuse(std::string const& reason)
{
    std::fprintf(stderr, "swivelo-editor: %s\n", reason.c_str());
    std::exit(kRefusedStatus);
}

// The toolkit's default answer to a failed check is a modal dialog: one line
// instead, and on.
void logToolkitAssert(wxString const& file, int line, wxString const& function, wxString const& condition,
                      wxString const& message)
{
    std::fprintf(stderr, "swivelo-editor: toolkit check failed at %s:%d in %s(): %s%s%s\n",
                 static_cast<char const*>(file.utf8_str()), line, static_cast<char const*>(function.utf8_str()),
                 static_cast<char const*>(condition.utf8_str()), message.empty() ? "" : ": ",
                 static_cast<char const*>(message.utf8_str()));
}

// Closes every descriptor from `first` on.
void closeFrom(int first)
{
#ifdef SYS_close_range
    if (syscall(SYS_close_range, static_cast<unsigned int>(first), ~0U, 0U) == 0) {
        return;
    }
#endif
    long const limit = sysconf(_SC_OPEN_MAX);
    for (long fd = first; fd < (limit > 0 ? limit : 65536); ++fd) {
        close(static_cast<int>(fd));
    }
}

bool parsePid(char const* text, long& pid)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    errno = 0;
    char* end = nullptr;
    long const value = std::strtol(text, &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0' || value <= 0 || value > INT_MAX) {
        return false;
    }
    pid = value;
    return true;
}

void keepFromChildren(int fd)
{
    // A browser the about screen starts must not hold the socket open after
    // this process ends: the effect would never see its end.
    int const flags = fcntl(fd, F_GETFD);
    if (flags >= 0) {
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

gboolean channelEvent(gint, GIOCondition, gpointer app)
{
    return static_cast<EditorApp*>(app)->readMessages() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

gboolean hostProcessEvent(gint, GIOCondition, gpointer app)
{
    static_cast<EditorApp*>(app)->hostProcessEnded();
    return G_SOURCE_REMOVE;
}

GdkFilterReturn destroyedWindowFilter(GdkXEvent* xevent, GdkEvent*, gpointer app)
{
    switch (static_cast<XEvent*>(xevent)->type) {
    case DestroyNotify:
        static_cast<EditorApp*>(app)->windowDestroyed();
        break;
    case ButtonPress:
    case ButtonRelease:
    case MotionNotify:
    case KeyPress:
    case KeyRelease:
    case EnterNotify:
    case LeaveNotify:
    case ConfigureNotify:
        // The user is at work in the editor, or its window changes: its
        // edits, frames and size follow on the quick tick.
        static_cast<EditorApp*>(app)->hurryTick();
        break;
    default:
        break;
    }
    return GDK_FILTER_CONTINUE;
}

gboolean tickEvent(gpointer app)
{
    return static_cast<EditorApp*>(app)->tickSource() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
}

// The process a process descriptor stands for, from its "Pid:" line: -1 once
// the process has ended and was reaped; false when there is no such line.
bool processOfDescriptor(int fd, long& pid)
{
    std::string const path = "/proc/self/fdinfo/" + std::to_string(fd);
    std::FILE* const info = std::fopen(path.c_str(), "re");
    if (info == nullptr) {
        return false;
    }
    bool found = false;
    char line[256];
    while (!found && std::fgets(line, sizeof line, info) != nullptr) {
        if (std::strncmp(line, "Pid:\t", 5) != 0) {
            continue;
        }
        errno = 0;
        char* end = nullptr;
        long const value = std::strtol(line + 5, &end, 10);
        found = errno == 0 && end != line + 5 && (*end == '\n' || *end == '\0');
        pid = value;
    }
    std::fclose(info);
    return found;
}

// The first monitor's refresh rate in millihertz; 0 when unknown.
int displayRefreshRate()
{
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display != nullptr ? gdk_display_get_monitor(display, 0) : nullptr;
    return monitor != nullptr ? gdk_monitor_get_refresh_rate(monitor) : 0;
}

Display* toolkitDisplay()
{
    GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr || !GDK_IS_X11_DISPLAY(display)) {
        return nullptr;
    }
    return GDK_DISPLAY_XDISPLAY(display);
}

} // namespace

EditorApp::EditorApp()
    : m_state(nullptr)
    , m_globals(nullptr)
    , m_plugin(nullptr)
    , m_gui(nullptr)
    , m_sender(nullptr)
    , m_mirror(nullptr)
    , m_tickSource(0)
    , m_tickIntervalMs(0)
    , m_quietTicks(0)
    , m_framePacer(1.0 / 60.0, WAVE_VIEW_BUDGET, LONGEST_FRAME_INTERVAL)
    , m_channelWatch(0)
    , m_hostWatch(0)
    , m_finished(false)
{
}

EditorApp::~EditorApp() {}

bool EditorApp::parseArguments(int argc, char const* const* argv, Options& options, std::string& error)
{
    options = Options();
    bool hasPid = false;
    for (int i = 1; i < argc; ++i) {
        std::string const argument = argv[i] != nullptr ? argv[i] : "";
        if (argument == "--parent-pid") {
            if (i + 1 >= argc || !parsePid(argv[i + 1], options.parentPid)) {
                error = "--parent-pid needs a process id";
                return false;
            }
            hasPid = true;
            ++i;
        } else {
            error = "unknown argument \"" + argument + "\"";
            return false;
        }
    }
    if (!hasPid) {
        error = "--parent-pid is missing (the editor is started by the effect)";
        return false;
    }
    return true;
}

bool EditorApp::isChannelSocket(int fd, std::string& error)
{
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0 || !S_ISSOCK(status.st_mode)) {
        error = "descriptor " + std::to_string(fd) + " is not the effect's socket";
        return false;
    }
    int type = 0;
    socklen_t length = sizeof type;
    if (getsockopt(fd, SOL_SOCKET, SO_TYPE, &type, &length) != 0 || type != SOCK_SEQPACKET) {
        error = "descriptor " + std::to_string(fd) + " is not a packet socket";
        return false;
    }
    return true;
}

EditorApp::HostProcess EditorApp::checkHostProcess(int fd, long pid, std::string& error)
{
    std::string const what = "descriptor " + std::to_string(fd);
    std::string const link = "/proc/self/fd/" + std::to_string(fd);
    char target[64] = {};
    ssize_t const length = readlink(link.c_str(), target, sizeof target - 1);
    if (length <= 0 || std::string(target, static_cast<std::size_t>(length)) != "anon_inode:[pidfd]") {
        error = what + " is not the host's process descriptor";
        return HostProcess::kRefused;
    }
    long process = 0;
    if (!processOfDescriptor(fd, process)) {
        error = what + " does not name its process";
        return HostProcess::kRefused;
    }
    if (process == -1) {
        return HostProcess::kEnded;
    }
    if (process != pid) {
        error = what + " is the descriptor of process " + std::to_string(process) + ", not of the host " +
                std::to_string(pid);
        return HostProcess::kRefused;
    }
    return HostProcess::kRunning;
}

SharedEditorState* EditorApp::mapSharedState(int fd, std::string& error)
{
    struct stat status
    {
    };
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        error = "descriptor " + std::to_string(fd) + " is not the shared state";
        return nullptr;
    }
    if (status.st_size < static_cast<off_t>(sizeof(SharedEditorState))) {
        error = "the shared state is too small (" + std::to_string(static_cast<long long>(status.st_size)) +
                " bytes, " + std::to_string(sizeof(SharedEditorState)) + " needed)";
        return nullptr;
    }
    void* const memory = mmap(nullptr, sizeof(SharedEditorState), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        error = std::string("the shared state cannot be mapped: ") + std::strerror(errno);
        return nullptr;
    }
    SharedEditorState* const state = static_cast<SharedEditorState*>(memory);
    if (!state->isValid()) {
        munmap(memory, sizeof(SharedEditorState));
        error = "the shared state has an unknown header";
        return nullptr;
    }
    return state;
}

void EditorApp::startOrExit(int argc, char const* const* argv)
{
    Options options;
    std::string error;
    if (!parseArguments(argc, argv, options, error)) {
        refuse(error);
    }
    // Before the toolkit opens anything of its own.
    closeFrom(FIRST_CLOSED_FD);
    if (!isChannelSocket(CHANNEL_FD, error)) {
        refuse(error);
    }
    m_state = mapSharedState(STATE_FD, error);
    if (m_state == nullptr) {
        refuse(error);
    }
    // This process is not the host's child (the effect starts it through an
    // intermediate one), and the host may start it from any of its threads:
    // only the host's process descriptor tells when the host has gone.
    switch (checkHostProcess(HOST_PROCESS_FD, options.parentPid, error)) {
    case HostProcess::kRunning:
        break;
    case HostProcess::kEnded:
        // Nothing to show for.
        std::exit(0);
    case HostProcess::kRefused:
        refuse(error);
    }
    keepFromChildren(CHANNEL_FD);
    keepFromChildren(STATE_FD);
    keepFromChildren(HOST_PROCESS_FD);
}

namespace {

std::vector<std::string>& toolkitEnvironment()
{
    static std::vector<std::string> names;
    return names;
}

} // namespace

void EditorApp::setToolkitEnvironment(std::vector<std::string> names)
{
    toolkitEnvironment() = std::move(names);
}

bool EditorApp::Initialize(int& argc, wxChar** argv)
{
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        arguments.push_back(wxString(argv[i]).ToStdString());
    }
    std::vector<char const*> pointers;
    for (std::string const& argument : arguments) {
        pointers.push_back(argument.c_str());
    }
    startOrExit(argc, pointers.data());
    wxSetAssertHandler(logToolkitAssert);
    if (!wxApp::Initialize(argc, argv)) {
        refuse("the toolkit cannot start (no usable X11 display)");
    }
    EditorEnvironment::forget(toolkitEnvironment());
    return true;
}

bool EditorApp::OnInit()
{
    // Messages go to standard error, never to a dialog.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    SetExitOnFrameDelete(false);

    m_globals = new Globals();
    m_plugin = new Plugin(m_globals);
    m_gui = new VstPluginGui(m_globals, m_plugin);
    if (m_gui->getRootPanel() == nullptr) {
        refuse("the editor's windows cannot be made");
    }
    ParameterConversions const conversions(*m_plugin);
    m_sender = new EditorEditSender(CHANNEL_FD, conversions);
    // As the effect wires its graph and editor, less the host: the edits go
    // to the socket, the waveform notices straight to the editor (all on
    // this thread).
    m_plugin->addOpcodeListener(m_sender);
    m_plugin->setWaveControlListener(m_gui);
    m_plugin->setAudioEditor(m_gui);
    m_gui->setAudioGraph(m_plugin);

    // The view's frames follow the ticks, at the pace the view can afford.
    m_gui->setWaveRepaintPaced(true);
    m_framePacer = EditorFramePacer(EditorFramePacer::frameIntervalForRefreshRate(displayRefreshRate()),
                                    WAVE_VIEW_BUDGET, LONGEST_FRAME_INTERVAL);

    m_mirror = new EditorMirror(*m_state, *m_plugin, conversions, *m_sender, m_gui, m_gui);
    m_mirror->loadAll();
    m_plugin->recomputeWhenIdle();
    restoreLook();

    m_channelWatch =
        g_unix_fd_add(CHANNEL_FD, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), channelEvent, this);
    // A child the host forked may hold the host's end of the socket open
    // after the host has gone: its process descriptor decides.
    m_hostWatch = g_unix_fd_add(HOST_PROCESS_FD, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                hostProcessEvent, this);
    gdk_window_add_filter(nullptr, destroyedWindowFilter, this);
    // A source of the main loop's own, not a toolkit timer: the toolkit runs
    // its idle pass over every window after each of its timer events.
    scheduleTick(TICK_MS);
    // The watches run once the main loop does: nothing from the effect has
    // been acted on yet.
    m_sender->sendReady();
    return true;
}

int EditorApp::OnExit()
{
    scheduleTick(0);
    gdk_window_remove_filter(nullptr, destroyedWindowFilter, this);
    if (m_channelWatch != 0) {
        g_source_remove(m_channelWatch);
        m_channelWatch = 0;
    }
    if (m_hostWatch != 0) {
        g_source_remove(m_hostWatch);
        m_hostWatch = 0;
    }
    if (m_gui != nullptr && m_gui->isOpen()) {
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
    return wxApp::OnExit();
}

void EditorApp::finish()
{
    if (m_finished) {
        return;
    }
    // The toolkit's own teardown would reach the windows the host destroyed.
    if (isShownInAGoneWindow()) {
        endForANewProcess();
    }
    m_finished = true;
    scheduleTick(0);
    ExitMainLoop();
}

void EditorApp::hostProcessEnded()
{
    m_hostWatch = 0;
    finish();
}

void EditorApp::windowDestroyed()
{
    // The server destroys the windows inside a destroyed window before it,
    // and tells of each: the first such notice comes before the toolkit has
    // heard of any of them. Once the toolkit has, it goes on drawing into
    // the windows it lost and meets an X error, which ends the process.
    if (!m_finished && isShownInAGoneWindow()) {
        waitForTheEndWithoutTheToolkit();
    }
}

bool EditorApp::tickSource()
{
    unsigned int const self = m_tickSource;
    if (m_finished) {
        return false;
    }
    bool const moved = onTick();
    m_quietTicks = moved ? 0 : std::min(m_quietTicks + 1, QUIET_AFTER_TICKS);
    if (!m_finished) {
        int interval = TICK_MS;
        if (m_quietTicks >= QUIET_AFTER_TICKS) {
            interval = m_gui->isOpen() ? QUIET_TICK_MS : 0;
        }
        if (interval != m_tickIntervalMs) {
            scheduleTick(interval);
        }
    }
    // This source goes once it was removed or replaced, here or inside the
    // tick.
    return !m_finished && m_tickSource == self;
}

void EditorApp::scheduleTick(int intervalMs)
{
    if (m_tickSource != 0) {
        g_source_remove(m_tickSource);
        m_tickSource = 0;
    }
    m_tickIntervalMs = intervalMs;
    if (intervalMs > 0) {
        m_tickSource = g_timeout_add(static_cast<guint>(intervalMs), tickEvent, this);
    }
}

void EditorApp::hurryTick()
{
    m_quietTicks = 0;
    if (!m_finished && m_tickIntervalMs != TICK_MS) {
        scheduleTick(TICK_MS);
    }
}

bool EditorApp::onTick()
{
    m_sender->flush();
    if (m_sender->isPeerGone()) {
        finish();
        return false;
    }
    bool moved = m_mirror->poll();
    // The mirror processes no audio: its waveform tables are rebuilt here,
    // from the same values as the effect's, with the same steps; while the
    // editor is closed, once at the next open.
    if (m_gui->isOpen()) {
        moved = m_plugin->recomputeWhenIdle() || moved;
        keepEditorSize();
    }
    // What changed asks for a repaint; the toolkit paints at its own pace.
    m_gui->applyPendingUpdates();
    moved = paceWaveView() || moved;
    storeLook();
    return moved || m_sender->getQueuedCount() > 0;
}

bool EditorApp::paceWaveView()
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

bool EditorApp::readMessages()
{
    if (m_finished) {
        return false;
    }
    // Everything waiting first: the effect no longer waits for an editor
    // that is still starting, so an Open may be followed by its Close before
    // this process reads either.
    std::vector<EditorMessage> messages;
    if (!receiveWaiting(messages)) {
        // The effect closed its end, or its process is gone: nobody hears an
        // answer any more.
        m_channelWatch = 0;
        finish();
        return false;
    }
    actOn(messages);
    hurryTick();
    return true;
}

bool EditorApp::receiveWaiting(std::vector<EditorMessage>& messages)
{
    for (;;) {
        // One byte more than a message holds, so an overlong record shows.
        unsigned char bytes[EditorMessage::BYTES + 1];
        std::size_t received = 0;
        ChannelSocket::Result const result = ChannelSocket::receive(CHANNEL_FD, bytes, sizeof bytes, &received);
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

void EditorApp::actOn(std::vector<EditorMessage> const& messages)
{
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (messages[i].type == EditorMessage::kOpen) {
            // The host may be destroying that window already.
            bool const takenBack =
                std::any_of(messages.begin() + static_cast<std::ptrdiff_t>(i) + 1, messages.end(),
                            [](EditorMessage const& later) { return later.type == EditorMessage::kClose; });
            if (!takenBack) {
                openIn(messages[i].window);
            }
        } else if (messages[i].type == EditorMessage::kClose) {
            answerClose(messages[i].sequence);
        }
    }
}

void EditorApp::answerClose(std::uint32_t close)
{
    if (isShownInAGoneWindow()) {
        endForANewProcess();
    }
    // A drag still running ends as the editor leaves the window: its end
    // goes to the effect before the answer.
    closeOut();
    m_sender->sendClosed(close);
}

void EditorApp::openIn(std::uint64_t window)
{
    // The toolkit cannot move its windows out of a window the host destroyed.
    if (isShownInAGoneWindow()) {
        endForANewProcess();
    }
    // The values may have moved since the last tick: shown as they are now.
    m_mirror->poll();
    // The tables rest while the editor is closed: all of them may be due.
    for (int round = 0; round < RECOMPUTE_ROUNDS_AT_OPEN && m_plugin->recomputeWhenIdle(); ++round) {}
    if (!m_gui->open(reinterpret_cast<void*>(static_cast<std::uintptr_t>(window)))) {
        std::fprintf(stderr, "swivelo-editor: the editor cannot be shown in window 0x%llx\n",
                     static_cast<unsigned long long>(window));
    }
    m_gui->applyPendingUpdates();
    m_gui->repaintWaveView();
    // The view shown again must not wait for the pace of frames before it.
    m_framePacer.restart();
    // The preset library's dialogs belong to the editor's window.
    DialogPresetUserInterface::setParentWindow(m_gui->getRootPanel());
}

void EditorApp::keepEditorSize()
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

bool EditorApp::isHostWindowGone()
{
    WxWindow* const host = m_gui->getHostWindow();
    return host != nullptr && host->IsHostGone();
}

bool EditorApp::isShownInAGoneWindow()
{
    return m_gui != nullptr && m_gui->isOpen() && isHostWindowGone();
}

void EditorApp::endForANewProcess()
{
    // The host destroyed its window with the editor inside: the toolkit's
    // windows went with it, and GTK cannot take them back (they never paint
    // again), nor tear them down (the toolkit's objects of the host's window
    // are freed under its feet). The look is kept in the shared state and the
    // drags' edits end. No Close is answered: the end of this process is the
    // answer, so the effect starts a fresh one on the next open rather than
    // send it to this one.
    m_gui->endGestures();
    storeLook();
    m_sender->flush();
    std::fflush(nullptr);
    std::_Exit(0);
}

void EditorApp::waitForTheEndWithoutTheToolkit()
{
    // The drags end and the look is stored now: whatever ends the wait may
    // be long in coming.
    m_gui->endGestures();
    storeLook();
    for (;;) {
        m_sender->flush();
        pollfd watched[] = {{CHANNEL_FD, POLLIN, 0}, {HOST_PROCESS_FD, POLLIN, 0}};
        int const timeout = m_sender->getQueuedCount() > 0 ? TICK_MS : -1;
        if (poll(watched, 2, timeout) < 0 && errno != EINTR) {
            endForANewProcess();
        }
        if (watched[1].revents != 0) {
            endForANewProcess();
        }
        if (watched[0].revents == 0) {
            continue;
        }
        std::vector<EditorMessage> messages;
        bool const open = receiveWaiting(messages);
        if (open && messages.empty()) {
            continue;
        }
        // Nothing can be shown again in this process: an Open goes unshown
        // and a Close is answered by the end (the effect starts a fresh
        // process at its next open).
        endForANewProcess();
    }
}

void EditorApp::closeOut()
{
    DialogPresetUserInterface::setParentWindow(nullptr);
    storeLook();
    m_gui->close();
    // The host may destroy its window as soon as it hears back: the server
    // has moved ours out before the answer goes.
    if (Display* display = toolkitDisplay()) {
        XSync(display, False);
    }
}

void EditorApp::storeLook()
{
    std::uint32_t const dismissed = m_gui->isAboutScreenDismissed() ? 1u : 0u;
    m_state->editorState[kEditorStateAboutScreenDismissed].store(dismissed, std::memory_order_relaxed);
    if (WaveControl* waveControl = m_gui->getWaveControl()) {
        std::uint32_t const zoom = static_cast<std::uint32_t>(waveControl->getZoomMargin()) + 1u;
        m_state->editorState[kEditorStateZoomMargin].store(zoom, std::memory_order_relaxed);
    }
}

void EditorApp::restoreLook()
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
