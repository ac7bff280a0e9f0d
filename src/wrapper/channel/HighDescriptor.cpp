/*
 * Moves a descriptor below FLOOR to FLOOR or above, keeping its close-on-exec flag.
 */
#include "wrapper/channel/HighDescriptor.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace hx {

int HighDescriptor::moveUp(int fd)
{
    if (fd < 0 || fd >= FLOOR) {
        return fd;
    }
    int const descriptorFlags = fcntl(fd, F_GETFD);
    int moved = -1;
    if (descriptorFlags >= 0) {
        moved = fcntl(fd, (descriptorFlags & FD_CLOEXEC) != 0 ? F_DUPFD_CLOEXEC : F_DUPFD, FLOOR);
    }
    // Saved before close, which may overwrite errno.
    int const why = errno;
    close(fd);
    if (moved < 0) {
        errno = why;
    }
    return moved;
}

} // namespace hx
