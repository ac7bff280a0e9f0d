/*
 * Reads this process's own /proc entries to count its threads, list the children of every thread,
 * read one process's state letter, and wait for a process to end. Each call reads /proc afresh and
 * keeps no state. A file that cannot be read yields -1, an empty list or 0 rather than an error.
 */
#include "support/ProcessCensus.h"

#include <chrono>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <thread>

namespace hxtest {

namespace {

constexpr std::chrono::seconds kBound{10};

} // namespace

int ProcessCensus::threadCount()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) {
            // The count follows the 8-character "Threads:" label, and stoi skips the tab before
            // the number.
            return std::stoi(line.substr(8));
        }
    }
    // -1 means the status file had no Threads line or could not be read.
    return -1;
}

std::vector<pid_t> ProcessCensus::children()
{
    std::vector<pid_t> out;
    DIR* const tasks = opendir("/proc/self/task");
    if (tasks == nullptr) {
        return out;
    }
    while (dirent* task = readdir(tasks)) {
        // Skips the "." and ".." entries, which are not task ids.
        if (task->d_name[0] == '.') {
            continue;
        }
        std::ifstream list(std::string("/proc/self/task/") + task->d_name + "/children");
        pid_t pid = 0;
        while (list >> pid) {
            out.push_back(pid);
        }
    }
    closedir(tasks);
    return out;
}

char ProcessCensus::processState(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return 0;
    }
    // "pid (name) S ...": the name may hold spaces and parentheses.
    std::string::size_type const close = line.rfind(')');
    // The name is found from the last ')', so the state letter sits two characters on, after the
    // space.
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

bool ProcessCensus::waitUntilEnded(pid_t pid)
{
    // Polls every 2 ms for at most kBound, 10 seconds.
    auto const deadline = std::chrono::steady_clock::now() + kBound;
    while (std::chrono::steady_clock::now() < deadline) {
        char const state = processState(pid);
        // 0 counts as ended: the process is gone, whether it was reaped or never existed.
        if (state == 0 || state == 'Z') {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

} // namespace hxtest
