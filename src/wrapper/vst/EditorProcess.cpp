#include "wrapper/vst/EditorProcess.h"

#include "wrapper/channel/ChannelSocket.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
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

bool sendSignal(int pidFd, pid_t pid, int signal)
{
#ifdef SYS_pidfd_send_signal
    if (pidFd >= 0) {
        return syscall(SYS_pidfd_send_signal, pidFd, signal, nullptr, 0) == 0;
    }
#endif
    (void)pidFd;
    return pid > 0 && kill(pid, signal) == 0;
}

// The thread that starts a child decides when a parent-death signal fires:
// only the host's main thread lives as long as the host.
bool isMainThread()
{
    return static_cast<pid_t>(syscall(SYS_gettid)) == getpid();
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
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    // Non-blocking on our side: the host's threads never wait for the editor.
    fcntl(sockets[0], F_SETFL, fcntl(sockets[0], F_GETFL) | O_NONBLOCK);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 clears close-on-exec on the copies. The host's own descriptors
    // are closed in the child whether the host marked them close-on-exec or
    // not: a pipe end the editor held would keep the host from ever seeing
    // its end of file.
    posix_spawn_file_actions_adddup2(&actions, sockets[1], SOCKET_FD);
    posix_spawn_file_actions_adddup2(&actions, stateFd, STATE_FD);
    posix_spawn_file_actions_addclosefrom_np(&actions, STATE_FD + 1);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Hosts block signals on their threads and may ignore some: the editor
    // starts with none blocked and every signal at its default.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string const parent = std::to_string(getpid());
    char const* argv[] = {executable.c_str(), "--parent-pid", parent.c_str(),
                          isMainThread() ? "--die-with-parent" : nullptr, nullptr};
    pid_t pid = -1;
    int const error =
        posix_spawn(&pid, executable.c_str(), &actions, &attributes, const_cast<char* const*>(argv), hostEnvironment());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(sockets[1]);
    if (error != 0) {
        close(sockets[0]);
        *why = "the editor program could not start: " + std::string(std::strerror(error));
        return false;
    }
    m_pid = pid;
    m_socket = sockets[0];
    m_pidFd = openPidFd(pid);
    return true;
}

bool EditorProcess::isRunning()
{
    if (m_pid <= 0) {
        return false;
    }
    if (m_pidFd >= 0) {
        pollfd exited{m_pidFd, POLLIN, 0};
        if (poll(&exited, 1, 0) > 0) {
            stop();
            return false;
        }
    } else if (waitpid(m_pid, nullptr, WNOHANG) != 0) {
        m_pid = -1;
        stop();
        return false;
    }
    return true;
}

void EditorProcess::stop()
{
    if (m_pid > 0) {
        sendSignal(m_pidFd, m_pid, SIGKILL);
        // Reaped through its process descriptor where there is one, so a
        // host's own child handling can neither steal nor confuse it; a
        // host that ignores SIGCHLD has reaped it already (ECHILD).
        siginfo_t info;
        std::memset(&info, 0, sizeof info);
#ifdef P_PIDFD
        if (m_pidFd >= 0) {
            while (waitid(P_PIDFD, static_cast<id_t>(m_pidFd), &info, WEXITED) != 0 && errno == EINTR) {}
        } else
#endif
        {
            while (waitpid(m_pid, nullptr, 0) < 0 && errno == EINTR) {}
        }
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
