#include "gui/base/Bitmaps.h"

namespace hx {

Bitmaps* Bitmaps::getInstance()
{
    // Never deleted: the bitmaps live until the module is unloaded.
    static Bitmaps* instance = new Bitmaps();
    return instance;
}

Bitmaps::~Bitmaps()
{
    for (auto& entry : m_bitmapsByKey) {
        delete entry.second;
    }
}

wxBitmap* Bitmaps::getBitmap(char const* const* xpm)
{
    Key const key{xpm, true, 0, 0, 0, 0};
    auto found = m_bitmapsByKey.find(key);
    if (found != m_bitmapsByKey.end()) {
        return found->second;
    }
    wxBitmap* bitmap = new wxBitmap(xpm);
    m_bitmapsByKey.emplace(key, bitmap);
    return bitmap;
}

wxBitmap* Bitmaps::getBitmap(char const* const* xpm, wxRect rect)
{
    Key const key{xpm, false, rect.x, rect.y, rect.width, rect.height};
    auto found = m_bitmapsByKey.find(key);
    if (found != m_bitmapsByKey.end()) {
        return found->second;
    }
    wxBitmap* whole = getBitmap(xpm);
    if (rect.x < 0 || rect.y < 0 || rect.width <= 0 || rect.height <= 0 || rect.GetRight() >= whole->GetWidth() ||
        rect.GetBottom() >= whole->GetHeight()) {
        return nullptr;
    }
    wxBitmap* piece = new wxBitmap(whole->GetSubBitmap(rect));
    m_bitmapsByKey.emplace(key, piece);
    return piece;
}

} // namespace hx
