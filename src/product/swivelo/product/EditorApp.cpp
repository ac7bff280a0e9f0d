#include "product/swivelo/product/EditorApp.h"

#include "product/swivelo/product/EditorEnvironment.h"
#include "product/swivelo/product/EditorFramePacer.h"
#include "product/swivelo/product/EditorSession.h"
#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorMessage.h"
#include "wrapper/channel/SharedEditorState.h"

#include <wx/log.h>

#include <gdk/gdkx.h>
#include <glib-unix.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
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
    // A browser an about screen starts must not hold the socket open after
    // this process ends: the effect would never see its end. (The sessions'
    // sockets come close-on-exec.)
    int const flags = fcntl(fd, F_GETFD);
    if (flags >= 0) {
        fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
    }
}

gboolean controlEvent(gint, GIOCondition, gpointer app)
{
    return static_cast<EditorApp*>(app)->readControl() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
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

gboolean buildEvent(gpointer app)
{
    return static_cast<EditorApp*>(app)->buildSource() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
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

} // namespace

EditorApp::EditorApp()
    : m_frameInterval(1.0 / 60.0)
    , m_tickSource(0)
    , m_tickIntervalMs(0)
    , m_quietTicks(0)
    , m_controlWatch(0)
    , m_hostWatch(0)
    , m_buildSource(0)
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
    closeFrom(EditorDescriptors::FIRST_CLOSED);
    if (!isChannelSocket(EditorDescriptors::CONTROL, error)) {
        refuse(error);
    }
    // This process is not the host's child (the effect starts it through an
    // intermediate one), and the host may start it from any of its threads:
    // only the host's process descriptor tells when the host has gone.
    switch (checkHostProcess(EditorDescriptors::HOST_PROCESS, options.parentPid, error)) {
    case HostProcess::kRunning:
        break;
    case HostProcess::kEnded:
        // Nothing to show for.
        std::exit(0);
    case HostProcess::kRefused:
        refuse(error);
    }
    keepFromChildren(EditorDescriptors::CONTROL);
    keepFromChildren(EditorDescriptors::HOST_PROCESS);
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
    // The sessions' hidden frames come and go; only the effect ends this
    // process.
    SetExitOnFrameDelete(false);
    m_frameInterval = EditorFramePacer::frameIntervalForRefreshRate(displayRefreshRate());

    m_controlWatch = g_unix_fd_add(EditorDescriptors::CONTROL, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR),
                                   controlEvent, this);
    // A child the host forked may hold the host's end of the control socket
    // open after the host has gone: its process descriptor decides.
    m_hostWatch = g_unix_fd_add(EditorDescriptors::HOST_PROCESS,
                                static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), hostProcessEvent, this);
    gdk_window_add_filter(nullptr, destroyedWindowFilter, this);
    // No tick yet: it starts with the first session.
    return true;
}

int EditorApp::OnExit()
{
    scheduleTick(0);
    gdk_window_remove_filter(nullptr, destroyedWindowFilter, this);
    if (m_controlWatch != 0) {
        g_source_remove(m_controlWatch);
        m_controlWatch = 0;
    }
    if (m_hostWatch != 0) {
        g_source_remove(m_hostWatch);
        m_hostWatch = 0;
    }
    if (m_buildSource != 0) {
        g_source_remove(m_buildSource);
        m_buildSource = 0;
    }
    // Those not built yet: their effects see the end of their sockets.
    for (WaitingInstance const& instance : m_waiting) {
        close(instance.socket);
        munmap(instance.state, sizeof(SharedEditorState));
    }
    m_waiting.clear();
    // Each takes its editor out of the host's window and closes its socket.
    m_sessions.clear();
    return wxApp::OnExit();
}

bool EditorApp::readControl()
{
    if (m_finished) {
        m_controlWatch = 0;
        return false;
    }
    for (;;) {
        // One byte more than a record holds, so an overlong one shows.
        unsigned char bytes[EditorMessage::BYTES + 1];
        std::size_t received = 0;
        int fds[ChannelSocket::MAX_DESCRIPTORS];
        int fdCount = 0;
        ChannelSocket::Result const result = ChannelSocket::receiveWithDescriptors(
            EditorDescriptors::CONTROL, bytes, sizeof bytes, &received, fds, &fdCount);
        if (result == ChannelSocket::Result::kWouldBlock) {
            break;
        }
        if (result == ChannelSocket::Result::kGone) {
            // The effect closed its end, or the host's process is gone:
            // nothing more will attach, nor hear an answer.
            m_controlWatch = 0;
            finish();
            return false;
        }
        accept(bytes, received, fds, fdCount);
    }
    // A build takes milliseconds: one per turn of the main loop, each only
    // once nothing else is due (the sessions' records, the ticks, the
    // paints), so that a Close waits behind one build at most, not all.
    if (!m_waiting.empty() && m_buildSource == 0) {
        m_buildSource = g_idle_add_full(G_PRIORITY_LOW, buildEvent, this, nullptr);
    }
    hurryTick();
    return true;
}

bool EditorApp::buildSource()
{
    if (m_finished || m_waiting.empty()) {
        m_buildSource = 0;
        return false;
    }
    WaitingInstance const next = m_waiting.front();
    m_waiting.pop_front();
    attach(next);
    hurryTick();
    if (m_waiting.empty()) {
        m_buildSource = 0;
        return false;
    }
    return true;
}

