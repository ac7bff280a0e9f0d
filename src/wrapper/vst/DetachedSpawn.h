#pragma once

#include <sys/types.h>

namespace hx {

// Starts a program as a process that is not the caller's child: an
// intermediate process starts it and ends at once, so the program is
// reparented (to the system's reaper, or to the nearest child subreaper: a
// host that made itself one gets the program as its child) while it runs.
// The caller gets a process file descriptor (pidfd) of the program, taken
// when it was created, so nothing can reap it and hand its id to another
// process before the caller holds it.
//
// Both processes share the caller's memory until the program is executed
// (as posix_spawn's child does), so nothing of a large host is copied, and
// neither runs a handler of the host's: every signal (the C library's own
// 32 and 33 too) is blocked around the clone until the program's handlers
// are back at their defaults. What the two children run:
//   - system calls made by hand (inline assembly), none through the C
//     library, so errno and every other part of the library stay untouched;
//   - the intermediate, the C library's clone: an assembly routine that
//     makes the system call and, should it fail, stores errno through the
//     thread pointer, which is the suspended calling thread's; the
//     intermediate then reads that errno (__errno_location, which only
//     computes the address). Nothing else: no allocator, no lock.
// x86-64 and AArch64 only (their system-call convention and the kernel's
// sigaction layout are written here; other architectures do not build).
//
// Where the kernel refuses waitid on a pidfd (before Linux 5.4, or a seccomp
// policy), each process is reaped by its id instead (waitpid with __WALL),
// which no ordinary waiter races: the program is the intermediate's child,
// and the intermediate sends no SIGCHLD, so only a wait for any child with
// __WALL or __WCLONE could take it first. Where close_range is refused, the program closes only
// the descriptors /proc/self/fd lists, or else each one below the caller's
// own RLIMIT_NOFILE.
//
// Every descriptor this leaves in the caller's table (the pidfd) is 3 or
// above, even in a process whose standard streams are closed.
//
// Any thread but the audio thread. It waits only for the two processes'
// creation and the program's exec, never for the program.
class DetachedSpawn
{
public:
    struct Result
    {
        pid_t pid = -1;
        // Close-on-exec, 3 or above; -1 when the program did not start.
        int pidFd = -1;
        // 0, or why it did not start (an errno value).
        int error = 0;
    };

    static constexpr int MAX_DESCRIPTORS = 8;
    // Where the program finds the first of the descriptors it is given.
    static constexpr int FIRST_DESCRIPTOR = 3;

    // Runs path with argv and envp. The program finds descriptors[i] at
    // descriptor FIRST_DESCRIPTOR + i, the caller's 0, 1 and 2 as its own
    // where the caller has them open and /dev/null where it has closed them
    // (or marked them close-on-exec), and nothing else of the caller's:
    // whichever numbers the given descriptors have, even 3 to 5 themselves.
    // At most MAX_DESCRIPTORS of them. The program starts with no signal
    // blocked, none ignored and no handler. It does not start (ENOENT, say)
    // when /dev/null is needed and cannot be opened.
    static Result start(char const* path, char* const* argv, char* const* envp, int const* descriptors, int count);
};

} // namespace hx
