/*
 * Builds, writes and checks the fixed 16-byte records that pass between the effect and its editor
 * process. Each factory starts from header(), which sets the type and sequence and leaves every
 * other field at its zero default. encode clears the buffer, then writes only the fields that type
 * carries. The three decoders share decodeHeader for the length, direction and padding checks,
 * then check the payload of their own types, and write out only when they accept. describe turns
 * each refusal reason into a short phrase.
 */
#include "wrapper/channel/EditorMessage.h"

#include <cmath>
#include <cstring>

namespace hx {

namespace {

// Bytes 8..15 are one payload area that each type reads its own way, so the id, the window and the
// answered number all start at byte 8.
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kPaddingOffset = 1;
constexpr std::size_t kPaddingBytes = 3;
constexpr std::size_t kSequenceOffset = 4;
constexpr std::size_t kIdOffset = 8;
constexpr std::size_t kValueOffset = 12;
constexpr std::size_t kWindowOffset = 8;
// The whole payload, 8..15; a zero check over it covers the types that carry nothing there.
constexpr std::size_t kPayloadBytes = 8;
constexpr std::size_t kAnsweredOffset = 8;

// memcpy instead of a pointer cast: the offsets need not suit T's alignment, and the bytes keep
// native order.
template <typename T>
void put(unsigned char* bytes, std::size_t offset, T value)
{
    std::memcpy(bytes + offset, &value, sizeof value);
}

template <typename T>
T get(unsigned char const* bytes, std::size_t offset)
{
    T value;
    std::memcpy(&value, bytes + offset, sizeof value);
    return value;
}

// True when count is 0; callers pass fixed offsets that stay inside the 16 bytes.
bool isZero(unsigned char const* bytes, std::size_t offset, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[offset + i] != 0) {
            return false;
        }
    }
    return true;
}

bool isEditorType(int type)
{
    // Only the six editor-to-effect types; the effect's types and any unlisted byte give false.
    return type == EditorMessage::kBeginEdit || type == EditorMessage::kSetValue || type == EditorMessage::kEndEdit ||
           type == EditorMessage::kClosed || type == EditorMessage::kReady || type == EditorMessage::kOpenRefused;
}

bool isEffectType(int type)
{
    // Includes Attach, so decodeHeader admits it for the effect direction and the callers then
    // tell the two sockets apart.
    return type == EditorMessage::kOpen || type == EditorMessage::kClose || type == EditorMessage::kAttach;
}

// Common checks of both directions: length, a known type of the expected
// direction, zero padding. Fills type and sequence.
EditorMessageError decodeHeader(void const* data, std::size_t length, bool fromEditor, EditorMessage& message)
{
    // A null pointer is reported as a wrong length, like a record of 15 or 17 bytes.
    if (data == nullptr || length != EditorMessage::BYTES) {
        return EditorMessageError::kWrongLength;
    }
    unsigned char const* const bytes = static_cast<unsigned char const*>(data);
    int const type = bytes[kTypeOffset];
    // Both sets are tested so that a known but misdirected type is told apart: an Open (16) given
    // to decodeFromEditor gives kWrongDirection, while 7 gives kUnknownType.
    bool const ours = fromEditor ? isEditorType(type) : isEffectType(type);
    bool const theirs = fromEditor ? isEffectType(type) : isEditorType(type);
    if (!ours) {
        return theirs ? EditorMessageError::kWrongDirection : EditorMessageError::kUnknownType;
    }
    // Bytes 1..3 must be zero for every type.
    if (!isZero(bytes, kPaddingOffset, kPaddingBytes)) {
        return EditorMessageError::kPaddingNotZero;
    }
    // The cast comes only after the byte is known to be one of this direction's enumerators.
    message.type = static_cast<EditorMessage::Type>(type);
    // The sequence is not checked here; any value, 0 included, is accepted.
    message.sequence = get<std::uint32_t>(bytes, kSequenceOffset);
    return EditorMessageError::kAccepted;
}

} // namespace

