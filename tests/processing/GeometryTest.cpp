/*
 * Pins the behaviour of the geometric operations on rasters. Rotation grows the canvas, repeats
 * its edges and fills uncovered pixels in set ways; cropping reorders and clamps its corners;
 * canvas expansion places the image and fills around it; Mix decides which source pixels win. Each
 * test builds a small raster with the shared fixtures, runs one operation in place or into a
 * destination, and compares pixels against a copy taken beforehand. GetPixelColor counts rows from
 * the bottom, while Crop's rectangle counts them from the top.
 */
#include <gtest/gtest.h>

#include "image/Orientation.h"
#include "processing/Geometry.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

// Gives each integer its own colour so tests can name expected pixels. Channels wrap modulo 256:
// C(40) is 40, 120, 24, because 280 wraps to 24.
RgbQuad C(int v)
{
    return MakeRgb(uint8_t(v), uint8_t(v * 3), uint8_t(v * 7));
}

TEST(Rotate, QuarterTurnGrowsByTwoAndHoldsTheRightTurnInside)
{
    // Rotate(90) is not a permutation: it makes (H + 2) x (W + 2), its
    // columns 1..H hold the exact right turn, column 0 repeats column 1
    // (truncation of -0.5 gives 0, not -1) and the top rows repeat too.
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        const Raster src = test::Varied(bpp, 5, 3);
        // One copy goes through the general rotation and one through the exact quarter turn, so
        // the expected pixels need no hand-made table.
        Raster turned(src), right(src);
        ASSERT_TRUE(Rotate(turned, 90));
        ASSERT_TRUE(RotateRight(right));
        // A 5 wide, 3 high source swaps its sides and each side gains 2, giving 5 wide and 7 high.
        ASSERT_EQ(turned.GetWidth(), 3u + 2);
        ASSERT_EQ(turned.GetHeight(), 5u + 2);
        EXPECT_EQ(turned.GetBpp(), bpp);
        for (uint32_t y = 0; y < 5; ++y) {
            for (uint32_t x = 0; x < 3; ++x) {
                // Each pixel of the exact turn is found one column to the right in the general
                // result.
                EXPECT_EQ(turned.GetPixelColor(x + 1, y), right.GetPixelColor(x, y)) << bpp << " bpp at " << x << "," << y;
                EXPECT_EQ(turned.AlphaGet(x + 1, y), right.AlphaGet(x, y));
            }
            EXPECT_EQ(turned.GetPixelColor(0, y), turned.GetPixelColor(1, y)) << "edge column repeated";
        }
    }
}

TEST(Rotate, UncoveredCornersTakeTheKeyColourAndZeroAlpha)
{
    Raster img = test::Solid(6, 6, MakeRgb(10, 200, 30));
    img.AlphaCreate();
    img.AlphaSet(uint8_t{255});
    img.SetTransIndex(0);
    img.SetTransColor(MakeRgb(1, 2, 3));
    ASSERT_TRUE(Rotate(img, 45));
    // After a 45 degree turn the canvas is larger than the source, so (0,0) lies outside the
    // turned square.
    EXPECT_GT(img.GetWidth(), 6u);
    // The fourth channel follows the alpha plane: 0 for uncovered fill, 255 at the centre.
    EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(1, 2, 3, 0)) << "corner outside the turned square";
    EXPECT_EQ(img.AlphaGet(0, 0), 0);
    const uint32_t cx = img.GetWidth() / 2, cy = img.GetHeight() / 2;
    EXPECT_EQ(img.GetPixelColor(cx, cy), MakeRgb(10, 200, 30, 255));
}

TEST(Rotate, WithoutKeyUncoveredPixelsTakeTheBottomLeftColour)
{
    // Only the bottom-left pixel (0,0) has a different colour, so any uncovered pixel showing C(9)
    // can only have taken its fill from there.
    Raster img = test::Rgb(6, 6, [](uint32_t x, uint32_t y) { return x == 0 && y == 0 ? C(9) : C(20); });
    ASSERT_TRUE(Rotate(img, 30));
    EXPECT_EQ(img.GetPixelColor(0, 0), C(9));
    // The opposite corner is also uncovered after a 30 degree turn.
    EXPECT_EQ(img.GetPixelColor(img.GetWidth() - 1, img.GetHeight() - 1), C(9));
}

