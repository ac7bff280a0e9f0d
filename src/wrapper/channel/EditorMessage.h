#pragma once

#include <cstddef>
#include <cstdint>

namespace hx {

// One message on the private socket between the effect and its editor
// process. Every message is a fixed 16-byte record; the socket keeps record
// boundaries (SOCK_SEQPACKET), so one datagram is one message:
//
//   byte  0      type
//   bytes 1..3   zero
//   bytes 4..7   sequence number (uint32, the sender's order, from 1)
//   bytes 8..15  edits: parameter id (int32) then value (float, 0..1, the
//                host's normalised value); Open: the host's X11 window id
//                (uint64); Closed and OpenRefused: the sequence number of
//                the Close or Open it answers (uint32), then zero; Close,
//                Ready, Attach: zero
//
// The editor process serves every instance of one module in one host: its
// control socket carries only Attach records, each with two descriptors
// (SCM_RIGHTS): a socket of the same kind for one instance's records, and
// that instance's shared state. Every other record goes over an instance's
// own socket.
//
// Both ends run on one machine, so the fields are in native byte order.
struct EditorMessage
{
    enum Type : std::uint8_t
    {
        // Editor process -> effect.
        kBeginEdit = 1,
        kSetValue = 2,
        kEndEdit = 3,
        // The editor has taken its window out of the host's after a Close.
        kClosed = 4,
        // The editor process has started and reads its messages from now on;
        // sent once, before it acts on any message of the effect's.
        kReady = 5,
        // The host's window named by an Open does not exist (any more): the
        // editor is not shown, and the effect stops reopening it there.
        kOpenRefused = 6,
        // Effect -> editor process.
        kOpen = 16,
        kClose = 17,
        // Effect -> editor process, on the control socket only: a new
        // instance, with its socket and shared state as descriptors.
        kAttach = 18,
    };

    static constexpr std::size_t BYTES = 16;
    // Every parameter the effect has: the one count the channel, the shared
    // state and the gesture set are sized by.
    static constexpr int PARAMETER_COUNT = 624;

    Type type = kSetValue;
    std::uint32_t sequence = 0;
    std::int32_t id = 0;
    float value = 0.0f;
    std::uint64_t window = 0;
    // Closed, OpenRefused: the sequence number of the Close or Open it
    // answers.
    std::uint32_t answered = 0;

    static EditorMessage beginEdit(std::uint32_t sequence, int id);
    static EditorMessage setValue(std::uint32_t sequence, int id, float value);
    static EditorMessage endEdit(std::uint32_t sequence, int id);
    static EditorMessage closed(std::uint32_t sequence, std::uint32_t answered);
    static EditorMessage ready(std::uint32_t sequence);
    static EditorMessage openRefused(std::uint32_t sequence, std::uint32_t answered);
    static EditorMessage open(std::uint32_t sequence, std::uint64_t window);
    static EditorMessage close(std::uint32_t sequence);
    static EditorMessage attach(std::uint32_t sequence);

    // The 16 bytes on the wire.
    void encode(unsigned char (&bytes)[BYTES]) const;

private:
    // A message of that type and number, every other field zero.
    static EditorMessage header(Type type, std::uint32_t sequence);
};

// Why a received record was refused; kAccepted when it was not.
enum class EditorMessageError
{
    kAccepted,
    kWrongLength,
    kUnknownType,
    kWrongDirection,
    kPaddingNotZero,
    kIdOutOfRange,
    kValueNotFinite,
    kValueOutOfRange,
    kWindowMissing,
    // An Attach on an instance's socket, or anything else on the control
    // socket.
    kWrongSocket,
};

// A short English phrase for the one line a refused message prints.
char const* describe(EditorMessageError error);

// The effect's side: a record from the editor process. Accepts only the
// editor's types, a parameter id within 0..623, a finite value within 0..1
// and zero padding; out is written only when the record is accepted.
EditorMessageError decodeFromEditor(void const* bytes, std::size_t length, EditorMessage& out);

// The editor process's side: a record from the effect (Open with a non-zero
// window, Close) on an instance's socket.
EditorMessageError decodeFromEffect(void const* bytes, std::size_t length, EditorMessage& out);

// The editor process's side: a record on its control socket (Attach, with a
// zero payload).
EditorMessageError decodeAttach(void const* bytes, std::size_t length, EditorMessage& out);

} // namespace hx
