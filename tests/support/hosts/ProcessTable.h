#pragma once

#include <set>
#include <string>
#include <sys/types.h>
#include <vector>

namespace hxtest {

// What /proc tells a host about itself and its children: the processes it
// started (an editor process among them), its threads and the files it has
// mapped. Any thread; every call reads /proc afresh.
class ProcessTable
{
public:
    struct Process
    {
        pid_t pid = 0;
        // The state letter of /proc/<pid>/stat: R, S, D, Z (a zombie), ...
        char state = '?';
        // Where /proc/<pid>/exe points; empty when it cannot be read (a
        // zombie, or the process ended).
        std::string exe;
    };

    // Every child process of parent, zombies included.
    static std::vector<Process> childrenOf(pid_t parent);
    // The processes that run an executable named swivelo-editor for the host
    // (its --parent-pid) and have not ended. They are not the host's
    // children: the effect starts them detached.
    static std::vector<Process> editorsOf(pid_t host);
    // A process by its id; false when there is none.
    static bool find(pid_t pid, Process& out);
    // The parent of a process; 0 when there is none.
    static pid_t parentOf(pid_t pid);

    // The calling process's thread count (Threads: of /proc/self/status).
    static int threadCount();
    // The files the calling process has mapped (/proc/self/maps), by path.
    static std::set<std::string> mappedFiles();
    // Of the files in `after` and not in `before`, those whose name starts
    // with one of a GUI toolkit's library prefixes (wx core, GTK, GDK, GL,
    // EGL, X11, xcb, cairo, pango).
    static std::vector<std::string> newToolkitLibraries(std::set<std::string> const& before,
                                                        std::set<std::string> const& after);

    // Texts for failure lines.
    static std::string describe(std::vector<Process> const& processes);
    static std::string join(std::vector<std::string> const& texts);
};

} // namespace hxtest
