// The memory the effect shares with its editor process: values keep their
// bits, the change count moves with every store and only then, the text is
// cut on a character boundary and never read half written, and the layout
// works through two mappings of one memfd, as the two processes map it.

#include "wrapper/channel/SharedEditorState.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <string>
#include <thread>

namespace {

using hx::SharedEditorState;

std::uint32_t bitsOf(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

float floatOf(std::uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

std::string repeated(std::string const& piece, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}

// "3 x 'a', 9 x 0x00": a text described by its runs of one byte, short
// enough to print even when it is 512 bytes long.
std::string runsOf(std::string const& text)
{
    std::string runs = std::to_string(text.size()) + " bytes:";
    for (std::size_t at = 0; at < text.size();) {
        std::size_t const end = std::min(text.find_first_not_of(text[at], at), text.size());
        unsigned char const byte = static_cast<unsigned char>(text[at]);
        char name[8];
        std::snprintf(name, sizeof name, byte >= 0x20 && byte < 0x7F ? "'%c'" : "0x%02X", byte);
        runs += " " + std::to_string(end - at) + " x " + name;
        at = end;
    }
    return runs;
}

class SharedEditorStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Garbage first, so that initialize() is what makes it clean.
        std::memset(static_cast<void*>(state.get()), 0xA5, sizeof(SharedEditorState));
        state->initialize();
    }

    std::unique_ptr<SharedEditorState> state = std::make_unique<SharedEditorState>();
};

TEST_F(SharedEditorStateTest, InitializeWritesTheHeaderAndClearsEverything)
{
    EXPECT_TRUE(state->isValid());
    EXPECT_EQ(0u, state->valueChanges.load());
    EXPECT_EQ(0u, state->appliedEditSequence.load());
    EXPECT_FALSE(state->loadBypassed());
    for (int id = 0; id < SharedEditorState::PARAMETER_COUNT; ++id) {
        ASSERT_EQ(0u, state->values[id].load()) << "id " << id;
    }
    for (auto const& word : state->editorState) {
        EXPECT_EQ(0u, word.load());
    }
    std::string text = "untouched";
    std::uint32_t seen = 0;
    EXPECT_FALSE(state->loadText(text, seen)) << "no text was stored yet";
    EXPECT_EQ("untouched", text);
}

TEST_F(SharedEditorStateTest, AHeaderOfAnotherBuildIsNotValid)
{
    struct Case
    {
        char const* label;
        std::uint32_t SharedEditorState::*field;
        std::uint32_t value;
    };
    Case const cases[] = {
        {"magic", &SharedEditorState::magic, 0},
        {"magic byte-swapped", &SharedEditorState::magic, 0x53574544u},
        {"version", &SharedEditorState::version, SharedEditorState::VERSION + 1},
        {"parameter count", &SharedEditorState::parameterCount, SharedEditorState::PARAMETER_COUNT - 1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        state->initialize();
        (*state).*c.field = c.value;
        EXPECT_FALSE(state->isValid());
    }
}

// The editor compares the bits with its mirror's, so every float must come
// back as stored: NaN payloads and signs, -0, denormals.
TEST_F(SharedEditorStateTest, ValuesRoundTripBitForBit)
{
    std::uint32_t const patterns[] = {
        0x00000000u, // 0
        0x80000000u, // -0
        0x3F800000u, // 1
        0x3E99999Au, // 0.3
        0x7FC00000u, // quiet NaN
        0xFFC12345u, // negative quiet NaN with a payload
        0x7F800001u, // signalling NaN
        0x7F800000u, // +inf
        0xFF800000u, // -inf
        0x00000001u, // smallest denormal
        0x7F7FFFFFu, // largest finite
    };
    for (int id : {0, 311, SharedEditorState::PARAMETER_COUNT - 1}) {
        for (std::uint32_t bits : patterns) {
            SCOPED_TRACE(::testing::Message() << "id " << id << " bits 0x" << std::hex << bits);
            state->storeValue(id, floatOf(bits));
            EXPECT_EQ(bits, bitsOf(state->loadValue(id)));
            EXPECT_EQ(bits, state->values[id].load()) << "the slot holds the float's bits";
        }
    }
}

TEST_F(SharedEditorStateTest, ValueChangesCountsEveryStoreAndOnlyStores)
{
    state->storeValue(3, 0.5f);
    state->storeValue(3, 0.5f); // the same value again still counts
    state->storeValue(623, 1.0f);
    EXPECT_EQ(3u, state->valueChanges.load());

    state->storeBypassed(true);
    std::string text;
    std::uint32_t seen = 0;
    state->storeText("Plugin is activated.");
    state->loadText(text, seen);
    EXPECT_EQ(0.5f, state->loadValue(3));
    EXPECT_EQ(3u, state->valueChanges.load()) << "bypass, text and loads are not value changes";
}

TEST_F(SharedEditorStateTest, OutOfRangeIdsAreIgnored)
{
    state->storeValue(0, 0.25f);
    state->storeValue(623, 0.75f);
    std::uint32_t const changes = state->valueChanges.load();
    int const ids[] = {-1, SharedEditorState::PARAMETER_COUNT, std::numeric_limits<int>::min(),
                       std::numeric_limits<int>::max()};
    for (int id : ids) {
        SCOPED_TRACE(id);
        state->storeValue(id, 0.5f);
        EXPECT_EQ(0.0f, state->loadValue(id));
    }
    EXPECT_EQ(changes, state->valueChanges.load());
    EXPECT_EQ(0.25f, state->loadValue(0));
    EXPECT_EQ(0.75f, state->loadValue(623));
    for (int id = 1; id < 623; ++id) {
        ASSERT_EQ(0u, state->values[id].load()) << "id " << id;
    }
    for (auto const& word : state->editorState) {
        EXPECT_EQ(0u, word.load()) << "nothing written past the values";
    }
}

TEST_F(SharedEditorStateTest, BypassedRoundTrips)
{
    state->storeBypassed(true);
    EXPECT_TRUE(state->loadBypassed());
    EXPECT_EQ(1u, state->bypassed.load());
    state->storeBypassed(false);
    EXPECT_FALSE(state->loadBypassed());
    EXPECT_EQ(0u, state->bypassed.load());
}

TEST_F(SharedEditorStateTest, ATextIsReadOncePerStore)
{
    std::string text;
    std::uint32_t seen = 0;
    state->storeText("Plugin is activated.");
    ASSERT_TRUE(state->loadText(text, seen));
    EXPECT_EQ("Plugin is activated.", text);

    text = "untouched";
    EXPECT_FALSE(state->loadText(text, seen)) << "unchanged since the last read";
    EXPECT_EQ("untouched", text);

    state->storeText("Plugin is bypassed. Updating the wave is disabled.");
    ASSERT_TRUE(state->loadText(text, seen));
    EXPECT_EQ("Plugin is bypassed. Updating the wave is disabled.", text);

    // A shorter text leaves nothing of the longer one behind.
    state->storeText("");
    ASSERT_TRUE(state->loadText(text, seen));
    EXPECT_EQ("", text);
    state->storeText("x");
    ASSERT_TRUE(state->loadText(text, seen));
    EXPECT_EQ("x", text);

    // Another reader with its own count reads the latest text once too.
    std::string other;
    std::uint32_t otherSeen = 0;
    EXPECT_TRUE(state->loadText(other, otherSeen));
    EXPECT_EQ("x", other);
}

// Texts longer than the slot lose their tail, never half a character. With
// 600 bytes of n-byte characters the cut falls at the last character that
// ends at or before byte 512.
TEST_F(SharedEditorStateTest, ALongTextIsCutOnACharacterBoundary)
{
    struct Case
    {
        char const* label;
        std::string text;
        std::size_t expectedBytes;
    };
    Case const cases[] = {
        {"512 ASCII", std::string(512, 'a'), 512},
        {"513 ASCII", std::string(513, 'a'), 512},
        {"600 bytes of 2-byte characters", repeated("\xC3\xA9", 300), 512},     // 256 whole
        {"600 bytes of 3-byte characters", repeated("\xE2\x82\xAC", 200), 510}, // 170 whole
        {"600 bytes of 4-byte characters", repeated("\xF0\x9F\x98\x80", 150), 512},
        {"1 ASCII then 4-byte characters", "a" + repeated("\xF0\x9F\x98\x80", 150), 509}, // 1 + 127 * 4
        {"511 ASCII then a 2-byte character", std::string(511, 'a') + "\xC3\xA9", 511},
        {"510 ASCII then a 2-byte character", std::string(510, 'a') + "\xC3\xA9", 512},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.label);
        state->storeText(c.text);
        std::string text;
        std::uint32_t seen = 0;
        ASSERT_TRUE(state->loadText(text, seen));
        EXPECT_EQ(c.expectedBytes, text.size());
        EXPECT_EQ(c.text.substr(0, c.expectedBytes), text);
        ASSERT_LE(text.size(), SharedEditorState::TEXT_BYTES);
        if (text.size() < c.text.size()) {
            EXPECT_NE(0x80, static_cast<unsigned char>(c.text[text.size()]) & 0xC0)
                << "the cut falls before a character's first byte";
        }
    }
}

// The writer brings its own counts: what the memory held before does not
// decide what the reader sees next.
TEST_F(SharedEditorStateTest, TheWritersOwnCountsDecideWhatTheReaderSees)
{
    std::string text;
    std::uint32_t seen = 0;
    state->textSequence.store(0xFFFFFFFFu); // odd: a writer would seem inside
    state->valueChanges.store(77);
    state->storeText("first", 2);
    ASSERT_TRUE(state->loadText(text, seen));
    EXPECT_EQ("first", text);
    EXPECT_EQ(2u, seen);
    state->storeValue(5, 0.5f, 1);
    EXPECT_EQ(1u, state->valueChanges.load());
    EXPECT_EQ(0.5f, state->loadValue(5));
}

// The editor trusts nothing about a length it reads from shared memory.
TEST_F(SharedEditorStateTest, ALengthBeyondTheSlotIsNotRead)
{
    state->textLength.store(SharedEditorState::TEXT_BYTES + 1);
    state->textSequence.store(2);
    std::string text = "untouched";
    std::uint32_t seen = 0;
    EXPECT_FALSE(state->loadText(text, seen));
    EXPECT_EQ("untouched", text);
    EXPECT_EQ(0u, seen);
}

// The two threads the processes run: the effect storing texts and values,
// the editor reading them. Each text is one character repeated a number of
// times that depends on the character, so a text read half old, half new,
// shows as a mix or a wrong length. Value write n stores n / 624 + 1 at id
// n % 624, so a reader that has seen the count c must find at every id at
// least what the last of the first c writes stored there.
TEST(SharedEditorStateThreadsTest, AReaderNeverSeesATornTextNorAValueOlderThanTheCount)
{
    auto state = std::make_unique<SharedEditorState>();
    state->initialize();
    constexpr int kWrites = 100000;
    constexpr std::uint32_t kCount = SharedEditorState::PARAMETER_COUNT;
    auto lengthOf = [](char c) { return static_cast<std::size_t>(1 + (c - 'a') * 19); }; // 1 .. 476 bytes
    auto textOf = [&](int n) {
        char const c = static_cast<char>('a' + n % 26);
        return std::string(lengthOf(c), c);
    };

    std::atomic<bool> done{false};
    std::thread writer([&] {
        for (int n = 0; n < kWrites; ++n) {
            state->storeText(textOf(n));
            state->storeValue(static_cast<int>(n % kCount), static_cast<float>(n / kCount + 1));
        }
        done.store(true, std::memory_order_release);
    });

    int tornTexts = 0;
    int staleValues = 0;
    int textsRead = 0;
    std::string firstTorn;
    std::string text;
    std::uint32_t seen = 0;
    for (bool last = false; !last;) {
        last = done.load(std::memory_order_acquire);
        if (state->loadText(text, seen)) {
            ++textsRead;
            bool const whole = !text.empty() && text.find_first_not_of(text[0]) == std::string::npos &&
                               text.size() == lengthOf(text[0]);
            if (!whole && tornTexts++ == 0) {
                firstTorn = runsOf(text);
            }
        }
        std::uint32_t const changes = state->valueChanges.load(std::memory_order_acquire);
        for (std::uint32_t id = 0; id < kCount; ++id) {
            // Writes 0 .. changes - 1 are visible; the last of them at this id
            // stored (changes - 1 - id) / 624 + 1.
            float const atLeast = changes > id ? static_cast<float>((changes - 1 - id) / kCount + 1) : 0.0f;
            if (state->loadValue(static_cast<int>(id)) < atLeast) {
                ++staleValues;
            }
        }
    }
    writer.join();

    EXPECT_EQ(0, tornTexts) << "first torn text: " << firstTorn;
    EXPECT_EQ(0, staleValues);
    EXPECT_GE(textsRead, 1);
    EXPECT_EQ(textOf(kWrites - 1), text) << "the reader ends on the last text";
    EXPECT_EQ(static_cast<std::uint32_t>(kWrites), state->valueChanges.load());
    for (std::uint32_t id = 0; id < kCount; ++id) {
        // The last write at id was the largest n < kWrites with n % 624 == id.
        float const last = static_cast<float>((kWrites - 1 - id) / kCount + 1);
        ASSERT_EQ(last, state->loadValue(static_cast<int>(id))) << "id " << id;
    }
}

// One mapping of the memfd stands for the effect's, the other for the
// editor process's: what one writes the other reads, both ways.
TEST(SharedEditorStateMemfdTest, TwoMappingsOfOneMemfdShareTheState)
{
    std::size_t const size = sizeof(SharedEditorState);
    int const fd = memfd_create("swivelo-editor-state-test", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    struct Closer
    {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    ASSERT_EQ(0, ftruncate(fd, static_cast<off_t>(size))) << std::strerror(errno);
    ASSERT_EQ(0, fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW)) << std::strerror(errno);

    struct Mapping
    {
        void* address;
        std::size_t size;
        ~Mapping()
        {
            if (address != MAP_FAILED) {
                munmap(address, size);
            }
        }
    };
    Mapping const effectMapping{mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), size};
    Mapping const editorMapping{mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0), size};
    ASSERT_NE(MAP_FAILED, effectMapping.address) << std::strerror(errno);
    ASSERT_NE(MAP_FAILED, editorMapping.address) << std::strerror(errno);
    ASSERT_NE(effectMapping.address, editorMapping.address);

