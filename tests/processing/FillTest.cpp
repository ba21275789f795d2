// Flood fill: the 4-connected region of the replaced colour around the start
// pixel takes the fill colour; walls, diagonals and the image edge stop it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "processing/Fill.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

const RgbQuad kWhite = MakeRgb(255, 255, 255);
const RgbQuad kBlack = MakeRgb(0, 0, 0);
const RgbQuad kRed = MakeRgb(255, 0, 0);

// Rows of a 24-bit image, bottom row first: '.' white, '#' black.
Raster FromRows(const std::vector<std::string>& rows)
{
    return test::Rgb(uint32_t(rows[0].size()), uint32_t(rows.size()),
                     [&](uint32_t x, uint32_t y) { return rows[y][x] == '#' ? kBlack : kWhite; });
}

// 'R' red, '#' black, '.' anything else.
std::vector<std::string> ToRows(const Raster& img)
{
    std::vector<std::string> rows;
    for (uint32_t y = 0; y < img.GetHeight(); ++y) {
        std::string row;
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            const RgbQuad c = img.GetPixelColor(x, y);
            const RgbQuad rgb = MakeRgb(c.red, c.green, c.blue);
            row += rgb == kRed ? 'R' : rgb == kBlack ? '#' : '.';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(FloodFill, FillsTheConnectedRegionUpToTheWalls)
{
    struct Case {
        std::vector<std::string> in;
        int64_t x, y;
        std::vector<std::string> out;
    };
    const Case cases[] = {
        // A one-pixel image is filled (the walk used to stop before its first pixel).
        {{"."}, 0, 0, {"R"}},
        // The last pixel of the region is filled too.
        {{"..", ".."}, 1, 1, {"RR", "RR"}},
        {{"..#..", "..#..", "###.."}, 0, 0, {"RR#..", "RR#..", "###.."}},
        {{"..#..", "..#..", "###.."}, 4, 2, {"..#RR", "..#RR", "###RR"}},
        // Diagonal neighbours do not connect.
        {{".#", "#."}, 0, 0, {"R#", "#."}},
        // A region walled off on every side stays as it was.
        {{".....", ".###.", ".#.#.", ".###.", "....."}, 0, 0, {"RRRRR", "R###R", "R#.#R", "R###R", "RRRRR"}},
        {{".....", ".###.", ".#.#.", ".###.", "....."}, 2, 2, {".....", ".###.", ".#R#.", ".###.", "....."}},
        // A winding corridor is followed to its end.
        {{"....#", "###.#", "....#", ".####", "....."}, 0, 0, {"RRRR#", "###R#", "RRRR#", "R####", "RRRRR"}},
    };
    for (const Case& c : cases) {
        Raster img = FromRows(c.in);
        EXPECT_TRUE(FloodFill(img, c.x, c.y, kRed, kWhite)) << c.in[0];
        EXPECT_EQ(ToRows(img), c.out) << "have the rows above for " << c.in[0] << " from " << c.x << "," << c.y;
    }
}

TEST(FloodFill, FillEqualToTheReplacedColourIsDoneAtOnce)
{
    const Raster src = FromRows({"..", ".#"});
    for (const Raster& start : {src, FromRows({"."})}) {
        Raster img(start);
        EXPECT_TRUE(FloodFill(img, 0, 0, kWhite, kWhite));
        EXPECT_TRUE(test::LookOf(img) == test::LookOf(start));
    }
}

TEST(FloodFill, NothingHappensOutsideWithoutPixelsOrOnEscape)
{
    const Raster src = FromRows({"..", ".#"});
    struct Case {
        const char* name;
        int64_t x, y;
        bool escape;
    } cases[] = {
        {"right of the image", 2, 0, false},
        {"far right of the image", 5, 0, false},
        {"left of the image", -1, 0, false},
        {"above the image", 0, 2, false},
        {"escape", 0, 0, true},
    };
    for (const Case& c : cases) {
        Raster img(src);
        img.SetEscape(c.escape ? 1 : 0);
        EXPECT_FALSE(FloodFill(img, c.x, c.y, kRed, kWhite)) << "have succeeded " << c.name;
        EXPECT_TRUE(test::LookOf(img) == test::LookOf(src)) << c.name;
    }
    Raster empty;
    EXPECT_FALSE(FloodFill(empty, 0, 0, kRed, kWhite));
    EXPECT_FALSE(empty.IsValid());
}

// The replaced colour is compared in all four bytes; with an alpha plane the
// fourth byte is the pixel's alpha, and filled pixels become opaque.
TEST(FloodFill, AlphaTakesPartAndFilledPixelsBecomeOpaque)
{
    Raster img = FromRows({"...."});
    ASSERT_TRUE(img.AlphaCreate());
    img.AlphaSet(0, 0, 0);
    img.AlphaSet(1, 0, 0);
    img.AlphaSet(2, 0, 9);
    img.AlphaSet(3, 0, 0);
    ASSERT_TRUE(FloodFill(img, 0, 0, kRed, MakeRgb(255, 255, 255, 0)));
    EXPECT_EQ(ToRows(img), (std::vector<std::string>{"RR.."})) << "alpha 9 walls the region off";
    EXPECT_EQ(img.AlphaGet(0, 0), 255);
    EXPECT_EQ(img.AlphaGet(1, 0), 255);
    EXPECT_EQ(img.AlphaGet(2, 0), 9);
    EXPECT_EQ(img.AlphaGet(3, 0), 0);
}

// Where the stored fill reads back as the colour replaced, a walk that only
// compared colours would push the same pixels for ever; it ends instead.
TEST(FloodFill, AFillThatReadsBackAsTheOldColourEnds)
{
    Raster bw = FromRows({"...", "###", "###"});
    ASSERT_TRUE(bw.DecreaseBpp(1, false));
    const Raster bwBefore(bw);
    // Red is nearest to black in a black-and-white palette.
    EXPECT_TRUE(FloodFill(bw, 0, 1, kRed, bw.GetPixelColor(0, 1)));
    EXPECT_TRUE(test::LookOf(bw) == test::LookOf(bwBefore));

    // With an alpha plane the fourth byte read back is the alpha, 255 after a fill.
    Raster opaque = FromRows({"...", "..."});
    ASSERT_TRUE(opaque.AlphaCreate());
    opaque.AlphaSet(uint8_t{255});
    EXPECT_TRUE(FloodFill(opaque, 1, 1, MakeRgb(255, 255, 255, 0), MakeRgb(255, 255, 255, 255)));
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(opaque.GetPixelColor(x, y), MakeRgb(255, 255, 255, 255));
}

TEST(FloodFill, PalettedImagesTakeTheNearestEntry)
{
    for (uint32_t bpp : {1u, 4u, 8u}) {
        Raster img = FromRows({"..#..", "..#.."});
        ASSERT_TRUE(img.DecreaseBpp(bpp, false));
        const RgbQuad white = img.GetPixelColor(0, 0);
        const RgbQuad black = img.GetPixelColor(2, 0);
        ASSERT_TRUE(FloodFill(img, 4, 1, black, white)) << bpp << " bpp";
        for (uint32_t y = 0; y < 2; ++y)
            for (uint32_t x = 0; x < 5; ++x)
                EXPECT_EQ(img.GetPixelColor(x, y), x < 2 ? white : black) << bpp << " bpp at " << x << "," << y;
        EXPECT_EQ(img.GetBpp(), bpp);
    }
}

} // namespace
} // namespace vex
