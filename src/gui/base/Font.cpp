#include "gui/base/Font.h"

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace hx {

namespace {

char const* const kFaceName = "Arial";

// Sizes are handled in whole quarter points.
constexpr int kQuartersPerPoint = 4;
// The smallest size handed out; it is never measured.
constexpr int kSmallestQuarters = 1 * kQuartersPerPoint;
// Large, so that its ascent and descent in whole pixels give the typeface's
// proportions to about a thousandth (one pixel in 1490).
constexpr int kReferenceQuarters = 1000 * kQuartersPerPoint;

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

// Every size the toolkit has not seen yet costs it a font load and, with
// Pango 1.50, threads of its own (four here); a size's height never changes
// within a process.
std::map<int, int>& measuredHeights()
{
    static std::map<int, int> heights;
    return heights;
}

int charHeight(wxDC& dc, int quarters)
{
    auto& heights = measuredHeights();
    auto found = heights.find(quarters);
    if (found != heights.end())
        return found->second;
    wxFont probe(fontInfo(static_cast<double>(quarters) / kQuartersPerPoint));
    dc.SetFont(probe);
    int const height = dc.GetCharHeight();
    heights.emplace(quarters, height);
    return height;
}

// The step test below, "this size fits and the next does not", speaks for
// all larger sizes only while height never falls as size grows.
bool heightsAreMonotonic()
{
    int previous = 0;
    for (auto const& [quarters, height] : measuredHeights()) {
        (void)quarters;
        if (height < previous)
            return false;
        previous = height;
    }
    return true;
}

// Pango rounds a line's ascent and descent up to whole pixels each, so a size
// of q quarter points is ceil(a q) + ceil(d q) pixels high.
struct Proportions
{
    double ascentPerQuarter = 0.0;
    double descentPerQuarter = 0.0;
};

Proportions const& proportions(wxDC& dc)
{
    static Proportions const measured = [&dc] {
        wxFont reference(fontInfo(static_cast<double>(kReferenceQuarters) / kQuartersPerPoint));
        dc.SetFont(reference);
        wxCoord width = 0, height = 0, descent = 0;
        dc.GetTextExtent("g", &width, &height, &descent);
        // The smallest proportions that round up to the measured pixels: the
        // estimate then errs towards the larger size, one probe above the
        // answer, which the check of the next size up costs anyway.
        Proportions p;
        p.ascentPerQuarter = std::max(0, height - descent - 1) / double(kReferenceQuarters);
        p.descentPerQuarter = std::max(0, descent - 1) / double(kReferenceQuarters);
        return p;
    }();
    return measured;
}

int estimatedQuarters(wxDC& dc, int linePixels, int largestQuarters)
{
    Proportions const& p = proportions(dc);
    int quarters = largestQuarters;
    while (quarters > kSmallestQuarters + 1 &&
           std::ceil(p.ascentPerQuarter * quarters) + std::ceil(p.descentPerQuarter * quarters) > linePixels)
        --quarters;
    return quarters;
}

// The largest size in (kSmallestQuarters, largestQuarters] that fits, found
// by trying every size from the top; kSmallestQuarters if none does.
int scanDown(wxDC& dc, int linePixels, int largestQuarters)
{
    for (int quarters = largestQuarters; quarters > kSmallestQuarters; --quarters) {
        if (charHeight(dc, quarters) <= linePixels)
            return quarters;
    }
    return kSmallestQuarters;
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
    // At 96 dpi a line of h pixels needs about 0.75 h / 1.15 points, so no
    // size above 0.75 h points is considered.
    int const largestQuarters = 3 * linePixels;
    auto fits = [&](int quarters) { return charHeight(dc, quarters) <= linePixels; };
    int quarters = estimatedQuarters(dc, linePixels, largestQuarters);
    if (fits(quarters)) {
        while (quarters < largestQuarters && fits(quarters + 1))
            ++quarters;
    } else {
        do
            --quarters;
        while (quarters > kSmallestQuarters && !fits(quarters));
    }
    if (!heightsAreMonotonic())
        quarters = scanDown(dc, linePixels, largestQuarters);

    double const size = static_cast<double>(quarters) / kQuartersPerPoint;
    known.emplace(linePixels, size);
    return size;
}

Font::Font(int size)
    : wxFont(fontInfo(pointSizeForLineHeight(size + 1)))
{
}

Font::~Font() {}

} // namespace hx
