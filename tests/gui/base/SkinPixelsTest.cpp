#include "gui/base/SkinPixels.h"
#include "gui/base/Bitmaps.h"
#include "gui/base/SkinImages.h"

#include "DecodedXpm.h"

#include <gtest/gtest.h>

#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace hx {
namespace {

struct Difference
{
    int x, y;
    uint32_t a, b; // 0xRRGGBB
};

uint32_t rgbAt(unsigned char const* p)
{
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
}

// The first pixel where two RGB buffers of `width` pixels per row differ, or
// x = -1 when they are equal.
Difference firstDifference(unsigned char const* a, unsigned char const* b, int width, int height)
{
    for (int i = 0; i < width * height; ++i)
        if (rgbAt(a + 3 * i) != rgbAt(b + 3 * i))
            return {i % width, i / width, rgbAt(a + 3 * i), rgbAt(b + 3 * i)};
    return {-1, -1, 0, 0};
}

std::ostream& operator<<(std::ostream& out, Difference const& d)
{
    return out << "first differing pixel (" << d.x << ", " << d.y << "): " << std::hex << d.a << " against " << d.b
               << std::dec;
}

uint32_t maskColour(wxImage const& image)
{
    return static_cast<uint32_t>(image.GetMaskRed() << 16 | image.GetMaskGreen() << 8 | image.GetMaskBlue());
}

// Prepared pixels against the toolkit's decoding of the same XPM data: every
// pixel, the mask and its colour.
void expectSameImage(SkinPixels const& prepared, wxImage const& decoded)
{
    ASSERT_TRUE(decoded.IsOk());
    ASSERT_EQ(prepared.width, decoded.GetWidth());
    ASSERT_EQ(prepared.height, decoded.GetHeight());
    EXPECT_FALSE(decoded.HasAlpha());
    Difference const diff = firstDifference(prepared.rgb, decoded.GetData(), prepared.width, prepared.height);
    EXPECT_EQ(diff.x, -1) << diff;
    EXPECT_EQ(prepared.hasMask, decoded.HasMask());
    if (prepared.hasMask && decoded.HasMask()) {
        EXPECT_EQ(prepared.maskColour, maskColour(decoded));
    }
}

// Two bitmaps as drawing reads them back: size, depth, pixels, mask.
void expectSameBitmap(wxBitmap const& made, wxBitmap const& decoded)
{
    ASSERT_TRUE(made.IsOk());
    ASSERT_TRUE(decoded.IsOk());
    EXPECT_EQ(made.GetDepth(), decoded.GetDepth());
    EXPECT_EQ(made.GetMask() != nullptr, decoded.GetMask() != nullptr);
    wxImage const a = made.ConvertToImage();
    wxImage const b = decoded.ConvertToImage();
    ASSERT_EQ(a.GetSize(), b.GetSize());
    EXPECT_EQ(a.HasAlpha(), b.HasAlpha());
    EXPECT_EQ(a.HasMask(), b.HasMask());
    if (a.HasMask() && b.HasMask()) {
        EXPECT_EQ(maskColour(a), maskColour(b));
    }
    Difference const diff = firstDifference(a.GetData(), b.GetData(), a.GetWidth(), a.GetHeight());
    EXPECT_EQ(diff.x, -1) << diff;
}

// The generator decodes the artwork once, at build time; the compiled-in
// result must stay what decoding the committed XPM data gives, whatever
// changes in either.
TEST(SkinPixels, EveryPreparedImageIsItsXpmDataDecoded)
{
    struct
    {
        char const* const* xpm;
        SkinPixels const* pixels;
        char const* name;
    } const images[] = {
        {bmp_background_xpm, &bmp_background_pixels, "background"},
        {bmp_splash_xpm, &bmp_splash_pixels, "about screen"},
        {bmp_knob_on_xpm, &bmp_knob_on_pixels, "knob"},
        {bmp_logo_mouse_over_xpm, &bmp_logo_mouse_over_pixels, "logo hover"},
        {bmp_wave_buttons_xpm, &bmp_wave_buttons_pixels, "command buttons"},
        {bmp_menu_xpm, &bmp_menu_pixels, "menu"},
        {bmp_menu_quality_xpm, &bmp_menu_quality_pixels, "interpolation menu"},
    };
    for (auto const& image : images) {
        SCOPED_TRACE(image.name);
        ASSERT_EQ(preparedSkinPixels(image.xpm), image.pixels);
        expectSameImage(*image.pixels, wxImage(image.xpm));
        // The cache's bitmap, the one every control draws.
        expectSameBitmap(*Bitmaps::getInstance()->getBitmap(image.xpm), wxBitmap(image.xpm));
    }
    char const* const foreign[] = {"1 1 1 1", ". c #000000", "."};
    EXPECT_EQ(preparedSkinPixels(foreign), nullptr) << "XPM data that is no compiled-in skin is decoded as text";
}

// XPM data with and without a transparent colour, decoded the generator's
// way and the toolkit's. The mask colour is the toolkit's own choice (the
// smallest value no table entry holds, a "None" entry holding the colour of
// the entry before it); a bitmap with a mask of another colour would paint
// that colour wherever the mask is not applied.
TEST(SkinPixels, GeneratorDecodesAsTheToolkitMaskIncluded)
{
    struct
    {
        char const* label;
        std::vector<std::string> lines;
    } const cases[] = {
        {"opaque, one character per pixel", {"3 2 3 1", "a c #102030", "b c #abcDEF", "c c #FFFFFF", "abc", "cba"}},
        {"opaque, two characters per pixel", {"2 2 2 2", "aa c #ABCDEF", "a  c #123456", "aaa ", "a aa"}},
        {"transparent first: it holds black, the mask is the next free value",
         {"3 2 3 1", ". c None", "x c #102030", "y c #000001", ".xy", "yx."}},
        {"transparent after black and 000001: the mask is 000002",
         {"3 1 4 1", "x c #000001", "z c #000000", ". c None", "y c #FF00FF", ".xz"}},
        {"transparent after white, which it then holds: the mask is black",
         {"2 2 2 1", "w c #FFFFFF", ". c none", "w.", ".w"}},
        {"transparent colour no pixel uses", {"2 1 3 1", "a c #0000FF", ". c NONE", "b c #000000", "ab"}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<char const*> xpm;
        for (std::string const& line : c.lines)
            xpm.push_back(line.c_str());
        artwork::DecodedXpm decoded;
        std::string error;
        ASSERT_TRUE(artwork::decodeXpm(c.lines, decoded, error)) << error;
        SkinPixels const prepared{decoded.width, decoded.height, decoded.rgb.data(), decoded.hasMask,
                                  decoded.maskColour};
        expectSameImage(prepared, wxImage(xpm.data()));
        expectSameBitmap(prepared.toBitmap(), wxBitmap(xpm.data()));
    }
}

} // namespace
} // namespace hx
