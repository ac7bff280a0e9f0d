/*
 * Hands out one shared skin-bitmap cache, made on first use and registered with a static destroyer
 * that deletes it at module teardown. Whole images and cut pieces share one map; a piece request
 * first gets the whole image through the same cache, then cuts it.
 */
#include "gui/base/Bitmaps.h"

#include "gui/base/BitmapsDestroyer.h"
#include "gui/base/SkinImages.h"

#include <cstdint>

namespace hx {

Bitmaps* Bitmaps::m_instance = nullptr;
BitmapsDestroyer Bitmaps::m_destroyer;

Bitmaps* Bitmaps::getInstance()
{
    if (m_instance == nullptr) {
        m_instance = new Bitmaps();
        m_destroyer.setBitmaps(m_instance);
    }
    return m_instance;
}

Bitmaps::~Bitmaps()
{
    while (!m_bitmapsByKey.empty()) {
        delete m_bitmapsByKey.begin()->second;
        m_bitmapsByKey.erase(m_bitmapsByKey.begin());
    }
    // Clears the static pointer so that a later getInstance builds a fresh cache instead of
    // returning a deleted one.
    if (m_instance == this)
        m_instance = nullptr;
}

wxBitmap* Bitmaps::getBitmap(char const* const* xpm)
{
    // The true flag keeps whole-image entries apart from piece entries of the same image.
    Key const key{xpm, true, 0, 0, 0, 0};
    auto found = m_bitmapsByKey.find(key);
    if (found != m_bitmapsByKey.end())
        return found->second;
    SkinPixels const* prepared = preparedSkinPixels(xpm);
    // Without prepared pixels, the XPM text is decoded instead.
    wxBitmap* bitmap = prepared != nullptr ? new wxBitmap(prepared->toBitmap()) : new wxBitmap(xpm);
    m_bitmapsByKey.emplace(key, bitmap);
    return bitmap;
}

wxBitmap* Bitmaps::getBitmap(char const* const* xpm, wxRect rect)
{
    Key const key{xpm, false, rect.x, rect.y, rect.width, rect.height};
    auto found = m_bitmapsByKey.find(key);
    if (found != m_bitmapsByKey.end())
        return found->second;
    wxBitmap* whole = getBitmap(xpm);
    // GetSubBitmap only asserts on a rectangle outside the image; refuse it
    // here so no half-made bitmap enters the cache.
    int64_t const right = int64_t{rect.x} + rect.width;
    // The sums are done in 64 bits so that a huge width cannot wrap; e.g. x 10 and width 30 on a
    // 32-pixel-wide image give right 40, which is refused.
    int64_t const bottom = int64_t{rect.y} + rect.height;
    if (rect.x < 0 || rect.y < 0 || rect.width < 0 || rect.height < 0 || right > whole->GetWidth() ||
        bottom > whole->GetHeight())
        return nullptr;
    wxBitmap* piece = new wxBitmap(whole->GetSubBitmap(rect));
    m_bitmapsByKey.emplace(key, piece);
    return piece;
}

int Bitmaps::rectToUniqueInt(wxRect rect)
{
    // Unsigned arithmetic wraps by definition; signed overflow would not.
    uint32_t const code = static_cast<uint32_t>(rect.x) + 1000u * static_cast<uint32_t>(rect.y) +
                          1500000u * static_cast<uint32_t>(rect.width) +
                          1500000000u * static_cast<uint32_t>(rect.height);
    // E.g. height 2 alone gives 3 000 000 000, above INT32_MAX, so the result is 3 000 000 000 −
    // 2^32 = −1 294 967 296.
    return code <= INT32_MAX ? static_cast<int>(code)
                             : static_cast<int>(static_cast<int64_t>(code) - (int64_t{1} << 32));
}

} // namespace hx
