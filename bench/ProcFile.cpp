/*
 * Reads a whole file in 8 KiB chunks until read reports the end or an error, and takes the first
 * number that follows a field name in such text.
 */
#include "ProcFile.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hxbench {

std::string readProcFile(std::string const& path)
{
    std::string text;
    int const fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return text;
    }
    char buffer[8192];
    ssize_t got;
    while ((got = read(fd, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    close(fd);
    return text;
}

long procField(std::string const& text, char const* name)
{
    std::size_t const at = text.find(name);
    if (at == std::string::npos) {
        return -1;
    }
    // strtol skips the padding after the name and stops at the first non-digit; when no number
    // follows, it gives 0.
    return std::strtol(text.c_str() + at + std::strlen(name), nullptr, 10);
}

} // namespace hxbench
