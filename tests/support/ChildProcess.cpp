/*
 * Starts a program with posix_spawn, using a modified copy of the environment and sending stdout
 * and stderr to two pipes. It then polls both pipes until each reaches end of file, sending
 * SIGKILL once boundSeconds pass. The argument and environment arrays are char pointers into
 * string vectors that live until run returns. Afterwards the child is reaped and its exit code, or
 * 128 plus the ending signal, is recorded.
 */
#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

extern char** environ;

namespace hxtest {

namespace {

// The environment as "NAME=value" texts, with the changes made.
std::vector<std::string> changedEnvironment(ChildProcess::Environment const& changes)
{
    // A map sorts by name and keeps one value per name: the last environ entry for a repeated name
    // wins, and entries without '=' are dropped.
    std::map<std::string, std::string> variables;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string const text = *entry;
        std::size_t const equals = text.find('=');
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    for (auto const& change : changes) {
        // A null value unsets the variable; erasing a name that is absent does nothing.
        if (change.second == nullptr) {
            variables.erase(change.first);
        } else {
            variables[change.first] = change.second;
        }
    }
    std::vector<std::string> texts;
    for (auto const& variable : variables) {
        texts.push_back(variable.first + "=" + variable.second);
    }
    return texts;
}

// Null-terminated pointers into the texts, as exec wants them.
std::vector<char*> pointers(std::vector<std::string>& texts)
{
    std::vector<char*> out;
    for (std::string& text : texts) {
        // These pointers stay valid only while texts is neither destroyed nor resized, so callers
        // keep both vectors alive together.
        out.push_back(&text[0]);
    }
    out.push_back(nullptr);
    return out;
}

} // namespace

ChildProcess::Result ChildProcess::run(std::vector<std::string> const& arguments, Environment const& changes,
                                       int boundSeconds)
{
    Result result;
    // A non-const copy is needed because the pointers handed to exec are char*, not char const*.
    std::vector<std::string> args = arguments;
    std::vector<std::string> environment = changedEnvironment(changes);
    std::vector<char*> const argv = pointers(args);
    std::vector<char*> const envp = pointers(environment);

    int outPipe[2];
    int errPipe[2];
    if (pipe(outPipe) != 0) {
        result.err = std::string("no pipe: ") + std::strerror(errno);
        return result;
    }
    if (pipe(errPipe) != 0) {
        result.err = std::string("no pipe: ") + std::strerror(errno);
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    // After the dup2s the child closes all four original ends, so it holds the pipes only as its
    // fds 1 and 2.
    for (int end : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
        posix_spawn_file_actions_addclose(&actions, end);
    }
    pid_t pid = 0;
    // argv[0] is used as a path with no PATH search, and a failure comes back as an error number
    // rather than in errno.
    int const spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops its write ends, so a read sees end of file once the child and anything it
    // started have closed theirs.
    close(outPipe[1]);
    close(errPipe[1]);
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        result.err = "cannot start " + arguments[0] + ": " + std::strerror(spawned);
        return result;
    }

    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    bool killed = false;
    pollfd ends[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* const texts[2] = {&result.out, &result.err};
    while (ends[0].fd >= 0 || ends[1].fd >= 0) {
        // The 200 ms timeout lets the deadline be checked even while the child writes nothing.
        if (poll(ends, 2, 200) > 0) {
            for (int i = 0; i < 2; ++i) {
                if (ends[i].fd < 0 || ends[i].revents == 0) {
                    continue;
                }
                char buffer[4096];
                ssize_t const n = read(ends[i].fd, buffer, sizeof buffer);
                if (n > 0) {
                    texts[i]->append(buffer, static_cast<std::size_t>(n));
                } else if (n == 0 || errno != EINTR) {
                    close(ends[i].fd);
                    ends[i].fd = -1;
                }
            }
        }
        auto const now = std::chrono::steady_clock::now();
        if (!killed && now > deadline) {
            kill(pid, SIGKILL);
            killed = true;
        }
        // After the kill, a further 5 seconds are allowed for the pipes to close before giving up
        // on them.
        if (killed && now > deadline + std::chrono::seconds(5)) {
            // Something it started still holds its output open.
            break;
        }
    }
    for (pollfd const& end : ends) {
        if (end.fd >= 0) {
            close(end.fd);
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // A child that was killed counts as not ended, even if it exited between the deadline and the
    // kill.
    result.ended = !killed;
    // For example, SIGKILL (9) gives 137.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return result;
}

} // namespace hxtest
