// PCX pictures of one bit: black and white in one bit, any other two
// colours in eight bits with the palette at the end; reading the header's map.

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/RasterPCX.h"

namespace vex {
namespace {

using test::Bytes;

Raster TwoColours(RgbQuad zero, RgbQuad one)
{
    Raster img;
    img.Create(10, 2, 1, TypeBmp);
    img.SetPaletteColor(0, zero);
    img.SetPaletteColor(1, one);
    for (uint32_t x = 0; x < 10; ++x) {
        img.SetPixelIndex(x, 0, x % 3 == 0);
        img.SetPixelIndex(x, 1, x < 4);
    }
    return img;
}

// Black and white stay one bit (the darker colour at 0, as readers that
// ignore the header's colours show it); any other two colours are written
// with 8 bits and the palette at the end, which every reader shows.
TEST(PcxOneBit, TwoColoursAreWrittenAndReadBack)
{
    const RgbQuad blue = MakeRgb(0, 0, 255), red = MakeRgb(255, 0, 0), white = MakeRgb(255, 255, 255),
                  black = MakeRgb(0, 0, 0), cream = MakeRgb(250, 240, 200), navy = MakeRgb(0, 0, 90);
    struct Case {
        const char* what;
        RgbQuad zero, one;
        int bits; // per pixel in the file
    } cases[] = {
        {"blue and red", blue, red, 8},
        {"red and blue", red, blue, 8},
        {"white and black", white, black, 1},
        {"black and white", black, white, 1},
        {"cream and navy", cream, navy, 8},
    };
    for (const auto& c : cases) {
        Raster img = TwoColours(c.zero, c.one);
        const auto bytes = test::EncodeBytes(img, TypePcx);
        ASSERT_GE(bytes.size(), 128u) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(bytes[3], c.bits) << c.what;
        EXPECT_EQ(bytes[65], 1) << c.what;
        if (c.bits == 1) {
            EXPECT_EQ(MakeRgb(bytes[16], bytes[17], bytes[18]), black) << c.what;
            EXPECT_EQ(MakeRgb(bytes[19], bytes[20], bytes[21]), white) << c.what;
        } else {
            // The 256-colour map ends the file: the marker, then the two colours.
            ASSERT_GT(bytes.size(), 128u + 769u) << c.what;
            const size_t map = bytes.size() - 768;
            EXPECT_EQ(bytes[map - 1], 12) << c.what;
            EXPECT_EQ(MakeRgb(bytes[map], bytes[map + 1], bytes[map + 2]), c.zero) << c.what;
            EXPECT_EQ(MakeRgb(bytes[map + 3], bytes[map + 4], bytes[map + 5]), c.one) << c.what;
        }

        Raster back;
        MemoryStream s(bytes.data(), bytes.size());
        ASSERT_TRUE(back.Decode(&s, TypePcx)) << c.what << ": " << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), uint32_t(c.bits)) << c.what;
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img)) << c.what;
    }
}

// Files whose header gives one colour twice (Pillow writes zeros there) read
// black and white; two different colours are the picture's.
TEST(PcxOneBit, HeaderColoursWhenTheyDiffer)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> header; // entries 0 and 1, red-green-blue
        RgbQuad want0, want1;
    } cases[] = {
        {"zeros", {0, 0, 0, 0, 0, 0}, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
        {"the same grey twice", {90, 90, 90, 90, 90, 90}, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
        {"black and white", {0, 0, 0, 255, 255, 255}, MakeRgb(0, 0, 0), MakeRgb(255, 255, 255)},
        {"green and yellow", {0, 128, 0, 255, 255, 0}, MakeRgb(0, 128, 0), MakeRgb(255, 255, 0)},
    };
    for (const auto& c : cases) {
        Bytes b;
        b.u8(10).u8(5).u8(1).u8(1).u16(0).u16(0).u16(7).u16(0).u16(72).u16(72).raw(c.header).zeros(42);
        b.u8(0).u8(1).u16(2).u16(1).zeros(58);
        b.u8(0x0F).u8(0);
        Raster img;
        MemoryStream s(b.v.data(), b.v.size());
        ASSERT_TRUE(img.Decode(&s, TypePcx)) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(img.GetPixelColor(0, 0), c.want0) << c.what;
        EXPECT_EQ(img.GetPixelColor(7, 0), c.want1) << c.what;
    }
}

} // namespace
} // namespace vex