EditorMessage EditorMessage::beginEdit(std::uint32_t sequence, int id)
{
    EditorMessage message = header(kBeginEdit, sequence);
    message.id = id;
    return message;
}

EditorMessage EditorMessage::setValue(std::uint32_t sequence, int id, float value)
{
    EditorMessage message = header(kSetValue, sequence);
    message.id = id;
    message.value = value;
    return message;
}

EditorMessage EditorMessage::endEdit(std::uint32_t sequence, int id)
{
    EditorMessage message = header(kEndEdit, sequence);
    message.id = id;
    return message;
}

EditorMessage EditorMessage::closed(std::uint32_t sequence, std::uint32_t answered)
{
    EditorMessage message = header(kClosed, sequence);
    message.answered = answered;
    return message;
}

EditorMessage EditorMessage::ready(std::uint32_t sequence)
{
    return header(kReady, sequence);
}

EditorMessage EditorMessage::openRefused(std::uint32_t sequence, std::uint32_t answered)
{
    EditorMessage message = header(kOpenRefused, sequence);
    message.answered = answered;
    return message;
}

EditorMessage EditorMessage::open(std::uint32_t sequence, std::uint64_t window)
{
    EditorMessage message = header(kOpen, sequence);
    message.window = window;
    return message;
}

EditorMessage EditorMessage::close(std::uint32_t sequence)
{
    return header(kClose, sequence);
}

EditorMessage EditorMessage::attach(std::uint32_t sequence)
{
    return header(kAttach, sequence);
}

// id, value, window and answered keep their zero defaults, and encode writes zeros for whatever a
// type does not carry.
EditorMessage EditorMessage::header(Type type, std::uint32_t sequence)
{
    EditorMessage message;
    message.type = type;
    message.sequence = sequence;
    return message;
}

void EditorMessage::encode(unsigned char (&bytes)[BYTES]) const
{
    // Clearing first leaves the padding and every unused payload byte zero, which the decoders
    // demand.
    std::memset(bytes, 0, BYTES);
    bytes[kTypeOffset] = static_cast<unsigned char>(type);
    put(bytes, kSequenceOffset, sequence);
    switch (type) {
    case kBeginEdit:
    case kSetValue:
    case kEndEdit:
        put(bytes, kIdOffset, id);
        // 0.0f has all-zero bits, so a begin or end record passes the decoder's zero check on
        // bytes 12..15 even when value holds something.
        put(bytes, kValueOffset, type == kSetValue ? value : 0.0f);
        break;
    case kOpen:
        put(bytes, kWindowOffset, window);
        break;
    case kClosed:
    case kOpenRefused:
        put(bytes, kAnsweredOffset, answered);
        break;
    // Close, Ready and Attach carry no payload; it stays zero from the memset.
    default:
        break;
    }
}

char const* describe(EditorMessageError error)
{
    switch (error) {
    case EditorMessageError::kAccepted:
        return "accepted";
    case EditorMessageError::kWrongLength:
        return "wrong length";
    case EditorMessageError::kUnknownType:
        return "unknown message type";
    case EditorMessageError::kWrongDirection:
        return "message type of the other direction";
    case EditorMessageError::kPaddingNotZero:
        return "reserved bytes not zero";
    case EditorMessageError::kIdOutOfRange:
        return "parameter id out of range";
    case EditorMessageError::kValueNotFinite:
        return "value not finite";
    case EditorMessageError::kValueOutOfRange:
        return "value outside 0..1";
    case EditorMessageError::kWindowMissing:
        return "no window";
    case EditorMessageError::kWrongSocket:
        return "message type of the other socket";
    }
    // Reached only for a value outside the enumerators, such as one made by a cast.
    return "unknown error";
}

