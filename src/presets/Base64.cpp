/*
 * Encodes bytes as Base64 without fill characters and decodes it back, leniently or strictly. Both
 * decoders first measure the leading run of alphabet characters with alphabetRun and then turn
 * that run into bytes with decodeRun. The strict one also checks what follows the run.
 */
#include "presets/Base64.h"

namespace hx {

const std::string Base64::base64_chars = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

namespace {

// Value of one alphabet character, -1 outside the alphabet.
int sextet(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Length of the run of alphabet characters at the start of the text.
std::size_t alphabetRun(std::string const& text)
{
    std::size_t n = 0;
    while (n < text.size() && sextet(static_cast<unsigned char>(text[n])) >= 0)
        ++n;
    return n;
}

// Decodes the first n characters, all of them in the alphabet.
std::string decodeRun(std::string const& text, std::size_t n)
{
    std::string bytes;
    bytes.reserve(n / 4 * 3 + 2);
    std::size_t i = 0;
    // Four 6-bit values pack into 24 bits, split high byte first: "TWFu" gives 19, 22, 5, 46,
    // which is 0x4D616E, the bytes "Man".
    for (; i + 4 <= n; i += 4) {
        unsigned v = 0;
        for (std::size_t k = 0; k < 4; ++k)
            v = (v << 6) | static_cast<unsigned>(sextet(static_cast<unsigned char>(text[i + k])));
        bytes.push_back(static_cast<char>((v >> 16) & 0xFF));
        bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
        bytes.push_back(static_cast<char>(v & 0xFF));
    }
    std::size_t const rest = n - i;
    // One leftover character carries only 6 bits and is dropped. Two or three are shifted up to a
    // full 24 bits, so their bytes sit where a whole group's would.
    if (rest >= 2) {
        unsigned v = 0;
        for (std::size_t k = 0; k < rest; ++k)
            v = (v << 6) | static_cast<unsigned>(sextet(static_cast<unsigned char>(text[i + k])));
        v <<= 6 * (4 - rest);
        bytes.push_back(static_cast<char>((v >> 16) & 0xFF));
        if (rest == 3)
            bytes.push_back(static_cast<char>((v >> 8) & 0xFF));
    }
    return bytes;
}

} // namespace

std::string Base64::base64_encode(unsigned char const* bytes, unsigned int length)
{
    std::string text;
    if (bytes == nullptr)
        return text;
    text.reserve((static_cast<std::size_t>(length) + 2) / 3 * 4);
    unsigned int i = 0;
    for (; i + 3 <= length; i += 3) {
        unsigned const v = (unsigned(bytes[i]) << 16) | (unsigned(bytes[i + 1]) << 8) | unsigned(bytes[i + 2]);
        text.push_back(base64_chars[(v >> 18) & 63]);
        text.push_back(base64_chars[(v >> 12) & 63]);
        text.push_back(base64_chars[(v >> 6) & 63]);
        text.push_back(base64_chars[v & 63]);
    }
    unsigned int const rest = length - i;
    // A final single byte gives 2 characters (12 bits, the low 4 zero) and a final pair gives 3
    // (18 bits); no "=" is appended.
    if (rest > 0) {
        unsigned v = unsigned(bytes[i]) << 16;
        if (rest == 2)
            v |= unsigned(bytes[i + 1]) << 8;
        text.push_back(base64_chars[(v >> 18) & 63]);
        text.push_back(base64_chars[(v >> 12) & 63]);
        if (rest == 2)
            text.push_back(base64_chars[(v >> 6) & 63]);
    }
    return text;
}

std::string Base64::base64_decode(std::string const& text)
{
    return decodeRun(text, alphabetRun(text));
}

bool Base64::base64_decode_all(std::string const& text, std::string& bytes)
{
    bytes.clear();
    std::size_t const n = alphabetRun(text);
    // One character cannot carry a whole byte.
    if (n % 4 == 1)
        return false;
    // A run that is not a multiple of 4 may be followed by exactly the "=" count that completes
    // it, or by none: "QQ==" and "QQ" pass, "QQ=" fails.
    std::size_t i = n;
    if (n % 4 != 0) {
        std::size_t const fill = 4 - n % 4;
        std::size_t k = 0;
        while (k < fill && i < text.size() && text[i] == '=') {
            ++i;
            ++k;
        }
        if (k != 0 && k != fill)
            return false;
    }
    // After the run and its fill only blanks and line ends may follow; a further "=" or a second
    // block of Base64 fails.
    for (; i < text.size(); ++i) {
        char const c = text[i];
        if (c != '\n' && c != '\r' && c != ' ' && c != '\t')
            return false;
    }
    bytes = decodeRun(text, n);
    return true;
}

} // namespace hx
