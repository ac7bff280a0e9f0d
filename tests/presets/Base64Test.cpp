/*
 * Checks the Base64 coder used for presets. Encoding leaves out the '=' fill. base64_decode is
 * lenient and keeps every whole byte it can read. base64_decode_all is strict: for any text it
 * rejects it returns false and leaves its output empty. Both decoders are driven from shared case
 * tables.
 */
#include "presets/Base64.h"

#include <gtest/gtest.h>

#include <string>

namespace hx {
namespace {

std::string encode(std::string const& bytes)
{
    // The coder takes the length as unsigned int.
    return Base64::base64_encode(reinterpret_cast<unsigned char const*>(bytes.data()),
                                 static_cast<unsigned int>(bytes.size()));
}

struct CodingCase
{
    std::string bytes;
    std::string text;
};

// The standard test vectors, without the trailing fill characters, and the
// two characters past the letters and digits.
CodingCase const kCodingCases[] = {
    {"", ""},
    {"f", "Zg"},
    {"fo", "Zm8"},
    {"foo", "Zm9v"},
    {"foob", "Zm9vYg"},
    {"fooba", "Zm9vYmE"},
    {"foobar", "Zm9vYmFy"},
    {std::string("\xFF\xFE\x00", 3), "//4A"},
    {"\xFB\xFF", "+/8"},
};

TEST(Base64, EncodesWithoutFill)
{
    // Each case's text is also used as its failure label.
    for (CodingCase const& c : kCodingCases)
        EXPECT_EQ(encode(c.bytes), c.text) << c.text;
}

TEST(Base64, DecodesBothWays)
{
    for (CodingCase const& c : kCodingCases) {
        EXPECT_EQ(Base64::base64_decode(c.text), c.bytes) << c.text;
        std::string bytes;
        EXPECT_TRUE(Base64::base64_decode_all(c.text, bytes)) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
    }
}

TEST(Base64, EveryByteValueRoundTrips)
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    // The lengths run 0, 85, 170 and 255, whose remainders by 3 are 0, 1, 2 and 0. This covers
    // every length of final group.
    for (std::size_t length = 0; length <= bytes.size(); length += 85) {
        std::string const part = bytes.substr(0, length);
        EXPECT_EQ(Base64::base64_decode(encode(part)), part) << length;
    }
}

struct DecodeCase
{
    std::string text;
    std::string lenient; // what base64_decode gives
    bool strictAccepts;  // whether base64_decode_all takes it
    char const* label;
};

TEST(Base64, LenientAndStrictDecoding)
{
    DecodeCase const cases[] = {
        {"Zm9vYg\n", "foob", true, "a line feed ends the text"},
        {"Zm9vYmFy\r\n", "foobar", true, "CR LF at the end"},
        {"Zm9vYg==", "foob", true, "fill characters"},
        {"Zm9vYmE=", "fooba", true, "one fill character"},
        {"Zm9vYg=", "foob", false, "fill that does not complete the group"},
        {"Zm9vY", "foo", false, "a single final character"},
        {"Zm9v!Zm9v", "foo", false, "a character outside the alphabet"},
        {"Zm9v\nZm9v", "foo", false, "a second line"},
        {"Zm9vYg==Zm9v", "foob", false, "text after the fill"},
        {"=", "", false, "only a fill character"},
    };
    for (DecodeCase const& c : cases) {
        EXPECT_EQ(Base64::base64_decode(c.text), c.lenient) << c.label;
        // The output starts out holding "stale", so a rejection must be seen to clear it.
        std::string bytes = "stale";
        EXPECT_EQ(Base64::base64_decode_all(c.text, bytes), c.strictAccepts) << c.label;
        // For "Zm9vY", the lenient decoder keeps "foo" from the first four characters. The lone Y
        // carries only 6 bits, too few for a byte.
        EXPECT_EQ(bytes, c.strictAccepts ? c.lenient : std::string()) << c.label;
    }
}

} // namespace
} // namespace hx
