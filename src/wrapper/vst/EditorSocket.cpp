#include "wrapper/vst/EditorSocket.h"

#include "wrapper/channel/ChannelSocket.h"
#include "wrapper/vst/EffectLog.h"

#include <algorithm>
#include <cerrno>

#include <poll.h>
#include <unistd.h>

namespace hx {

namespace {

// Records skipped for their descriptors in one receive at most, so that an
// editor that keeps sending them cannot hold the host's thread; what is left
// waits for the next call.
constexpr int kMostSkippedPerReceive = 64;
// Records read and dropped at a close at most: more than a socket's buffer
// holds.
constexpr int kMostDrainedAtClose = 4096;

} // namespace

EditorSocket::~EditorSocket()
{
    close();
}

void EditorSocket::adopt(int fd)
{
    close();
    m_fd = fd;
    m_refusing = fd >= 0 && ChannelSocket::refuseDescriptors(fd);
    m_refused = 0;
}

void EditorSocket::close()
{
    if (m_fd < 0) {
        return;
    }
    if (!m_refusing) {
        unsigned char bytes[1];
        std::size_t length = 0;
        for (int i = 0; i < kMostDrainedAtClose; ++i) {
            if (ChannelSocket::receive(m_fd, bytes, sizeof bytes, &length) != ChannelSocket::Result::kDone) {
                break;
            }
        }
    }
    ::close(m_fd);
    m_fd = -1;
}

bool EditorSocket::send(EditorMessage const& message)
{
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    return ChannelSocket::send(m_fd, bytes, sizeof bytes) == ChannelSocket::Result::kDone;
}

long EditorSocket::receive(unsigned char* bytes, std::size_t capacity)
{
    for (int skipped = 0; skipped < kMostSkippedPerReceive; ++skipped) {
        std::size_t length = 0;
        bool carried = false;
        switch (ChannelSocket::receive(m_fd, bytes, capacity, &length, &carried)) {
        case ChannelSocket::Result::kDone:
            if (!carried) {
                return static_cast<long>(length);
            }
            if (m_refused++ == 0) {
                EffectLog::line("a message from the editor was dropped: it carried descriptors.");
            }
            continue;
        case ChannelSocket::Result::kWouldBlock:
            return 0;
        case ChannelSocket::Result::kGone:
            return -1;
        }
    }
    return 0;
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
        auto const left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        result = poll(&readable, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0)));
    } while (result < 0 && errno == EINTR);
    return result > 0;
}

} // namespace hx
