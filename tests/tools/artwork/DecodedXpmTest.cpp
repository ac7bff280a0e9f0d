/*
 * Checks decodeXpm, which turns the string lines of an XPM image into RGB bytes plus a mask flag
 * and mask colour, against hand-worked pixels, and checks that it refuses lines outside the
 * accepted form by returning false with a non-empty error. Each test runs a table of labelled
 * cases in a loop.
 */
#include "DecodedXpm.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace artwork {
namespace {

// Pixels written out by hand. The toolkit's own decoding of the same data is
// compared in the skin tests (SkinPixels), which have a display.
TEST(DecodedXpm, PixelsAndMaskOfSmallImages)
{
    // Each case gives the XPM lines, the expected bytes (three per pixel, row by row) and the
    // expected mask; in the first case the rows "ab" and "ba" give a (10,11,12), b (255,238,1), b,
    // a.
    struct
    {
        char const* label;
        std::vector<std::string> lines;
        std::vector<uint8_t> rgb;
        bool hasMask;
        // As the cases show, every transparent pixel's bytes in rgb hold this colour, e.g. the "."
        // of ".x" reads 0,0,1 when the mask is 0x000001.
        uint32_t maskColour;
    } const cases[] = {
        {"one character per pixel, hex digits in either case",
         {"2 2 2 1", "a c #0A0b0C", "b c #FfEe01", "ab", "ba"},
         {10, 11, 12, 255, 238, 1, 255, 238, 1, 10, 11, 12},
         false,
         0},
        {"two characters per pixel, keys with spaces",
         {"3 1 2 2", "   c #000010", " a c #200000", "   a  "},
         {0, 0, 16, 32, 0, 0, 0, 0, 16},
         false,
         0},
        {"transparent first: holds black, so the mask is 000001",
         {"2 1 2 1", ". c None", "x c #0A0B0C", ".x"},
         {0, 0, 1, 10, 11, 12},
         true,
         0x000001},
        {"transparent after 000000 and 000001: the mask is 000002",
         {"3 1 3 1", "x c #000000", "y c #000001", ". c None", "x.y"},
         {0, 0, 0, 0, 0, 2, 0, 0, 1},
         true,
         0x000002},
        {"transparent after a colour it then holds: the mask is black",
         {"2 1 2 1", "x c #102030", ". c none", "x."},
         {16, 32, 48, 0, 0, 0},
         true,
         0x000000},
    };
    // The label is traced so a failed expectation names its case; a failed decode ends the whole
    // test, since ASSERT returns from the test body, leaving later cases unchecked.
    for (auto const& c : cases) {
        SCOPED_TRACE(c.label);
        DecodedXpm image;
        std::string error;
        ASSERT_TRUE(decodeXpm(c.lines, image, error)) << error;
        EXPECT_EQ(image.rgb, c.rgb);
        EXPECT_EQ(image.hasMask, c.hasMask);
        EXPECT_EQ(image.maskColour, c.maskColour);
    }
}

// Data the toolkit reads otherwise than the plain form (colour names, other
// colour keys, hot spots) or not at all fails the build instead.
TEST(DecodedXpm, RefusesDataOutsideTheArtworksForm)
{
    // Each case is lines decodeXpm must refuse; the label names what is wrong with them.
    struct
    {
        char const* label;
        std::vector<std::string> lines;
    } const cases[] = {
        {"no header", {}},
        {"a hot spot in the header", {"1 1 1 1 0 0", "a c #000000", "a"}},
        {"a header of three numbers", {"1 1 1", "a c #000000", "a"}},
        {"five characters per pixel", {"1 1 1 5", "aaaaa c #000000", "aaaaa"}},
        {"a row missing", {"1 2 1 1", "a c #000000", "a"}},
        {"a line too many", {"1 1 1 1", "a c #000000", "a", "a"}},
        {"a colour name", {"1 1 1 1", "a c red", "a"}},
        {"three hex digits", {"1 1 1 1", "a c #ABC", "a"}},
        {"twelve hex digits", {"1 1 1 1", "a c #123456789ABC", "a"}},
        {"a monochrome key", {"1 1 1 1", "a m #000000", "a"}},
        {"two colour keys", {"1 1 1 1", "a c #000000 m #000000", "a"}},
        {"two spaces before the key", {"1 1 1 1", "a  c #000000", "a"}},
        {"a key used twice", {"1 1 2 1", "a c #000000", "a c #FFFFFF", "a"}},
        {"two transparent colours", {"2 1 2 1", "a c None", "b c None", "ab"}},
        {"a short row", {"2 1 1 1", "a c #000000", "a"}},
        {"a long row", {"1 1 1 1", "a c #000000", "aa"}},
        {"an unknown key", {"2 1 1 1", "a c #000000", "ab"}},
    };
    // Both expectations run for every case, so a refusal that gives no reason still fails and is
    // named by its label.
    for (auto const& c : cases) {
        DecodedXpm image;
        std::string error;
        EXPECT_FALSE(decodeXpm(c.lines, image, error)) << c.label;
        EXPECT_FALSE(error.empty()) << c.label;
    }
}

} // namespace
} // namespace artwork
