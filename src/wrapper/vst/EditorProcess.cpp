#include "wrapper/vst/EditorProcess.h"

#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/vst/DetachedSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

extern char** environ;

namespace hx {

namespace {

// The host's environment, for the editor process. A host may load this
// module with RTLD_DEEPBIND, and a host whose own code reads `environ` holds
// a copy of it (a copy relocation) that the C library keeps up to date while
// the library's original stays null; a deep-bound reference from here would
// find that original. Looked up from the host program's handle, the copy
// comes first when there is one.
char* const* hostEnvironment()
{
    void* const program = dlopen(nullptr, RTLD_NOW);
    if (program != nullptr) {
        void* const symbol = dlsym(program, "environ");
        dlclose(program);
        if (symbol != nullptr) {
            return *static_cast<char* const* const*>(symbol);
        }
    }
    return environ;
}

int openPidFd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// A record-keeping socket pair, close-on-exec; our end (the first)
// non-blocking: the host's threads never wait for the editor.
bool makeSocketPair(int (&sockets)[2], std::string* why)
{
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    int const flags = fcntl(sockets[0], F_GETFL);
    if (flags < 0 || fcntl(sockets[0], F_SETFL, flags | O_NONBLOCK) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        close(sockets[0]);
        close(sockets[1]);
        return false;
    }
    return true;
}

} // namespace

EditorProcess::~EditorProcess()
{
    stop();
}

bool EditorProcess::start(std::string const& executable, std::string* why)
{
    stop();
    char const* const display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == '\0') {
        *why = "no X11 display (DISPLAY is not set)";
        return false;
    }
    if (access(executable.c_str(), X_OK) != 0) {
        *why = "the editor program " + executable + " cannot be run: " + std::strerror(errno);
        return false;
    }
    // The editor watches this to end with the host, whichever of the host's
    // threads starts it (a parent-death signal follows only the thread).
    int const host = openPidFd(getpid());
    if (host < 0) {
        *why = std::string("no process descriptor of the host: ") + std::strerror(errno);
        return false;
    }
    int sockets[2];
    if (!makeSocketPair(sockets, why)) {
        close(host);
        return false;
    }

    std::string const parent = std::to_string(getpid());
    char const* argv[] = {executable.c_str(), "--parent-pid", parent.c_str(), nullptr};
    int const descriptors[] = {sockets[1], host};
    static_assert(CONTROL_FD == 3 && HOST_FD == 4, "the editor's descriptors, in order from 3");
    DetachedSpawn::Result const started =
        DetachedSpawn::start(executable.c_str(), const_cast<char* const*>(argv), hostEnvironment(), descriptors, 2);
    close(sockets[1]);
    close(host);
    if (started.pidFd < 0) {
        close(sockets[0]);
        *why = "the editor program could not start: " + std::string(std::strerror(started.error));
        return false;
    }
    m_pid = started.pid;
    m_pidFd = started.pidFd;
    m_control = sockets[0];
    m_attachSequence = 0;
    return true;
}

bool EditorProcess::isRunning()
{
    if (m_pidFd < 0) {
        return false;
    }
    pollfd exited{m_pidFd, POLLIN, 0};
    if (poll(&exited, 1, 0) != 0) {
        stop();
        return false;
    }
    return true;
}

void EditorProcess::stop()
{
    if (m_pidFd >= 0) {
        // Through its descriptor only: once it has ended, the system may
        // give its id to another process. Its teardown is not waited for.
        syscall(SYS_pidfd_send_signal, m_pidFd, SIGKILL, nullptr, 0);
    }
    m_pid = -1;
    closeDescriptors();
}

void EditorProcess::forget()
{
    m_pid = -1;
    closeDescriptors();
}

void EditorProcess::closeDescriptors()
{
    if (m_control >= 0) {
        close(m_control);
        m_control = -1;
    }
    if (m_pidFd >= 0) {
        close(m_pidFd);
        m_pidFd = -1;
    }
}

int EditorProcess::attach(int stateFd, std::string* why)
{
    if (m_control < 0) {
        *why = "no editor process";
        return -1;
    }
    int sockets[2];
    if (!makeSocketPair(sockets, why)) {
        return -1;
    }
    unsigned char bytes[EditorMessage::BYTES];
    EditorMessage::attach(++m_attachSequence).encode(bytes);
    int const passed[] = {sockets[1], stateFd};
    ChannelSocket::Result const sent = ChannelSocket::sendWithDescriptors(m_control, bytes, sizeof bytes, passed, 2);
    // The process holds its own copy now, or never will.
    close(sockets[1]);
    if (sent != ChannelSocket::Result::kDone) {
        *why = sent == ChannelSocket::Result::kWouldBlock ? "the editor process does not read its control socket"
                                                          : "the editor process has gone";
        close(sockets[0]);
        return -1;
    }
    return sockets[0];
}

} // namespace hx
