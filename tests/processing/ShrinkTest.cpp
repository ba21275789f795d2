/*
 * Checks the shrinking functions and ToRgbAlpha on images built by the shared fixtures. ShrinkTo
 * scales the longer side down to the given length and the other in proportion, never enlarging,
 * while ShrinkToSize takes both sides. Results are 24 bits, with an alpha plane only where the
 * source had some kind of transparency. Each new pixel averages the area it covers, and colours
 * under transparent pixels must not reach it. Shrinking an image directly must match shrinking its
 * ToRgbAlpha copy, and refused calls are checked through LookOf snapshots to leave the picture
 * untouched.
 */
#include <gtest/gtest.h>

#include <utility>

#include "ProcessingFixtures.h"
#include "image/Raster.h"
#include "image/Shrink.h"

namespace vex {
namespace {

using test::Look;
using test::LookOf;
using test::Varied;

// Clears the reserved byte of the read colour, so the comparisons below do not depend on what the
// read left in that byte.
RgbQuad Colour(const Raster& img, uint32_t x, uint32_t y)
{
    RgbQuad c = img.GetPixelColor(x, y);
    c.reserved = 0;
    return c;
}

// The source is 9x7 and every side tried is at least its long side of 9, so ShrinkTo must succeed
// and leave the picture, depth included, exactly as it was.
TEST(ShrinkTo, NeverEnlargesAnyDepth)
{
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (uint32_t side : {9u, 10u, 300u}) {
            Raster img = Varied(bpp, 9, 7);
            const Look before = LookOf(img);
            ASSERT_TRUE(ShrinkTo(img, side)) << "bpp " << bpp << " side " << side;
            EXPECT_TRUE(LookOf(img) == before) << "bpp " << bpp << " side " << side;
        }
    }
}

// The long side becomes side and the short one is scaled and rounded, never below 1: 300x150 to
// 128 gives 128x64, 100x3 to 32 gives 0.96, which becomes 1, and 255x100 to 254 gives 99.6, which
// becomes 100.
TEST(ShrinkTo, LongSideBecomesTheSideKeepingTheShape)
{
    struct Case {
        uint32_t w, h, side, wantW, wantH;
    } cases[] = {
        {300, 150, 128, 128, 64}, {150, 300, 128, 64, 128}, {100, 3, 32, 32, 1},
        {1000, 1, 10, 10, 1},     {48, 48, 32, 32, 32},     {255, 100, 254, 254, 100},
    };
    for (const auto& c : cases) {
        for (uint32_t bpp : {1u, 8u, 24u}) {
            // Only the 24-bit source is built with an alpha plane, so only it may come out with
            // one; every result is 24 bits whatever the source depth.
            Raster img = Varied(bpp, c.w, c.h, bpp == 24);
            ASSERT_TRUE(ShrinkTo(img, c.side));
            EXPECT_EQ(img.GetWidth(), c.wantW) << c.w << "x" << c.h << " to " << c.side << " bpp " << bpp;
            EXPECT_EQ(img.GetHeight(), c.wantH) << c.w << "x" << c.h << " to " << c.side << " bpp " << bpp;
            EXPECT_EQ(img.GetBpp(), 24);
            EXPECT_EQ(img.AlphaIsValid(), bpp == 24) << "an alpha plane only where there was transparency";
        }
    }
}

// Each new pixel is the mean of the area it covers: whole pixels for an
// integer factor, a share of the border pixels otherwise.
TEST(ShrinkTo, AveragesTheAreaEachPixelCovers)
{
    const uint8_t levels[6] = {0, 30, 90, 120, 240, 255};
    Raster img = test::Rgb(6, 2, [&](uint32_t x, uint32_t) { return MakeRgb(levels[x], 10, 0); });
    Raster halves(img);
    // 6x2 with long side 3 gives 3x1, each new pixel the mean of a 2x2 block: (0 + 30) / 2 = 15,
    // (90 + 120) / 2 = 105 and (240 + 255) / 2 = 247.5.
    ASSERT_TRUE(ShrinkTo(halves, 3));
    ASSERT_EQ(halves.GetWidth(), 3u);
    ASSERT_EQ(halves.GetHeight(), 1u);
    const int wantHalves[3] = {15, 105, 248}; // 247.5 rounds up
    for (uint32_t x = 0; x < 3; ++x) {
        EXPECT_EQ(halves.GetPixelColor(x, 0).red, wantHalves[x]) << "at " << x;
        EXPECT_EQ(halves.GetPixelColor(x, 0).green, 10);
    }
    // 6 to 4: each new pixel covers one and a half old ones.
    Raster thirds = test::Rgb(6, 6, [&](uint32_t x, uint32_t) { return MakeRgb(levels[x], 10, 0); });
    // 6x6 to side 4 gives 4x4; the third pixel is (120 + 240 / 2) / 1.5 = 160 and the fourth (240
    // / 2 + 255) / 1.5 = 250. Every row is alike because the levels depend only on x, so row 2
    // stands for all of them.
    ASSERT_TRUE(ShrinkTo(thirds, 4));
    ASSERT_EQ(thirds.GetWidth(), 4u);
    const int wantThirds[4] = {10, 70, 160, 250}; // (0 + 30/2) / 1.5, (30/2 + 90) / 1.5, ...
    for (uint32_t x = 0; x < 4; ++x)
        EXPECT_EQ(thirds.GetPixelColor(x, 2).red, wantThirds[x]) << "at " << x;
}

// The colour under transparent pixels never reaches the result: a pixel
// half over a hidden bright colour keeps the shown colour and half alpha.
TEST(ShrinkTo, TransparentEdgesStayClean)
{
    // Old columns 0 to 2 are magenta at alpha 0 and columns 3 to 7 are opaque blue. Halving to
    // 4x4, new column 0 covers old 0 and 1, all hidden, so its alpha is 0; column 1 covers old 2
    // and 3, one hidden and one shown, so its alpha is 127.5, read as 128, and its colour is the
    // blue alone. Column 0's colour is not checked, since nothing in it shows.
    Raster img =
        test::Rgb(8, 8, [](uint32_t x, uint32_t) { return x < 3 ? MakeRgb(255, 0, 255) : MakeRgb(0, 40, 200); });
    ASSERT_TRUE(img.AlphaCreate());
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) img.AlphaSet(x, y, x < 3 ? 0 : 255);
    ASSERT_TRUE(ShrinkTo(img, 4));
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) {
            const uint8_t want = x == 0 ? 0 : x == 1 ? 128 : 255;
            EXPECT_EQ(img.AlphaGet(x, y), want) << "alpha at " << x << "," << y;
            if (x > 0) {
                EXPECT_EQ(Colour(img, x, y), MakeRgb(0, 40, 200)) << "colour at " << x << "," << y;
            }
        }
}