void EditorApp::accept(unsigned char const* bytes, std::size_t length, int const* fds, int fdCount)
{
    std::string error;
    EditorMessage message;
    EditorMessageError const decoded = decodeAttach(bytes, length, message);
    SharedEditorState* state = nullptr;
    if (decoded != EditorMessageError::kAccepted) {
        error = std::string("a record on the control socket was refused: ") + describe(decoded);
    } else if (fdCount < 0) {
        error = "an instance's descriptors came cut or too many";
    } else if (fdCount != 2) {
        error = "an instance came with " + std::to_string(fdCount) + " descriptors, not its socket and state";
    } else if (isChannelSocket(fds[0], error)) {
        state = mapSharedState(fds[1], error);
    }
    // The mapping stays without the descriptor; the socket goes with the
    // session, or now when the instance is refused (its effect then sees
    // the end of the socket).
    int const kept = state != nullptr ? 1 : 0;
    for (int i = kept; i < fdCount; ++i) {
        close(fds[i]);
    }
    if (state == nullptr) {
        std::fprintf(stderr, "swivelo-editor: an instance was refused: %s\n", error.c_str());
        return;
    }
    m_waiting.push_back(WaitingInstance{fds[0], state});
}

void EditorApp::attach(WaitingInstance const& instance)
{
    std::string error;
    std::unique_ptr<EditorSession> session(new EditorSession(*this, instance.socket, instance.state, m_frameInterval));
    if (!session->start(error)) {
        std::fprintf(stderr, "swivelo-editor: an instance was refused: %s\n", error.c_str());
        return;
    }
    m_sessions.push_back(std::move(session));
}

bool EditorApp::isInsideANestedLoop()
{
    // GLib counts the dispatches running on this thread: the main loop's is
    // the first, and a pop-up menu's or a modal dialog's loop, run from a
    // handler that one of them dispatched, adds one. GTK's main level does
    // not tell: a pop-up menu spins its loop one iteration at a time,
    // without a level of its own.
    return g_main_depth() > 1;
}

void EditorApp::removeEndedSessions()
{
    // A window's own loop (a pop-up menu's, a modal dialog's) may run inside
    // a handler of a session's editor further up the stack, and this tick
    // inside that loop: no session goes until every such loop has returned,
    // whichever session it belongs to. Their editors have left the hosts'
    // windows already.
    if (isInsideANestedLoop()) {
        return;
    }
    for (auto it = m_sessions.begin(); it != m_sessions.end();) {
        if (!(*it)->hasEnded()) {
            ++it;
            continue;
        }
        // Out of the list before it goes: the list is whole while its
        // editor is taken down.
        std::unique_ptr<EditorSession> const ended = std::move(*it);
        it = m_sessions.erase(it);
    }
}

void EditorApp::finish()
{
    if (m_finished) {
        return;
    }
    // The toolkit's own teardown would reach the windows the host destroyed.
    if (isAnyShownInAGoneWindow()) {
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
    if (!m_finished && isAnyShownInAGoneWindow()) {
        endForANewProcess();
    }
}

bool EditorApp::isAnyShownInAGoneWindow()
{
    return std::any_of(m_sessions.begin(), m_sessions.end(),
                       [](std::unique_ptr<EditorSession> const& session) { return session->isShownInAGoneWindow(); });
}

void EditorApp::endForANewProcess()
{
    // The host destroyed a window with an editor inside: the toolkit's
    // windows went with it, and GTK cannot take them back (they never paint
    // again), nor tear them down (the toolkit's objects of the host's window
    // are freed under its feet), nor go on long without meeting them. Every
    // session keeps its look in its shared state and ends its drags' edits.
    // No Close is answered: the end of this process is the answer, so every
    // effect starts a fresh one at its next open rather than send it here.
    for (std::unique_ptr<EditorSession> const& session : m_sessions) {
        session->prepareForTheEnd();
    }
    std::fflush(nullptr);
    std::_Exit(0);
}

bool EditorApp::tickSource()
{
    unsigned int const self = m_tickSource;
    if (m_finished) {
        return false;
    }
    removeEndedSessions();
    bool moved = false;
    for (std::unique_ptr<EditorSession> const& session : m_sessions) {
        moved = session->onTick() || moved;
    }
    // Those whose socket refused their records.
    removeEndedSessions();
    m_quietTicks = moved ? 0 : std::min(m_quietTicks + 1, QUIET_AFTER_TICKS);
    // An ended session a window's own loop holds back goes at a later tick.
    bool const waiting = std::any_of(m_sessions.begin(), m_sessions.end(),
                                     [](std::unique_ptr<EditorSession> const& session) { return session->hasEnded(); });
    if (!m_finished) {
        int interval = TICK_MS;
        if (m_quietTicks >= QUIET_AFTER_TICKS && !waiting) {
            bool const anyOpen =
                std::any_of(m_sessions.begin(), m_sessions.end(),
                            [](std::unique_ptr<EditorSession> const& session) { return session->isOpen(); });
            interval = anyOpen ? QUIET_TICK_MS : 0;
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

void EditorApp::sessionBusy()
{
    hurryTick();
}

} // namespace hx
