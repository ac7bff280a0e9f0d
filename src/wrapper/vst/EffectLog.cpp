#include "wrapper/vst/EffectLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace hx {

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
    // A terminal, a file or /dev/null is always ready; a pipe is ready when
    // it has room for at least a page, more than a line.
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

} // namespace hx
