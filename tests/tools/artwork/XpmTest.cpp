#include "Xpm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <utility>
#include <vector>

namespace artwork {
namespace {

// Flat fields of a few colours with anti-aliased edges between them (the
// blends at every alpha step), as the skin drawings are made of. Median cut
// alone gives such images fewer colours than asked: some box means end up
// nearest to no pixel at all.
Rgb antialiasedEdges(int width, int height)
{
    uint32_t const base[4] = {0x1a1d21, 0xd6d2c6, 0xe38b2f, 0x5a574f};
    Rgb image;
    image.width = width;
    image.height = height;
    uint32_t state = 3u;
    for (int i = 0; i < width * height; ++i) {
        state = state * 1664525u + 1013904223u;
        uint32_t const r = state >> 8;
        uint32_t const a = base[r % 4], b = base[(r / 4) % 4];
        int const alpha = (r / 16) % 3 == 0 ? static_cast<int>((r / 48) % 256) : 0;
        uint32_t pixel = 0;
        for (int shift = 16; shift >= 0; shift -= 8) {
            int const ca = (a >> shift) & 0xff, cb = (b >> shift) & 0xff;
            pixel |= static_cast<uint32_t>((ca * (255 - alpha) + cb * alpha + 127) / 255) << shift;
        }
        image.pixels.push_back(pixel);
    }
    return image;
}

Rgb fixture(int width, std::vector<uint32_t> pixels)
{
    Rgb image;
    image.width = width;
    image.height = static_cast<int>(pixels.size()) / width;
    image.pixels = std::move(pixels);
    return image;
}

std::set<uint32_t> distinct(std::vector<uint32_t> const& colours)
{
    return {colours.begin(), colours.end()};
}

TEST(Quantise, PaletteHoldsExactlyTheColoursAskedForAllDistinctAndUsed)
{
    Rgb const image = antialiasedEdges(64, 48);
    ASSERT_GT(distinct(image.pixels).size(), 256u);
    for (int colours : {2, 18, 92, 98, 120, 153, 253, 256}) {
        SCOPED_TRACE(colours);
        Indexed const out = quantise(image, colours);
        ASSERT_EQ(out.palette.size(), static_cast<size_t>(colours));
        EXPECT_EQ(distinct(out.palette).size(), out.palette.size()) << "no colour twice";
        Rgb const shown = expand(out);
        EXPECT_EQ(distinct(shown.pixels).size(), out.palette.size()) << "every entry used by a pixel";
        // A colour the palette holds exactly is shown exactly.
        std::set<uint32_t> const palette = distinct(out.palette);
        for (size_t i = 0; i < image.pixels.size(); ++i) {
            if (palette.count(image.pixels[i]) != 0) {
                ASSERT_EQ(shown.pixels[i], image.pixels[i]) << "pixel " << i;
            }
        }
    }
}

// Ten pixels where the cheapest colour to give an entry of its own is the
// only pixel colour left on its median-cut entry: taking it would leave that
// entry unused.
TEST(Quantise, MadeUpColoursNeverLeaveAnEntryUnused)
{
    Rgb const image = fixture(
        10, {0x070200, 0x030400, 0x030200, 0x060100, 0x030500, 0x070200, 0x020600, 0x010300, 0x040100, 0x000100});
    Indexed const out = quantise(image, 6);
    ASSERT_EQ(out.palette.size(), 6u);
    EXPECT_EQ(distinct(expand(out).pixels).size(), 6u);
}

TEST(Quantise, ImageWithFewerColoursThanAskedKeepsThemAll)
{
    Rgb const image = fixture(
        5, {0x000000, 0x102030, 0xffffff, 0x102030, 0xe38b2f, 0x000000, 0x000001, 0xffffff, 0xe38b2f, 0x000001});
    Indexed const out = quantise(image, 18);
    EXPECT_EQ(out.palette.size(), 5u);
    EXPECT_EQ(expand(out).pixels, image.pixels);
}

} // namespace
} // namespace artwork
