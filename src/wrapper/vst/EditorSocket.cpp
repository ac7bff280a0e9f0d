/*
 * Wraps one socket descriptor (-1 when none) and passes sends and receives to ChannelSocket,
 * turning its results into this class's terms; closing drains first unless adopted as refusing.
 */
#include "wrapper/vst/EditorSocket.h"

#include "wrapper/channel/ChannelSocket.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace hx {

EditorSocket::~EditorSocket()
{
    close();
}

void EditorSocket::adopt(int fd, bool refusing)
{
    close();
    m_fd = fd;
    // Refusing is kept only with a real descriptor; with -1 it stays false.
    m_refusing = fd >= 0 && refusing;
}

void EditorSocket::close()
{
    // Skipped where the socket refuses descriptors: no record waiting in it can carry any.
    if (m_fd >= 0 && !m_refusing) {
        ChannelSocket::drain(m_fd);
    }
    closeUnread();
}

void EditorSocket::closeUnread()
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

EditorSocket::Received EditorSocket::receive(unsigned char* bytes, std::size_t capacity, std::size_t* length)
{
    bool carried = false;
    switch (ChannelSocket::receive(m_fd, bytes, capacity, length, &carried)) {
    case ChannelSocket::Result::kDone:
        // A record that came with descriptors is told apart, so the caller can refuse it whatever
        // its bytes.
        return carried ? Received::kCarriedDescriptors : Received::kRecord;
    case ChannelSocket::Result::kWouldBlock:
        return Received::kNothingWaiting;
    case ChannelSocket::Result::kGone:
        // kGone, and any value the switch does not name, both end as kGone.
        break;
    }
    return Received::kGone;
}

bool EditorSocket::waitReadable(std::chrono::milliseconds timeout)
{
    if (m_fd < 0) {
        return false;
    }
    // A host whose thread takes signals all the time must not stretch the
    // wait: each retry waits only for what is left.
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    pollfd readable{m_fd, POLLIN, 0};
    int result;
    do {
        // With 100 ms and a signal at 70 ms, the retry waits about 30 ms; a passed deadline clamps
        // to 0, a poll that returns at once.
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        result = poll(&readable, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace hx
