#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <chrono>
#include <cstddef>

namespace hx {

// The effect's end of one instance's socket to the editor process: its
// Open and Close go out here, its editor's records come in. Never blocks:
// the host's threads do not wait for the editor. The editor has no
// descriptor to give the effect: the socket refuses them where the kernel
// can, and elsewhere a record that carries any is dropped (and what came with
// it closed without waiting), the first one with a line.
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
    // Closes the socket; records still waiting in it are read and dropped
    // first where the socket could not refuse descriptors, so that none the
    // kernel would close is left in them.
    void close();
    bool isOpen() const { return m_fd >= 0; }

    // Sends one message without waiting; false when the other end has gone
    // or the socket is full.
    bool send(EditorMessage const& message);
    // Receives one record without waiting into bytes (at most capacity);
    // its length, 0 when none is waiting, -1 when the other end has gone (end
    // of file or an error). A record longer than capacity is cut and reported
    // with its full length. Records that carried descriptors are skipped.
    long receive(unsigned char* bytes, std::size_t capacity);
    // How many records were dropped for carrying descriptors, since adopt.
    unsigned long refusedRecords() const { return m_refused; }
    // Waits up to timeout for a record to arrive; true when one is waiting
    // (or the other end has gone, which the next receive tells).
    bool waitReadable(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    // The kernel refuses descriptors sent here.
    bool m_refusing = false;
    unsigned long m_refused = 0;
};

} // namespace hx
