#pragma once

#include <wx/bitmap.h>
#include <wx/gdicmn.h>

#include <map>
#include <tuple>

namespace hx {

class BitmapsDestroyer;

// The process-wide cache of skin bitmaps: each XPM image is made once (from
// the pixels the build prepared for the compiled-in skins, by decoding the
// text for any other), and each piece of one cut once, however many controls
// and plug-in instances ask for them. The cache owns every bitmap it hands out;
// the pointers stay valid until the module is unloaded.
//
// Not locked: only the toolkit's thread (the host's user-interface thread)
// calls it.
class Bitmaps
{
public:
    // Toolkit thread.
    static Bitmaps* getInstance();

    // The whole image. Toolkit thread.
    wxBitmap* getBitmap(char const* const* xpm);

    // The piece `rect` of the image (the whole image is cached too), or null
    // when `rect` does not lie inside the image. Toolkit thread.
    wxBitmap* getBitmap(char const* const* xpm, wxRect rect);

    // x + 1000 y + 1 500 000 width + 1 500 000 000 height, taken modulo 2^32
    // and read as a signed 32-bit value. Not unique (hence not the cache key):
    // kept for callers that use it as a compact tag.
    static int rectToUniqueInt(wxRect rect);

    // Number of cached bitmaps (whole images and pieces).
    size_t size() const { return m_bitmapsByKey.size(); }

    virtual ~Bitmaps();

    Bitmaps(Bitmaps const&) = delete;
    Bitmaps& operator=(Bitmaps const&) = delete;

private:
    Bitmaps() = default;

    // Image, whole-image flag, then the piece's rectangle. The whole
    // rectangle is part of the key: two pieces whose rectangle codes collide
    // still get bitmaps of their own.
    using Key = std::tuple<char const* const*, bool, int, int, int, int>;

    std::map<Key, wxBitmap*> m_bitmapsByKey;

    static Bitmaps* m_instance;
    static BitmapsDestroyer m_destroyer;
};

} // namespace hx
