#include "wrapper/channel/ChannelSocket.h"

#include <cerrno>
#include <cstring>

#include <unistd.h>

#include <sys/socket.h>
#include <sys/types.h>

namespace hx {

ChannelSocket::Result ChannelSocket::send(int socket, void const* bytes, std::size_t size)
{
    return sendWithDescriptors(socket, bytes, size, nullptr, 0);
}

ChannelSocket::Result ChannelSocket::receive(int socket, void* bytes, std::size_t capacity, std::size_t* length)
{
    *length = 0;
    if (socket < 0) {
        return Result::kGone;
    }
    ssize_t received;
    do {
        received = ::recv(socket, bytes, capacity, MSG_DONTWAIT | MSG_TRUNC);
    } while (received < 0 && errno == EINTR);
    if (received > 0) {
        *length = static_cast<std::size_t>(received);
        return Result::kDone;
    }
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Result::kWouldBlock;
    }
    // 0 is end of file: an empty record cannot be told apart from it on this
    // socket type, and neither side sends one.
    return Result::kGone;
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
    *length = 0;
    *fdCount = 0;
    if (socket < 0) {
        return Result::kGone;
    }
    iovec data{bytes, capacity};
    // Room for more than a record may carry, so that a surplus shows.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * MAX_DESCRIPTORS * 2)];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    ssize_t received;
    do {
        received = ::recvmsg(socket, &message, MSG_DONTWAIT | MSG_TRUNC | MSG_CMSG_CLOEXEC);
    } while (received < 0 && errno == EINTR);
    if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        return Result::kWouldBlock;
    }
    if (received <= 0) {
        return Result::kGone;
    }
    *length = static_cast<std::size_t>(received);
    bool wrong = (message.msg_flags & MSG_CTRUNC) != 0;
    for (cmsghdr* header = CMSG_FIRSTHDR(&message); header != nullptr; header = CMSG_NXTHDR(&message, header)) {
        if (header->cmsg_level != SOL_SOCKET || header->cmsg_type != SCM_RIGHTS) {
            wrong = true;
            continue;
        }
        std::size_t const count = (header->cmsg_len - CMSG_LEN(0)) / sizeof(int);
        for (std::size_t i = 0; i < count; ++i) {
            int fd;
            std::memcpy(&fd, CMSG_DATA(header) + i * sizeof(int), sizeof fd);
            if (*fdCount >= 0 && *fdCount < MAX_DESCRIPTORS) {
                fds[(*fdCount)++] = fd;
            } else {
                wrong = true;
                close(fd);
            }
        }
    }
    if (wrong) {
        for (int i = 0; i < *fdCount; ++i) {
            close(fds[i]);
        }
        *fdCount = -1;
    }
    return Result::kDone;
}

} // namespace hx