// A transparent palette index or key colour takes part as alpha 0.
TEST(ShrinkTo, KeyedTransparencyBecomesAlpha)
{
    Raster paletted = Varied(8, 8, 8, false);
    paletted.SetPaletteColor(1, 250, 0, 0);
    paletted.SetPaletteColor(2, 0, 0, 250);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 8; ++x) paletted.SetPixelIndex(x, y, x < 4 ? 1 : 2);
    // Index 1, the red on the left half, is the transparent entry.
    paletted.SetTransIndex(1);

    Raster keyed =
        test::Rgb(8, 8, [](uint32_t x, uint32_t) { return x < 4 ? MakeRgb(250, 0, 0) : MakeRgb(0, 0, 250); });
    keyed.SetTransIndex(0);
    // The 24-bit image marks the same red as its key colour instead.
    keyed.SetTransColor(MakeRgb(250, 0, 0));

    for (Raster* img : {&paletted, &keyed}) {
        // 8x8 to 2 gives 2x2: pixel (0, 0) covers only keyed red, so its alpha is 0, and (1, 1)
        // covers only blue, so it is opaque blue; the key itself must be gone, leaving just the
        // alpha plane.
        ASSERT_TRUE(ShrinkTo(*img, 2));
        ASSERT_TRUE(img->AlphaIsValid());
        EXPECT_EQ(img->GetTransIndex(), -1);
        EXPECT_EQ(img->AlphaGet(0, 0), 0);
        EXPECT_EQ(img->AlphaGet(1, 1), 255);
        EXPECT_EQ(Colour(*img, 1, 1), MakeRgb(0, 0, 250));
    }
}

