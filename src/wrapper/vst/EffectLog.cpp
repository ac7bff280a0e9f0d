#include "wrapper/vst/EffectLog.h"

#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace hx {

namespace {

static_assert(EffectLog::LINE_BYTES <= PIPE_BUF, "a line goes into a pipe whole or not at all");

// A pipe or FIFO: through a second, non-blocking open file of the same
// pipe, so the host's own (maybe blocking) one is neither used nor changed.
// A pipe without a reader refuses the open (ENXIO) rather than raise
// SIGPIPE.
bool writeToPipe(char const* text, std::size_t length)
{
    int fd;
    do {
        fd = open("/proc/self/fd/2", O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return false;
    }
    ssize_t written;
    do {
        written = ::write(fd, text, length);
    } while (written < 0 && errno == EINTR);
    close(fd);
    return written == static_cast<ssize_t>(length);
}

bool sendToSocket(char const* text, std::size_t length)
{
    std::size_t sent = 0;
    while (sent < length) {
        ssize_t const n = ::send(STDERR_FILENO, text + sent, length - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

// A terminal, a file or /dev/null: written as it is once ready, which a
// file always is.
bool writeWhenReady(char const* text, std::size_t length)
{
    pollfd ready{STDERR_FILENO, POLLOUT, 0};
    int polled;
    do {
        polled = poll(&ready, 1, 0);
    } while (polled < 0 && errno == EINTR);
    if (polled <= 0 || (ready.revents & POLLOUT) == 0) {
        return false;
    }
    std::size_t written = 0;
    while (written < length) {
        ssize_t const n = ::write(STDERR_FILENO, text + written, length - written);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace

bool EffectLog::line(char const* format, ...)
{
    char text[LINE_BYTES];
    int const prefix = std::snprintf(text, sizeof text, "Swivelo: ");
    va_list arguments;
    va_start(arguments, format);
    int const body =
        std::vsnprintf(text + prefix, sizeof text - static_cast<std::size_t>(prefix) - 1, format, arguments);
    va_end(arguments);
    if (body < 0) {
        return false;
    }
    std::size_t length = std::strlen(text);
    text[length++] = '\n';
    struct stat target
    {
    };
    if (fstat(STDERR_FILENO, &target) != 0) {
        return false;
    }
    if (S_ISFIFO(target.st_mode)) {
        return writeToPipe(text, length);
    }
    if (S_ISSOCK(target.st_mode)) {
        return sendToSocket(text, length);
    }
    return writeWhenReady(text, length);
}

} // namespace hx
