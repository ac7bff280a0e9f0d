#include "wrapper/channel/ChannelSocket.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>

// Linux 6.16's, where the C library's headers are older.
#ifndef SO_PASSRIGHTS
#define SO_PASSRIGHTS 83
#endif

namespace hx {

namespace {

// The most descriptors the kernel passes with one record (SCM_MAX_FD). With
// room for all of them, the kernel never has to close any itself.
constexpr std::size_t kKernelMostDescriptors = 253;

// What came with one record besides its bytes.
struct Arrived
{
    int fds[kKernelMostDescriptors];
    int count = 0;
    // A control message other than descriptors, or a cut one.
    bool other = false;
};

// Closes a descriptor that came over the socket without waiting: a socket
// that lingers on close (SO_LINGER with unsent data) would hold this thread
// for its linger time. Lingering off, the kernel sends what is left in the
// background.
void closeArrived(int fd)
{
    struct stat info
    {
    };
    if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode)) {
        linger const off{0, 0};
        setsockopt(fd, SOL_SOCKET, SO_LINGER, &off, sizeof off);
    }
    close(fd);
}

void closeAll(Arrived const& arrived)
{
    for (int i = 0; i < arrived.count; ++i) {
        closeArrived(arrived.fds[i]);
    }
}

ChannelSocket::Result receiveRecord(int socket, void* bytes, std::size_t capacity, std::size_t* length,
                                    Arrived* arrived)
{
    *length = 0;
    if (socket < 0) {
        return ChannelSocket::Result::kGone;
    }
    iovec data{bytes, capacity};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * kKernelMostDescriptors)];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    bool resetSeen = false;
    for (;;) {
        received = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
        if (received < 0 && errno == EINTR) {
            continue;
        }
        // The peer closed its end with records of ours unread: the kernel
        // says so once, before what the peer sent earlier (a Close, say),
        // which is still there to read.
        if (received < 0 && errno == ECONNRESET && !resetSeen) {
            resetSeen = true;
            continue;
        }
        break;
    }
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return ChannelSocket::Result::kWouldBlock;
    }
    if (received <= 0) {
        // 0 is end of file: an empty record cannot be told apart from it on
        // this socket type, and neither side sends one.
        return ChannelSocket::Result::kGone;
    }
    *length = static_cast<std::size_t>(received);
    arrived->other = (message.msg_flags & MSG_CTRUNC) != 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            arrived->other = true;
            continue;
        }
        std::size_t const count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            if (static_cast<std::size_t>(arrived->count) < kKernelMostDescriptors) {
                arrived->fds[arrived->count++] = fd;
            } else {
                closeArrived(fd);
            }
        }
    }
    return ChannelSocket::Result::kDone;
}

} // namespace

ChannelSocket::Result ChannelSocket::send(int socket, void const* bytes, std::size_t size)
{
    return sendWithDescriptors(socket, bytes, size, nullptr, 0);
}

ChannelSocket::Result ChannelSocket::receive(int socket, void* bytes, std::size_t capacity, std::size_t* length)
{
    bool carried = false;
    return receive(socket, bytes, capacity, length, &carried);
}

ChannelSocket::Result ChannelSocket::receive(int socket, void* bytes, std::size_t capacity, std::size_t* length,
                                             bool* carriedDescriptors)
{
    Arrived arrived;
    Result const result = receiveRecord(socket, bytes, capacity, length, &arrived);
    closeAll(arrived);
    *carriedDescriptors = arrived.count > 0 || arrived.other;
    return result;
}

bool ChannelSocket::passRightsSwitchedOff()
{
    // Read once: a host thread may change the environment while another
    // opens an editor.
    static bool const switchedOff = [] {
        char const* const value = std::getenv(WITHOUT_PASSRIGHTS_VARIABLE);
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return switchedOff;
}

bool ChannelSocket::refuseDescriptors(int socket)
{
    if (passRightsSwitchedOff()) {
        return false;
    }
    int const off = 0;
    return setsockopt(socket, SOL_SOCKET, SO_PASSRIGHTS, &off, sizeof off) == 0;
}

void ChannelSocket::drain(int socket)
{
    // More records than a socket's buffer holds: the loop ends even should
    // the peer keep writing.
    constexpr int kMostRecords = 4096;
    unsigned char byte;
    std::size_t length = 0;
    for (int i = 0; i < kMostRecords; ++i) {
        if (receive(socket, &byte, sizeof byte, &length) != Result::kDone) {
            break;
        }
    }
}

ChannelSocket::Result ChannelSocket::sendWithDescriptors(int socket, void const* bytes, std::size_t size,
                                                         int const* fds, int count)
{
    if (socket < 0 || count < 0 || count > MAX_DESCRIPTORS) {
        return Result::kGone;
    }
    iovec data{const_cast<void*>(bytes), size};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_DESCRIPTORS)] = {};
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    if (count > 0) {
        message.msg_control = control;
        message.msg_controllen = CMSG_SPACE(sizeof(int) * static_cast<std::size_t>(count));
        cmsghdr* const header = CMSG_FIRSTHDR(&message);
        header->cmsg_level = SOL_SOCKET;
        header->cmsg_type = SCM_RIGHTS;
        header->cmsg_len = CMSG_LEN(sizeof(int) * static_cast<std::size_t>(count));
        std::memcpy(CMSG_DATA(header), fds, sizeof(int) * static_cast<std::size_t>(count));
    }
    ssize_t sent;
    do {
        sent = ::sendmsg(socket, &message, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(size)) {
        return Result::kDone;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
        return Result::kWouldBlock;
    }
    return Result::kGone;
}

ChannelSocket::Result ChannelSocket::receiveWithDescriptors(int socket, void* bytes, std::size_t capacity,
                                                            std::size_t* length, int (&fds)[MAX_DESCRIPTORS],
                                                            int* fdCount)
{
    *fdCount = 0;
    Arrived arrived;
    Result const result = receiveRecord(socket, bytes, capacity, length, &arrived);
    if (arrived.other || arrived.count > MAX_DESCRIPTORS) {
        closeAll(arrived);
        *fdCount = -1;
        return result;
    }
    std::memcpy(fds, arrived.fds, sizeof(int) * static_cast<std::size_t>(arrived.count));
    *fdCount = arrived.count;
    return result;
}

} // namespace hx
