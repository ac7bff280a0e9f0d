/*
 * Checks that vstCopyString cuts a source to the destination size, ends it with a terminator and
 * writes nothing past source length plus one, including for a null source, a zero size or a null
 * destination.
 */
#include "platform/vst/VstString.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

TEST(VstCopyString, CutsToTheBufferAndTerminates)
{
    struct Case
    {
        char const* source;
        std::size_t bytes;
        char const* expected;
        std::size_t written; // bytes from the start that may change
    };
    // "abcdefgh" into 8 bytes keeps 7 characters so the terminator fits in byte 7; a null source
    // writes just the terminator.
    Case const cases[] = {
        {"abc", 8, "abc", 4}, {"abcdefgh", 8, "abcdefg", 8}, {"abcdefghijk", 8, "abcdefg", 8},
        {"", 8, "", 1},       {nullptr, 8, "", 1},           {"abc", 1, "", 1},
    };
    for (Case const& c : cases) {
        char buffer[32];
        std::memset(buffer, 'x', sizeof buffer);
        hx::vstCopyString(buffer, c.source, c.bytes);
        EXPECT_STREQ(buffer, c.expected);
        for (std::size_t i = c.written; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], 'x') << "byte " << i;
        }
    }
    // A size of zero writes nothing, and a null destination must simply return.
    char untouched = 'x';
    hx::vstCopyString(&untouched, "abc", 0);
    EXPECT_EQ(untouched, 'x');
    hx::vstCopyString(nullptr, "abc", 8);
}

} // namespace