// Shrinking reads the colours row by row instead of converting a copy first;
// every depth and kind of transparency must come out as the conversion
// would make it. Odd widths catch the packing of 1 and 4 bpp rows.
TEST(ShrinkTo, EveryDepthAndTransparencyShrinksLikeItsTrueColourCopy)
{
    enum Kind { Opaque, TransIndex, PaletteAlpha, AlphaPlane, PlaneAndIndex };
    struct Case {
        uint32_t bpp;
        Kind kind;
    } cases[] = {
        {1, Opaque},       {1, TransIndex}, {4, Opaque},      {4, PaletteAlpha}, {4, PlaneAndIndex},
        {8, TransIndex},   {8, PaletteAlpha}, {8, AlphaPlane}, {24, Opaque},      {24, TransIndex},
        {24, AlphaPlane},  {24, PlaneAndIndex},
    };
    for (const auto& c : cases) {
        const bool plane = c.kind == AlphaPlane || c.kind == PlaneAndIndex;
        Raster img = Varied(c.bpp, 37, 23, plane);
        if (c.kind == TransIndex || c.kind == PlaneAndIndex) {
            img.SetTransIndex(1);
            // At 24 bits the key is the colour of pixel (3, 4), so some pixels really are keyed.
            if (c.bpp == 24) img.SetTransColor(img.GetPixelColor(3, 4));
        }
        if (c.kind == PaletteAlpha) {
            for (uint32_t i = 0; i < img.GetNumColors(); ++i) {
                RgbQuad q = img.GetPaletteColor(uint8_t(i));
                // Because 13 is odd, 13 * i differs modulo 256 for every i below 256, so each
                // entry gets its own alpha after the cast.
                q.reserved = uint8_t(255 - i * 13);
                img.SetPaletteColor(uint8_t(i), q);
            }
            img.AlphaPaletteEnable(true);
        }
        Raster converted(img);
        ASSERT_TRUE(ToRgbAlpha(converted));
        // The sizes include 1x1, the smallest, and 37x5, which keeps the width and shrinks only
        // the height.
        for (const auto& size : {std::pair{10u, 7u}, std::pair{1u, 1u}, std::pair{37u, 5u}}) {
            Raster direct(img), viaCopy(converted);
            ASSERT_TRUE(ShrinkToSize(direct, size.first, size.second));
            ASSERT_TRUE(ShrinkToSize(viaCopy, size.first, size.second));
            EXPECT_TRUE(LookOf(direct) == LookOf(viaCopy))
                << "bpp " << c.bpp << " kind " << c.kind << " to " << size.first << "x" << size.second;
            // The direct result must not keep palette alpha switched on.
            EXPECT_FALSE(direct.IsAlphaPaletteEnabled());
        }
    }
}

TEST(ShrinkTo, EscapeLeavesThePictureAsItWas)
{
    Raster img = Varied(24, 40, 30);
    const Look before = LookOf(img);
    img.SetEscape(1);
    // A raised escape flag makes ShrinkTo return false with the picture untouched.
    EXPECT_FALSE(ShrinkTo(img, 10));
    EXPECT_TRUE(LookOf(img) == before);
}

TEST(ToRgbAlpha, TransparencyOfEveryKindBecomesTheAlphaPlane)
{
    // Palette alpha.
    Raster palAlpha = Varied(4, 6, 3, false);
    for (uint32_t i = 0; i < 16; ++i) {
        RgbQuad c = palAlpha.GetPaletteColor(uint8_t(i));
        c.reserved = uint8_t(i * 16);
        palAlpha.SetPaletteColor(uint8_t(i), c);
    }
    palAlpha.AlphaPaletteEnable(true);
    // The copy is taken before conversion so each pixel's former palette entry can be looked up:
    // that entry's reserved byte, i * 16 here, must become the pixel's alpha and its red, green
    // and blue the pixel's colour.
    Raster want(palAlpha);
    ASSERT_TRUE(ToRgbAlpha(palAlpha));
    EXPECT_EQ(palAlpha.GetBpp(), 24);
    EXPECT_FALSE(palAlpha.IsAlphaPaletteEnabled());
    ASSERT_TRUE(palAlpha.AlphaIsValid());
    for (uint32_t y = 0; y < 3; ++y)
        for (uint32_t x = 0; x < 6; ++x) {
            const RgbQuad c = want.GetPaletteColor(want.GetPixelIndex(x, y));
            EXPECT_EQ(palAlpha.AlphaGet(x, y), c.reserved) << "at " << x << "," << y;
            EXPECT_EQ(Colour(palAlpha, x, y), MakeRgb(c.red, c.green, c.blue)) << "at " << x << "," << y;
        }

    // Nothing transparent: no alpha plane is made.
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        Raster plain = Varied(bpp, 5, 4, false);
        // The colour bytes are taken before conversion; with nothing transparent the 24-bit result
        // must have no alpha plane and the same bytes.
        const std::vector<uint8_t> colours = test::RgbPixels(plain);
        ASSERT_TRUE(ToRgbAlpha(plain));
        EXPECT_EQ(plain.GetBpp(), 24);
        EXPECT_FALSE(plain.AlphaIsValid()) << "bpp " << bpp;
        EXPECT_EQ(test::RgbPixels(plain), colours) << "bpp " << bpp;
    }
}

} // namespace
} // namespace vex
