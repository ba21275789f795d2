/*
 * Checks Resize against exact results: sampling and rounding per method on small grey images, flat
 * colours kept exact across many size pairs, a shrink large enough to need wide sums, paletted
 * images that keep their palette, alpha taken from the nearest source pixel, refusal of zero
 * sizes, and escape on each path. GreyRows builds inputs and RedRows reads results back as one int
 * per pixel, bottom row first. BSplineWeight's values are checked on their own.
 */
#include <gtest/gtest.h>

#include "processing/ProcessingFixtures.h"
#include "processing/Resize.h"

namespace vex {
namespace {

RgbQuad Grey(int v)
{
    return MakeRgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

// A 24-bit image from rows of grey values, the first row at the bottom.
Raster GreyRows(const std::vector<std::vector<int>>& rows)
{
    // The width comes from the first row, so every row must be at least that long.
    return test::Rgb(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()),
                     [&](uint32_t x, uint32_t y) { return Grey(rows[y][x]); });
}

std::vector<std::vector<int>> RedRows(const Raster& img)
{
    std::vector<std::vector<int>> rows(img.GetHeight());
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) rows[y].push_back(img.GetPixelColor(x, y).red);
    return rows;
}

struct ResizeCase {
    const char* what;
    std::vector<std::vector<int>> src;
    // method is an int so that values outside ResizeMethod, like 7, can be passed.
    int w, h, method;
    std::vector<std::vector<int>> want;
};

TEST(Resize, SamplingAndRoundingCases)
{
    // Each case gives source rows, new width, height and method, and the expected red values
    // bottom row first; e.g. rows 0 and 90 enlarged to three give 60 in the middle, 90 * 2/3.
    const ResizeCase cases[] = {
        // 1.5 truncates to column 1; rounding would take column 2.
        {"nearest 3->2", {{10, 20, 30}}, 2, 1, ResizeMethod::NearestPixel, {{10, 20}}},
        // 100 * 2/3 = 66.67 rounds to 67.
        {"bilinear enlarge", {{0, 100}}, 3, 1, ResizeMethod::Bilinear, {{0, 67, 100}}},
        {"bilinear enlarge rows", {{0}, {90}}, 1, 3, ResizeMethod::Bilinear, {{0}, {60}, {90}}},
        // Area average: the quadrant 1,2,2,2 averages 1.75 and gives 2.
        {"area shrink 4x4",
         {{1, 2, 200, 200}, {2, 2, 200, 200}, {0, 0, 9, 9}, {0, 3, 9, 9}},
         2,
         2,
         ResizeMethod::Bilinear,
         {{2, 200}, {1, 9}}},
        // B-spline weights miss one in single precision: scaled to sum to it.
        {"bicubic uniform", {{255, 255, 255}, {255, 255, 255}}, 5, 3, ResizeMethod::Bicubic,
         {{255, 255, 255, 255, 255}, {255, 255, 255, 255, 255}, {255, 255, 255, 255, 255}}},
        {"bicubic ramp", {{0, 60, 120, 250}}, 7, 1, ResizeMethod::Bicubic, {{1, 12, 39, 73, 113, 169, 223}}},
        {"bicubic 2x2",
         {{10, 200}, {90, 30}},
         3,
         3,
         ResizeMethod::Bicubic,
         {{16, 60, 148}, {34, 64, 123}, {69, 70, 73}}},
        // Any other method value is bilinear.
        {"method 7", {{0, 100}}, 3, 1, 7, {{0, 67, 100}}},
    };
    for (const auto& c : cases) {
        Raster img = GreyRows(c.src);
        // Resizes in place, then compares every value exactly, with no tolerance.
        ASSERT_TRUE(Resize(img, c.w, c.h, c.method)) << c.what;
        EXPECT_EQ(RedRows(img), c.want) << c.what;
    }
}

// A flat area keeps its exact colour under every method, shrinking or
// enlarging, by whole and by odd factors (truncating the sums once turned
// white into 254 and (200, 100, 50) into (199, 99, 49)).
TEST(Resize, EveryMethodKeepsAFlatColourExact)
{
    // Both extremes, a mixed colour and near-extreme channels, each under all three methods and
    // every size pair below.
    const RgbQuad colours[] = {MakeRgb(255, 255, 255), MakeRgb(200, 100, 50), MakeRgb(0, 0, 0), MakeRgb(1, 254, 3)};
    const int methods[] = {ResizeMethod::Bilinear, ResizeMethod::NearestPixel, ResizeMethod::Bicubic};
    const struct {
        uint32_t w, h;
        int nw, nh;
    } sizes[] = {
        {32, 32, 48, 48}, {32, 32, 20, 20}, {48, 48, 32, 32}, {32, 32, 16, 16}, {5, 5, 2, 2},     {7, 3, 3, 2},
        {10, 9, 3, 4},    {16, 16, 5, 3},   {22, 22, 20, 20}, {20, 20, 22, 22}, {3, 2, 7, 9},     {16, 16, 256, 256},
        {256, 256, 24, 24}, {300, 300, 1, 1}, {97, 13, 31, 5}, {13, 97, 40, 300}, {256, 256, 255, 17},
    };
    for (const RgbQuad colour : colours)
        for (const int method : methods)
            for (const auto& size : sizes) {
                Raster img = test::Solid(size.w, size.h, colour);
                ASSERT_TRUE(Resize(img, size.nw, size.nh, method));
                // Counts the pixels that differ from the colour, so one message reports how many
                // went wrong.
                int off = 0;
                for (uint32_t y = 0; y < img.GetHeight(); ++y)
                    for (uint32_t x = 0; x < img.GetWidth(); ++x) off += !(img.GetPixelColor(x, y) == colour);
                EXPECT_EQ(off, 0) << "method " << method << ", " << size.w << "x" << size.h << " to " << size.nw << "x"
                                  << size.nh << ", colour " << int(colour.red) << "," << int(colour.green) << ","
                                  << int(colour.blue);
            }
}

TEST(Resize, LargeShrinkNeedsWideAccumulators)
{
    // 300 x 300 white into one pixel sums 1000 * 255 * 90000 (> 2^31).
    Raster img = test::Solid(300, 300, MakeRgb(255, 255, 255));
    // Must still give exact white, which needs the whole sum held without overflow.
    ASSERT_TRUE(Resize(img, 1, 1, ResizeMethod::Bilinear));
    EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(255, 255, 255));
}

