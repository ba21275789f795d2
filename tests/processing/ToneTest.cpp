/*
 * Checks Histogram and the tone corrections on small grey pictures, mostly a single row built by
 * Levels. Because every pixel is grey, the green channel read back by GreenOf stands for all
 * three. Histogram fills whichever of its four tables are given and returns the largest count. The
 * corrections remap levels and must refuse, leaving the image as it was, when only one level is
 * present. Paletted images keep their indices and change only the palette.
 */
#include <gtest/gtest.h>

#include "processing/ProcessingFixtures.h"
#include "processing/Tone.h"

namespace vex {
namespace {

RgbQuad Grey(int v)
{
    return MakeRgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

// A 24-bit image with the given grey levels, one pixel each, on one row.
Raster Levels(const std::vector<int>& levels)
{
    return test::Rgb(static_cast<uint32_t>(levels.size()), 1, [&](uint32_t x, uint32_t) { return Grey(levels[x]); });
}

// Reads the green of each pixel on the bottom row; the tests' images are grey, so green equals red
// and blue.
std::vector<int> GreenOf(const Raster& img)
{
    std::vector<int> out;
    for (uint32_t x = 0; x < img.GetWidth(); ++x) out.push_back(img.GetPixelColor(x, 0).green);
    return out;
}

TEST(Histogram, CountsSelectedPixelsAndReturnsTheLargestBin)
{
    Raster img = Levels({10, 10, 10, 200});
    int32_t red[256], grey[256];
    // Three of the four pixels are 10, so the largest bin is 3.
    EXPECT_EQ(Histogram(img, red, nullptr, nullptr, grey), 3);
    EXPECT_EQ(red[10], 3);
    EXPECT_EQ(grey[200], 1);
    // Once only x >= 2 is selected, just the 10 and the 200 at x 2 and 3 are counted, so every bin
    // holds at most 1; with no table at all the result is 0.
    test::Select(img, [](uint32_t x, uint32_t) { return x >= 2; });
    EXPECT_EQ(Histogram(img, red), 1);
    EXPECT_EQ(red[10], 1);
    EXPECT_EQ(red[200], 1);
    EXPECT_EQ(Histogram(img, nullptr), 0) << "no table given";
}

TEST(Histogram, EveryDepthCountsEachPixelsOwnColour)
{
    // Distinct red, green and blue in every pixel, so a swapped channel shows.
    const Raster rgb = test::Rgb(37, 23, [](uint32_t x, uint32_t y) {
        return MakeRgb(uint8_t(x * 7), uint8_t(y * 11), uint8_t((x * y) & 0xFF));
    });
    // Depths run from 24 down to 1, and the expected tables are built from the reduced image's own
    // colours, so they match whatever palette DecreaseBpp chose.
    for (uint32_t bpp : {24u, 8u, 4u, 1u}) {
        Raster img(rgb);
        if (bpp < 24) {
            ASSERT_TRUE(img.DecreaseBpp(bpp, false)) << bpp;
        }
        int32_t want[4][256] = {};
        for (uint32_t y = 0; y < img.GetHeight(); ++y)
            for (uint32_t x = 0; x < img.GetWidth(); ++x) {
                const RgbQuad c = img.GetPixelColor(x, y);
                ++want[0][c.red], ++want[1][c.green], ++want[2][c.blue];
                // The grey weights 306, 601 and 117 sum to 1024, so the shift by 10 maps white to
                // 255.
                ++want[3][(306 * c.red + 601 * c.green + 117 * c.blue) >> 10];
            }
        int32_t have[4][256];
        const int32_t most = Histogram(img, have[0], have[1], have[2], have[3]);
        int32_t wantMost = 0;
        for (int t = 0; t < 4; ++t)
            for (int v = 0; v < 256; ++v) {
                wantMost = std::max(wantMost, want[t][v]);
                ASSERT_EQ(have[t][v], want[t][v]) << bpp << " bpp, table " << t << " value " << v;
            }
        EXPECT_EQ(most, wantMost) << bpp << " bpp";
    }
}

TEST(HistogramNormalize, TwoLevelsBecomeZeroAnd254)
{
    Raster img = Levels({50, 50, 50, 200, 200, 200});
    ASSERT_TRUE(HistogramNormalize(img));
    // The two levels are sent to the ends of the range, 0 and 254 as asserted.
    EXPECT_EQ(GreenOf(img), (std::vector<int>{0, 0, 0, 254, 254, 254}));
}

TEST(HistogramEqualize, CumulativeMapTruncates)
{
    // Two of four pixels at 50: 2 * 255 / 4 = 127.5 gives 127.
    Raster img = Levels({50, 50, 200, 200});
    ASSERT_TRUE(HistogramEqualize(img));
    EXPECT_EQ(GreenOf(img), (std::vector<int>{127, 127, 255, 255}));
}

TEST(HistogramStretch, GreyRangeSpreadsToFullScale)
{
    Raster img = Levels({50, 100, 200});
    // Stretching maps 50 to 0 and 200 to 255, so 100 becomes (100 - 50) * 255 / 150 = 85.
    ASSERT_TRUE(HistogramStretch(img));
    EXPECT_EQ(GreenOf(img), (std::vector<int>{0, 85, 255}));
}

TEST(HistogramCorrections, FlatImagesFailUnchanged)
{
    // One grey level has nothing to spread: a flat grey must not turn white.
    for (int level : {0, 90, 255}) {
        // Each correction runs on a fresh one-level image and must return false with the greens
        // unchanged.
        for (bool (*op)(Raster&) : {&HistogramStretch, &HistogramEqualize, &HistogramNormalize}) {
            Raster img = Levels({level, level, level});
            EXPECT_FALSE(op(img)) << level;
            EXPECT_EQ(GreenOf(img), (std::vector<int>{level, level, level}));
        }
    }
    Raster pal = test::Varied(8, 3, 2);
    // Every pixel of the paletted image is set to entry 4, so it too has only one level.
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) pal.SetPixelIndex(x, y, 4);
    const test::Look before = test::LookOf(pal);
    EXPECT_FALSE(HistogramStretch(pal)) << "every pixel uses one entry";
    EXPECT_TRUE(test::LookOf(pal) == before);
}

TEST(HistogramLog, ValuesPast255AreHeldAt255)
{
    // Y of (4, 15, 0) is 10 but its grey is 9, so the curve scaled to grey
    // 9 gives 265 for it: held at 255, not wrapped to 9.
    Raster img = test::Solid(2, 2, MakeRgb(4, 15, 0));
    ASSERT_TRUE(HistogramLog(img));
    EXPECT_EQ(img.GetPixelColor(1, 1), MakeRgb(247, 255, 244));
}

TEST(HistogramRoot, ClampsAndKeepsBlack)
{
    Raster img = Levels({0, 1, 255});
    // 0 stays 0, and 368.6 is held at 255.
    ASSERT_TRUE(HistogramRoot(img));
    // k = 128 / ln 256 = 23.08; sqrt(1) * k = 23.08; sqrt(255) * k = 368.6.
    EXPECT_EQ(GreenOf(img), (std::vector<int>{0, 23, 255}));
}

TEST(HistogramCorrections, PalettedImagesChangeThePaletteOnly)
{
    Raster img = test::Varied(4, 5, 3);
    const test::Look before = test::LookOf(img);
    // The indices must be equal and the palette different.
    ASSERT_TRUE(HistogramEqualize(img));
    EXPECT_EQ(test::LookOf(img).index, before.index);
    EXPECT_NE(test::LookOf(img).palette, before.palette);
}

} // namespace
} // namespace vex
