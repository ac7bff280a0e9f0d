#pragma once

#include <string>

namespace hx {

// Base64 in the standard alphabet, written without trailing fill characters.
class Base64
{
public:
    static const std::string base64_chars;

    // Any thread. A final group of 1 or 2 bytes gives 2 or 3 characters.
    static std::string base64_encode(unsigned char const* bytes, unsigned int length);

    // Any thread. Lenient: decodes groups of 4 characters until the text ends
    // or a fill character or any other character outside the alphabet comes;
    // a final group of 2 or 3 characters gives 1 or 2 bytes, a single final
    // character gives nothing.
    static std::string base64_decode(std::string const& text);

    // Any thread. Strict, for text from outside: the whole text must be
    // Base64, optionally filled with "=" to a multiple of 4 and followed only
    // by blanks and line ends. Returns false (bytes cleared) otherwise.
    static bool base64_decode_all(std::string const& text, std::string& bytes);
};

} // namespace hx
