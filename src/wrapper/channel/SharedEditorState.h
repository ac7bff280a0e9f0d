#pragma once

#include "wrapper/channel/EditorMessage.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

namespace hx {

// The memory the effect shares with its editor process (an anonymous memfd,
// mapped by both): what the editor shows, written by the effect and read by
// the editor. The effect only ever stores into it: its counters and its
// writers' lock live in its own memory, so nothing the editor writes here
// can change what the effect does.
//
// Every field is a lock-free 32-bit atomic, so writers on any host thread
// (the audio thread included) store without a lock, allocation or call, and
// the editor reads without one.
struct SharedEditorState
{
    static constexpr std::uint32_t MAGIC = 0x44455753u; // "SWED"
    static constexpr std::uint32_t VERSION = 2;
    static constexpr int PARAMETER_COUNT = EditorMessage::PARAMETER_COUNT;
    // The information line's text, UTF-8, at most this many bytes.
    static constexpr std::size_t TEXT_BYTES = 512;
    static constexpr std::size_t TEXT_WORDS = TEXT_BYTES / 4;
    static constexpr int EDITOR_STATE_WORDS = 8;

    // Written once, before the editor process starts.
    std::uint32_t magic;
    std::uint32_t version;
    std::uint32_t parameterCount;
    std::uint32_t reserved;

    // The effect's count of values stored, stored after each value; the
    // editor compares it with the count it saw last, and scans the values
    // only when it differs.
    std::atomic<std::uint32_t> valueChanges;
    // The sequence number of the last editor message the effect applied (or
    // refused): until it reaches the editor's own last one, the editor's
    // mirror is ahead of these values for the parameters it edited.
    std::atomic<std::uint32_t> appliedEditSequence;
    // 1 while the effect is suspended ("bypassed"), 0 while it runs.
    std::atomic<std::uint32_t> bypassed;
    // Every parameter's plain value (float bits), as the effect's graph holds it.
    std::atomic<std::uint32_t> values[PARAMETER_COUNT];

    // The information line's last permanent text from the effect, guarded by
    // a sequence count that is odd while the writer is inside.
    std::atomic<std::uint32_t> textSequence;
    std::atomic<std::uint32_t> textLength;
    std::atomic<std::uint32_t> text[TEXT_WORDS];

    // The editor process's own state, kept here so that an editor process
    // started again for the same instance looks as it was left. Written and
    // read by the editor process only; the effect never interprets it.
    std::atomic<std::uint32_t> editorState[EDITOR_STATE_WORDS];

    // Before the editor process maps it: magic, version, count, zero values.
    void initialize();
    // True when the header is the one this build writes.
    bool isValid() const;

    // A value's bits, as a value is kept here: values compare by them, so
    // that NaN and -0 count as what they are.
    static std::uint32_t bitsOf(float value);

    // Any thread, lock-free. changes: the writer's own count after this value.
    void storeValue(int id, float value, std::uint32_t changes);
    // The same, counting on from what the memory holds: for a writer that
    // may trust the memory (tests and tools playing the effect's part),
    // never the effect itself.
    void storeValue(int id, float value);
    float loadValue(int id) const;
    void storeBypassed(bool bypassed);
    bool loadBypassed() const;

    // One writer at a time (the writer keeps its own lock): the text, cut at
    // TEXT_BYTES on a character boundary. sequence: the writer's own even
    // count for this text, 2 more than its last one.
    void storeText(std::string const& utf8, std::uint32_t sequence);
    // The same, counting on from what the memory holds (see storeValue).
    void storeText(std::string const& utf8);
    // Editor process: the text when it changed since *seenSequence; false
    // when it did not, or a writer was inside (the next call reads it).
    bool loadText(std::string& utf8, std::uint32_t& seenSequence) const;
};

static_assert(std::atomic<std::uint32_t>::is_always_lock_free, "shared state needs lock-free 32-bit atomics");

} // namespace hx
