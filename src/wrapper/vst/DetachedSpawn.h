#pragma once

#include <sys/types.h>

namespace hx {

// Starts a program as a process that is not the caller's child: an
// intermediate process starts it and ends at once, so the program is
// reparented (to the system's reaper) while it runs. The caller gets a
// process file descriptor (pidfd) of the program, taken when it was created,
// so nothing can reap it and hand its id to another process before the
// caller holds it.
//
// Both processes share the caller's memory until the program is executed
// (as posix_spawn's child does), so nothing of a large host is copied, and
// neither runs a handler of the host's: all signals stay blocked until the
// program's handlers are back at their defaults.
//
// Any thread but the audio thread. It waits only for the two processes'
// creation and the program's exec, never for the program.
class DetachedSpawn
{
public:
    struct Result
    {
        pid_t pid = -1;
        // Close-on-exec; -1 when the program did not start.
        int pidFd = -1;
        // 0, or why it did not start (an errno value).
        int error = 0;
    };

    static constexpr int MAX_DESCRIPTORS = 8;

    // Runs path with argv and envp. The program finds descriptors[i] at
    // descriptor 3 + i, the caller's 0, 1 and 2 as its own, and nothing else
    // of the caller's: whichever numbers the given descriptors have, even 3
    // to 5 themselves. At most MAX_DESCRIPTORS of them.
    static Result start(char const* path, char* const* argv, char* const* envp, int const* descriptors, int count);
};

} // namespace hx
