#include "wrapper/vst/EditorSocket.h"

#include "wrapper/channel/ChannelSocket.h"

#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace hx {

EditorSocket::~EditorSocket()
{
    close();
}

void EditorSocket::adopt(int fd)
{
    close();
    m_fd = fd;
}

void EditorSocket::close()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
}

bool EditorSocket::send(EditorMessage const& message)
{
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    return ChannelSocket::send(m_fd, bytes, sizeof bytes) == ChannelSocket::Result::kDone;
}

long EditorSocket::receive(unsigned char* bytes, std::size_t capacity)
{
    std::size_t length = 0;
    switch (ChannelSocket::receive(m_fd, bytes, capacity, &length)) {
    case ChannelSocket::Result::kDone:
        return static_cast<long>(length);
    case ChannelSocket::Result::kWouldBlock:
        return 0;
    case ChannelSocket::Result::kGone:
        break;
    }
    return -1;
}

bool EditorSocket::waitReadable(std::chrono::milliseconds timeout)
{
    if (m_fd < 0) {
        return false;
    }
    pollfd readable{m_fd, POLLIN, 0};
    int result;
    do {
        result = poll(&readable, 1, static_cast<int>(timeout.count()));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace hx
