/*
 * Reaps a child through its pidfd, falling back to waitpid by id.
 */
#include "wrapper/vst/ChildReaper.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace hx {

bool ChildReaper::reap(int pidFd, pid_t pid, bool mayWait)
{
    int const hang = mayWait ? 0 : WNOHANG;
    if (pidFd >= 0) {
        siginfo_t info{};
        long result;
        do {
            result = syscall(SYS_waitid, PIDFD_ID_TYPE, pidFd, &info, WEXITED | hang | __WALL, nullptr);
        } while (result != 0 && errno == EINTR);
        if (result == 0) {
            // WNOHANG leaves si_pid zero while the process runs.
            return info.si_pid != 0;
        }
        if (errno == ECHILD) {
            // Not a child to reap: true, with no fallback by id.
            return true;
        }
    }
    pid_t reaped;
    do {
        reaped = waitpid(pid, nullptr, hang | __WALL);
    } while (reaped < 0 && errno == EINTR);
    // An error such as ECHILD also gives true; 0 comes only under WNOHANG while the child runs.
    return reaped != 0;
}

} // namespace hx
