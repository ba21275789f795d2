// Shear and border: sizes, where the pixels land, the fill colour and what
// happens to alpha, at every depth.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "processing/Geometry.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

// Compares only red, green and blue, so the reserved byte of either colour plays no part in
// whether a pixel matches.
bool SameRgb(RgbQuad a, RgbQuad b)
{
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// Builds the colour from the coordinates, red 10 + x and green 20 + y with blue fixed at 30, so
// every pixel of a small pattern differs and a misplaced one shows where it came from: S(1, 0) is
// (11, 20, 30).
RgbQuad S(int x, int y)
{
    return MakeRgb(uint8_t(10 + x), uint8_t(20 + y), 30);
}

// A 24-bit image whose pixel (x, y) is S(x, y), rows counted from the bottom.
Raster Pattern(uint32_t w, uint32_t h)
{
    return test::Rgb(w, h, [](uint32_t x, uint32_t y) { return S(int(x), int(y)); });
}

// Rows of the expected result, bottom row first; "s<x><y>" is a source pixel, "F" the fill.
RgbQuad Expect(const std::string& cell, RgbQuad fill)
{
    // Any cell other than "F" is read as "s" plus two single digits, x then y, so "s10" gives S(1,
    // 0); coordinates above 9 cannot be written this way.
    if (cell == "F") return fill;
    return S(cell[1] - '0', cell[2] - '0');
}

// Each case lists its expected rows bottom first, so rows[y][x] is compared with GetPixelColor(x,
// y). With horizontal 2 on a 2x2 image the width grows to 4: the bottom row sits at x 0 and 1, the
// top row at x 1 and 2, and fill is everywhere else. With vertical 1 on a 1x2 image the column
// stays at y 0 and 1 and the new top cell is fill; with -1 the fill is at the bottom and the
// column sits at y 1 and 2.
TEST(Shear, WorkedCases)
{
    const RgbQuad fill = MakeRgb(0, 0, 255);
    struct Case {
        uint32_t w, h;
        int32_t vertical, horizontal;
        std::vector<std::vector<std::string>> rows;
    };
    const Case cases[] = {
        {2, 2, 0, 0, {{"s00", "s10"}, {"s01", "s11"}}},
        // Horizontal: the top row moves right by one per row.
        {2, 2, 0, 2, {{"s00", "s10", "F", "F"}, {"F", "s01", "s11", "F"}}},
        {2, 1, 0, 1, {{"s00", "s10", "F"}}},
        // Vertical: positive keeps the column low, negative lifts it.
        {1, 2, 1, 0, {{"s00"}, {"s01"}, {"F"}}},
        {1, 2, -1, 0, {{"F"}, {"s00"}, {"s01"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " v" << c.vertical << " h" << c.horizontal);
        Raster f = Pattern(c.w, c.h);
        ASSERT_TRUE(Shear(f, c.vertical, c.horizontal, fill));
        // The sizes are asserted first so the pixel loop, which walks the expected rows, never
        // reads outside the sheared image.
        ASSERT_EQ(f.GetHeight(), c.rows.size());
        ASSERT_EQ(f.GetWidth(), c.rows[0].size());
        for (size_t y = 0; y < c.rows.size(); ++y)
            for (size_t x = 0; x < c.rows[y].size(); ++x)
                EXPECT_TRUE(SameRgb(f.GetPixelColor(int64_t(x), int64_t(y)), Expect(c.rows[y][x], fill)))
                    << "at " << x << "," << y;
    }
    Raster empty;
    // An image with no pixels is refused.
    EXPECT_FALSE(Shear(empty, 1, 1, fill));
}

// A 2x1 image sheared by 1 becomes 3x1: the two source alphas must stay at x 0 and 1, and the new
// fill column at x 2 must read 255.
TEST(Shear, CarriesAlphaWithThePixelsAndTheFillIsOpaque)
{
    // Shearing used to drop the alpha plane, turning cursors opaque.
    Raster f = Pattern(2, 1);
    ASSERT_TRUE(f.AlphaCreate());
    f.AlphaSet(0, 0, 10);
    f.AlphaSet(1, 0, 20);
    ASSERT_TRUE(Shear(f, 0, 1, MakeRgb(0, 0, 0)));
    ASSERT_TRUE(f.AlphaIsValid());
    EXPECT_EQ(f.AlphaGet(0, 0), 10);
    EXPECT_EQ(f.AlphaGet(1, 0), 20);
    EXPECT_EQ(f.AlphaGet(2, 0), 255);
}

// At every depth the width grows by the absolute horizontal amount and the height by the absolute
// vertical one, so 6x5 with (-2, 5) becomes 11x7; the depth and every palette entry must stay, and
// an alpha plane must be present afterwards.
TEST(Shear, GrowsByTheAmountsAndKeepsTheDepthAndPalette)
{
    struct Case {
        int32_t vertical, horizontal;
    } cases[] = {{0, 0}, {3, 0}, {0, -4}, {-2, 5}, {7, 7}};
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (const Case& c : cases) {
            // Each case takes a fresh copy, because Shear changes the image in place.
            const Raster src = test::Varied(bpp, 6, 5);
            Raster img(src);
            // The fill is the colour of the source's own pixel (0, 0), a colour the palette
            // already holds at the paletted depths.
            ASSERT_TRUE(Shear(img, c.vertical, c.horizontal, src.GetPixelColor(0, 0)));
            EXPECT_EQ(img.GetWidth(), 6u + uint32_t(std::abs(c.horizontal))) << bpp << " bpp h" << c.horizontal;
            EXPECT_EQ(img.GetHeight(), 5u + uint32_t(std::abs(c.vertical))) << bpp << " bpp v" << c.vertical;
            EXPECT_EQ(img.GetBpp(), bpp);
            EXPECT_TRUE(img.AlphaIsValid());
            for (uint32_t i = 0; i < src.GetNumColors(); ++i)
                EXPECT_EQ(img.GetPaletteColor(uint8_t(i)), src.GetPaletteColor(uint8_t(i))) << "entry " << i;
        }
    }
}

TEST(Shear, PalettedFillTakesItsPaletteEntry)
{
    // Horizontal 2 makes the 3x3 image 5 wide; (4, 0) and (0, 2) are corners no source row
    // reaches, so they hold fill, which must be stored as index 5 because the fill was taken from
    // that entry.
    Raster img = test::Varied(8, 3, 3, false);
    ASSERT_TRUE(Shear(img, 0, 2, img.GetPaletteColor(5)));
    EXPECT_EQ(img.GetPixelIndex(4, 0), 5) << "corner of the bottom row";
    EXPECT_EQ(img.GetPixelIndex(0, 2), 5) << "corner of the top row";
}

// A width of 6 + 2147483647 cannot be made, and a raised escape flag stops the work; either way
// Shear must return false and the image must look exactly as the source did.
TEST(Shear, RefusedLeavesTheImageAsItWas)
{
    const Raster src = test::Varied(24, 6, 5);
    Raster tooWide(src);
    EXPECT_FALSE(Shear(tooWide, 0, 2147483647, MakeRgb(1, 2, 3))) << "have a side past the limit accepted";
    EXPECT_TRUE(test::LookOf(tooWide) == test::LookOf(src));
    Raster escaped(src);
    escaped.SetEscape(1);
    EXPECT_FALSE(Shear(escaped, 2, 2, MakeRgb(1, 2, 3)));
    EXPECT_TRUE(test::LookOf(escaped) == test::LookOf(src));
}

// Margins are given as top, left, bottom, right: 2x2 with top 1, left 2, bottom 0 and right 1
// becomes 5x3. Rows count from the bottom, so with no bottom margin the source fills y 0 and 1 at
// x 2 and 3, and every other cell is the fill.
TEST(AddBorder, MarginsLandAroundTheImage)
{
    Raster f = Pattern(2, 2);
    ASSERT_TRUE(AddBorder(f, 1, 2, 0, 1, MakeRgb(0, 0, 255)));
    ASSERT_EQ(f.GetWidth(), 5u);
    ASSERT_EQ(f.GetHeight(), 3u);
    EXPECT_EQ(f.GetBpp(), 24);
    for (int x = 0; x < 5; ++x) {
        for (int y = 0; y < 3; ++y) {
            const bool inside = x >= 2 && x < 4 && y < 2;
            const RgbQuad want = inside ? S(x - 2, y) : MakeRgb(0, 0, 255);
            EXPECT_TRUE(SameRgb(f.GetPixelColor(x, y), want)) << x << "," << y;
        }
    }
    Raster empty;
    EXPECT_FALSE(AddBorder(empty, 1, 1, 1, 1, MakeRgb(0, 0, 0)));
}

TEST(AddBorder, PalettedImageKeepsOpaqueBlackAndMovesTheKey)
{
    // A keyed 4-bit image: index 0 (white) is transparent, index 1 is an
    // opaque black. Keying on the rebuilt image's stale colour turned the
    // black into border colour and left the key on an unrelated entry.
    Raster f;
    ASSERT_NE(f.Create(2, 1, 4, 0), nullptr);
    // Every entry except 0 and 1 is the same grey, so white and black are the only colours that
    // stand out.
    std::vector<RgbQuad> pal(16, MakeRgb(128, 128, 128));
    pal[0] = MakeRgb(255, 255, 255);
    pal[1] = MakeRgb(0, 0, 0);
    f.SetPalette(pal.data(), 16);
    f.SetPixelIndex(0, 0, 0);
    f.SetPixelIndex(1, 0, 1);
    f.SetTransIndex(0);

    // A one-pixel border on every side makes 4x3; source pixel (0, 0), the transparent white,
    // lands at (1, 1) and must show the border colour, while source (1, 0), the black, lands at
    // (2, 1).
    ASSERT_TRUE(AddBorder(f, 1, 1, 1, 1, MakeRgb(0, 255, 0)));
    ASSERT_EQ(f.GetWidth(), 4u);
    ASSERT_EQ(f.GetHeight(), 3u);
    EXPECT_EQ(f.GetBpp(), 4);
    const RgbQuad border = f.GetPixelColor(0, 0);
    EXPECT_TRUE(SameRgb(border, MakeRgb(0, 255, 0)));
    EXPECT_TRUE(SameRgb(f.GetPixelColor(1, 1), border)) << "transparent pixel keeps the fill";
    EXPECT_TRUE(SameRgb(f.GetPixelColor(2, 1), MakeRgb(0, 0, 0))) << "opaque black stays black";
    // The image must still have a key, now on whichever entry holds white.
    ASSERT_NE(f.GetTransIndex(), -1);
    EXPECT_TRUE(SameRgb(f.GetTransColor(), MakeRgb(255, 255, 255))) << "key follows its colour";
}

TEST(AddBorder, EightBitComesBackEightBit)
{
    // A solid red image brought down to 8 bits and given a one-pixel black border must stay 8 bits
    // and 4 wide, red inside and black at the corner.
    Raster f = test::Solid(2, 2, MakeRgb(255, 0, 0));
    ASSERT_TRUE(f.DecreaseBpp(8, false));
    ASSERT_TRUE(AddBorder(f, 1, 1, 1, 1, MakeRgb(0, 0, 0)));
    EXPECT_EQ(f.GetBpp(), 8);
    EXPECT_EQ(f.GetWidth(), 4u);
    EXPECT_TRUE(SameRgb(f.GetPixelColor(1, 1), MakeRgb(255, 0, 0)));
    EXPECT_TRUE(SameRgb(f.GetPixelColor(0, 0), MakeRgb(0, 0, 0)));
}

TEST(AddBorder, SizesAtEveryDepth)
{
    // Margins range from none to uneven ones on every side; 5x4 with top 2, left 1, bottom 4 and
    // right 3 must become 9x10 at every depth.
    struct Case {
        int32_t top, left, bottom, right;
    } cases[] = {{0, 0, 0, 0}, {1, 0, 0, 0}, {0, 3, 0, 2}, {2, 1, 4, 3}};
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (const Case& c : cases) {
            Raster img = test::Varied(bpp, 5, 4, false);
            ASSERT_TRUE(AddBorder(img, c.top, c.left, c.bottom, c.right, MakeRgb(0, 0, 0)));
            EXPECT_EQ(img.GetWidth(), uint32_t(5 + c.left + c.right)) << bpp << " bpp";
            EXPECT_EQ(img.GetHeight(), uint32_t(4 + c.top + c.bottom)) << bpp << " bpp";
            EXPECT_EQ(img.GetBpp(), bpp);
        }
    }
}

// The border is built as a plain 24-bit picture: the alpha plane does not
// survive, and pixels that were transparent by alpha show the fill colour.
TEST(AddBorder, AlphaIsDroppedAndTransparentPixelsShowTheFill)
{
    Raster img = Pattern(2, 1);
    ASSERT_TRUE(img.AlphaCreate());
    img.AlphaSet(0, 0, 0);
    img.AlphaSet(1, 0, 128);
    // A left margin of 1 makes the image 3x1: x 0 is border, x 1 holds source (0, 0) whose alpha
    // was 0, and x 2 holds source (1, 0) at alpha 128.
    ASSERT_TRUE(AddBorder(img, 0, 1, 0, 0, MakeRgb(7, 8, 9)));
    EXPECT_FALSE(img.AlphaIsValid());
    EXPECT_TRUE(SameRgb(img.GetPixelColor(0, 0), MakeRgb(7, 8, 9)));
    EXPECT_TRUE(SameRgb(img.GetPixelColor(1, 0), MakeRgb(7, 8, 9))) << "alpha 0 shows the fill";
    EXPECT_TRUE(SameRgb(img.GetPixelColor(2, 0), S(1, 0))) << "partly transparent pixels stay";
}

TEST(AddBorder, RefusedLeavesTheImageAsItWas)
{
    // The refusals covered are negative margins, a side past the limit and a raised escape flag.
    const Raster src = test::Varied(8, 5, 4);
    struct Case {
        const char* name;
        int32_t top, left, bottom, right;
        bool escape;
    } cases[] = {
        {"negative top", -1, 0, 0, 0, false},
        {"negative right", 0, 0, 0, -3, false},
        {"past the side limit", 0, 2147483647, 0, 0, false},
        {"escape", 1, 1, 1, 1, true},
    };
    for (const Case& c : cases) {
        Raster img(src);
        // Each copy has its escape flag set or cleared explicitly, so only that case's own cause
        // can make AddBorder refuse; the copy must still look like the source afterwards.
        img.SetEscape(c.escape ? 1 : 0);
        EXPECT_FALSE(AddBorder(img, c.top, c.left, c.bottom, c.right, MakeRgb(1, 2, 3))) << "have accepted " << c.name;
        EXPECT_TRUE(test::LookOf(img) == test::LookOf(src)) << c.name;
    }
}

} // namespace
} // namespace vex
