#include "presets/UnicodeText.h"

#include <iconv.h>

namespace hx {

static_assert(sizeof(wchar_t) == 4, "wxString holds whole code points here");

std::optional<wxString> UnicodeText::decode(char const* bytes, std::size_t length, char const* encoding)
{
    if (length == 0)
        return wxString();
    // glibc's decoders refuse surrogates and overlong forms, but its UTF-8
    // decoder takes four-byte forms up to U+1FFFFF; its UTF-32 encoder
    // refuses everything past U+10FFFF, so going through UTF-32 checks all.
    iconv_t const converter = ::iconv_open("UTF-32LE", encoding);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string in(bytes, length);
    // At most four output bytes for each input byte (UTF-8 "A" gives four).
    std::string out(length * 4, '\0');
    char* inNext = &in[0];
    std::size_t inLeft = in.size();
    char* outNext = &out[0];
    std::size_t outLeft = out.size();
    bool const clean =
        ::iconv(converter, &inNext, &inLeft, &outNext, &outLeft) != static_cast<std::size_t>(-1) && inLeft == 0;
    ::iconv_close(converter);
    if (!clean)
        return std::nullopt;

    std::wstring text;
    std::size_t const decoded = out.size() - outLeft;
    text.reserve(decoded / 4);
    for (std::size_t i = 0; i + 4 <= decoded; i += 4) {
        auto const byte = [&](std::size_t k) { return static_cast<wxUint32>(static_cast<unsigned char>(out[i + k])); };
        text.push_back(static_cast<wchar_t>(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24));
    }
    return wxString(text);
}

std::string UnicodeText::toUtf8(wxString const& text)
{
    wxString scalars;
    scalars.reserve(text.length());
    for (wxUniChar c : text)
        scalars += isScalarValue(c.GetValue()) ? c : wxUniChar(0xFFFD);
    wxScopedCharBuffer const utf8 = scalars.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

} // namespace hx