TEST(Rotate, DestinationTakesTheResultAndTheSourceStays)
{
    Raster img = test::Varied(24, 7, 4);
    const test::Look before = test::LookOf(img);
    Raster dest;
    ASSERT_TRUE(Rotate(img, 180, &dest));
    EXPECT_TRUE(test::LookOf(img) == before);
    // A 7 x 4 source turned 180 degrees: the width 7 grows by 2, as in the quarter turn.
    EXPECT_EQ(dest.GetWidth(), 9u);
    // sin(pi) is not exactly 0: the mapped corner (W, 0) floors to row -1.
    EXPECT_EQ(dest.GetHeight(), 7u);
    Raster none;
    // A default-constructed raster is refused.
    EXPECT_FALSE(Rotate(none, 10));
}

TEST(Crop, RectanglesCountFromTheTopAndAreOrderedAndClamped)
{
    // 4 x 3, colour encodes (x, y) with y counted from the bottom.
    const Raster src = test::Rgb(4, 3, [](uint32_t x, uint32_t y) { return C(int(10 * y + x)); });
    struct Case {
        int l, t, r, b;
        // Expected width and height, plus the bottom-up source position of the result's (0,0).
        uint32_t w, h, x0, y0; // result size and source origin (bottom-left)
    } cases[] = {
        {1, 0, 3, 1, 2, 1, 1, 2},   // top row
        {3, 1, 1, 0, 2, 1, 1, 2},   // reversed gives the same rectangle
        {-5, -5, 99, 99, 4, 3, 0, 0}, // clamped to the image
        {0, 2, 2, 3, 2, 1, 0, 0},   // bottom row
    };
    // Each case starts from a fresh copy, so one crop cannot affect the next.
    for (const auto& c : cases) {
        Raster img(src);
        ASSERT_TRUE(Crop(img, c.l, c.t, c.r, c.b)) << c.l << "," << c.t << "," << c.r << "," << c.b;
        ASSERT_EQ(img.GetWidth(), c.w);
        ASSERT_EQ(img.GetHeight(), c.h);
        // Top-row case: rows 0..1 from the top keep one row, which is source row 2 counted from
        // the bottom. Columns 1..3 keep width 2, so the right edge is exclusive.
        for (uint32_t y = 0; y < c.h; ++y)
            for (uint32_t x = 0; x < c.w; ++x)
                EXPECT_EQ(img.GetPixelColor(x, y), src.GetPixelColor(c.x0 + x, c.y0 + y));
    }
    Raster img(src);
    // Zero width or zero height fails and leaves the image unchanged, as the width of 4 shows.
    EXPECT_FALSE(Crop(img, 2, 0, 2, 3)) << "empty width";
    EXPECT_FALSE(Crop(img, 0, 1, 4, 1)) << "empty height";
    EXPECT_EQ(img.GetWidth(), 4u);
}

TEST(Crop, EveryDepthKeepsPaletteAlphaAndKeyButDropsSelection)
{
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        Raster img = test::Varied(bpp, 13, 5);
        img.SetTransIndex(1);
        test::Select(img, [](uint32_t x, uint32_t) { return x < 3; });
        const Raster src(img);
        // Rows 1..4 from the top of a 5-high image are bottom-up rows 1..3 (5 - 4 = 1), so y + 1
        // holds in both conventions here.
        ASSERT_TRUE(Crop(img, 3, 1, 12, 4));
        ASSERT_EQ(img.GetWidth(), 9u);
        ASSERT_EQ(img.GetHeight(), 3u);
        EXPECT_EQ(img.GetNumColors(), src.GetNumColors());
        EXPECT_EQ(img.GetTransIndex(), 1);
        EXPECT_FALSE(img.SelectionIsValid());
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 9; ++x) {
                EXPECT_EQ(img.GetPixelIndex(x, y), src.GetPixelIndex(x + 3, y + 1)) << bpp;
                EXPECT_EQ(img.GetPixelColor(x, y), src.GetPixelColor(x + 3, y + 1)) << bpp;
            }
    }
}