TEST(Resize, PalettedImagesKeepThePaletteAndTakeNearestEntries)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        for (int method : {ResizeMethod::Bilinear, ResizeMethod::NearestPixel, ResizeMethod::Bicubic}) {
            // Each pixel of the source already shows a palette entry, so resampled colours must
            // map back into that same palette.
            Raster img = test::Varied(bpp, 6, 5);
            const test::Look before = test::LookOf(img);
            ASSERT_TRUE(Resize(img, 4, 7, method));
            EXPECT_EQ(img.GetBpp(), bpp);
            // The palette as captured by LookOf must come through unchanged.
            EXPECT_EQ(test::LookOf(img).palette, before.palette);
            for (uint32_t y = 0; y < 7; ++y)
                for (uint32_t x = 0; x < 4; ++x) {
                    const RgbQuad c = img.GetPixelColor(x, y);
                    // Each stored index must be the nearest entry to the colour it shows, so the
                    // resampled colour was mapped to its closest palette entry.
                    EXPECT_EQ(img.GetNearestIndex(c), img.GetPixelIndex(x, y));
                }
        }
    }
}

TEST(Resize, AlphaIsSampledAtTheNearestPixelWhateverTheMethod)
{
    for (int method : {ResizeMethod::Bilinear, ResizeMethod::NearestPixel, ResizeMethod::Bicubic}) {
        Raster img = test::Varied(24, 6, 4);
        const Raster src(img);
        ASSERT_TRUE(Resize(img, 4, 3, method));
        // Scale is 6/4 = 1.5 across and 4/3 down, truncated: output (3, 2) reads source (4, 2),
        // since 4.5 and 2.67 both truncate down.
        for (uint32_t y = 0; y < 3; ++y)
            for (uint32_t x = 0; x < 4; ++x)
                EXPECT_EQ(img.AlphaGet(x, y), src.AlphaGet(static_cast<int64_t>(x * 1.5f), static_cast<int64_t>(y * (4.0f / 3))));
    }
}

TEST(Resize, SameSizeAndZeroSize)
{
    Raster img = test::Varied(24, 5, 4);
    // Selects columns 0 and 1 so the selection can be checked on the copy made below.
    test::Select(img, [](uint32_t x, uint32_t) { return x < 2; });
    const test::Look before = test::LookOf(img);
    // A zero width or height is refused and leaves the image unchanged.
    EXPECT_FALSE(Resize(img, 0, 4));
    EXPECT_FALSE(Resize(img, 5, 0));
    // Same size succeeds without touching the image.
    EXPECT_TRUE(Resize(img, 5, 4));
    EXPECT_TRUE(test::LookOf(img) == before);
    Raster dest;
    // With a destination, a same-size call copies into it, selection and alpha included.
    EXPECT_TRUE(Resize(img, 5, 4, ResizeMethod::Bicubic, &dest));
    EXPECT_TRUE(test::LookOf(dest) == before);
    EXPECT_TRUE(dest.SelectionIsValid());
    EXPECT_TRUE(dest.AlphaIsValid());
}

TEST(Resize, EscapeOnEveryPathLeavesTheImage)
{
    // From a 6x5 source these four sizes reach a shrink, a bilinear enlarge, a nearest-pixel
    // stretch and a bicubic enlarge.
    struct Path {
        int w, h, method;
    } paths[] = {{3, 2, ResizeMethod::Bilinear},
                 {9, 9, ResizeMethod::Bilinear},
                 {9, 2, ResizeMethod::NearestPixel},
                 {9, 9, ResizeMethod::Bicubic}};
    for (const auto& p : paths) {
        Raster img = test::Varied(24, 6, 5);
        const test::Look before = test::LookOf(img);
        img.SetEscape(1);
        // Each path must see the flag and fail before writing anything.
        EXPECT_FALSE(Resize(img, p.w, p.h, p.method));
        EXPECT_TRUE(test::LookOf(img) == before) << p.w << "x" << p.h << " method " << p.method;
    }
}

TEST(BSplineWeight, KnownValues)
{
    // The cubic B-spline is 4/6 at 0, 1/6 at plus or minus 1 and 0 at 2; at 0.5 it is (4 - 6 *
    // 0.25 + 3 * 0.125) / 6 = 23/48.
    EXPECT_FLOAT_EQ(BSplineWeight(0), 4.0f / 6);
    EXPECT_FLOAT_EQ(BSplineWeight(1), 1.0f / 6);
    EXPECT_FLOAT_EQ(BSplineWeight(-1), 1.0f / 6);
    EXPECT_EQ(BSplineWeight(2), 0.0f);
    EXPECT_FLOAT_EQ(BSplineWeight(0.5f), 23.0f / 48);
}

} // namespace
} // namespace vex
