#pragma once

#include <wx/string.h>

#include <cstddef>
#include <optional>
#include <string>

namespace hx {

// Text between wxString and the bytes of files and requests, for text that
// may come from anywhere. The toolkit's decoders let through unpaired
// surrogates and code points past U+10FFFF, and its UTF-8 encoder asserts on
// them; nothing here does either.
class UnicodeText
{
public:
    // Any thread. A code point that UTF-8, UTF-16 and UTF-32 can all hold:
    // at most U+10FFFF and no surrogate.
    static bool isScalarValue(wxUint32 code) { return code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF); }

    // Any thread. The bytes in encoding (an iconv name without a byte-order
    // mark: "UTF-8", "UTF-16LE", "UTF-16BE", "UTF-32LE", "UTF-32BE"); nothing
    // unless the whole of them decodes cleanly to scalar values.
    static std::optional<wxString> decode(char const* bytes, std::size_t length, char const* encoding);

    // Any thread. The text as UTF-8, with U+FFFD for every code point that
    // is not a scalar value.
    static std::string toUtf8(wxString const& text);
};

} // namespace hx
