/*
 * Starts this program's own executable as a child with its stdout dup'ed onto a pipe, reads that
 * pipe to end of file, then reaps the child and splits the text into key/value lines.
 */
#include "BenchChildRun.h"

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace hxbench {

namespace {

std::string ownPath()
{
    char path[4096];
    // The executable's path for argv[0]; if readlink fails, the literal "/proc/self/exe" is used
    // instead.
    ssize_t const length = readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<std::size_t>(length)) : std::string("/proc/self/exe");
}

} // namespace

bool runBenchChild(std::vector<std::string> const& arguments, std::vector<BenchLine>& lines)
{
    int pipeFds[2];
    // Both ends are close-on-exec, but the copy dup2 makes onto the child's stdout is not, so the
    // child keeps only that one.
    if (pipe2(pipeFds, O_CLOEXEC) != 0) {
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    std::string const self = ownPath();
    std::vector<char const*> argv{self.c_str()};
    for (std::string const& argument : arguments) {
        argv.push_back(argument.c_str());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    int const error =
        posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, const_cast<char* const*>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write end, or read would never see end of file after the child
    // exits.
    close(pipeFds[1]);
    if (error != 0) {
        close(pipeFds[0]);
        return false;
    }
    std::string output;
    char buffer[4096];
    ssize_t got;
    // Drained before waitpid, so a child that fills the pipe buffer cannot block forever.
    while ((got = read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        output.append(buffer, static_cast<std::size_t>(got));
    }
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "a run failed (status %d)\n", status);
        return false;
    }
    std::size_t start = 0;
    while (start < output.size()) {
        std::size_t end = output.find('\n', start);
        if (end == std::string::npos) {
            end = output.size();
        }
        std::string const line = output.substr(start, end - start);
        // Skips the newline; a last line without one is still taken, e.g. "a 1\nb 2" gives two
        // lines.
        start = end + 1;
        std::size_t const space = line.find(' ');
        if (space != std::string::npos) {
            lines.push_back(BenchLine{line.substr(0, space), line.substr(space + 1)});
        }
    }
    return true;
}

} // namespace hxbench
