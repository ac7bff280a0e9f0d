#include "wrapper/vst/EditorProcess.h"

#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/channel/EditorDescriptors.h"
#include "wrapper/channel/HighDescriptor.h"
#include "wrapper/vst/ChildReaper.h"
#include "wrapper/vst/DetachedSpawn.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <iterator>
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
    return HighDescriptor::moveUp(static_cast<int>(syscall(SYS_pidfd_open, pid, 0)));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

// A record-keeping socket pair, close-on-exec, both ends 3 or above; our end
// (the first) non-blocking, as the host's threads never wait for the
// editor, and refusing descriptors where the kernel can, before the editor
// holds the other end. *refusing tells whether it does.
bool makeSocketPair(int (&sockets)[2], bool* refusing, std::string* why)
{
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sockets) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        return false;
    }
    sockets[0] = HighDescriptor::moveUp(sockets[0]);
    sockets[1] = HighDescriptor::moveUp(sockets[1]);
    int const flags = sockets[0] >= 0 && sockets[1] >= 0 ? fcntl(sockets[0], F_GETFL) : -1;
    if (flags < 0 || fcntl(sockets[0], F_SETFL, flags | O_NONBLOCK) != 0) {
        *why = std::string("no socket pair: ") + std::strerror(errno);
        for (int fd : sockets) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return false;
    }
    *refusing = ChannelSocket::refuseDescriptors(sockets[0]);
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
    bool refusing = false;
    if (!makeSocketPair(sockets, &refusing, why)) {
        close(host);
        return false;
    }

    std::string const parent = std::to_string(getpid());
    char const* argv[] = {executable.c_str(), "--parent-pid", parent.c_str(), nullptr};
    int const descriptors[] = {sockets[1], host};
    static_assert(EditorDescriptors::CONTROL == DetachedSpawn::FIRST_DESCRIPTOR &&
                      EditorDescriptors::HOST_PROCESS == DetachedSpawn::FIRST_DESCRIPTOR + 1 &&
                      EditorDescriptors::FIRST_CLOSED == DetachedSpawn::FIRST_DESCRIPTOR + std::size(descriptors),
                  "the editor's descriptors, in the order it finds them");
    DetachedSpawn::Result const started =
        DetachedSpawn::start(executable.c_str(), const_cast<char* const*>(argv), hostEnvironment(), descriptors,
                             static_cast<int>(std::size(descriptors)));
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
    m_controlRefusing = refusing;
    m_attachSequence = 0;
    return true;
}

bool EditorProcess::isRunning()
{
    collect();
    if (m_pidFd < 0) {
        return false;
    }
    // Only a readable pidfd is an end. An interruption by a signal is
    // retried; any other failure says nothing about the process.
    pollfd exited{m_pidFd, POLLIN, 0};
    int polled;
    do {
        polled = poll(&exited, 1, 0);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0 || (exited.revents & POLLIN) == 0) {
        return true;
    }
    letGoOfProcess();
    closeDescriptors();
    return false;
}

void EditorProcess::stop()
{
    if (m_pidFd >= 0) {
        // Through its descriptor only: once it has ended, the system may
        // give its id to another process. Its teardown is not waited for.
        syscall(SYS_pidfd_send_signal, m_pidFd, SIGKILL, nullptr, 0);
        letGoOfProcess();
    }
    closeDescriptors();
    collect();
}

void EditorProcess::collect()
{
    int kept = 0;
    for (int i = 0; i < m_endedCount; ++i) {
        // By its id where the kernel refuses a pidfd (see the class comment).
        if (ChildReaper::reap(m_ended[i].pidFd, m_ended[i].pid, false)) {
            close(m_ended[i].pidFd);
        } else {
            m_ended[kept++] = m_ended[i];
        }
    }
    m_endedCount = kept;
}

void EditorProcess::forget()
{
    for (int i = 0; i < m_endedCount; ++i) {
        close(m_ended[i].pidFd);
    }
    m_endedCount = 0;
    // The control socket is closed unread: its records are the parent's.
    m_controlRefusing = true;
    closeDescriptors();
}

void EditorProcess::letGoOfProcess()
{
    if (ChildReaper::reap(m_pidFd, m_pid, false)) {
        close(m_pidFd);
    } else {
        if (m_endedCount == MOST_ENDED) {
            close(m_ended[0].pidFd);
            for (int i = 1; i < MOST_ENDED; ++i) {
                m_ended[i - 1] = m_ended[i];
            }
            --m_endedCount;
        }
        m_ended[m_endedCount++] = Ended{m_pid, m_pidFd};
    }
    m_pidFd = -1;
}

void EditorProcess::closeDescriptors()
{
    m_pid = -1;
    if (m_control >= 0) {
        if (!m_controlRefusing) {
            ChannelSocket::drain(m_control);
        }
        close(m_control);
        m_control = -1;
    }
    if (m_pidFd >= 0) {
        close(m_pidFd);
        m_pidFd = -1;
    }
}

int EditorProcess::attach(int stateFd, bool* refusing, std::string* why)
{
    if (m_control < 0) {
        *why = "no editor process";
        return -1;
    }
    int sockets[2];
    if (!makeSocketPair(sockets, refusing, why)) {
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