EditorMessageError decodeFromEditor(void const* data, std::size_t length, EditorMessage& out)
{
    // Filled in locally and copied to out only on acceptance, so out is left untouched by any
    // refusal.
    EditorMessage message;
    EditorMessageError const header = decodeHeader(data, length, true, message);
    if (header != EditorMessageError::kAccepted) {
        return header;
    }
    unsigned char const* const bytes = static_cast<unsigned char const*>(data);
    if (message.type == EditorMessage::kReady) {
        // Ready carries nothing: all eight payload bytes must be zero.
        if (!isZero(bytes, kIdOffset, kPayloadBytes)) {
            return EditorMessageError::kPaddingNotZero;
        }
        out = message;
        return EditorMessageError::kAccepted;
    }
    if (message.type == EditorMessage::kClosed || message.type == EditorMessage::kOpenRefused) {
        // answered fills bytes 8..11; the check covers bytes 12..15 (offset 8 + 4, count 8 - 4).
        if (!isZero(bytes, kAnsweredOffset + sizeof(std::uint32_t), kPayloadBytes - sizeof(std::uint32_t))) {
            return EditorMessageError::kPaddingNotZero;
        }
        // It is not compared with any sequence the effect sent.
        message.answered = get<std::uint32_t>(bytes, kAnsweredOffset);
        out = message;
        return EditorMessageError::kAccepted;
    }
    // Read before the type branches, so the id range applies to all three edit types.
    message.id = get<std::int32_t>(bytes, kIdOffset);
    message.value = get<float>(bytes, kValueOffset);
    // With 624 parameters, ids 0..623 pass; 624 and -1 are refused.
    if (message.id < 0 || message.id >= EditorMessage::PARAMETER_COUNT) {
        return EditorMessageError::kIdOutOfRange;
    }
    if (message.type != EditorMessage::kSetValue) {
        // Begin and end carry no value: their last four bytes are reserved,
        // whatever float they would spell (a NaN there is not a bad value).
        if (!isZero(bytes, kValueOffset, sizeof(float))) {
            return EditorMessageError::kPaddingNotZero;
        }
    } else if (!std::isfinite(message.value)) {
        // NaN compares false with both bounds, so without this test the range check below would
        // let it through.
        return EditorMessageError::kValueNotFinite;
    } else if (message.value < 0.0f || message.value > 1.0f) {
        // The bounds are inclusive: 0.0 and 1.0 pass, while 1.0001 or -0.5 are refused.
        return EditorMessageError::kValueOutOfRange;
    }
    out = message;
    return EditorMessageError::kAccepted;
}

EditorMessageError decodeFromEffect(void const* data, std::size_t length, EditorMessage& out)
{
    EditorMessage message;
    EditorMessageError const header = decodeHeader(data, length, false, message);
    if (header != EditorMessageError::kAccepted) {
        return header;
    }
    if (message.type == EditorMessage::kAttach) {
        // Attach passes decodeHeader as an effect type but belongs on the control socket only.
        return EditorMessageError::kWrongSocket;
    }
    unsigned char const* const bytes = static_cast<unsigned char const*>(data);
    if (message.type == EditorMessage::kOpen) {
        message.window = get<std::uint64_t>(bytes, kWindowOffset);
        // A zero window is refused even though the record is otherwise well formed.
        if (message.window == 0) {
            return EditorMessageError::kWindowMissing;
        }
    } else if (!isZero(bytes, kWindowOffset, kPayloadBytes)) {
        // Close: the whole payload must be zero.
        return EditorMessageError::kPaddingNotZero;
    }
    out = message;
    return EditorMessageError::kAccepted;
}

EditorMessageError decodeAttach(void const* data, std::size_t length, EditorMessage& out)
{
    EditorMessage message;
    // An editor type here gives kWrongDirection from the header; an Open or Close gives
    // kWrongSocket below.
    EditorMessageError const header = decodeHeader(data, length, false, message);
    if (header != EditorMessageError::kAccepted) {
        return header;
    }
    if (message.type != EditorMessage::kAttach) {
        return EditorMessageError::kWrongSocket;
    }
    // Attach's payload must be zero; its descriptors travel beside the record, not in it.
    if (!isZero(static_cast<unsigned char const*>(data), kWindowOffset, kPayloadBytes)) {
        return EditorMessageError::kPaddingNotZero;
    }
    out = message;
    return EditorMessageError::kAccepted;
}

} // namespace hx
