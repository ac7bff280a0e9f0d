/*
 * Answers questions about processes by reading Linux /proc afresh on every call, keeping no state
 * between calls. Candidates come from listing the numeric entries of /proc (allPids); for each,
 * the stat line gives its state letter and parent and the exe link gives its executable path.
 * childrenOf filters by parent, and editorsOf filters by executable name and by a --parent-pid
 * argument in the command line. threadCount and mappedFiles read the calling process's own status
 * and maps files, newToolkitLibraries compares two mappedFiles snapshots, and describe and join
 * turn results into failure text.
 */
#include "support/hosts/ProcessTable.h"

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace hxtest {

namespace {

// Compared with the executable's base name, after anything from the first space on (such as "
// (deleted)") has been cut off.
char const* const kEditorName = "swivelo-editor";

// The state letter and parent of /proc/<pid>/stat. The command name (field
// 2) is in parentheses and may hold spaces or parentheses itself: the
// fields after it start after the last ')'.
bool readStat(pid_t pid, char& state, pid_t& parent)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    // A process that ended between the listing and this read leaves the file unreadable, and the
    // caller then skips it.
    if (!std::getline(in, text)) {
        return false;
    }
    // rfind, not find: a command name such as "a) b" holds a ')' of its own, and only the last one
    // closes field 2. The text after it reads " S 1234 ...", the state letter and then the parent
    // id.
    std::size_t const close = text.rfind(')');
    if (close == std::string::npos) {
        return false;
    }
    std::istringstream rest(text.substr(close + 1));
    long ppid = 0;
    if (!(rest >> state >> ppid)) {
        return false;
    }
    parent = static_cast<pid_t>(ppid);
    return true;
}

std::string exeOf(pid_t pid)
{
    char path[4096];
    // readlink writes no terminating NUL, so one byte is kept spare and the string is built from
    // the returned length; any failure gives -1 and so an empty path.
    ssize_t const n = readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), path, sizeof path - 1);
    return n > 0 ? std::string(path, static_cast<std::size_t>(n)) : std::string();
}

bool isEditorExe(std::string const& exe)
{
    std::size_t const slash = exe.rfind('/');
    std::string name = slash == std::string::npos ? exe : exe.substr(slash + 1);
    // A file replaced while it runs reads "<path> (deleted)".
    std::size_t const space = name.find(' ');
    if (space != std::string::npos) {
        name = name.substr(0, space);
    }
    return name == kEditorName;
}

std::vector<pid_t> allPids()
{
    std::vector<pid_t> pids;
    DIR* const dir = opendir("/proc");
    if (dir == nullptr) {
        return pids;
    }
    while (dirent* const entry = readdir(dir)) {
        char* end = nullptr;
        // Only entries that are wholly a positive decimal number are processes: ".", ".." and
        // names such as "self" leave end at the start or short of the NUL and are skipped.
        long const pid = std::strtol(entry->d_name, &end, 10);
        if (end != entry->d_name && *end == '\0' && pid > 0) {
            pids.push_back(static_cast<pid_t>(pid));
        }
    }
    closedir(dir);
    return pids;
}

} // namespace

std::vector<ProcessTable::Process> ProcessTable::childrenOf(pid_t parent)
{
    std::vector<Process> children;
    for (pid_t const pid : allPids()) {
        Process process;
        pid_t ppid = 0;
        // ppid is compared only after a successful read; zombies are kept here, since their stat
        // line stays readable until they are reaped.
        if (readStat(pid, process.state, ppid) && ppid == parent) {
            process.pid = pid;
            process.exe = exeOf(pid);
            children.push_back(process);
        }
    }
    return children;
}

