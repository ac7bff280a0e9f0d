/*
 * Checks readXpmSource, which pulls the string elements out of C source holding one XPM array,
 * joining adjacent literals and skipping comments, and checks that source it would read
 * differently from a compiler, or not at all, makes it return false with an error rather than give
 * other strings.
 */
#include "XpmSource.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace artwork {
namespace {

// In the second case "1 1" and " 1 1" join into "1 1 1 1" and "a" followed by "b" on the next line
// into "ab", while the trailing comma adds no empty element.
TEST(XpmSource, ReadsTheStringsAsACompilerDoes)
{
    struct
    {
        char const* label;
        std::string source;
        std::vector<std::string> strings;
    } const cases[] = {
        {"the form swivelo-make-skins writes",
         "/* XPM */\nstatic const char* const bmp_x_xpm[] = {\n\"2 1 1 1\",\n\". c #000000\",\n\"..\"\n};\n",
         {"2 1 1 1", ". c #000000", ".."}},
        {"adjacent literals join, a trailing comma ends nothing",
         "x[] = {\"1 1\" \" 1 1\", \"a\"\n\"b\",};",
         {"1 1 1 1", "ab"}},
        {"comments hold no strings",
         "/* \"no\" */ x[] = { /* \"no\", */ \"a\", // \"no\"\n \"b\" }; // end",
         {"a", "b"}},
        {"spaces and quotes of other kinds inside a string",
         "x[] = {\"  ' c #000000\", \"' ' \"};",
         {"  ' c #000000", "' ' "}},
        {"an empty array", "x[] = {};", {}},
    };
    // A source that fails to read ends the whole test, as the ASSERT returns from the test body.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> strings;
        std::string error;
        ASSERT_TRUE(readXpmSource(c.source, strings, error)) << error;
        EXPECT_EQ(strings, c.strings);
    }
}

// What a compiler would read differently from a plain scan, or not at all,
// fails instead of giving other pixels.
TEST(XpmSource, RefusesWhatItDoesNotRead)
{
    // Each case is source readXpmSource must refuse: escapes, a string across a line break, stray
    // tokens, a missing or second array, or an unterminated comment.
    struct
    {
        char const* label;
        std::string source;
    } const cases[] = {
        {"an escaped quote", "x[] = {\"a\\\"b\"};"},
        {"an octal escape", "x[] = {\"a\\101\"};"},
        {"a string across a line break", "x[] = {\"a\nb\"};"},
        {"an empty element", "x[] = {\"a\", , \"b\"};"},
        {"a name among the strings", "x[] = {\"a\", b};"},
        {"no array", "/* XPM */"},
        {"an array never closed", "x[] = {\"a\","},
        {"no semicolon", "x[] = {\"a\"}"},
        {"a second array", "x[] = {\"a\"}; y[] = {\"b\"};"},
        {"a string before the array", "char const* n = \"x\"; x[] = {\"a\"};"},
        {"an unterminated comment", "x[] = {\"a\" /* };"},
    };
    // Every case must both fail and leave an error message.
    for (auto const& c : cases) {
        std::vector<std::string> strings;
        std::string error;
        EXPECT_FALSE(readXpmSource(c.source, strings, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
    }
}

} // namespace
} // namespace artwork