    SharedEditorState* const effect = new (effectMapping.address) SharedEditorState;
    effect->initialize();
    SharedEditorState* const editor = std::launder(static_cast<SharedEditorState*>(editorMapping.address));

    EXPECT_TRUE(editor->isValid());
    effect->storeValue(0, 0.125f);
    effect->storeValue(623, floatOf(0xFFC12345u));
    effect->storeBypassed(true);
    effect->storeText("Plugin is activated.");
    effect->appliedEditSequence.store(42);

    EXPECT_EQ(0.125f, editor->loadValue(0));
    EXPECT_EQ(0xFFC12345u, bitsOf(editor->loadValue(623)));
    EXPECT_EQ(2u, editor->valueChanges.load());
    EXPECT_TRUE(editor->loadBypassed());
    EXPECT_EQ(42u, editor->appliedEditSequence.load());
    std::string text;
    std::uint32_t seen = 0;
    ASSERT_TRUE(editor->loadText(text, seen));
    EXPECT_EQ("Plugin is activated.", text);

    // The editor's own words, kept for a restarted editor process.
    editor->editorState[SharedEditorState::EDITOR_STATE_WORDS - 1].store(7);
    EXPECT_EQ(7u, effect->editorState[SharedEditorState::EDITOR_STATE_WORDS - 1].load());

    // The seals hold the size the effect gave it.
    EXPECT_NE(0, ftruncate(fd, static_cast<off_t>(size * 2)));
    EXPECT_NE(0, ftruncate(fd, 0));
}

} // namespace
