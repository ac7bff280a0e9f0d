#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace hxtest {

// What this process has started, read from /proc: its threads, and its
// children (every thread's child list), so a test sees that loading or
// processing starts neither and that a closed effect leaves no child
// behind, not even a zombie.
class ProcessCensus
{
public:
    static int threadCount();
    static std::vector<pid_t> children();
    // The state letter of /proc/<pid>/stat ('Z' for a zombie), or 0 when
    // there is no such process.
    static char processState(pid_t pid);
    // True once pid is a zombie or gone, waiting at most the bound.
    static bool waitUntilEnded(pid_t pid);
};

} // namespace hxtest
