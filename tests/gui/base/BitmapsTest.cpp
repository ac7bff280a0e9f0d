/*
 * Tests for the Bitmaps cache. The first test pins how rectToUniqueInt folds a rectangle into a
 * 32-bit code that can wrap and collide. A small two-colour XPM built at run time then checks four
 * things: the cache hands back one pointer per image and per piece, pieces with equal codes still
 * get their own pixels, pieces reaching outside the image are refused without adding cache
 * entries, and a piece of a real skin matches the same area of the whole image.
 */
#include "gui/base/Bitmaps.h"
#include "gui/base/SkinImages.h"

#include "SkinsTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hx {
namespace {

using test::pixelAt;

struct RectCodeCase
{
    wxRect rect;
    int code;
    char const* label;
};

TEST(Bitmaps, RectangleCodesWrapAroundIn32Bits)
{
    // The expected codes fit x + 1000 y + 1 500 000 w + 1 500 000 000 h, wrapped to a signed
    // 32-bit value. For example, width 1432 gives 2 148 000 000, and subtracting 2^32 leaves -2
    // 146 967 296. So x of 1000 lands on the same code as y of 1.
    RectCodeCase const cases[] = {
        {{1, 2, 3, 4}, 1709534705, "6 000 000 000 + 4 502 001 reduced modulo 2^32"},
        {{0, 0, 0, 0}, 0, "empty rectangle at the origin"},
        {{1000, 0, 10, 10}, 2130099112, "x of 1000 ..."},
        {{0, 1, 10, 10}, 2130099112, "... equals y of 1"},
        {{0, 0, 0, 2}, -1294967296, "3 000 000 000 reads as a negative 32-bit value"},
        {{0, 0, 1431, 0}, 2146500000, "largest width below the sign bit"},
        {{0, 0, 1432, 0}, -2146967296, "next width crosses it"},
        {{-1, 0, 0, 0}, -1, "negative x"},
        {{400, 13, 74, 42}, -1313496040, "the logo area: 63 000 000 000 + 111 013 400, wrapped"},
    };
    for (RectCodeCase const& c : cases)
        EXPECT_EQ(Bitmaps::rectToUniqueInt(c.rect), c.code) << c.label;
}

// A two-colour XPM image built at run time: black left of x = 1000, white
// from there on, so the pieces (1000, 0, 10, 10) and (0, 1, 10, 10), whose
// rectangle codes are equal, hold different pixels.
class TwoColourImage
{
public:
    TwoColourImage()
    {
        // XPM header: 1010 by 12 pixels, 2 colours, 1 character per pixel. Pixel rows are 1000 'a'
        // (black) followed by 10 'b' (white).
        m_lines.push_back("1010 12 2 1");
        m_lines.push_back("a c #000000");
        m_lines.push_back("b c #FFFFFF");
        for (int y = 0; y < 12; ++y)
            m_lines.push_back(std::string(1000, 'a') + std::string(10, 'b'));
        // The pointers are taken only after every line has been pushed. A later push_back could
        // move the strings and leave earlier c_str() pointers dangling. The object must also
        // outlive every use of xpm().
        for (std::string const& line : m_lines)
            m_pointers.push_back(line.c_str());
    }
    char const* const* xpm() const { return m_pointers.data(); }

private:
    std::vector<std::string> m_lines;
    std::vector<char const*> m_pointers;
};

TEST(Bitmaps, OnePointerPerImageAndPerPiece)
{
    Bitmaps* cache = Bitmaps::getInstance();
    ASSERT_NE(cache, nullptr);
    EXPECT_EQ(Bitmaps::getInstance(), cache);

    TwoColourImage image;
    // Sizes are compared as a delta from this count, because the singleton cache keeps entries
    // from earlier tests.
    size_t const before = cache->size();
    wxRect const piece(3, 2, 20, 5);
    wxBitmap* first = cache->getBitmap(image.xpm(), piece);
    ASSERT_NE(first, nullptr);
    // The increase of 2 is one entry for the 20 x 5 piece and one for the whole image that the
    // piece was cut from.
    EXPECT_EQ(cache->size(), before + 2) << "a piece of an image never asked for whole caches the whole image too";
    wxBitmap* whole = cache->getBitmap(image.xpm());
    EXPECT_EQ(cache->size(), before + 2);
    EXPECT_EQ(whole->GetWidth(), 1010);
    EXPECT_EQ(whole->GetHeight(), 12);
    EXPECT_EQ(cache->getBitmap(image.xpm(), piece), first);
    EXPECT_EQ(cache->getBitmap(image.xpm()), whole);
    EXPECT_EQ(first->GetWidth(), 20);
    EXPECT_EQ(first->GetHeight(), 5);
    EXPECT_EQ(cache->size(), before + 2);
}

TEST(Bitmaps, PiecesWithCollidingCodesGetBitmapsOfTheirOwn)
{
    Bitmaps* cache = Bitmaps::getInstance();
    TwoColourImage image;
    wxRect const white(1000, 0, 10, 10);
    wxRect const black(0, 1, 10, 10);
    // Precondition of the test: without an equal code the pair would not prove that the cache
    // tells colliding pieces apart.
    ASSERT_EQ(Bitmaps::rectToUniqueInt(white), Bitmaps::rectToUniqueInt(black));

    wxBitmap* whitePiece = cache->getBitmap(image.xpm(), white);
    wxBitmap* blackPiece = cache->getBitmap(image.xpm(), black);
    ASSERT_NE(whitePiece, nullptr);
    ASSERT_NE(blackPiece, nullptr);
    EXPECT_NE(whitePiece, blackPiece);
    wxImage const w = whitePiece->ConvertToImage();
    wxImage const b = blackPiece->ConvertToImage();
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(pixelAt(w, x, y).r, 255) << x << "," << y;
            EXPECT_EQ(pixelAt(b, x, y).r, 0) << x << "," << y;
        }
    }
    EXPECT_EQ(cache->getBitmap(image.xpm(), white), whitePiece);
    EXPECT_EQ(cache->getBitmap(image.xpm(), black), blackPiece);
}

TEST(Bitmaps, PieceOutsideTheImageIsRefusedAndNotCached)
{
    Bitmaps* cache = Bitmaps::getInstance();
    TwoColourImage image;
    cache->getBitmap(image.xpm());
    size_t const before = cache->size();
    // Each rectangle fails differently against the 1010 x 12 image: the right edge passes 1010,
    // the bottom reaches 13, x is negative, the width is negative, and a width near INT_MAX makes
    // x + width overflow.
    wxRect const outside[] = {{1001, 0, 10, 10}, {0, 3, 10, 10}, {-1, 0, 5, 5}, {0, 0, -2, 4}, {0, 0, 2147483647, 1}};
    for (wxRect const& rect : outside)
        EXPECT_EQ(cache->getBitmap(image.xpm(), rect), nullptr) << rect.x << "," << rect.y;
    EXPECT_EQ(cache->size(), before);
}

TEST(Bitmaps, PieceOfASkinHoldsThePixelsOfTheWholeImage)
{
    Bitmaps* cache = Bitmaps::getInstance();
    wxRect const logo(400, 13, 74, 42);
    wxImage const whole = cache->getBitmap(bmp_background_xpm)->ConvertToImage();
    wxImage const piece = cache->getBitmap(bmp_background_xpm, logo)->ConvertToImage();
    // The 74 x 42 area of the whole background at (400, 13) must match the piece pixel for pixel.
    EXPECT_TRUE(test::samePixels(whole, logo, piece, wxRect(0, 0, logo.width, logo.height)));
}

} // namespace
} // namespace hx
