#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <chrono>
#include <cstddef>

namespace hx {

// The effect's end of one instance's socket to the editor process: its
// Open and Close go out here, its editor's records come in. Never blocks:
// the host's threads do not wait for the editor.
//
// Host user-interface or dispatcher threads; never the audio thread. Not
// thread-safe: its owner serialises the calls.
class EditorSocket
{
public:
    EditorSocket() = default;
    // Closes the socket: the editor process sees this instance's end.
    ~EditorSocket();
    EditorSocket(EditorSocket const&) = delete;
    EditorSocket& operator=(EditorSocket const&) = delete;

    // Takes the descriptor over (non-blocking, close-on-exec); any socket
    // held before is closed.
    void adopt(int fd);
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Sends one message without waiting; false when the other end has gone
    // or the socket is full.
    bool send(EditorMessage const& message);
    // Receives one record without waiting into bytes (at most capacity);
    // its length, 0 when none is waiting, -1 when the other end has gone (end
    // of file or an error). A record longer than capacity is cut and reported
    // with its full length.
    long receive(unsigned char* bytes, std::size_t capacity);
    // Waits up to timeout for a record to arrive; true when one is waiting
    // (or the other end has gone, which the next receive tells).
    bool waitReadable(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
};

} // namespace hx
