// The records on the editor's socket. Every kind must survive encode and
// decode with the layout the header documents, and each decoder must refuse
// whatever the other process could send that is not one of its messages,
// with the reason that names what is wrong, without touching its output.

#include "wrapper/channel/EditorMessage.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

using hx::EditorMessage;
using hx::EditorMessageError;

using Bytes = std::vector<unsigned char>;

// Copies the float's bits instead of converting them, so the tests can compare NaN payloads, the
// sign of zero and denormals exactly, where a float comparison would call every NaN unequal and -0
// equal to 0.
std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Writes `value` in host byte order at `offset`; callers keep `offset + sizeof value` within the
// 16-byte record.
template <typename T>
void put(Bytes& bytes, std::size_t offset, T value)
{
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// A record built by hand from the documented layout, independently of
// EditorMessage::encode: type, three zero bytes, sequence, then id and value
// bits.
Bytes editRecord(int type, std::uint32_t sequence, std::int32_t id, std::uint32_t valueBits)
{
    // Zero-filled, so the reserved bytes 1..3 and any payload a kind does not use stay zero unless
    // a row sets them on purpose.
    Bytes bytes(EditorMessage::BYTES, 0);
    bytes[0] = static_cast<unsigned char>(type);
    put(bytes, 4, sequence);
    put(bytes, 8, id);
    put(bytes, 12, valueBits);
    return bytes;
}

Bytes setValueRecord(std::int32_t id, float value)
{
    // The sequence is fixed at 9 so that rows built this way differ only in id and value.
    return editRecord(EditorMessage::kSetValue, 9, id, bitsOf(value));
}

// Open's payload is the window id over bytes 8..15.
Bytes windowRecord(int type, std::uint32_t sequence, std::uint64_t window)
{
    // The 64-bit window covers both halves of the payload; passing 0 gives Close and Attach their
    // all-zero payload.
    Bytes bytes(EditorMessage::BYTES, 0);
    bytes[0] = static_cast<unsigned char>(type);
    put(bytes, 4, sequence);
    put(bytes, 8, window);
    return bytes;
}

// Takes the record by value, so the base record a table mutates (such as `valid`) is the same for
// every row.
Bytes withByte(Bytes bytes, std::size_t index, unsigned char value)
{
    bytes[index] = value;
    return bytes;
}

// Shrinking cuts the tail; growing pads with zeros, so "17 bytes" is a valid record plus one zero
// byte, wrong only in its length.
Bytes resized(Bytes bytes, std::size_t length)
{
    bytes.resize(length, 0);
    return bytes;
}

// The array is not zeroed, so equality with a hand-built record also checks that `encode` writes
// all 16 bytes, reserved ones included.
Bytes encoded(EditorMessage const& message)
{
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    return Bytes(std::begin(bytes), std::end(bytes));
}

// `label` is shown through SCOPED_TRACE, so a failure names the row that caused it.
struct Row
{
    char const* label;
    Bytes bytes;
    EditorMessageError expected;
};

// What a refusing decoder must leave alone.
EditorMessage sentinel()
{
    // Every field holds something no accepted record would give: an Open with a made-up sequence
    // and window, an id below 0 and a value above 1, so a refusing decoder that writes any field
    // changes something visible.
    EditorMessage message = EditorMessage::open(0xDEADBEEFu, 0x1234u);
    message.id = -77;
    message.value = 42.0f;
    return message;
}

// Values are compared by their bits, so a decoder that turns -0 into 0 or rewrites a NaN does not
// pass as equal.
void expectSameFields(EditorMessage const& expected, EditorMessage const& actual)
{
    EXPECT_EQ(expected.type, actual.type);
    EXPECT_EQ(expected.sequence, actual.sequence);
    EXPECT_EQ(expected.id, actual.id);
    EXPECT_EQ(bitsOf(expected.value), bitsOf(actual.value));
    EXPECT_EQ(expected.window, actual.window);
    EXPECT_EQ(expected.answered, actual.answered);
}

using Decoder = EditorMessageError (*)(void const*, std::size_t, EditorMessage&);

// Runs every row through the decoder: the expected verdict; a refused record
// leaves the output as it was; an accepted one encodes back to its bytes.
void checkTable(Decoder decode, std::vector<Row> const& rows)
{
    // Each row starts from a fresh sentinel, so what one row's decode writes cannot hide a fault
    // in the next.
    for (Row const& row : rows) {
        SCOPED_TRACE(row.label);
        EditorMessage out = sentinel();
        EditorMessageError const error = decode(row.bytes.data(), row.bytes.size(), out);
        // Both verdicts are cast to int for the comparison, and the message adds `describe`'s
        // phrase for each, so a wrong reason reads as words.
        EXPECT_EQ(static_cast<int>(row.expected), static_cast<int>(error))
            << "expected \"" << hx::describe(row.expected) << "\", got \"" << hx::describe(error) << "\"";
        // An accepted record must encode back to exactly its bytes: "value -0" must come back as
        // 0x80000000, not as +0, and no field may be lost on the way in.
        if (error == EditorMessageError::kAccepted) {
            EXPECT_EQ(row.bytes, encoded(out));
        } else {
            // A refused record is compared against a newly built sentinel, which is field for
            // field the one it started from.
            expectSameFields(sentinel(), out);
        }
    }
}

// Named once here for the value rows; `denorm_min` is the smallest positive float, with only the
// lowest bit set.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();
constexpr float kSmallestDenormal = std::numeric_limits<float>::denorm_min();

// Every kind from its factory: the bytes equal the hand-built record, and the
// decoder of its direction gives back every field.
TEST(EditorMessageTest, EveryKindEncodesToTheDocumentedLayoutAndDecodesBack)
{
    // `decode` is the decoder for the direction the kind travels: records from the editor, records
    // from the effect, or Attach on the control socket.
    struct Kind
    {
        char const* label;
        EditorMessage message;
        Bytes bytes;
        Decoder decode;
    };
    // Every byte differs and the top bit is set, so a window cut to 32 bits, or with its bytes
    // swapped, would not encode to this record.
    std::uint64_t const farWindow = 0xFEDCBA9876543210ull;
    // Types 1..6 travel from the editor, 16 and 17 from the effect, 18 only on the control socket.
    // Closed puts the sequence it answers in bytes 8..11, so answering 0xFFFFFFFF is the same bits
    // as id -1, and the editor's decoder accepts it there although -1 is refused as an edit's
    // parameter id.
    Kind const kinds[] = {
        {"BeginEdit", EditorMessage::beginEdit(1, 0), editRecord(1, 1, 0, 0), hx::decodeFromEditor},
        {"SetValue", EditorMessage::setValue(2, 623, 0.75f), editRecord(2, 2, 623, bitsOf(0.75f)),
         hx::decodeFromEditor},
        {"SetValue 0", EditorMessage::setValue(3, 5, 0.0f), editRecord(2, 3, 5, 0), hx::decodeFromEditor},
        {"SetValue 1", EditorMessage::setValue(4, 5, 1.0f), editRecord(2, 4, 5, bitsOf(1.0f)), hx::decodeFromEditor},
        {"EndEdit", EditorMessage::endEdit(0xFFFFFFFFu, 311), editRecord(3, 0xFFFFFFFFu, 311, 0), hx::decodeFromEditor},
        {"Closed", EditorMessage::closed(77, 76), editRecord(4, 77, 76, 0), hx::decodeFromEditor},
        {"OpenRefused", EditorMessage::openRefused(9, 8), editRecord(6, 9, 8, 0), hx::decodeFromEditor},
        {"Closed of the first Close", EditorMessage::closed(1, 0xFFFFFFFFu), editRecord(4, 1, -1, 0),
         hx::decodeFromEditor},
        {"Ready", EditorMessage::ready(1), editRecord(5, 1, 0, 0), hx::decodeFromEditor},
        {"Open", EditorMessage::open(1, 0x3A00007u), windowRecord(16, 1, 0x3A00007u), hx::decodeFromEffect},
        {"Open far window", EditorMessage::open(5, farWindow), windowRecord(16, 5, farWindow), hx::decodeFromEffect},
        {"Close", EditorMessage::close(2), windowRecord(17, 2, 0), hx::decodeFromEffect},
        {"Attach", EditorMessage::attach(3), windowRecord(18, 3, 0), hx::decodeAttach},
    };
    // Every kind is checked both ways: its encoding against the hand-built bytes, and its decoding
    // back into every field.
    for (Kind const& kind : kinds) {
        SCOPED_TRACE(kind.label);
        EXPECT_EQ(kind.bytes, encoded(kind.message));
        EditorMessage out = sentinel();
        // ASSERT returns from the whole test, so no kind after a refused one is checked.
        ASSERT_EQ(static_cast<int>(EditorMessageError::kAccepted),
                  static_cast<int>(kind.decode(kind.bytes.data(), kind.bytes.size(), out)));
        // `answered` and `window` are compared too, so a kind that carries them (Closed, Open)
        // must restore them from the wire.
        expectSameFields(kind.message, out);
    }
}

// Fields a kind does not carry never reach the wire, so a reused message
// object cannot leak an old value or window into a record.
TEST(EditorMessageTest, FieldsAKindDoesNotCarryAreNotEncoded)
{
    // Each message below is built by its factory and then given fields its kind does not carry;
    // the record must stay the one the factory alone would give.
    EditorMessage begin = EditorMessage::beginEdit(3, 12);
    begin.value = 0.5f;
    begin.window = 99;
    // BeginEdit carries only its sequence and id; the value and window set above must leave bytes
    // 12..15 zero.
    EXPECT_EQ(editRecord(1, 3, 12, 0), encoded(begin));

    EditorMessage closed = EditorMessage::closed(4, 3);
    // Closed's bytes 8..11 hold the sequence it answers (3), not `id`, so setting the id to 12
    // must not reach them.
    closed.id = 12;
    closed.value = 0.5f;
    EXPECT_EQ(editRecord(4, 4, 3, 0), encoded(closed));

    EditorMessage ready = EditorMessage::ready(1);
    ready.id = 12;
    // Ready carries nothing but its sequence, so neither id nor answered may appear in bytes
    // 8..15.
    ready.answered = 7;
    EXPECT_EQ(editRecord(5, 1, 0, 0), encoded(ready));

    EditorMessage close = EditorMessage::close(5);
    close.id = 12;
    close.value = 0.5f;
    // Close carries no window or id: the payload stays all zero whatever the object holds.
    EXPECT_EQ(windowRecord(17, 5, 0), encoded(close));
}

TEST(EditorMessageTest, DecodeFromEditorTable)
{
    // Every mutated row starts from this one accepted SetValue: id 17, value 0.25, sequence 9.
    Bytes const valid = setValueRecord(17, 0.25f);
    std::int32_t const intMin = std::numeric_limits<std::int32_t>::min();
    std::int32_t const intMax = std::numeric_limits<std::int32_t>::max();
    // A quiet NaN with the sign bit set as well.
    std::uint32_t const negativeNaN = bitsOf(kNaN) | 0x80000000u;
    // Exponent all ones and only the lowest mantissa bit set, without the quiet bit: a signalling
    // NaN.
    std::uint32_t const signallingNaN = 0x7F800001u;
    // Only the sign bit: negative zero, which the table accepts as a SetValue value but refuses in
    // BeginEdit's reserved bytes.
    std::uint32_t const negativeZero = 0x80000000u;
    // The float just below FLT_MIN towards 0, the largest that is still denormal.
    float const largestDenormal = std::nextafter(FLT_MIN, 0.0f);
    // Some rows also fix the order of the checks: "id 624 and a NaN" must name the id, so ids are
    // checked before values. Type 18 is the wrong direction here but the wrong socket for the
    // effect's decoder. Types 7..15 lie between the two directions' ranges and are unknown.
    std::vector<Row> const rows = {
        // One datagram is one record of exactly 16 bytes.
        {"empty", Bytes{}, EditorMessageError::kWrongLength},
        {"one byte", Bytes{EditorMessage::kSetValue}, EditorMessageError::kWrongLength},
        {"15 bytes", resized(valid, 15), EditorMessageError::kWrongLength},
        {"17 bytes", resized(valid, 17), EditorMessageError::kWrongLength},
        {"4096 bytes", resized(valid, 4096), EditorMessageError::kWrongLength},
        // Types.
        {"type 0", withByte(valid, 0, 0), EditorMessageError::kUnknownType},
        {"type 7", withByte(valid, 0, 7), EditorMessageError::kUnknownType},
        {"type 15", withByte(valid, 0, 15), EditorMessageError::kUnknownType},
        {"type 19", withByte(valid, 0, 19), EditorMessageError::kUnknownType},
        {"Attach to the effect", withByte(valid, 0, 18), EditorMessageError::kWrongDirection},
        {"type 255", withByte(valid, 0, 255), EditorMessageError::kUnknownType},
        {"Open from the editor", windowRecord(16, 1, 0x3A00007u), EditorMessageError::kWrongDirection},
        {"Close from the editor", windowRecord(17, 1, 0), EditorMessageError::kWrongDirection},
        // Reserved bytes.
        {"byte 1 set", withByte(valid, 1, 1), EditorMessageError::kPaddingNotZero},
        {"byte 2 set", withByte(valid, 2, 0x40), EditorMessageError::kPaddingNotZero},
        {"byte 3 set", withByte(valid, 3, 0x80), EditorMessageError::kPaddingNotZero},
        // Closed names the Close it answers in bytes 8..11; 12..15 are zero.
        {"Closed with byte 12 set", withByte(editRecord(4, 1, 0, 0), 12, 1), EditorMessageError::kPaddingNotZero},
        {"Closed with byte 15 set", withByte(editRecord(4, 1, 0, 0), 15, 0x80), EditorMessageError::kPaddingNotZero},
        {"Ready with byte 8 set", withByte(editRecord(5, 1, 0, 0), 8, 1), EditorMessageError::kPaddingNotZero},
        {"Ready with byte 15 set", withByte(editRecord(5, 1, 0, 0), 15, 1), EditorMessageError::kPaddingNotZero},
        // Parameter ids: 0..623.
        {"id -1", setValueRecord(-1, 0.5f), EditorMessageError::kIdOutOfRange},
        {"id 624", setValueRecord(624, 0.5f), EditorMessageError::kIdOutOfRange},
        {"id INT32_MIN", setValueRecord(intMin, 0.5f), EditorMessageError::kIdOutOfRange},
        {"id INT32_MAX", setValueRecord(intMax, 0.5f), EditorMessageError::kIdOutOfRange},
        {"BeginEdit id -1", editRecord(1, 1, -1, 0), EditorMessageError::kIdOutOfRange},
        {"EndEdit id 624", editRecord(3, 1, 624, 0), EditorMessageError::kIdOutOfRange},
        {"id 624 and a NaN: the id is named", setValueRecord(624, kNaN), EditorMessageError::kIdOutOfRange},
        // Values: finite and within 0..1.
        {"NaN", setValueRecord(17, kNaN), EditorMessageError::kValueNotFinite},
        {"negative NaN", editRecord(2, 9, 17, negativeNaN), EditorMessageError::kValueNotFinite},
        {"signalling NaN", editRecord(2, 9, 17, signallingNaN), EditorMessageError::kValueNotFinite},
        {"+inf", setValueRecord(17, kInfinity), EditorMessageError::kValueNotFinite},
        {"-inf", setValueRecord(17, -kInfinity), EditorMessageError::kValueNotFinite},
        {"-0.0001", setValueRecord(17, -0.0001f), EditorMessageError::kValueOutOfRange},
        {"1.0001", setValueRecord(17, 1.0001f), EditorMessageError::kValueOutOfRange},
        {"one float above 1", setValueRecord(17, std::nextafter(1.0f, 2.0f)), EditorMessageError::kValueOutOfRange},
        {"-1", setValueRecord(17, -1.0f), EditorMessageError::kValueOutOfRange},
        {"FLT_MAX", setValueRecord(17, FLT_MAX), EditorMessageError::kValueOutOfRange},
        {"negative denormal", setValueRecord(17, -kSmallestDenormal), EditorMessageError::kValueOutOfRange},
        // Begin and end carry no value: bytes 12..15 are reserved, whatever
        // float they spell.
        {"BeginEdit with 0.5", editRecord(1, 1, 17, bitsOf(0.5f)), EditorMessageError::kPaddingNotZero},
        {"EndEdit with 1", editRecord(3, 1, 17, bitsOf(1.0f)), EditorMessageError::kPaddingNotZero},
        {"BeginEdit with -0", editRecord(1, 1, 17, negativeZero), EditorMessageError::kPaddingNotZero},
        {"BeginEdit with a denormal", editRecord(1, 1, 17, 1), EditorMessageError::kPaddingNotZero},
        {"BeginEdit with NaN bits", editRecord(1, 1, 17, bitsOf(kNaN)), EditorMessageError::kPaddingNotZero},
        {"EndEdit with inf bits", editRecord(3, 1, 17, bitsOf(kInfinity)), EditorMessageError::kPaddingNotZero},
        // Accepted: the ends of both ranges, denormals within 0..1, -0 (equal
        // to 0, and what clamping a negative zero to 0..1 gives), any
        // sequence number.
        {"value 0", setValueRecord(17, 0.0f), EditorMessageError::kAccepted},
        {"value 1", setValueRecord(17, 1.0f), EditorMessageError::kAccepted},
        {"value -0", editRecord(2, 9, 17, negativeZero), EditorMessageError::kAccepted},
        {"one float below 1", setValueRecord(17, std::nextafter(1.0f, 0.0f)), EditorMessageError::kAccepted},
        {"smallest denormal", setValueRecord(17, kSmallestDenormal), EditorMessageError::kAccepted},
        {"largest denormal", setValueRecord(17, largestDenormal), EditorMessageError::kAccepted},
        {"smallest normal", setValueRecord(17, FLT_MIN), EditorMessageError::kAccepted},
        {"id 0", setValueRecord(0, 0.5f), EditorMessageError::kAccepted},
        {"id 623", setValueRecord(623, 0.5f), EditorMessageError::kAccepted},
        {"BeginEdit id 0", editRecord(1, 1, 0, 0), EditorMessageError::kAccepted},
        {"EndEdit id 623", editRecord(3, 1, 623, 0), EditorMessageError::kAccepted},
        {"Closed", editRecord(4, 1, 0, 0), EditorMessageError::kAccepted},
        {"sequence 0", editRecord(2, 0, 17, bitsOf(0.5f)), EditorMessageError::kAccepted},
        {"sequence UINT32_MAX", editRecord(2, 0xFFFFFFFFu, 17, bitsOf(0.5f)), EditorMessageError::kAccepted},
    };
    // Every row is also checked for an untouched output on refusal and for a byte-exact round trip
    // on acceptance.
    checkTable(hx::decodeFromEditor, rows);
}

TEST(EditorMessageTest, DecodeFromEffectTable)
{
    // The two kinds the effect sends: Open with a nonzero window, and Close with an all-zero
    // payload.
    Bytes const open = windowRecord(16, 1, 0x3A00007u);
    Bytes const close = windowRecord(17, 2, 0);
    // Zero is the one window an Open may not carry (kWindowMissing), while any nonzero window up
    // to UINT64_MAX is accepted. A window on a Close is refused as padding.
    std::vector<Row> const rows = {
        {"empty", Bytes{}, EditorMessageError::kWrongLength},
        {"15 bytes", resized(open, 15), EditorMessageError::kWrongLength},
        {"17 bytes", resized(open, 17), EditorMessageError::kWrongLength},
        {"4096 bytes", resized(close, 4096), EditorMessageError::kWrongLength},
        {"type 0", withByte(open, 0, 0), EditorMessageError::kUnknownType},
        {"type 6", withByte(open, 0, 6), EditorMessageError::kWrongDirection},
        {"type 7", withByte(open, 0, 7), EditorMessageError::kUnknownType},
        {"type 15", withByte(open, 0, 15), EditorMessageError::kUnknownType},
        {"type 19", withByte(open, 0, 19), EditorMessageError::kUnknownType},
        {"type 255", withByte(open, 0, 255), EditorMessageError::kUnknownType},
        {"Attach on an instance's socket", windowRecord(18, 1, 0), EditorMessageError::kWrongSocket},
        {"BeginEdit to the editor", editRecord(1, 1, 17, 0), EditorMessageError::kWrongDirection},
        {"SetValue to the editor", editRecord(2, 1, 17, bitsOf(0.5f)), EditorMessageError::kWrongDirection},
        {"EndEdit to the editor", editRecord(3, 1, 17, 0), EditorMessageError::kWrongDirection},
        {"Closed to the editor", editRecord(4, 1, 0, 0), EditorMessageError::kWrongDirection},
        {"Ready to the editor", editRecord(5, 1, 0, 0), EditorMessageError::kWrongDirection},
        {"Open with byte 1 set", withByte(open, 1, 1), EditorMessageError::kPaddingNotZero},
        {"Close with byte 3 set", withByte(close, 3, 0x80), EditorMessageError::kPaddingNotZero},
        {"Open without a window", windowRecord(16, 1, 0), EditorMessageError::kWindowMissing},
        {"Close with byte 8 set", withByte(close, 8, 1), EditorMessageError::kPaddingNotZero},
        {"Close with byte 11 set", withByte(close, 11, 1), EditorMessageError::kPaddingNotZero},
        {"Close with byte 12 set", withByte(close, 12, 1), EditorMessageError::kPaddingNotZero},
        {"Close with byte 15 set", withByte(close, 15, 0x80), EditorMessageError::kPaddingNotZero},
        {"Close with a window", windowRecord(17, 2, 0x3A00007u), EditorMessageError::kPaddingNotZero},
        {"Open window 1", windowRecord(16, 1, 1), EditorMessageError::kAccepted},
        {"Open window in the high byte only", windowRecord(16, 1, 1ull << 63), EditorMessageError::kAccepted},
        {"Open window UINT64_MAX", windowRecord(16, 1, ~0ull), EditorMessageError::kAccepted},
        {"Open", open, EditorMessageError::kAccepted},
        {"Close", close, EditorMessageError::kAccepted},
    };
    // The same per-row checks as the editor's table, for the effect's direction.
    checkTable(hx::decodeFromEffect, rows);
}

// The control socket carries Attach records only, with nothing in them but
// their number: the descriptors that come with them are the payload.
TEST(EditorMessageTest, DecodeAttachTable)
{
    // Sequence 7 with an all-zero payload, the only shape this decoder accepts.
    Bytes const attach = windowRecord(18, 7, 0);
    // Open and Close are real records, but they belong on an instance's socket, hence
    // kWrongSocket; Ready is refused because it travels the other way.
    std::vector<Row> const rows = {
        {"empty", Bytes{}, EditorMessageError::kWrongLength},
        {"17 bytes", resized(attach, 17), EditorMessageError::kWrongLength},
        {"type 19", withByte(attach, 0, 19), EditorMessageError::kUnknownType},
        {"Open on the control socket", windowRecord(16, 1, 0x3A00007u), EditorMessageError::kWrongSocket},
        {"Close on the control socket", windowRecord(17, 1, 0), EditorMessageError::kWrongSocket},
        {"Ready to the editor", editRecord(5, 1, 0, 0), EditorMessageError::kWrongDirection},
        {"Attach with byte 2 set", withByte(attach, 2, 1), EditorMessageError::kPaddingNotZero},
        {"Attach with byte 8 set", withByte(attach, 8, 1), EditorMessageError::kPaddingNotZero},
        {"Attach with byte 15 set", withByte(attach, 15, 0x80), EditorMessageError::kPaddingNotZero},
        {"Attach", attach, EditorMessageError::kAccepted},
    };
    // The same per-row checks as the other tables, for the control socket.
    checkTable(hx::decodeAttach, rows);
}

// A null pointer with the right length must be refused as a wrong length by all three decoders,
// and the output must stay as the sentinel left it.
TEST(EditorMessageTest, NoRecordIsReadThroughANullPointer)
{
    EditorMessage out = sentinel();
    EXPECT_EQ(static_cast<int>(EditorMessageError::kWrongLength),
              static_cast<int>(hx::decodeFromEditor(nullptr, EditorMessage::BYTES, out)));
    EXPECT_EQ(static_cast<int>(EditorMessageError::kWrongLength),
              static_cast<int>(hx::decodeFromEffect(nullptr, EditorMessage::BYTES, out)));
    EXPECT_EQ(static_cast<int>(EditorMessageError::kWrongLength),
              static_cast<int>(hx::decodeAttach(nullptr, EditorMessage::BYTES, out)));
    expectSameFields(sentinel(), out);
}

// The refusal line names its reason: one distinct phrase per error.
TEST(EditorMessageTest, EveryErrorHasItsOwnPhrase)
{
    // Ten values, kAccepted among them, so even the accepting verdict needs a phrase. An error
    // added to the enum but not to this list goes unchecked.
    EditorMessageError const errors[] = {
        EditorMessageError::kAccepted,       EditorMessageError::kWrongLength,     EditorMessageError::kUnknownType,
        EditorMessageError::kWrongDirection, EditorMessageError::kPaddingNotZero,  EditorMessageError::kIdOutOfRange,
        EditorMessageError::kValueNotFinite, EditorMessageError::kValueOutOfRange, EditorMessageError::kWindowMissing,
        EditorMessageError::kWrongSocket,
    };
    // A set of strings compares phrase contents, so two equal phrases count once even when they
    // sit at different addresses.
    std::set<std::string> phrases;
    for (EditorMessageError error : errors) {
        char const* const phrase = hx::describe(error);
        // ASSERT here stops the test before a null phrase is read or inserted.
        ASSERT_NE(nullptr, phrase);
        EXPECT_NE('\0', phrase[0]);
        phrases.insert(phrase);
    }
    // The sizes match only if all ten phrases are different from each other.
    EXPECT_EQ(std::size(errors), phrases.size());
}

} // namespace
