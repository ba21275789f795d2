// PCX pictures of one bit: the header's colour map keeps their two colours.

#include <gtest/gtest.h>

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

TEST(PcxOneBit, TwoColoursAreWrittenAndReadBack)
{
    const RgbQuad blue = MakeRgb(0, 0, 255), red = MakeRgb(255, 0, 0), white = MakeRgb(255, 255, 255),
                  black = MakeRgb(0, 0, 0), cream = MakeRgb(250, 240, 200), navy = MakeRgb(0, 0, 90);
    struct Case {
        const char* what;
        RgbQuad zero, one;
        RgbQuad header0, header1; // the darker colour comes first
    } cases[] = {
        {"blue and red", blue, red, blue, red},
        {"red and blue", red, blue, blue, red},
        {"white and black", white, black, black, white},
        {"black and white", black, white, black, white},
        {"cream and navy", cream, navy, navy, cream},
    };
    for (const auto& c : cases) {
        Raster img = TwoColours(c.zero, c.one);
        const auto bytes = test::EncodeBytes(img, TypePcx);
        ASSERT_GE(bytes.size(), 128u) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(bytes[3], 1) << c.what;
        EXPECT_EQ(bytes[65], 1) << c.what;
        EXPECT_EQ(MakeRgb(bytes[16], bytes[17], bytes[18]), c.header0) << c.what;
        EXPECT_EQ(MakeRgb(bytes[19], bytes[20], bytes[21]), c.header1) << c.what;

        Raster back;
        MemoryStream s(bytes.data(), bytes.size());
        ASSERT_TRUE(back.Decode(&s, TypePcx)) << c.what << ": " << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), 1) << c.what;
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
