#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <map>
#include <tuple>

namespace hx {

// The process-wide cache of skin bitmaps: each XPM image decoded once, each
// piece of one cut once. The cache owns every bitmap it hands out. Toolkit
// thread only.
class Bitmaps
{
public:
    // Toolkit thread.
    static Bitmaps* getInstance();
    // Toolkit thread: the whole image.
    wxBitmap* getBitmap(char const* const* xpm);
    // Toolkit thread: the piece `rect` of the image, or null when `rect` does
    // not lie inside it.
    wxBitmap* getBitmap(char const* const* xpm, wxRect rect);

    virtual ~Bitmaps();
    Bitmaps(Bitmaps const&) = delete;
    Bitmaps& operator=(Bitmaps const&) = delete;

private:
    Bitmaps() = default;
    using Key = std::tuple<char const* const*, bool, int, int, int, int>;
    std::map<Key, wxBitmap*> m_bitmapsByKey;
};

} // namespace hx