std::vector<ProcessTable::Process> ProcessTable::editorsOf(pid_t host)
{
    // In cmdline each argument ends with a NUL byte, so the trailing NUL keeps host 42 from
    // matching an argument 420.
    std::string const mark = std::string("--parent-pid") + '\0' + std::to_string(host) + '\0';
    std::vector<Process> editors;
    for (pid_t const pid : allPids()) {
        Process process;
        pid_t ppid = 0;
        // Zombies are dropped here, unlike in childrenOf, so an editor that has ended but was not
        // reaped does not count.
        if (!readStat(pid, process.state, ppid) || process.state == 'Z') {
            continue;
        }
        process.pid = pid;
        process.exe = exeOf(pid);
        // The name test comes first, so the command line is read only for processes running the
        // editor executable.
        if (!isEditorExe(process.exe)) {
            continue;
        }
        std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
        std::string const arguments((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
        if (arguments.find(mark) != std::string::npos) {
            editors.push_back(process);
        }
    }
    return editors;
}

bool ProcessTable::find(pid_t pid, Process& out)
{
    pid_t ppid = 0;
    if (!readStat(pid, out.state, ppid)) {
        return false;
    }
    out.pid = pid;
    out.exe = exeOf(pid);
    return true;
}

pid_t ProcessTable::parentOf(pid_t pid)
{
    char state = '?';
    pid_t ppid = 0;
    // 0 also stands for a process that could not be read.
    return readStat(pid, state, ppid) ? ppid : 0;
}

int ProcessTable::threadCount()
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line)) {
        // The line reads "Threads:" followed by whitespace and the count; atoi skips that
        // whitespace. -1 when the line is never found.
        if (line.compare(0, 8, "Threads:") == 0) {
            return std::atoi(line.c_str() + 8);
        }
    }
    return -1;
}

std::set<std::string> ProcessTable::mappedFiles()
{
    std::set<std::string> files;
    std::ifstream in("/proc/self/maps");
    std::string line;
    while (std::getline(in, line)) {
        // address perms offset dev inode path: the path starts at the first '/'.
        std::size_t const slash = line.find('/');
        // Anonymous mappings and entries such as [heap] or [stack] hold no '/' and are left out;
        // the set keeps a file once, however many segments of it are mapped.
        if (slash != std::string::npos) {
            files.insert(line.substr(slash));
        }
    }
    return files;
}

std::vector<std::string> ProcessTable::newToolkitLibraries(std::set<std::string> const& before,
                                                           std::set<std::string> const& after)
{
    static char const* const prefixes[] = {"libwx_gtk", "libgtk", "libgdk",   "libGL",   "libEGL",
                                           "libX11",    "libxcb", "libcairo", "libpango"};
    std::vector<std::string> found;
    for (std::string const& file : after) {
        if (before.count(file) != 0) {
            continue;
        }
        // For a name without '/', rfind gives npos and npos + 1 wraps to 0, so the whole text is
        // taken as the name.
        std::size_t const slash = file.rfind('/');
        std::string const name = file.substr(slash + 1);
        for (char const* prefix : prefixes) {
            // A prefix match: "libGL" also matches libGLX and libGLdispatch, and "libgdk" also
            // matches libgdk_pixbuf.
            if (name.compare(0, std::string(prefix).size(), prefix) == 0) {
                found.push_back(file);
                break;
            }
        }
    }
    return found;
}

std::string ProcessTable::describe(std::vector<Process> const& processes)
{
    std::vector<std::string> texts;
    for (Process const& p : processes) {
        // For example "pid 12 (state Z, exe unreadable)".
        texts.push_back("pid " + std::to_string(p.pid) + " (state " + std::string(1, p.state) + ", " +
                        (p.exe.empty() ? std::string("exe unreadable") : p.exe) + ")");
    }
    return join(texts);
}

std::string ProcessTable::join(std::vector<std::string> const& texts)
{
    std::string all;
    for (std::string const& text : texts) {
        // Comma-separated; an empty list, or one holding only empty texts, gives "none".
        all += (all.empty() ? "" : ", ") + text;
    }
    return all.empty() ? "none" : all;
}

} // namespace hxtest
