/*
 * Checks the compiled-in skin images against the layout the controls depend on. It checks header
 * fields, decoded size, colour count, frame tiling, the knob pointer's angle in every frame,
 * seamless corners against the background, distinct button states and icons, light menu and text
 * fields, and a visible logo hover change. Images are fetched through the Bitmaps cache and
 * converted to wxImage before pixels are read with the shared test helpers.
 */
#include "gui/base/SkinImages.h"
#include "gui/base/Bitmaps.h"

#include "SkinsTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>

namespace hx {
namespace {

using test::luminance;
using test::maxChannelDifference;
using test::Pixel;
using test::pixelAt;

constexpr double kPi = 3.14159265358979323846;

struct SkinCase
{
    char const* const* const* xpm; // address of the published pointer
    char const* name;
    int width, height;
    int colours, charsPerPixel;
    // The frame size is one animation or state frame. The frame count is how many such frames the
    // image holds in total.
    int frameWidth, frameHeight, frames;
};

// Sizes, colour counts and frame layouts the controls rely on.
SkinCase const kSkins[] = {
    {&bmp_background_xpm, "background", 499, 669, 253, 2, 499, 669, 1},
    {&bmp_splash_xpm, "about screen", 499, 669, 256, 2, 499, 669, 1},
    {&bmp_knob_on_xpm, "knob", 33, 3333, 153, 2, 33, 33, 101},
    {&bmp_logo_mouse_over_xpm, "logo hover", 74, 42, 120, 2, 74, 42, 1},
    {&bmp_wave_buttons_xpm, "command buttons", 54, 314, 98, 2, 18, 18, 42},
    {&bmp_menu_xpm, "menu", 86, 28, 18, 1, 86, 14, 2},
    {&bmp_menu_quality_xpm, "interpolation menu", 140, 28, 18, 1, 140, 14, 2},
};

TEST(SkinImages, HeadersAndDecodedSizesMatchTheLayout)
{
    for (SkinCase const& c : kSkins) {
        SCOPED_TRACE(c.name);
        int width = 0, height = 0, colours = 0, charsPerPixel = 0;
        // The first XPM string is the header "width height colours charsPerPixel"; all four fields
        // must parse.
        ASSERT_EQ(std::sscanf((*c.xpm)[0], "%d %d %d %d", &width, &height, &colours, &charsPerPixel), 4);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
        EXPECT_EQ(colours, c.colours);
        EXPECT_EQ(charsPerPixel, c.charsPerPixel);
        wxBitmap* bitmap = Bitmaps::getInstance()->getBitmap(*c.xpm);
        ASSERT_TRUE(bitmap->IsOk());
        EXPECT_EQ(bitmap->GetWidth(), c.width);
        EXPECT_EQ(bitmap->GetHeight(), c.height);
        EXPECT_EQ(Bitmaps::getInstance()->getBitmap(*c.xpm), bitmap) << "decoded once";
        // Every colour the header declares is a colour of its own that some
        // pixel shows.
        wxImage const decoded = bitmap->ConvertToImage();
        std::set<uint32_t> shown;
        for (int y = 0; y < c.height; ++y) {
            for (int x = 0; x < c.width; ++x) {
                Pixel const p = pixelAt(decoded, x, y);
                shown.insert(static_cast<uint32_t>(p.r << 16 | p.g << 8 | p.b));
            }
        }
        // A count equal to the header's colour count means every declared colour is distinct and
        // used by at least one pixel.
        EXPECT_EQ(shown.size(), static_cast<size_t>(c.colours));
        // The frames tile the image exactly (buttons: 3 frames per strip).
        int const strips = c.frames == 42 ? 14 : 1;
        // Knob: 101 / 1 / 1 = 101 frames stacked, and 101 x 33 = 3333. Menu: 2 / 1 / 1 = 2, and 2
        // x 14 = 28. Buttons give 42 / 14 / 3 = 1. Their height is not checked, because the strips
        // sit at the rows in kWaveButtonStripRows, not packed edge to edge.
        int const stacked = c.frames / strips / (c.width / c.frameWidth);
        EXPECT_EQ(c.width % c.frameWidth, 0);
        if (strips == 1) {
            EXPECT_EQ(stacked * c.frameHeight, c.height);
        }
    }
}

wxImage skin(char const* const* xpm)
{
    return Bitmaps::getInstance()->getBitmap(xpm)->ConvertToImage();
}

wxImage frame(wxImage const& image, wxRect rect)
{
    return image.GetSubImage(rect);
}

bool equalImages(wxImage const& a, wxImage const& b)
{
    return test::samePixels(a, wxRect(0, 0, a.GetWidth(), a.GetHeight()), b, wxRect(0, 0, b.GetWidth(), b.GetHeight()));
}

// Direction of the knob's pointer in one frame: the centroid of its light
// pixels seen from the knob's centre, in screen degrees (0 right, 90 down).
double pointerAngle(wxImage const& knob, int index)
{
    // The offsets of light pixels are summed relative to the centre (16.5, 15.0) of the 33 x 33
    // frame. The angle of that sum is the pointer's direction.
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < 33; ++y) {
        for (int x = 0; x < 33; ++x) {
            // Pixel centres are used (+0.5), so the dx and dy of symmetric pixels cancel.
            double const dx = x + 0.5 - 16.5, dy = y + 0.5 - 15.0;
            if (std::hypot(dx, dy) > 9.5)
                continue; // inside the cap only: the plate around is light too
            Pixel const p = pixelAt(knob, x, 33 * index + y);
            if (luminance(p) > 170) {
                sx += dx;
                sy += dy;
                ++n;
            }
        }
    }
    EXPECT_GT(n, 4) << "frame " << index << " shows a pointer";
    // atan2 gives (-180, 180] degrees, with y growing downward, so 90 is straight down.
    return std::atan2(sy, sx) * 180 / kPi;
}

double angleDifference(double a, double b)
{
    // Shortest angular distance, in 0 .. 180. For example, a = 10 and b = 350: 10 - 350 + 540 =
    // 200, 200 mod 360 = 200, and 200 - 180 = 20.
    double d = std::fmod(a - b + 540.0, 360.0) - 180.0;
    return std::fabs(d);
}

TEST(SkinImages, KnobPointerSweepsTheWholeRangeFrameByFrame)
{
    wxImage const knob = skin(bmp_knob_on_xpm);
    // Value 0 points down-left, 0.5 straight up, 1 down-right: 270 degrees.
    // The centroid of an anti-aliased 2-pixel line lies within a few degrees.
    struct
    {
        int frame;
        double degrees;
    } const rows[] = {{0, 135}, {25, 202.5}, {50, 270}, {75, 337.5}, {100, 45}};
    for (auto const& row : rows)
        EXPECT_LT(angleDifference(pointerAngle(knob, row.frame), row.degrees), 8.0) << "frame " << row.frame;
    for (int f = 1; f < 101; ++f) {
        // 270 degrees over 100 frames is 2.7 per frame. Frame 100 gives 405, which angleDifference
        // treats the same as 45.
        double const expected = 135.0 + 2.7 * f;
        EXPECT_LT(angleDifference(pointerAngle(knob, f), expected), 8.0) << "frame " << f;
        // Each frame must differ from the one before, so no two neighbouring values show the same
        // image.
        EXPECT_FALSE(equalImages(frame(knob, wxRect(0, 33 * f, 33, 33)), frame(knob, wxRect(0, 33 * (f - 1), 33, 33))))
            << "frames " << f - 1 << " and " << f << " differ";
    }
}

// Controls with an image of their own sit on the background; their frames
// carry the background they cover, so no seam shows at their corners.
TEST(SkinImages, ControlFramesJoinTheBackgroundAtTheirCorners)
{
    wxImage const background = skin(bmp_background_xpm);
    wxImage const knob = skin(bmp_knob_on_xpm);
    wxImage const buttons = skin(bmp_wave_buttons_xpm);
    wxImage const logo = skin(bmp_logo_mouse_over_xpm);
    // Quantisation of the two images apart may move a colour by a few levels.
    int const tolerance = 12;
    for (int f = 0; f < 101; f += 10) {
        // The knob's top-left and bottom-right pixels must match the background at (365, 328) and
        // (365 + 32, 328 + 32). Every tenth frame is sampled.
        EXPECT_LE(maxChannelDifference(pixelAt(knob, 0, 33 * f), pixelAt(background, 365, 328)), tolerance);
        EXPECT_LE(maxChannelDifference(pixelAt(knob, 32, 33 * f + 32), pixelAt(background, 397, 360)), tolerance);
    }
    struct
    {
        int x, y;
    } const places[14] = {{360, 28},  {314, 28}, {314, 50}, {314, 72}, {314, 94}, {314, 116}, {314, 138},
                          {314, 160}, {337, 28}, {337, 50}, {337, 72}, {337, 94}, {360, 50},  {360, 72}};
    for (int id = 0; id < 14; ++id) {
        for (int state = 0; state < 3; ++state) {
            // The top-left pixel of each of the 3 state frames in a button's strip must match the
            // background at that button's place.
            EXPECT_LE(maxChannelDifference(pixelAt(buttons, 18 * state, kWaveButtonStripRows[id]),
                                           pixelAt(background, places[id].x, places[id].y)),
                      tolerance)
                << "button " << id << " state " << state;
        }
    }
    // The hover image's bottom-left pixel (0, 41) must match the background at (400, 13 + 41).
    EXPECT_LE(maxChannelDifference(pixelAt(logo, 0, 41), pixelAt(background, 400, 54)), tolerance);
}

TEST(SkinImages, EveryButtonHasItsOwnIconAndThreeDistinctStates)
{
    wxImage const buttons = skin(bmp_wave_buttons_xpm);
    for (int id = 0; id < 14; ++id) {
        int const row = kWaveButtonStripRows[id];
        // Each 18-row strip must lie inside the 314-row image.
        ASSERT_LE(row + 18, 314);
        if (id > 0) {
            // Strip rows must be in ascending order with at least 18 rows between starts.
            EXPECT_GE(row, kWaveButtonStripRows[id - 1] + 18) << "strips do not overlap";
        }
        for (int a = 0; a < 3; ++a)
            for (int b = a + 1; b < 3; ++b)
                EXPECT_FALSE(equalImages(frame(buttons, wxRect(18 * a, row, 18, 18)),
                                         frame(buttons, wxRect(18 * b, row, 18, 18))))
                    << "button " << id << " states " << a << " and " << b;
        // Only the first state column is compared across buttons; each earlier button's icon must
        // differ from this one.
        for (int other = 0; other < id; ++other)
            EXPECT_FALSE(equalImages(frame(buttons, wxRect(0, row, 18, 18)),
                                     frame(buttons, wxRect(0, kWaveButtonStripRows[other], 18, 18))))
                << "buttons " << other << " and " << id;
    }
}

TEST(SkinImages, MenuFramesDifferAndCarryDarkText)
{
    for (char const* const* xpm : {bmp_menu_xpm, bmp_menu_quality_xpm}) {
        wxImage const menu = skin(xpm);
        int const w = menu.GetWidth();
        // The two 14-row frames, top and bottom, must not be identical.
        EXPECT_FALSE(equalImages(frame(menu, wxRect(0, 0, w, 14)), frame(menu, wxRect(0, 14, w, 14))));
        // Where the text is written (left part, rows 0 .. 11) the field is
        // light, so the dark text (20, 20, 20) reads with a high contrast.
        for (int f = 0; f < 2; ++f)
            for (int y = 0; y < 12; ++y)
                for (int x = 0; x < w - 16; ++x)
                    ASSERT_GT(luminance(pixelAt(menu, x, 14 * f + y)), 170) << x << "," << 14 * f + y;
    }
}

// The background under the text controls is a calm, light field for dark text.
TEST(SkinImages, TextPlacesOfTheBackgroundAreLightAndEven)
{
    wxImage const background = skin(bmp_background_xpm);
    wxImage const about = skin(bmp_splash_xpm);
    struct
    {
        wxImage const* image;
        wxRect rect;
        char const* label;
    } const places[] = {
        {&background, {360, 358, 43, 13}, "speed label"},
        {&background, {360, 369, 43, 14}, "speed value"},
        {&background, {320, 479, 140, 80}, "information line"},
        {&background, {340, 220, 86, 14}, "visible wave menu"},
        {&background, {340, 286, 86, 42}, "used wave and type menus"},
        {&background, {340, 328, 86, 14}, "loop length menu, over the hidden knob"},
        {&background, {316, 434, 140, 14}, "interpolation menu"},
        {&about, {31, 540, 290, 15}, "update link"},
    };
    for (auto const& place : places) {
        SCOPED_TRACE(place.label);
        Pixel const first = pixelAt(*place.image, place.rect.x, place.rect.y);
        // GetBottom() + 1 and GetRight() + 1 are y + height and x + width, so the loops cover the
        // whole rectangle.
        for (int y = place.rect.y; y < place.rect.GetBottom() + 1; ++y) {
            for (int x = place.rect.x; x < place.rect.GetRight() + 1; ++x) {
                Pixel const p = pixelAt(*place.image, x, y);
                ASSERT_GT(luminance(p), 170) << x << "," << y;
                // Evenness: no pixel may differ from the rectangle's first pixel by more than 8 in
                // any channel.
                ASSERT_LE(maxChannelDifference(p, first), 8) << x << "," << y;
            }
        }
    }
}

TEST(SkinImages, LogoHoverChangesTheLogoArea)
{
    wxImage const background = skin(bmp_background_xpm);
    wxImage const hover = skin(bmp_logo_mouse_over_xpm);
    int changed = 0;
    for (int y = 0; y < 42; ++y)
        for (int x = 0; x < 74; ++x)
            changed += maxChannelDifference(pixelAt(hover, x, y), pixelAt(background, 400 + x, 13 + y)) > 24;
    EXPECT_GT(changed, 200) << "the hover image visibly lights the logo";
}

} // namespace
} // namespace hx
