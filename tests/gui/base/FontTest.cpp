#include "gui/base/Font.h"

#include "SkinsTestSupport.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>

#include <cmath>

namespace hx {
namespace {

using test::luminance;
using test::pixelAt;

TEST(Font, IsArialOfNormalWeight)
{
    for (int size : {11, 12, 13}) {
        Font const font(size);
        ASSERT_TRUE(font.IsOk());
        EXPECT_EQ(font.GetFaceName(), "Arial") << size;
        EXPECT_EQ(font.GetWeight(), wxFONTWEIGHT_NORMAL) << size;
        EXPECT_EQ(font.GetNumericWeight(), 400) << size;
        EXPECT_EQ(font.GetStyle(), wxFONTSTYLE_NORMAL) << size;
        EXPECT_FALSE(font.GetUnderlined()) << size;
    }
}

// The layout gives each text a line of n + 1 pixels: size 11 for menus,
// labels and values, 12 for the about screen, 13 for the information line.
TEST(Font, LineIsOnePixelHigherThanTheSizeOnAWindow)
{
    wxFrame* frame = new wxFrame(nullptr, wxID_ANY, "font");
    frame->Show();
    test::pump();
    {
        wxClientDC dc(frame);
        for (int size : {9, 10, 11, 12, 13, 16}) {
            dc.SetFont(Font(size));
            wxCoord w = 0, h = 0;
            dc.GetTextExtent("Speed 1/8d (3/16) Hg", &w, &h);
            EXPECT_EQ(h, size + 1) << "Font(" << size << ")";
        }
    }
    frame->Destroy();
    test::pump();
}

// "5.24kHz", the widest speed text, drawn centred in the 43 x 14 value
// display: every inked pixel lies inside the box, none in its outer columns.
TEST(Font, WidestSpeedTextFitsTheValueDisplay)
{
    wxBitmap bitmap(43, 14, 24);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    dc.SetFont(Font(11));
    dc.SetTextForeground(wxColour(20, 20, 20));
    wxCoord w = 0, h = 0;
    dc.GetTextExtent("5.24kHz", &w, &h);
    EXPECT_LE(w, 43);
    EXPECT_LE(h, 14);
    dc.DrawLabel("5.24kHz", wxRect(0, 0, 43, 14), wxALIGN_CENTRE);
    dc.SelectObject(wxNullBitmap);
    wxImage const image = bitmap.ConvertToImage();
    int left = 43, right = -1, top = 14, bottom = -1;
    for (int y = 0; y < 14; ++y) {
        for (int x = 0; x < 43; ++x) {
            if (luminance(pixelAt(image, x, y)) < 200) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    ASSERT_GE(right, 0) << "the text was drawn";
    EXPECT_GT(left, 0);
    EXPECT_LT(right, 42);
    EXPECT_GT(right - left, 25) << "a legible width, not a sliver";
    EXPECT_GE(bottom - top + 1, 7) << "digits at least 7 pixels tall";
}

// The sizes as first worked out: from 0.75 h points down, one quarter point
// at a time, each size probed on a fresh font, until one fits.
double pointSizeByDownwardScan(int linePixels)
{
    wxBitmap scratch(1, 1);
    wxMemoryDC dc(scratch);
    double size = 0.25 * std::ceil(4.0 * 0.75 * linePixels);
    while (size > 1.0) {
        wxFont probe(wxFontInfo(static_cast<float>(size))
                         .Family(wxFONTFAMILY_DEFAULT)
                         .Style(wxFONTSTYLE_NORMAL)
                         .Weight(wxFONTWEIGHT_NORMAL)
                         .Underlined(false)
                         .FaceName("Arial")
                         .Encoding(wxFONTENCODING_DEFAULT));
        dc.SetFont(probe);
        if (dc.GetCharHeight() <= linePixels)
            break;
        size -= 0.25;
    }
    return size;
}

// Any other size would move or clip rendered text.
TEST(Font, EveryLineHeightGetsTheSizeOfTheDownwardScan)
{
    for (int linePixels = Font::kMinLinePixels; linePixels <= Font::kMaxLinePixels; ++linePixels) {
        EXPECT_EQ(Font::pointSizeForLineHeight(linePixels), pointSizeByDownwardScan(linePixels))
            << linePixels << " pixels";
    }
    struct Bounded
    {
        int linePixels;
        int asIf;
    };
    for (Bounded const row :
         {Bounded{0, Font::kMinLinePixels}, Bounded{Font::kMinLinePixels - 1, Font::kMinLinePixels},
          Bounded{Font::kMaxLinePixels + 1, Font::kMaxLinePixels}, Bounded{10000, Font::kMaxLinePixels}}) {
        EXPECT_EQ(Font::pointSizeForLineHeight(row.linePixels), pointSizeByDownwardScan(row.asIf))
            << row.linePixels << " pixels";
    }
}

} // namespace
} // namespace hx