TEST(ExpandCanvas, CentresWithTheOddExtraRowOnTopAndColumnRight)
{
    Raster img = test::Rgb(2, 1, [](uint32_t x, uint32_t) { return C(int(x + 1)); });
    img.AlphaCreate();
    img.AlphaSet(uint8_t{200});
    const RgbQuad fill = MakeRgb(250, 0, 5);
    // Growing from 2 x 1 to 5 x 4 adds 3 columns, 1 left and 2 right, and 3 rows, 2 on top and 1
    // below. The fill gets alpha 17.
    ASSERT_TRUE(ExpandCanvas(img, 5, 4, fill, 17, 0));
    ASSERT_EQ(img.GetWidth(), 5u);
    ASSERT_EQ(img.GetHeight(), 4u);
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            const bool inside = y == 1 && (x == 1 || x == 2);
            // Result column x holds source column x - 1, which stored C(x). Its alpha stays 200.
            EXPECT_EQ(img.GetPixelColor(x, y), inside ? MakeRgb(C(int(x)).red, C(int(x)).green, C(int(x)).blue, 200)
                                                      : MakeRgb(250, 0, 5, 17))
                << x << "," << y;
        }
    // The same size succeeds, but a smaller width fails even though the height grows.
    EXPECT_TRUE(ExpandCanvas(img, 5, 4, fill, 0, 0)) << "same size: nothing to do";
    EXPECT_FALSE(ExpandCanvas(img, 4, 9, fill, 0, 0)) << "narrower";
    EXPECT_EQ(img.GetWidth(), 5u);
}

TEST(ExpandCanvas, PalettedImagesFillWithTheIndex)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        Raster img = test::Varied(bpp, 3, 3, false);
        const Raster src(img);
        // For paletted depths the last argument, index 1, fills the new pixels.
        ASSERT_TRUE(ExpandCanvas(img, 6, 4, MakeRgb(1, 2, 3), 0, 1));
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 6; ++x) {
                // The one extra row goes on top, so source rows 0..2 stay in place and columns
                // shift right by 1.
                const bool inside = x >= 1 && x < 4 && y < 3;
                EXPECT_EQ(img.GetPixelIndex(x, y), inside ? src.GetPixelIndex(x - 1, y) : 1) << bpp;
            }
    }
}

TEST(Mix, SourcePixelsOverwriteExceptTransparentOnesAndKeyMatches)
{
    Raster base = test::Solid(4, 2, C(1));
    base.SetTransIndex(0);
    base.SetTransColor(C(30));
    Raster top = test::Rgb(5, 2, [](uint32_t x, uint32_t) { return x == 1 ? C(30) : C(int(x + 2)); });
    top.SetTransIndex(0);
    top.SetTransColor(C(4)); // x == 2 is transparent in the source
    // A horizontal offset of 1 makes base column x read source column x + 1, so source column 0 is
    // never used.
    ASSERT_TRUE(Mix(base, top, 1, 0));
    // column x reads source x + 1: 2 equals base's key, 3 is transparent.
    const RgbQuad want[4] = {C(1), C(1), C(5), C(6)};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(base.GetPixelColor(x, 0), want[x]) << x;
}

TEST(Mix, SelectionOfBothImagesIsHonoured)
{
    Raster base = test::Solid(4, 1, C(1));
    test::Select(base, [](uint32_t x, uint32_t) { return x != 0; });
    Raster top = test::Solid(4, 1, C(9));
    test::Select(top, [](uint32_t x, uint32_t) { return x != 3; });
    // A pixel changes only where it is selected in base (columns 1..3) and in top (columns 0..2),
    // so only columns 1 and 2 take C(9).
    ASSERT_TRUE(Mix(base, top, 0, 0));
    const RgbQuad want[4] = {C(1), C(9), C(9), C(1)};
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(base.GetPixelColor(x, 0), want[x]) << x;
}

} // namespace
} // namespace vex
