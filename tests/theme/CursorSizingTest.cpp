// Making the sizes a theme offers: which source image a size comes from, how
// pixels and hotspots scale, and that steps and times survive.

#include <gtest/gtest.h>

#include "theme/CursorSizing.h"
#include "theme/ThemeFixtures.h"

namespace vex {
namespace {

// Every pixel of the side x side square gets the same ARGB value, and the hotspot sits at (hot,
// hot). The size_t cast makes the pixel count multiply as size_t rather than as uint32_t.
XcursorImage Solid(uint32_t nominal, uint32_t side, uint32_t argb, uint32_t hot = 0)
{
    XcursorImage image;
    image.nominalSize = nominal;
    image.width = image.height = side;
    image.xhot = image.yhot = hot;
    image.pixels.assign(size_t{side} * side, argb);
    return image;
}

TEST(CursorSizing, HotspotRoundsToTheNearestPixelAndStaysInside)
{
    // Fields follow ScaleHotspot's argument order: hotspot, target size, source size, then the
    // output side that bounds the result. Each case expects h * to / from rounded half up and held
    // at most side - 1. So {3, 2, 4, 2} gives 1.5, rounds to 2, and is held to 1.
    const struct {
        uint32_t h, to, from, side, want;
    } cases[] = {
        {0, 48, 32, 48, 0},    {5, 48, 32, 48, 8},     // 7.5 rounds up
        {3, 48, 32, 48, 5},                            // 4.5 rounds up
        {7, 24, 32, 24, 5},                            // 5.25
        {10, 24, 32, 24, 8},                           // 7.5
        {31, 24, 32, 24, 23},  {31, 64, 32, 64, 62},   // far edge
        {3, 2, 4, 2, 1},                               // 1.5 rounds to 2, kept inside a 2-pixel side
        {0, 1, 32, 1, 0},      {31, 1, 32, 1, 0},      // a 1 x 1 image has one place
        {0, 128, 1, 128, 0},   {4, 96, 24, 96, 16},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleHotspot(c.h, c.to, c.from, c.side), c.want)
            << "hotspot " << c.h << " from " << c.from << " to " << c.to << " side " << c.side;
}

// The cases expect this rule: an exact size wins, else the smallest larger one (32 takes 48, 1
// takes 24), else the largest smaller one (128 and 256 take 96).
TEST(CursorSizing, SizesComeFromTheSameSizeElseLargerElseSmaller)
{
    // The nominal sizes are out of order (48, 24, 96), so a pick made by position would fail the
    // cases.
    std::vector<XcursorImage> images{Solid(48, 48, 0xFF000000), Solid(24, 24, 0xFF000000), Solid(96, 96, 0xFF000000)};
    const struct {
        uint32_t size, wantNominal;
    } cases[] = {{24, 24}, {32, 48}, {48, 48}, {64, 96}, {96, 96}, {128, 96}, {16, 24}, {1, 24}, {256, 96}};
    for (const auto& c : cases) {
        const int pick = PickSourceImage(images, c.size);
        // The ASSERT comes before indexing, since a pick of -1 would read out of range.
        ASSERT_GE(pick, 0);
        EXPECT_EQ(images[static_cast<size_t>(pick)].nominalSize, c.wantNominal) << "size " << c.size;
    }
    // An empty list has nothing to pick and gives -1.
    EXPECT_EQ(PickSourceImage({}, 32), -1);
}

TEST(CursorSizing, ShrinkingAveragesAreasWeightedByAlpha)
{
    // 4 x 4: the left half opaque blue, the right half transparent. The
    // colour under transparent pixels must not reach the result, whatever it
    // was in the straight-alpha source.
    Raster source;
    ASSERT_TRUE(source.Create(4, 4, 24) && source.AlphaCreate());
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            // Colour and alpha are set apart, so the straight-alpha source holds red under every
            // clear pixel.
            source.SetPixelColor(x, y, x < 2 ? MakeRgb(0, 0, 255) : MakeRgb(255, 0, 0));
            source.AlphaSet(x, y, x < 2 ? 255 : 0);
        }
    XcursorImage image, small;
    std::string error;
    ASSERT_TRUE(ImageFromRaster(source, image, error)) << error;
    // The other tests expect the scale factor to be target over nominal size, so going from 4 to 2
    // halves each side.
    image.nominalSize = 4;
    ASSERT_TRUE(ScaleImage(image, 2, small, error)) << error;
    ASSERT_EQ(small.width, 2u);
    ASSERT_EQ(small.height, 2u);
    for (uint32_t i = 0; i < 4; ++i) {
        // Pixels are row-major, so even indices are the left column, all opaque blue. Odd indices
        // are the right column, which must be zero in every channel, colour included.
        const uint32_t want = i % 2 == 0 ? 0xFF0000FF : 0x00000000;
        EXPECT_EQ(small.pixels[i], want) << "pixel " << i;
    }
    // One pixel from the whole: half covered, all of the colour blue.
    XcursorImage one;
    ASSERT_TRUE(ScaleImage(image, 1, one, error)) << error;
    ASSERT_EQ(one.pixels.size(), 1u);
    // Of the 16 source pixels, 8 are opaque: alpha is 8 * 255 / 16 = 127.5, which rounds to 0x80.
    // Premultiplied blue also averages to 0x80, and red adds nothing.
    EXPECT_EQ(one.pixels[0], 0x80000080u) << std::hex << "have " << one.pixels[0];
}

TEST(CursorSizing, EnlargingCopiesNearestPixels)
{
    // Solid only gives the 2 x 2 shape; its pixels are replaced on the next line.
    XcursorImage image = Solid(2, 2, 0);
    image.pixels = {0xFF112233, 0x80404040, 0x00000000, 0xFFFFFFFF};
    image.xhot = image.yhot = 1;
    XcursorImage big;
    std::string error;
    // Going from 2 to 6 is a factor of 3. Each source pixel fills a 3 x 3 block read from (y / 3)
    // * 2 + x / 3 with no blending, so the half-transparent grey keeps its exact value.
    ASSERT_TRUE(ScaleImage(image, 6, big, error)) << error;
    ASSERT_EQ(big.width, 6u);
    ASSERT_EQ(big.height, 6u);
    for (uint32_t y = 0; y < 6; ++y)
        for (uint32_t x = 0; x < 6; ++x)
            EXPECT_EQ(big.pixels[y * 6 + x], image.pixels[(y / 3) * 2 + x / 3]) << "pixel " << x << "," << y;
    // Hotspot 1 scales to 1 * 3 = 3.
    EXPECT_EQ(big.xhot, 3u);
    EXPECT_EQ(big.yhot, 3u);

    // A 1 x 1 image grows to nine copies, and its hotspot stays at 0.
    XcursorImage dot = Solid(1, 1, 0xFF00FF00), grown;
    ASSERT_TRUE(ScaleImage(dot, 3, grown, error)) << error;
    EXPECT_EQ(grown.pixels, std::vector<uint32_t>(9, 0xFF00FF00));
    EXPECT_EQ(grown.xhot, 0u);
}

TEST(CursorSizing, NonSquareImagesKeepTheirShape)
{
    // The image is 32 wide and 16 high at nominal 32, with the hotspot (31, 15) on its far corner.
    const XcursorImage wide = test::PatternImage(32, 32, 16, 31, 15, 1);
    XcursorImage out;
    std::string error;
    ASSERT_TRUE(ScaleImage(wide, 48, out, error)) << error;
    // Width takes the target size and height keeps the 2:1 shape: 16 * 48 / 32 = 24.
    EXPECT_EQ(out.width, 48u);
    EXPECT_EQ(out.height, 24u);
    // 31 * 1.5 = 46.5 rounds to 47, and 15 * 1.5 = 22.5 rounds to 23. These are the last column
    // and row, so the hotspot stays on the corner.
    EXPECT_EQ(out.xhot, 47u);
    EXPECT_EQ(out.yhot, 23u);
    ASSERT_TRUE(ScaleImage(wide, 16, out, error)) << error;
    EXPECT_EQ(out.width, 16u);
    // Shrinking keeps the shape too: 16 * 16 / 32 = 8.
    EXPECT_EQ(out.height, 8u);
}

TEST(CursorSizing, EveryStepGetsEverySizeWithItsTime)
{
    ThemeCursor cursor;
    const uint32_t delays[] = {50, 120, 300};
    // Each step has a 32 image with hotspot (4, 6) and a 64 image with hotspot (8, 12), plus its
    // own delay.
    for (uint32_t k = 0; k < 3; ++k)
        cursor.steps.push_back(CursorStep{{test::PatternImage(32, 32, 32, 4, 6, k), test::PatternImage(64, 64, 64, 8, 12, k)},
                                          delays[k]});
    ThemeCursor sized;
    std::string error;
    const std::vector<uint32_t> sizes{24, 32, 48, 64, 96, 128};
    ASSERT_TRUE(SizeCursor(cursor, sizes, sized, error)) << error;
    ASSERT_EQ(sized.steps.size(), 3u);
    for (uint32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(sized.steps[k].delayMs, delays[k]);
        // Every step gets one image per requested size, in the order the sizes are listed.
        ASSERT_EQ(sized.steps[k].images.size(), sizes.size());
        for (size_t i = 0; i < sizes.size(); ++i) {
            const XcursorImage& image = sized.steps[k].images[i];
            EXPECT_EQ(image.nominalSize, sizes[i]);
            EXPECT_EQ(image.width, sizes[i]);
            EXPECT_EQ(image.delayMs, delays[k]);
            // The expected hotspot comes from the image the pick rule chooses: the 32 image for 24
            // and 32, the 64 image for 48 and above. For 48 that is 8 * 48 / 64 = 6.
            EXPECT_EQ(image.xhot, ScaleHotspot(sizes[i] <= 32 ? 4 : 8, sizes[i], sizes[i] <= 32 ? 32 : 64, sizes[i]))
                << "size " << sizes[i];
        }
        // A size the source has is its image, untouched.
        EXPECT_EQ(sized.steps[k].images[1].pixels, cursor.steps[k].images[0].pixels);
    }
}

} // namespace
} // namespace vex
