#include "wrapper/channel/ChannelSocket.h"

#include <cerrno>

#include <sys/socket.h>
#include <sys/types.h>

namespace hx {

ChannelSocket::Result ChannelSocket::send(int socket, void const* bytes, std::size_t size)
{
    if (socket < 0) {
        return Result::kGone;
    }
    ssize_t sent;
    do {
        sent = ::send(socket, bytes, size, MSG_DONTWAIT | MSG_NOSIGNAL);
    } while (sent < 0 && errno == EINTR);
    if (sent == static_cast<ssize_t>(size)) {
        return Result::kDone;
    }
    if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS)) {
        return Result::kWouldBlock;
    }
    return Result::kGone;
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

} // namespace hx
