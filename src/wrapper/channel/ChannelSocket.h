#pragma once

#include <cstddef>

namespace hx {

// One end of the socket pair between the effect and its editor process, as
// both sides use it: one whole record per call, never waiting, never raising
// SIGPIPE, a signal's interruption retried.
class ChannelSocket
{
public:
    enum class Result
    {
        kDone,
        // Nothing waiting (receive), or no room now (send).
        kWouldBlock,
        // The other side has gone: end of file, or the socket refused for a
        // reason other than being full.
        kGone,
    };

    static Result send(int socket, void const* bytes, std::size_t size);
    // Receives one record into bytes (at most capacity). *length is its full
    // length: a record longer than capacity is cut, and shows by its length.
    static Result receive(int socket, void* bytes, std::size_t capacity, std::size_t* length);

    // The most descriptors one record carries.
    static constexpr int MAX_DESCRIPTORS = 4;
    // As send, with count descriptors (at most MAX_DESCRIPTORS) passed along
    // (SCM_RIGHTS); the caller keeps its own.
    static Result sendWithDescriptors(int socket, void const* bytes, std::size_t size, int const* fds, int count);
    // As receive, and the descriptors that came with the record into fds
    // (close-on-exec, at most MAX_DESCRIPTORS), their number in *fdCount.
    // Whatever did not fit, or came cut, is closed and leaves *fdCount at
    // -1, so a record with the wrong descriptors shows as such.
    static Result receiveWithDescriptors(int socket, void* bytes, std::size_t capacity, std::size_t* length,
                                         int (&fds)[MAX_DESCRIPTORS], int* fdCount);
};

} // namespace hx
