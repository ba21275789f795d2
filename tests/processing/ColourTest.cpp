/*
 * Tests the colour operations from processing/Colour.h and the conversions from ColourSpace.h on
 * tiny images whose expected values are worked out by hand. Most cases build a one-row 24-bit
 * image from a list of colours, apply one operation and compare the colours read back. Paletted
 * images from test::Varied show which operations change only the palette and leave the indexes
 * alone. Selections made with test::Select limit some operations to chosen pixels, and several
 * cases pin rounding, clamping and refusal at the ends of the value range.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "processing/Colour.h"
#include "processing/ColourSpace.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

RgbQuad Grey(int v)
{
    return MakeRgb(uint8_t(v), uint8_t(v), uint8_t(v));
}

// A 24-bit one-row image of the given colours.
Raster Row(const std::vector<RgbQuad>& colours)
{
    return test::Rgb(static_cast<uint32_t>(colours.size()), 1, [&](uint32_t x, uint32_t) { return colours[x]; });
}

// Pixels are read row by row, left to right, with the reserved byte zeroed, so comparisons with
// MakeRgb values don't depend on what the image keeps there.
std::vector<RgbQuad> Colours(const Raster& img)
{
    std::vector<RgbQuad> out;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            RgbQuad c = img.GetPixelColor(x, y);
            c.reserved = 0;
            out.push_back(c);
        }
    return out;
}

TEST(GrayScale, WorkedValuesAndDepths)
{
    Raster img = Row({MakeRgb(255, 0, 0), MakeRgb(255, 255, 255), MakeRgb(0, 0, 255)});
    ASSERT_TRUE(GrayScale(img));
    EXPECT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsGrayScale());
    // Grey is (306 red + 601 green + 117 blue) >> 10, and the weights sum to 1024, so white stays
    // 255, red gives 78030 >> 10 = 76 and blue gives 29835 >> 10 = 29.
    EXPECT_EQ(img.GetPixelIndex(0, 0), 76);
    EXPECT_EQ(img.GetPixelIndex(1, 0), 255);
    EXPECT_EQ(img.GetPixelIndex(2, 0), 29);
    // Paletted depths also come out at 8 bits, each index becoming the grey of its old colour and
    // each pixel keeping its alpha.
    for (uint32_t bpp : {1u, 4u, 8u}) {
        Raster pal = test::Varied(bpp, 7, 3);
        const Raster src(pal);
        ASSERT_TRUE(GrayScale(pal));
        EXPECT_EQ(pal.GetBpp(), 8) << bpp;
        for (uint32_t x = 0; x < 7; ++x) {
            const RgbQuad c = src.GetPixelColor(x, 1);
            EXPECT_EQ(pal.GetPixelIndex(x, 1), (306 * c.red + 601 * c.green + 117 * c.blue) >> 10) << bpp;
            EXPECT_EQ(pal.AlphaGet(x, 1), src.AlphaGet(x, 1));
        }
    }
}

TEST(GrayScale, TheTransparentIndexFollowsTheKeyedPixels)
{
    // 24 bits: keyed by colour; the key's pixels become its grey index.
    Raster img = Row({MakeRgb(255, 0, 0), MakeRgb(0, 255, 0)});
    // The key colour is red, whose grey is 76, so the transparent index becomes 76 and only the
    // first pixel stays transparent.
    img.SetTransIndex(0);
    img.SetTransColor(MakeRgb(255, 0, 0));
    ASSERT_TRUE(GrayScale(img));
    EXPECT_EQ(img.GetTransIndex(), 76);
    EXPECT_TRUE(img.IsTransparent(0, 0));
    EXPECT_FALSE(img.IsTransparent(1, 0));
    // Paletted: the index becomes the grey of its entry.
    Raster pal = test::Varied(4, 5, 2);
    // For a palette, the key index becomes the grey of the colour its entry held.
    pal.SetTransIndex(2);
    const RgbQuad key = pal.GetPaletteColor(2);
    ASSERT_TRUE(GrayScale(pal));
    EXPECT_EQ(pal.GetTransIndex(), (306 * key.red + 601 * key.green + 117 * key.blue) >> 10);
}

TEST(Negative, ColourPalettesChangeOnlyThePalette)
{
    Raster img = test::Varied(8, 5, 3);
    const test::Look before = test::LookOf(img);
    ASSERT_TRUE(Negative(img));
    const test::Look after = test::LookOf(img);
    EXPECT_EQ(after.index, before.index);
    // The palette is compared as flat bytes, four per entry: every fourth byte is the reserved one
    // and keeps its value, and each other byte becomes 255 minus itself.
    for (size_t i = 0; i < before.palette.size(); ++i)
        EXPECT_EQ(after.palette[i], i % 4 == 3 ? before.palette[i] : 255 - before.palette[i]);
}

TEST(Negative, GreyPalettesComplementIndexesAndTheKey)
{
    Raster img = test::Varied(8, 5, 3);
    img.SetGrayPalette();
    img.SetTransIndex(10);
    const Raster src(img);
    // With a grey palette, the palette stays a grey ramp and the indexes are complemented instead,
    // so the key index 10 becomes 245.
    ASSERT_TRUE(Negative(img));
    EXPECT_TRUE(img.IsGrayScale());
    for (uint32_t x = 0; x < 5; ++x) EXPECT_EQ(img.GetPixelIndex(x, 2), 255 - src.GetPixelIndex(x, 2));
    EXPECT_EQ(img.GetTransIndex(), 245) << "the key moves with its pixels";
}

TEST(Negative, TwentyFourBitsWithAndWithoutMask)
{
    Raster img = Row({Grey(0), MakeRgb(10, 20, 30), Grey(255)});
    // The transparent colour is complemented along with the pixels, so 1,2,3 becomes 254,253,252.
    img.SetTransColor(MakeRgb(1, 2, 3));
    ASSERT_TRUE(Negative(img));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(255), MakeRgb(245, 235, 225), Grey(0)}));
    EXPECT_EQ(img.GetTransColor(), MakeRgb(254, 253, 252));
    test::Select(img, [](uint32_t x, uint32_t) { return x == 1; });
    // With only pixel 1 selected, the second negative undoes the first there alone, bringing back
    // 10,20,30 while the other pixels keep the first inversion.
    ASSERT_TRUE(Negative(img));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(255), MakeRgb(10, 20, 30), Grey(0)}));
}

TEST(Light, WorkedValuesAndTruncation)
{
    struct Case {
        int brightness, contrast;
        std::vector<int> in, want;
    } cases[] = {
        {0, 0, {0, 1, 128, 250, 255}, {0, 1, 128, 250, 255}},
        {20, 0, {250, 0, 100}, {255, 20, 120}},
        {0, -100, {0, 77, 255}, {128, 128, 128}},
        // (1 - 128) * 0.75 + 128 = 32.75 and (130 - 128) * 1.25 + 128 = 130.5.
        {0, -25, {1, 0}, {32, 32}},
        {0, 25, {130, 1, 200}, {130, 0, 218}},
    };
    // Brightness adds and clamps, so 250 + 20 gives 255. The contrast cases fit a scale of 1 +
    // c/100 on the distance from 128, truncated and clamped: -100 flattens all to 128, and +25
    // turns 200 into 218 and 1 into -30.75, clamped to 0.
    for (const auto& c : cases) {
        std::vector<RgbQuad> in;
        for (int v : c.in) in.push_back(Grey(v));
        Raster img = Row(in);
        ASSERT_TRUE(Light(img, c.brightness, c.contrast));
        for (size_t i = 0; i < c.in.size(); ++i)
            EXPECT_EQ(img.GetPixelColor(i, 0).green, c.want[i]) << "Light(" << c.brightness << "," << c.contrast << ") of " << c.in[i];
    }
}

TEST(Light, MaskAndPalette)
{
    Raster img = Row({Grey(10), Grey(10), Grey(10)});
    // Pixel 1 is outside the selection, so it keeps 10 while the others gain 20.
    test::Select(img, [](uint32_t x, uint32_t) { return x != 1; });
    ASSERT_TRUE(Light(img, 20, 0));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(30), Grey(10), Grey(30)}));
    Raster pal = test::Varied(4, 4, 2);
    const test::Look before = test::LookOf(pal);
    // On a palette only the entries change; byte 6 of the flat palette is the red of entry 1,
    // which loses 20 and stops at 0.
    ASSERT_TRUE(Light(pal, -20, 0));
    EXPECT_EQ(test::LookOf(pal).index, before.index);
    EXPECT_EQ(pal.GetPaletteColor(1).red, std::max(0, before.palette[6] - 20));
}

TEST(Gamma, ValuesTruncate)
{
    Raster img = Row({Grey(0), Grey(1), Grey(64), Grey(100), Grey(255)});
    // Each value becomes 255 x (v/255)^(1/gamma), truncated: 1 gives 15.97, stored as 15, and 100
    // gives 159.7, stored as 159.
    ASSERT_TRUE(Gamma(img, 2.0f));
    // 64^0.5 / (255^0.5 / 255) = 127.75
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(0), Grey(15), Grey(127), Grey(159), Grey(255)}));
}

TEST(Gamma, MeaninglessOrOverflowingExponents)
{
    // A zero, negative or NaN exponent is refused and leaves the pixels as they were.
    for (float g : {0.0f, -1.0f, std::nanf("")}) {
        Raster img = Row({Grey(3), Grey(200)});
        EXPECT_FALSE(Gamma(img, g)) << g;
        EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(3), Grey(200)}));
    }
    // 255^200 overflows a double; the curve must still end at 255.
    Raster img = Row({Grey(255), Grey(254), Grey(250), Grey(128)});
    // The exponent is 1/0.005 = 200: 254 gives 255 x (254/255)^200, about 116.2, and 128 falls to
    // 0.
    ASSERT_TRUE(Gamma(img, 0.005f));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(255), Grey(116), Grey(4), Grey(0)}));
}

TEST(Gamma, OneRowAndSelection)
{
    Raster img = Row({Grey(64), Grey(64)}); // one row: progress must not divide by zero
    // Only pixel 0 is selected, so it becomes 127 while pixel 1 keeps 64.
    test::Select(img, [](uint32_t x, uint32_t) { return x == 0; });
    ASSERT_TRUE(Gamma(img, 2.0f));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(127), Grey(64)}));
}

// A picture of over a megabyte goes through a table of byte pairs: the same
// stored block (header, row padding, alpha) as mapping each pixel's bytes
// through the table a one-row picture of every value gives. An odd width so
// a row holds an odd count of bytes and padding.
TEST(Gamma, LargePicturesGiveTheBytesOfTheValueTable)
{
    std::vector<RgbQuad> values;
    // Gamma over a one-row ramp of all 256 greys gives the per-value table that the large picture
    // must match.
    for (int v = 0; v < 256; ++v) values.push_back(Grey(v));
    Raster ramp = Row(values);
    ASSERT_TRUE(Gamma(ramp, 2.2f));
    const std::vector<RgbQuad> table = Colours(ramp);

    // At 701 by 503 and 24 bits, a 2103-byte row pads to 2104, and 503 such rows make 1058312
    // bytes, just over a mebibyte; the last argument gives the image an alpha plane, which is
    // checked after.
    const Raster img = test::Varied(24, 701, 503, true);
    Raster want(img);
    for (uint32_t y = 0; y < want.GetHeight(); ++y)
        for (uint32_t x = 0; x < want.GetWidth(); ++x) {
            const RgbQuad c = want.GetPixelColor(x, y);
            // The table was made from greys, so its red channel holds the mapped value for any
            // channel.
            want.SetPixelColor(x, y, MakeRgb(table[c.red].red, table[c.green].red, table[c.blue].red));
        }
    Raster have(img);
    ASSERT_TRUE(Gamma(have, 2.2f));
    ASSERT_EQ(have.GetSize(), want.GetSize());
    // Whole stored blocks are compared, so row padding must match as well as pixel values.
    EXPECT_EQ(std::vector<uint8_t>(have.GetDIB(), have.GetDIB() + have.GetSize()),
              std::vector<uint8_t>(want.GetDIB(), want.GetDIB() + want.GetSize()));
    ASSERT_TRUE(have.AlphaIsValid());
    const size_t plane = size_t{img.GetWidth()} * img.GetHeight();
    // Gamma leaves the alpha plane as it was.
    EXPECT_EQ(std::vector<uint8_t>(have.AlphaGetPointer(), have.AlphaGetPointer() + plane),
              std::vector<uint8_t>(img.AlphaGetPointer(), img.AlphaGetPointer() + plane));
}

TEST(Threshold, LevelSplitsGreysStrictlyAbove)
{
    // Only values strictly above the level turn white: 100 goes black, 101 white, and pure red,
    // grey 76, black.
    Raster img = Row({Grey(100), Grey(101), MakeRgb(255, 0, 0), Grey(255)});
    img.SetType(TypeBmp);
    img.SetTransIndex(3);
    ASSERT_TRUE(Threshold(img, 100));
    EXPECT_EQ(img.GetBpp(), 1);
    EXPECT_EQ(img.GetType(), 0u) << "defaults replace the info record";
    EXPECT_EQ(img.GetTransIndex(), -1);
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(0), Grey(255), Grey(0), Grey(255)}));
    Raster one;
    one.Create(3, 2, 1, TypeBmp);
    one.SetPixelIndex(1, 1, 1);
    const test::Look before = test::LookOf(one);
    // A 1-bit image with level 0 looks the same afterwards.
    EXPECT_TRUE(Threshold(one, 0));
    EXPECT_TRUE(test::LookOf(one) == before);
}

TEST(ColourSpace, HslOfGreysAndPrimaries)
{
    // Greys carry hue 170, saturation 0 and a lightness equal to the grey, and they convert back
    // exactly.
    for (int v : {0, 1, 77, 128, 200, 255}) {
        const RgbQuad hsl = RgbToHsl(Grey(v));
        EXPECT_EQ(hsl.red, 170) << v;
        EXPECT_EQ(hsl.green, 0) << v;
        EXPECT_EQ(hsl.blue, v) << v;
        EXPECT_EQ(HslToRgb(hsl), Grey(v)) << v;
    }
    struct Case {
        RgbQuad rgb;
        int h, s, l;
    } cases[] = {{MakeRgb(255, 0, 0), 0, 255, 128}, {MakeRgb(0, 255, 0), 85, 255, 128}, {MakeRgb(0, 0, 255), 170, 255, 128}};
    // Hue runs over 0..255, so red, green and blue sit at 0, 85 and 170, each at full saturation
    // and lightness 128.
    for (const auto& c : cases) EXPECT_EQ(RgbToHsl(c.rgb), MakeRgb(uint8_t(c.h), uint8_t(c.s), uint8_t(c.l)));
    // Lightness 100 at full saturation gives a top channel of 200 and a bottom channel of 0.
    EXPECT_EQ(HslToRgb(MakeRgb(0, 255, 100)), MakeRgb(200, 0, 0));
    EXPECT_EQ(HslToRgb(MakeRgb(85, 128, 128)), MakeRgb(64, 191, 64));
}

TEST(ColourSpace, YuvKeepsGreysExactly)
{
    // In floating point 0.299v + 0.587v + 0.114v falls just below v for
    // many v; the conversion must not drop a grey by one.
    for (int v = 0; v < 256; ++v) {
        const RgbQuad yuv = RgbToYuv(Grey(v));
        EXPECT_EQ(yuv, MakeRgb(uint8_t(v), 128, 128)) << v;
        EXPECT_EQ(YuvToRgb(yuv), Grey(v)) << v;
    }
    EXPECT_EQ(RgbToYuv(MakeRgb(255, 0, 0)), MakeRgb(76, 85, 255)); // V clamps from 255.7
    // Neutral chroma of 128,128 gives back the grey itself.
    EXPECT_EQ(YiqToRgb(MakeRgb(100, 128, 128)), Grey(100));
    EXPECT_EQ(XyzToRgb(MakeRgb(0, 0, 0)), Grey(0));
}

TEST(Colorize, PaletteOrSelectedPixels)
{
    Raster img = Row({Grey(100), Grey(100)});
    test::Select(img, [](uint32_t x, uint32_t) { return x == 1; });
    // Hue 0 at saturation 255 turns grey 100 into 200,0,0 only at the selected pixel 1; on a
    // paletted image the palette entry changes instead.
    ASSERT_TRUE(Colorize(img, 0, 255));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(100), MakeRgb(200, 0, 0)}));
    Raster pal = test::Varied(1, 4, 2);
    pal.SetPaletteColor(0, 100, 100, 100);
    ASSERT_TRUE(Colorize(pal, 0, 255));
    EXPECT_EQ(pal.GetPaletteColor(0), MakeRgb(200, 0, 0));
}

TEST(ColorizeRGB, ShiftsClamp)
{
    Raster img = Row({MakeRgb(250, 10, 100)});
    // Each channel is shifted and clamped: 250 + 10 stops at 255, 10 - 20 stops at 0, and 100 + 5
    // gives 105.
    ASSERT_TRUE(ColorizeRGB(img, 10, -20, 5));
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{MakeRgb(255, 0, 105)}));
}

TEST(PseudoColors, OnlyPalettesChange)
{
    Raster img = Row({Grey(5), Grey(9)});
    // A 24-bit image is left alone.
    PseudoColors(img, 1.0f);
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(5), Grey(9)}));
    Raster pal = test::Varied(1, 3, 1);
    PseudoColors(pal, 1.0f);
    EXPECT_EQ(pal.GetPaletteColor(0), MakeRgb(232, 7, 7));
    EXPECT_EQ(pal.GetPaletteColor(1), MakeRgb(232, 7, 7)); // hue 255 wraps to the red end
    Raster one = test::Varied(8, 2, 1);
    one.SetPalette(one.GetPalette(), 1); // one entry: no division by zero
    PseudoColors(one, 1.0f);
    EXPECT_EQ(one.GetPaletteColor(0), MakeRgb(232, 7, 7));
}

TEST(ReplaceColors, LaterPairsWinAndALoneColourIsIgnored)
{
    Raster img = Row({Grey(1), Grey(2), Grey(3)});
    {
        // Pairs are (from, to), and a later pair for the same colour wins, so 1 becomes 8 rather
        // than 9, 2 becomes 7, and 3 has no pair.
        const std::vector<RgbQuad> pairs = {Grey(1), Grey(9), Grey(1), Grey(8), Grey(2), Grey(7)};
        ReplaceColors(img, pairs.data(), 6);
        EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(8), Grey(7), Grey(3)}));
    }
    // An odd count: the third colour has no partner and must not be read
    // as a pair (the array ends right after it).
    auto odd = std::make_unique<RgbQuad[]>(3);
    odd[0] = Grey(8), odd[1] = Grey(5), odd[2] = Grey(3);
    // Of three colours only 8 -> 5 forms a pair, so the lone 3 is skipped and the pixels holding 7
    // and 3 stay unchanged.
    ReplaceColors(img, odd.get(), 3);
    EXPECT_EQ(Colours(img), (std::vector<RgbQuad>{Grey(5), Grey(7), Grey(3)}));
}

} // namespace
} // namespace vex
