#pragma once

#include <cstddef>

namespace hx {

// One end of the socket pair between the effect and its editor process, as
// both sides use it: one whole record per call, never waiting, never raising
// SIGPIPE, a signal's interruption retried.
//
// A descriptor that arrives where none is expected is closed at once without
// waiting: left to the kernel, it would be closed on the receiving thread as
// the record is read, and a socket with a linger time and unsent data holds
// that thread for as long.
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
    // Descriptors that came with it are closed.
    static Result receive(int socket, void* bytes, std::size_t capacity, std::size_t* length);
    // The same, and *carriedDescriptors tells whether any came with the
    // record (they were closed): a side that expects none refuses the record.
    static Result receive(int socket, void* bytes, std::size_t capacity, std::size_t* length, bool* carriedDescriptors);

    // Turns off the passing of descriptors to this socket, where the kernel
    // can (SO_PASSRIGHTS, Linux 6.16 on): a peer's send with descriptors then
    // fails, and nothing reaches this side. False where the kernel cannot;
    // receive still closes what comes.
    //
    // With WITHOUT_PASSRIGHTS_VARIABLE set to 1 in the environment (read once
    // per process), it never asks the kernel and answers false: the path of
    // kernels before 6.16, which users run, taken on any kernel.
    static bool refuseDescriptors(int socket);
    static constexpr char const* WITHOUT_PASSRIGHTS_VARIABLE = "SWIVELO_CHANNEL_WITHOUT_PASSRIGHTS";
    // Whether that variable turned the option off in this process.
    static bool passRightsSwitchedOff();

    // Reads and drops every record waiting (a socket's buffer full at most),
    // closing what came with them without waiting. Before closing a socket
    // that could not refuse descriptors: closing it with records still in it
    // would leave what they carry to the kernel to close on this thread,
    // waiting out a socket's linger time. Only for a socket whose records are
    // this process's own to read.
    static void drain(int socket);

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
