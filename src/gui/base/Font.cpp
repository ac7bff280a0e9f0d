#include "gui/base/Font.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace hx {

namespace {

char const* const kFaceName = "Arial";

// Line sizes asked of the editor lie far inside this; values beyond are
// bounded rather than measured.
constexpr int kMinLinePixels = 4;
constexpr int kMaxLinePixels = 200;

wxFontInfo fontInfo(double pointSize)
{
    return wxFontInfo(static_cast<float>(pointSize))
        .Family(wxFONTFAMILY_DEFAULT)
        .Style(wxFONTSTYLE_NORMAL)
        .Weight(wxFONTWEIGHT_NORMAL)
        .Underlined(false)
        .FaceName(kFaceName)
        .Encoding(wxFONTENCODING_DEFAULT);
}

} // namespace

double Font::pointSizeForLineHeight(int linePixels)
{
    linePixels = std::clamp(linePixels, kMinLinePixels, kMaxLinePixels);
    static std::map<int, double> known;
    auto found = known.find(linePixels);
    if (found != known.end())
        return found->second;

    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    // At 96 dpi a line of h pixels needs about 0.75 h / 1.15 points; start a
    // little above that and step down by quarter points until it fits.
    double size = 0.25 * std::ceil(4.0 * 0.75 * linePixels);
    while (size > 1.0) {
        wxFont probe(fontInfo(size));
        dc.SetFont(probe);
        if (dc.GetCharHeight() <= linePixels)
            break;
        size -= 0.25;
    }
    known.emplace(linePixels, size);
    return size;
}

Font::Font(int size)
    : wxFont(fontInfo(pointSizeForLineHeight(size + 1)))
{
}

Font::~Font() {}

} // namespace hx
