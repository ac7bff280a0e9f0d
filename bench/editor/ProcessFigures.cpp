/*
 * Reads figures about processes from /proc and the POSIX CPU clocks: memory, thread count, CPU
 * time, parents, and the editor processes belonging to a host. allPids lists the numeric /proc
 * entries, and the finders filter them by the parent and name in stat and comm, or by executable
 * and command line. findServer locates the Xvfb process near this process. cpuModel and
 * loadAverages supply machine figures for a report.
 */
#include "ProcessFigures.h"

#include "ProcFile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

namespace hxbench {

namespace {

// Compared with the executable's file name, not with comm.
constexpr char kEditorName[] = "swivelo-editor";

std::string procPath(pid_t pid, char const* file)
{
    return "/proc/" + std::to_string(pid) + "/" + file;
}

std::vector<pid_t> allPids()
{
    std::vector<pid_t> pids;
    DIR* const proc = opendir("/proc");
    if (proc == nullptr) {
        return pids;
    }
    while (dirent* entry = readdir(proc)) {
        char* end = nullptr;
        long const pid = std::strtol(entry->d_name, &end, 10);
        // Only entries whose whole name is a number are processes.
        if (end != entry->d_name && *end == '\0') {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(proc);
    std::sort(pids.begin(), pids.end());
    return pids;
}

std::string commandOf(pid_t pid)
{
    std::string name = readProcFile(procPath(pid, "comm"));
    // comm ends in a newline, which would otherwise break comparisons like "Xvfb".
    while (!name.empty() && name.back() == '\n') {
        name.pop_back();
    }
    return name;
}

// The state letter and the parent of a process; false when it is gone.
bool readStat(pid_t pid, char& state, pid_t& parent)
{
    std::string const stat = readProcFile(procPath(pid, "stat"));
    // The name in parentheses may itself hold spaces or ')', so the last ')' is taken. The +2
    // skips ") " to reach the state letter.
    std::size_t const close = stat.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    int parentId = -1;
    if (std::sscanf(stat.c_str() + close + 2, "%c %d", &state, &parentId) != 2) {
        return false;
    }
    parent = static_cast<pid_t>(parentId);
    return true;
}

// The executable's file name, without the " (deleted)" of a file replaced
// while it runs; empty for a zombie, whose executable is gone.
std::string executableName(pid_t pid)
{
    char path[4096];
    // readlink does not terminate the string, so `length` bounds it.
    ssize_t const length = readlink(procPath(pid, "exe").c_str(), path, sizeof path - 1);
    if (length <= 0) {
        return std::string();
    }
    std::string name(path, static_cast<std::size_t>(length));
    std::size_t const slash = name.rfind('/');
    if (slash != std::string::npos) {
        name.erase(0, slash + 1);
    }
    // Cuts at the first space, which drops a trailing " (deleted)".
    std::size_t const space = name.find(' ');
    if (space != std::string::npos) {
        name.erase(space);
    }
    return name;
}

} // namespace

long rssKb(pid_t pid)
{
    return procField(readProcFile(procPath(pid, "status")), "VmRSS:");
}

long pssKb(pid_t pid)
{
    return procField(readProcFile(procPath(pid, "smaps_rollup")), "\nPss:");
}

long threadCount(pid_t pid)
{
    return procField(readProcFile(procPath(pid, "status")), "Threads:");
}

double cpuSeconds(pid_t pid)
{
    clockid_t clock = 0;
    timespec now{};
    // -1.0 when the clock cannot be had or read; cpuBetween ignores such values.
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &now) != 0) {
        return -1.0;
    }
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

double ownCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

pid_t parentOf(pid_t pid)
{
    char state = 0;
    pid_t parent = -1;
    return readStat(pid, state, parent) ? parent : -1;
}

std::vector<pid_t> childrenOf(pid_t parent, char const* name)
{
    std::vector<pid_t> children;
    for (pid_t const pid : allPids()) {
        // Reads every process's stat and comm, so its cost grows with the number of processes.
        if (parentOf(pid) == parent && commandOf(pid) == name) {
            children.push_back(pid);
        }
    }
    return children;
}

std::vector<pid_t> editorsOf(pid_t host)
{
    // cmdline holds arguments separated by NULs. The NUL after the pid makes host 12 not match
    // "--parent-pid 123".
    std::string const mark = std::string("--parent-pid") + '\0' + std::to_string(host) + '\0';
    std::vector<pid_t> editors;
    for (pid_t const pid : allPids()) {
        char state = 0;
        pid_t parent = 0;
        // Zombies and processes running another executable are skipped before their command line
        // is read.
        if (!readStat(pid, state, parent) || state == 'Z' || executableName(pid) != kEditorName) {
            continue;
        }
        if (readProcFile(procPath(pid, "cmdline")).find(mark) != std::string::npos) {
            editors.push_back(pid);
        }
    }
    return editors;
}

long hostAndEditorsPssKb(pid_t host)
{
    long total = pssKb(host);
    for (pid_t const editor : editorsOf(host)) {
        // A negative answer for an editor adds nothing; the host's own value is not clamped.
        total += std::max(0L, pssKb(editor));
    }
    return total;
}

pid_t findServer()
{
    pid_t const parent = getppid();
    // Prefers an Xvfb sibling of this process; the first one found is returned.
    for (pid_t const pid : childrenOf(parent, "Xvfb")) {
        return pid;
    }
    std::vector<pid_t> const all = childrenOf(parentOf(parent), "Xvfb");
    // Among the grandparent's children, it answers only when exactly one Xvfb exists, otherwise 0.
    return all.size() == 1 ? all.front() : 0;
}

std::string cpuModel()
{
    std::string const info = readProcFile("/proc/cpuinfo");
    std::size_t const at = info.find("model name");
    if (at == std::string::npos) {
        return "unknown";
    }
    std::size_t const colon = info.find(':', at);
    std::size_t const end = info.find('\n', at);
    if (colon == std::string::npos || colon > end) {
        return "unknown";
    }
    // Only the first "model name" line is read; the +2 skips ": ".
    return info.substr(colon + 2, end - colon - 2);
}

std::string loadAverages()
{
    std::string const line = readProcFile("/proc/loadavg");
    // "1.21 2.84 2.42 2/226 15041": the first three.
    std::size_t end = 0;
    for (int field = 0; field < 3 && end != std::string::npos; ++field) {
        // Each search starts past the previous space. For "1.21 2.84 2.42 2/226 15041" the ends
        // found are 4, 9 and 14, giving "1.21 2.84 2.42".
        end = line.find(' ', end + (field > 0 ? 1 : 0));
    }
    return end == std::string::npos ? line : line.substr(0, end);
}

} // namespace hxbench
