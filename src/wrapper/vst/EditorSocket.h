#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <chrono>
#include <cstddef>

namespace hx {

// The effect's end of one instance's socket to the editor process: its
// Open and Close go out here, its editor's records come in. Never blocks:
// the host's threads do not wait for the editor. The editor has no
// descriptor to give the effect: the socket refuses them where the kernel
// can, and elsewhere a record that carries any is refused (what came with
// it closed without waiting).
//
// Host user-interface or dispatcher threads; at an instance's end on the
// audio thread also send and close, neither of which waits. Not
// thread-safe: its owner serialises the calls.
class EditorSocket
{
public:
    enum class Received
    {
        kRecord,
        // A record that carried descriptors (closed): refused.
        kCarriedDescriptors,
        kNothingWaiting,
        // The other end has gone (end of file or an error).
        kGone,
    };

    EditorSocket() = default;
    // Closes the socket: the editor process sees this instance's end.
    ~EditorSocket();
    EditorSocket(EditorSocket const&) = delete;
    EditorSocket& operator=(EditorSocket const&) = delete;

    // Takes the descriptor over (non-blocking, close-on-exec); refusing: it
    // refuses descriptors already (EditorProcess::attach). Any socket held
    // before is closed.
    void adopt(int fd, bool refusing);
    // Closes the socket; records still waiting in it are read and dropped
    // first where the socket could not refuse descriptors, so that none the
    // kernel would close is left in them.
    void close();
    // Closes this process's copy without reading anything: in a child the
    // host forked, whatever waits in the socket is the parent's.
    void closeUnread();
    bool isOpen() const { return m_fd >= 0; }

    // Sends one message without waiting; false when the other end has gone
    // or the socket is full.
    bool send(EditorMessage const& message);
    // Receives one record without waiting into bytes (at most capacity);
    // *length is its full length: a record longer than capacity is cut, and
    // shows by its length.
    Received receive(unsigned char* bytes, std::size_t capacity, std::size_t* length);
    // Waits up to timeout for a record to arrive; true when one is waiting
    // (or the other end has gone, which the next receive tells).
    bool waitReadable(std::chrono::milliseconds timeout);

private:
    int m_fd = -1;
    // The kernel refuses descriptors sent here.
    bool m_refusing = false;
};

} // namespace hx
