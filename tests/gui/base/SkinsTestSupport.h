#pragma once

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/image.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>

namespace hx::test {

// Lets the toolkit run for a bounded number of short rounds: GTK maps and
// paints windows on its frame clock, so pending events alone are not enough,
// and a display that keeps producing events never hangs a test.
inline void pump(int rounds = 30)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
}

struct Pixel
{
    int r, g, b;
};

inline Pixel pixelAt(wxImage const& image, int x, int y)
{
    return {image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)};
}

inline int maxChannelDifference(Pixel a, Pixel b)
{
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// Relative luminance weights of Rec. 709, on 0..255 values.
inline double luminance(Pixel p)
{
    return 0.2126 * p.r + 0.7152 * p.g + 0.0722 * p.b;
}

// True when the two pieces of the images hold the same pixels.
inline bool samePixels(wxImage const& a, wxRect ra, wxImage const& b, wxRect rb)
{
    for (int y = 0; y < ra.height; ++y)
        for (int x = 0; x < ra.width; ++x)
            if (maxChannelDifference(pixelAt(a, ra.x + x, ra.y + y), pixelAt(b, rb.x + x, rb.y + y)) != 0)
                return false;
    return true;
}

} // namespace hx::test
