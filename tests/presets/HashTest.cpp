#include "presets/Hash.h"
#include "presets/PresetManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace hx {
namespace {

struct HashCase
{
    std::string bytes;
    int expected;
    char const* label;
};

// Worked by hand from h = b0 * 128, h = h * 100003 ^ bi, h ^ n, where the
// last three are the documented examples.
TEST(Hash, KnownValues)
{
    HashCase const cases[] = {
        {"", 0, "no bytes hash to 0"},
        {std::string(1, '\0'), 1, "zero byte: 0 * 100003 ^ 0 ^ 1"},
        {"\x01", 12800384, "one: (128 * 100003 ^ 1) ^ 1"},
        {"abc", -1955585181, "abc"},
        {"\xFF", 12800382, "0xFF counts as -1"},
        {"\x7F", 1625648894, "0x7F counts as 127"},
    };
    for (HashCase const& c : cases) {
        EXPECT_EQ(Hash::hash(c.bytes.data(), static_cast<int>(c.bytes.size())), c.expected) << c.label;
        void* data = const_cast<char*>(c.bytes.data());
        EXPECT_EQ(PresetManager::getHash(&data, static_cast<int>(c.bytes.size())), c.expected) << c.label;
    }
    EXPECT_EQ(Hash::hash(nullptr, 5), 0);
    EXPECT_EQ(Hash::hash("abc", -3), 0);
}

// Long inputs wrap many times; the sanitizer build fails on any signed
// overflow, and the value is checked against the formula in 64-bit
// arithmetic reduced modulo 2^32.
TEST(Hash, WrapsModulo32Bits)
{
    std::string bytes;
    for (int i = 0; i < 5000; ++i)
        bytes.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    auto signedByte = [](char c) { return static_cast<std::int64_t>(static_cast<signed char>(c)); };
    std::int64_t const modulus = std::int64_t(1) << 32;
    auto reduce = [&](std::int64_t v) { return ((v % modulus) + modulus) % modulus; };
    std::int64_t h = reduce(signedByte(bytes[0]) * 128);
    for (char c : bytes)
        h = reduce(h * 100003) ^ reduce(signedByte(c));
    h ^= static_cast<std::int64_t>(bytes.size());
    std::int64_t const expected = h >= modulus / 2 ? h - modulus : h;
    EXPECT_EQ(Hash::hash(bytes.data(), static_cast<int>(bytes.size())), expected);
}

} // namespace
} // namespace hx
