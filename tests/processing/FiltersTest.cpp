/*
 * Checks the filters against results worked out by hand on small images: every kernel preset on a
 * flat colour, the order of weights, division, border and key handling, selections and palettes,
 * then dilate, erode, median, contour, noise, jitter and the refusal of bad windows. Grey,
 * GreyRows and GreenRows build and read images whose three channels are equal, so the green
 * channel alone stands for each pixel. Every test builds its images afresh and runs the filter in
 * place on them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "processing/Filters.h"
#include "processing/OperationTable.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

// All three channels take v, so the green channel alone tells the grey.
RgbQuad Grey(int v)
{
    return MakeRgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

// Reads only green, enough for grey images; rows[y] follows GetPixelColor's y.
std::vector<std::vector<int>> GreenRows(const Raster& img)
{
    std::vector<std::vector<int>> rows(img.GetHeight());
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) rows[y].push_back(img.GetPixelColor(x, y).green);
    return rows;
}

// The width comes from the first row, so every row must be that long; rows[0] becomes y 0.
Raster GreyRows(const std::vector<std::vector<int>>& rows)
{
    return test::Rgb(static_cast<uint32_t>(rows[0].size()), static_cast<uint32_t>(rows.size()),
                     [&](uint32_t x, uint32_t y) { return Grey(rows[y][x]); });
}

TEST(KernelFilter, UniformImagesUnderEveryPreset)
{
    // On a flat image each window sees one colour, so a preset gives colour * sum of weights /
    // divisor + offset; the test expects Emboss and Edge to give flat greys and every other preset
    // to return the colour unchanged.
    for (const auto& p : proc::KernelPresets()) {
        Raster img = test::Solid(6, 5, MakeRgb(70, 140, 210));
        ASSERT_TRUE(KernelFilter(img, p.kernel.data(), p.size, p.divisor, p.offset)) << p.name;
        const std::string name = p.name;
        const RgbQuad want = name == "Emboss" ? Grey(127) : name == "Edge" ? Grey(255) : MakeRgb(70, 140, 210);
        for (uint32_t y = 0; y < 5; ++y)
            for (uint32_t x = 0; x < 6; ++x) EXPECT_EQ(img.GetPixelColor(x, y), want) << name << " at " << x << "," << y;
    }
}

TEST(KernelFilter, WeightsAreOrderedByRowFromTheBottomOffset)
{
    // Emboss: -1 at (dx +1, dy -1), +1 at (dx -1, dy +1); dy +1 is the row above.
    const auto& p = proc::KernelPresets()[1];
    // The preset is taken by position, so this stops the test if the order of the table changes.
    ASSERT_STREQ(p.name, "Emboss");
    // Greys rise by 40 per column and 7 per row, at most 4 * 40 + 4 * 7 = 188, so no input clips.
    Raster img = test::Rgb(5, 5, [](uint32_t x, uint32_t y) { return Grey(int(x * 40 + y * 7)); });
    const Raster src(img);
    // Divisor 0 and offset 127 are passed rather than the preset's own, so the result is the plain
    // weighted sum plus 127.
    ASSERT_TRUE(KernelFilter(img, p.kernel.data(), 3, 0, 127));
    // Interior pixels only, so no window reaches outside the image.
    for (uint32_t y = 1; y < 4; ++y)
        for (uint32_t x = 1; x < 4; ++x) {
            // With this gradient every interior want is (40x - 40 + 7y + 7) - (40x + 40 + 7y - 7)
            // + 127 = 61.
            const int want = src.GetPixelColor(x - 1, y + 1).green - src.GetPixelColor(x + 1, y - 1).green + 127;
            EXPECT_EQ(img.GetPixelColor(x, y).green, std::clamp(want, 0, 255)) << x << "," << y;
        }
}

TEST(KernelFilter, DivisionTruncatesTowardZero)
{
    // -5 / 2 is -2 (not -3): 100 - 2 = 98.
    const int32_t k[1] = {-1};
    Raster img = GreyRows({{5, 6}});
    ASSERT_TRUE(KernelFilter(img, k, 1, 2, 100));
    // The second pixel gives -6 / 2 = -3, so 97.
    EXPECT_EQ(GreenRows(img), (std::vector<std::vector<int>>{{98, 97}}));
}

TEST(KernelFilter, BorderNeighboursAreTheBottomLeftPixelOrTheKey)
{
    // Blur at the top-right corner of a 3 x 3 image reads five outside
    // neighbours, each the colour of pixel (0, 0): 5 * 90 / 9 = 50.
    const auto* blur = &proc::KernelPresets()[0];
    // GreyRows puts 90 at (0, 0); the corner (2, 2) sees four zero pixels inside and five outside.
    Raster img = GreyRows({{90, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    ASSERT_TRUE(KernelFilter(img, blur->kernel.data(), 3, 9, 0));
    EXPECT_EQ(img.GetPixelColor(2, 2), Grey(50));
    // With a key colour the outside is the key instead.
    Raster keyed = GreyRows({{90, 0, 0}, {0, 0, 0}, {0, 0, 0}});
    // With a transparent index and a key colour set, the test expects outside neighbours to read
    // the key.
    keyed.SetTransIndex(0);
    keyed.SetTransColor(Grey(18));
    ASSERT_TRUE(KernelFilter(keyed, blur->kernel.data(), 3, 9, 0));
    // 5 * 18 / 9 = 10.
    EXPECT_EQ(keyed.GetPixelColor(2, 2), Grey(10));
}

TEST(KernelFilter, SelectionAndPalette)
{
    const int32_t k[9] = {0, 0, 0, 0, 2, 0, 0, 0, 0};
    Raster img = GreyRows({{10, 10, 10}});
    // Only x = 1 is selected, so only it doubles to 20 while its neighbours keep 10.
    test::Select(img, [](uint32_t x, uint32_t) { return x == 1; });
    ASSERT_TRUE(KernelFilter(img, k, 3, 1, 0));
    EXPECT_EQ(GreenRows(img), (std::vector<std::vector<int>>{{10, 20, 10}}));
    Raster pal;
    pal.Create(2, 1, 8, TypeBmp);
    pal.SetGrayPalette();
    // With the grey palette the test expects index i to stand for grey i, so doubling takes index
    // 30 to 60 and 40 to 80.
    pal.SetPixelIndex(0, 0, 30);
    pal.SetPixelIndex(1, 0, 40);
    ASSERT_TRUE(KernelFilter(pal, k, 3, 1, 0));
    EXPECT_EQ(pal.GetPixelIndex(0, 0), 60);
    EXPECT_EQ(pal.GetPixelIndex(1, 0), 80);
}

TEST(Morphology, DilateOfTwoGrowsAWhiteDotRightAndUp)
{
    Raster img = test::Rgb(5, 5, [](uint32_t x, uint32_t y) { return x == 2 && y == 2 ? Grey(255) : Grey(0); });
    // As the expected result shows, a window of 2 covers offsets -1 and 0, so each pixel takes the
    // maximum of itself and the pixels below and to its left, and the white dot reaches (3, 2),
    // (2, 3) and (3, 3).
    ASSERT_TRUE(Dilate(img, 2));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) {
            const bool white = (x == 2 || x == 3) && (y == 2 || y == 3);
            EXPECT_EQ(img.GetPixelColor(x, y), Grey(white ? 255 : 0)) << x << "," << y;
        }
    Raster dark = test::Rgb(5, 5, [](uint32_t x, uint32_t y) { return x == 2 && y == 2 ? Grey(0) : Grey(200); });
    // A window of 3 takes the minimum over offsets -1..1, so the black dot spreads to the 3 x 3
    // block around (2, 2), while (4, 4), two away, keeps 200.
    ASSERT_TRUE(Erode(dark, 3));
    EXPECT_EQ(dark.GetPixelColor(1, 1), Grey(0));
    EXPECT_EQ(dark.GetPixelColor(3, 3), Grey(0));
    EXPECT_EQ(dark.GetPixelColor(4, 4), Grey(200));
}

TEST(Median, RemovesASingleOddPixel)
{
    Raster img = test::Rgb(5, 5, [](uint32_t x, uint32_t y) { return x == 2 && y == 3 ? MakeRgb(255, 0, 9) : Grey(40); });
    // Each 3 x 3 window holds at most one odd pixel among nine, so the middle entry is grey 40
    // everywhere, the odd pixel included.
    ASSERT_TRUE(Median(img, 3));
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixelColor(x, y), Grey(40)) << x << "," << y;
}

TEST(Contour, UniformIsWhiteAndBrighterNeighboursMark)
{
    Raster img = test::Solid(4, 4, Grey(90));
    ASSERT_TRUE(Contour(img));
    // A flat image has no brighter neighbour, so each pixel becomes white.
    EXPECT_EQ(img.GetPixelColor(2, 2), Grey(255));
    // A brighter neighbour puts its own value (not the difference) in.
    Raster dot = test::Rgb(3, 3, [](uint32_t x, uint32_t y) { return x == 1 && y == 1 ? Grey(200) : Grey(10); });
    ASSERT_TRUE(Contour(dot));
    // (0, 0) has the 200 centre as a brighter neighbour and gets 255 - 200 = 55; the centre has
    // none brighter and becomes 255.
    EXPECT_EQ(dot.GetPixelColor(0, 0), Grey(55));
    EXPECT_EQ(dot.GetPixelColor(1, 1), Grey(255));
}

TEST(Noise, FixedSequenceStartsAtOneForEveryCall)
{
    // The generator's first values are 41, 18467, 6334:
    // (41 / 32767 - 0.5) * 50 = -24.94 truncates to -24.
    for (int call = 0; call < 2; ++call) {
        Raster img = test::Solid(1, 1, Grey(100));
        ASSERT_TRUE(Noise(img, 50));
        // Per channel: red 100 - 24 = 76; green (18467 / 32767 - 0.5) * 50 = 3.18, so 103; blue
        // (6334 / 32767 - 0.5) * 50 = -15.33, so 85. The second call expects the same, so the
        // sequence restarts per call.
        EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(76, 103, 85)) << "call " << call;
    }
    Raster a = test::Varied(24, 9, 1), b = test::Varied(24, 9, 1); // one row: no division by zero
    ASSERT_TRUE(Noise(a, 50));
    ASSERT_TRUE(Noise(b, 50));
    // Two equal images noised by separate calls must end equal.
    EXPECT_TRUE(test::LookOf(a) == test::LookOf(b));
}

TEST(Jitter, MovesPixelsByTheFixedSequenceAndKeepsAlphaWithThem)
{
    Raster img = test::Rgb(6, 2, [](uint32_t x, uint32_t y) { return Grey(int(10 * (x + 1) + 100 * y)); });
    img.AlphaCreate();
    // Alpha is set on row 1 only, each pixel's alpha being its column.
    for (uint32_t x = 0; x < 6; ++x) img.AlphaSet(x, 1, uint8_t(x));
    ASSERT_TRUE(Jitter(img, 5));
    // Row 0 keeps its greys; in row 1, pixel (0, 1) holds 130, the grey of (2, 1), whose alpha 2
    // came with it.
    EXPECT_EQ(GreenRows(img), (std::vector<std::vector<int>>{{10, 20, 30, 40, 50, 60}, {130, 120, 130, 140, 150, 160}}));
    EXPECT_EQ(img.AlphaGet(0, 1), 2) << "alpha moves with the pixel";
}

TEST(Filters, BadWindowsAreRefused)
{
    Raster img = test::Solid(3, 3, Grey(5));
    // A zero window, a negative window and a null kernel are each refused, and the image is left
    // as it was.
    EXPECT_FALSE(Median(img, 0));
    EXPECT_FALSE(Erode(img, -1));
    EXPECT_FALSE(KernelFilter(img, nullptr, 3, 1, 0));
    EXPECT_EQ(img.GetPixelColor(1, 1), Grey(5));
}

} // namespace
} // namespace vex
