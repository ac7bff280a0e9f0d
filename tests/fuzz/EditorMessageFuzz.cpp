// libFuzzer target for the two record decoders: whatever bytes the other
// process sends, a decoder either refuses them, leaving its output alone, or
// accepts a message that keeps every promise the effect and the editor rely
// on, and that encodes back to exactly the bytes received (so nothing in an
// accepted record goes unread). A broken promise aborts, which libFuzzer
// reports as a crash with the input that caused it.
//
// Built by scripts/fuzz-channel.sh with clang's -fsanitize=fuzzer.

#include "wrapper/channel/EditorMessage.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using hx::EditorMessage;
using hx::EditorMessageError;

// Active in every build type, unlike assert().
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: broken: %s\n", __FILE__, __LINE__, #condition);                               \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// A message no decoder could produce, to see that a refusal leaves it alone.
EditorMessage sentinel()
{
    EditorMessage message;
    message.type = static_cast<EditorMessage::Type>(0xEE);
    message.sequence = 0xDEADBEEFu;
    message.id = -12345;
    message.value = -3.5f;
    message.window = 0xFEEDFACECAFEBEEFull;
    return message;
}

bool sameFields(EditorMessage const& a, EditorMessage const& b)
{
    return a.type == b.type && a.sequence == b.sequence && a.id == b.id && bitsOf(a.value) == bitsOf(b.value) &&
           a.window == b.window && a.answered == b.answered;
}

void checkEditorMessage(EditorMessage const& message)
{
    switch (message.type) {
    case EditorMessage::kSetValue:
        FUZZ_CHECK(std::isfinite(message.value));
        FUZZ_CHECK(message.value >= 0.0f && message.value <= 1.0f);
        [[fallthrough]];
    case EditorMessage::kBeginEdit:
    case EditorMessage::kEndEdit:
        FUZZ_CHECK(message.id >= 0 && message.id < EditorMessage::PARAMETER_COUNT);
        FUZZ_CHECK(message.type == EditorMessage::kSetValue || bitsOf(message.value) == 0);
        break;
    case EditorMessage::kClosed:
    case EditorMessage::kOpenRefused:
        FUZZ_CHECK(message.id == 0 && bitsOf(message.value) == 0);
        break;
    case EditorMessage::kReady:
        FUZZ_CHECK(message.id == 0 && bitsOf(message.value) == 0 && message.answered == 0);
        break;
    default:
        FUZZ_CHECK(!"an effect-side or unknown type accepted from the editor");
    }
    FUZZ_CHECK(message.window == 0);
}

void checkEffectMessage(EditorMessage const& message)
{
    switch (message.type) {
    case EditorMessage::kOpen:
        FUZZ_CHECK(message.window != 0);
        break;
    case EditorMessage::kClose:
        FUZZ_CHECK(message.window == 0);
        break;
    default:
        FUZZ_CHECK(!"an editor-side or unknown type accepted from the effect");
    }
    FUZZ_CHECK(message.id == 0 && bitsOf(message.value) == 0);
}

void checkAttachMessage(EditorMessage const& message)
{
    FUZZ_CHECK(message.type == EditorMessage::kAttach);
    FUZZ_CHECK(message.id == 0 && bitsOf(message.value) == 0 && message.window == 0 && message.answered == 0);
}

// libFuzzer follows integer comparisons but not float ones, so a value one
// step past a bound is as hard to hit as any other, and records with values
// of different classes look alike to it. Each class of the value field gets a
// function of its own: reaching a new class is new coverage, the input is
// kept and mutated further, and the values next to each bound get tried.
template <int Class>
[[gnu::noinline]] void reachedValueClass()
{
    asm volatile("");
}

void classifyValue(std::uint8_t const* data, std::size_t size)
{
    std::size_t const valueOffset = 12;
    if (size < valueOffset + sizeof(float)) {
        return;
    }
    float value;
    std::memcpy(&value, data + valueOffset, sizeof value);
    float const nearBound = 0.0001f;
    if (std::isnan(value)) {
        reachedValueClass<0>();
    } else if (value < -1.0f) {
        reachedValueClass<1>();
    } else if (value < -nearBound) {
        reachedValueClass<2>();
    } else if (value < 0.0f) {
        reachedValueClass<3>();
    } else if (value == 0.0f) {
        if (std::signbit(value)) {
            reachedValueClass<4>();
        } else {
            reachedValueClass<5>();
        }
    } else if (value < FLT_MIN) {
        reachedValueClass<6>();
    } else if (value < 1.0f) {
        reachedValueClass<7>();
    } else if (value == 1.0f) {
        reachedValueClass<8>();
    } else if (value <= 1.0f + nearBound) {
        reachedValueClass<9>();
    } else if (value < 2.0f) {
        reachedValueClass<10>();
    } else if (std::isfinite(value)) {
        reachedValueClass<11>();
    } else {
        reachedValueClass<12>();
    }
}

using Decoder = EditorMessageError (*)(void const*, std::size_t, EditorMessage&);

void decode(Decoder decoder, void (*check)(EditorMessage const&), std::uint8_t const* data, std::size_t size)
{
    EditorMessage message = sentinel();
    EditorMessageError const error = decoder(data, size, message);
    FUZZ_CHECK(hx::describe(error) != nullptr);
    if (error != EditorMessageError::kAccepted) {
        FUZZ_CHECK(sameFields(message, sentinel()));
        return;
    }
    FUZZ_CHECK(size == EditorMessage::BYTES);
    check(message);
    unsigned char bytes[EditorMessage::BYTES];
    message.encode(bytes);
    FUZZ_CHECK(std::memcmp(bytes, data, EditorMessage::BYTES) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    classifyValue(data, size);
    decode(hx::decodeFromEditor, checkEditorMessage, data, size);
    decode(hx::decodeFromEffect, checkEffectMessage, data, size);
    decode(hx::decodeAttach, checkAttachMessage, data, size);
    return 0;
}
