#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

// What /proc and the process clocks tell of the bench's host, its editor
// processes and the X server.
namespace hxbench {

long rssKb(pid_t pid);
long pssKb(pid_t pid);
long threadCount(pid_t pid);

// Processor time (user and system, every thread, ended threads included) of
// a process, to the nanosecond, in seconds; -1 when it is gone. The process
// clock is what utime + stime sample in 10 ms ticks.
double cpuSeconds(pid_t pid);
double ownCpuSeconds();

pid_t parentOf(pid_t pid);

// The processes whose parent is `parent` and whose command is `name`.
std::vector<pid_t> childrenOf(pid_t parent, char const* name);

// The editor processes that serve the host `host`: swivelo-editor with
// "--parent-pid <host>" on its command line, zombies left out. The effect
// starts them detached, so they are not the host's children; one process may
// serve every instance of a host or one each, so callers count and sum.
std::vector<pid_t> editorsOf(pid_t host);

// PSS of the host and of every editor process that serves it, summed.
long hostAndEditorsPssKb(pid_t host);

// The X server this program draws on: an Xvfb started by the same parent
// (tests/run-with-display.sh, xvfb-run); 0 when none is found.
pid_t findServer();

// The machine, for the report: the processor's model name and the load
// averages line.
std::string cpuModel();
std::string loadAverages();

} // namespace hxbench
