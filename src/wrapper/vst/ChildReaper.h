#pragma once

#include <sys/types.h>

namespace hx {

// Reaps a process of this one's that was started with a process descriptor
// (pidfd): through the descriptor, so nothing else's id can be taken for it.
// Where the kernel refuses waitid on a pidfd (before Linux 5.4, or a seccomp
// policy), by its id instead (waitpid with __WALL): sound only while nobody
// else may have reaped it and let the system give its id to another child;
// each caller says why that holds for its processes.
//
// The calling thread of the process whose child it is, never a child that
// shares the host's memory (those make their system calls by hand).
class ChildReaper
{
public:
    // waitid's id type for a pidfd (P_PIDFD), which the C library names only
    // from 2.36 on.
    static constexpr int PIDFD_ID_TYPE = 3;

    // With mayWait, waits for the process to end and reaps it; without, reaps
    // it only when it has ended already. pidFd -1: by its id only. A signal's
    // interruption is retried. True when nothing is left to reap (reaped now,
    // or not this process's child to reap); false only without mayWait, while
    // it still runs.
    static bool reap(int pidFd, pid_t pid, bool mayWait);
};

} // namespace hx
