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

} // namespace

EditorProcess::~EditorProcess()
{
    stop();
}

bool EditorProcess::start(std::string const& executable, int stateFd, std::string* why)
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
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        close(host);
        return false;
    }
    // Non-blocking on our side: the host's threads never wait for the editor.
    fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);

    std::string const parent = std::to_string(getpid());
    char const* argv[] = {executable.c_str(), "--parent-pid", parent.c_str(), nullptr};
    int const descriptors[] = {sockets[1], stateFd, host};
    static_assert(SOCKET_FD == 3 && STATE_FD == 4 && HOST_FD == 5, "the editor's descriptors, in order from 3");
    DetachedSpawn::Result const started =
        DetachedSpawn::start(executable.c_str(), const_cast<char* const*>(argv), hostEnvironment(), descriptors, 3);
    close(sockets[1]);
    close(host);
    if (started.pidFd < 0) {
        close(sockets[0]);
        *why = "the editor program could not start: " + std::string(std::strerror(started.error));
        return false;
    }
    m_pid = started.pid;
    m_pidFd = started.pidFd;
    m_socket = sockets[0];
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

void EditorProcess::closeDescriptors()
{
    if (m_socket >= 0) {
        close(m_socket);
        m_socket = -1;
    }
    if (m_pidFd >= 0) {
        close(m_pidFd);
        m_pidFd = -1;
    }
}

bool EditorProcess::send(EditorMessage const& message)
{
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    return ChannelSocket::send(m_socket, bytes, sizeof bytes) == ChannelSocket::Result::kDone;
}

long EditorProcess::receive(unsigned char* bytes, std::size_t capacity)
{
    std::size_t length = 0;
    switch (ChannelSocket::receive(m_socket, bytes, capacity, &length)) {
    case ChannelSocket::Result::kDone:
        return static_cast<long>(length);
    case ChannelSocket::Result::kWouldBlock:
        return 0;
    case ChannelSocket::Result::kGone:
        break;
    }
    return -1;
}

bool EditorProcess::waitReadable(std::chrono::milliseconds timeout)
{
    if (m_socket < 0) {
        return false;
    }
    pollfd readable{m_socket, POLLIN, 0};
    int result;
    do {
        result = poll(&readable, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace hx
