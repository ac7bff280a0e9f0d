#include "wrapper/channel/SharedEditorState.h"

#include <algorithm>
#include <cstring>

namespace hx {

namespace {

float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The longest prefix of at most limit bytes that does not cut a UTF-8
// sequence in two.
std::size_t utf8Prefix(std::string const& text, std::size_t limit)
{
    if (text.size() <= limit) {
        return text.size();
    }
    std::size_t length = limit;
    while (length > 0 && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    return length;
}

} // namespace

std::uint32_t SharedEditorState::bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void SharedEditorState::initialize()
{
    magic = MAGIC;
    version = VERSION;
    parameterCount = PARAMETER_COUNT;
    reserved = 0;
    valueChanges.store(0, std::memory_order_relaxed);
    appliedEditSequence.store(0, std::memory_order_relaxed);
    bypassed.store(0, std::memory_order_relaxed);
    for (auto& value : values) {
        value.store(0, std::memory_order_relaxed);
    }
    textSequence.store(0, std::memory_order_relaxed);
    textLength.store(0, std::memory_order_relaxed);
    for (auto& word : text) {
        word.store(0, std::memory_order_relaxed);
    }
    for (auto& word : editorState) {
        word.store(0, std::memory_order_relaxed);
    }
    // No fence: the editor process maps this only after it is started, and
    // starting it orders these stores before anything it reads.
}

bool SharedEditorState::isValid() const
{
    return magic == MAGIC && version == VERSION && parameterCount == PARAMETER_COUNT;
}

void SharedEditorState::storeValue(int id, float value, std::uint32_t changes)
{
    if (id < 0 || id >= PARAMETER_COUNT) {
        return;
    }
    values[id].store(bitsOf(value), std::memory_order_relaxed);
    valueChanges.store(changes, std::memory_order_release);
}

void SharedEditorState::storeValue(int id, float value)
{
    storeValue(id, value, valueChanges.load(std::memory_order_relaxed) + 1);
}

float SharedEditorState::loadValue(int id) const
{
    if (id < 0 || id >= PARAMETER_COUNT) {
        return 0.0f;
    }
    return floatOf(values[id].load(std::memory_order_relaxed));
}

void SharedEditorState::storeBypassed(bool isBypassed)
{
    bypassed.store(isBypassed ? 1u : 0u, std::memory_order_release);
}

bool SharedEditorState::loadBypassed() const
{
    return bypassed.load(std::memory_order_acquire) != 0;
}

void SharedEditorState::storeText(std::string const& utf8, std::uint32_t sequence)
{
    std::size_t const length = utf8Prefix(utf8, TEXT_BYTES);
    textSequence.store(sequence - 1, std::memory_order_relaxed);
    // Every word and the length are stored with release, so a reader that
    // reads any of them reads the odd count above, or a later one, when it
    // checks the count again. (A release fence here would do the same at the
    // same cost on x86-64, but ThreadSanitizer does not model fences.)
    for (std::size_t word = 0; word < TEXT_WORDS; ++word) {
        std::uint32_t bits = 0;
        std::size_t const at = word * 4;
        if (at < length) {
            std::memcpy(&bits, utf8.data() + at, std::min<std::size_t>(4, length - at));
        }
        text[word].store(bits, std::memory_order_release);
    }
    textLength.store(static_cast<std::uint32_t>(length), std::memory_order_release);
    textSequence.store(sequence, std::memory_order_release);
}

void SharedEditorState::storeText(std::string const& utf8)
{
    storeText(utf8, (textSequence.load(std::memory_order_relaxed) | 1u) + 1u);
}

bool SharedEditorState::loadText(std::string& utf8, std::uint32_t& seenSequence) const
{
    std::uint32_t const before = textSequence.load(std::memory_order_acquire);
    if ((before & 1u) != 0 || before == seenSequence) {
        return false;
    }
    // Acquire on every word and the length: the count read below cannot be
    // read before them, and it has moved if a writer stored any of them.
    char buffer[TEXT_BYTES];
    for (std::size_t word = 0; word < TEXT_WORDS; ++word) {
        std::uint32_t const bits = text[word].load(std::memory_order_acquire);
        std::memcpy(buffer + word * 4, &bits, 4);
    }
    std::uint32_t const length = textLength.load(std::memory_order_acquire);
    if (textSequence.load(std::memory_order_relaxed) != before || length > TEXT_BYTES) {
        return false;
    }
    utf8.assign(buffer, length);
    seenSequence = before;
    return true;
}

} // namespace hx
