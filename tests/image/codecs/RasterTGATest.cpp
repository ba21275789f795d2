// Targa attribute bits and 5-bit channels: when the bits beside the colour
// are alpha, how narrow channels widen, and what the writer adds so that
// its own transparency reads back.

#include <cstring>
#include <optional>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/RasterTGA.h"

namespace vex {
namespace {

using test::Bytes;

// Builds the 18-byte header with its fields in file order: ID length 0, a colour map type of 1
// only when mapLength is nonzero, image type, map first index 0, map length and entry bits, both
// origins 0, size, bits per pixel and descriptor, with multi-byte values little-endian through
// Bytes. The descriptor's low four bits count attribute bits; every descriptor used here leaves
// the origin bits clear, so stored rows run from the bottom up.
Bytes Header(uint8_t imageType, uint16_t w, uint16_t h, uint8_t bits, uint8_t descriptor, uint16_t mapLength = 0,
             uint8_t mapBits = 0)
{
    Bytes b;
    b.u8(0).u8(mapLength ? 1 : 0).u8(imageType).u16(0).u16(mapLength).u8(mapBits);
    b.u16(0).u16(0).u16(w).u16(h).u8(bits).u8(descriptor);
    return b;
}

// Appends a version 2 extension area with the attributes type and the footer that finds it.
void AddExtension(Bytes& b, uint8_t attributesType)
{
    // The offset is taken before anything is appended, so the footer points at the extension's
    // first byte; pixels must be appended to b first so that the extension follows them.
    const uint32_t at = static_cast<uint32_t>(b.size());
    Bytes ext;
    // The size field 495 plus 492 zero bytes puts attributesType at offset 494, the last byte of
    // the area, which is where the writer test reads it back.
    ext.u16(495).zeros(492).u8(attributesType);
    b.raw(ext.v);
    // The footer is 26 bytes: the extension offset, a zero second offset, then the 17-character
    // signature and its terminating zero.
    b.u32(at).u32(0);
    for (const char* c = "TRUEVISION-XFILE."; *c; ++c) b.u8(static_cast<uint8_t>(*c));
    b.u8(0);
}

// Only success or failure comes back; the reason for a failure stays in out's last error, which
// callers print.
bool Decode(const std::vector<uint8_t>& bytes, Raster& out)
{
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, TypeTga);
}

// Two pixels let one case mix a set and a clear alpha, and wantAlpha0 and wantAlpha1 are read only
// when wantAlpha is true.
struct AlphaCase {
    const char* what;
    uint8_t imageType, bits, descriptor;
    std::optional<uint8_t> attributesType; // extension area, when present
    std::vector<uint8_t> pixels;           // two pixels
    bool wantAlpha;
    uint8_t wantAlpha0, wantAlpha1; // of the first and second pixel, when there is alpha
};

TEST(TgaAttributes, AlphaOnlyWhereTheFileSaysSo)
{
    // The table pins these rules. A 16-bit top bit counts as alpha only when the descriptor counts
    // one or the extension states type 3. If every counted bit or byte is zero, the picture has no
    // alpha unless type 3 is stated. Types 1 and 2 discard alpha even when it is set, and type 0
    // does not hide nonzero 32-bit values. In "some set", FF FF is 0xFFFF with the top bit set,
    // giving alpha 255, while 00 7C is 0x7C00, giving 0. The run-length packet 0x81 repeats the
    // next pixel twice.
    const AlphaCase cases[] = {
        // 16-bit colour: the top bit, counted by the descriptor or stated by the extension area.
        {"16-bit, bits counted, all clear", 2, 16, 0x01, {}, {0xFF, 0x7F, 0x00, 0x7C}, false, 0, 0},
        {"16-bit, bits counted, some set", 2, 16, 0x01, {}, {0xFF, 0xFF, 0x00, 0x7C}, true, 255, 0},
        {"16-bit, bits not counted", 2, 16, 0x00, {}, {0xFF, 0xFF, 0x00, 0x7C}, false, 0, 0},
        {"16-bit, stated alpha", 2, 16, 0x00, 3, {0xFF, 0xFF, 0x00, 0x7C}, true, 255, 0},
        {"16-bit, stated undefined", 2, 16, 0x01, 2, {0xFF, 0xFF, 0x00, 0x7C}, false, 0, 0},
        // 32-bit colour: the fourth byte.
        {"32-bit, all zero", 2, 32, 0x08, {}, {1, 2, 3, 0, 4, 5, 6, 0}, false, 0, 0},
        {"32-bit, all zero, stated alpha", 2, 32, 0x08, 3, {1, 2, 3, 0, 4, 5, 6, 0}, true, 0, 0},
        {"32-bit, values", 2, 32, 0x08, {}, {1, 2, 3, 0, 4, 5, 6, 200}, true, 0, 200},
        {"32-bit, type 0 over values", 2, 32, 0x00, 0, {1, 2, 3, 0, 4, 5, 6, 200}, true, 0, 200},
        {"32-bit, stated ignorable", 2, 32, 0x08, 1, {1, 2, 3, 9, 4, 5, 6, 200}, false, 0, 0},
        {"32-bit run-length, all zero", 10, 32, 0x08, {}, {0x81, 1, 2, 3, 0}, false, 0, 0},
        // Grey and alpha bytes.
        {"grey 16-bit, all zero", 3, 16, 0x08, {}, {50, 0, 60, 0}, false, 0, 0},
        {"grey 16-bit, values", 3, 16, 0x08, {}, {50, 0, 60, 90}, true, 0, 90},
    };
    for (const auto& c : cases) {
        // A 2x1 picture: header, then pixels, then the optional extension, so the extension's
        // offset is the end of the pixels.
        Bytes b = Header(c.imageType, 2, 1, c.bits, c.descriptor);
        b.raw(c.pixels);
        if (c.attributesType) AddExtension(b, *c.attributesType);
        Raster img;
        ASSERT_TRUE(Decode(b.v, img)) << c.what << ": " << img.GetLastError();
        ASSERT_EQ(img.AlphaIsValid(), c.wantAlpha) << c.what;
        // Alpha values are compared only where alpha is expected.
        if (!c.wantAlpha) continue;
        EXPECT_EQ(img.AlphaGet(0, 0), c.wantAlpha0) << c.what;
        EXPECT_EQ(img.AlphaGet(1, 0), c.wantAlpha1) << c.what;
    }
}

TEST(TgaAttributes, PremultipliedColourIsMadeStraight)
{
    // Pixel bytes are blue, green, red, alpha, and attributes type 4 marks premultiplied colour,
    // which the reader divides by alpha. Under alpha 128, red 100*255/128 ≈ 199.2 reads 199, green
    // 60 gives 119.5 and reads 120, and blue 40 gives 79.7 and reads 80. The alpha 255 pixel is
    // unchanged.
    Bytes b = Header(2, 2, 1, 32, 0x08);
    b.raw({40, 60, 100, 128, 40, 60, 100, 255});
    AddExtension(b, 4);
    Raster img;
    ASSERT_TRUE(Decode(b.v, img)) << img.GetLastError();
    ASSERT_TRUE(img.AlphaIsValid());
    EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(199, 120, 80, 128)) << "colour under alpha 128 is doubled";
    EXPECT_EQ(img.GetPixelColor(1, 0), MakeRgb(100, 60, 40, 255)) << "opaque colour stays";
    EXPECT_EQ(img.AlphaGet(0, 0), 128);
}

// A footer that points outside the file, or no extension area, states nothing.
TEST(TgaAttributes, DamagedFootersStateNothing)
{
    // Offset 0 means there is no extension area, 5 falls inside the header and 100000 lies beyond
    // the file. Each must be ignored, leaving the one counted bit clear in both pixels, so there
    // is no alpha and 0x7FFF still reads as white.
    for (uint32_t offset : {0u, 5u, 100000u}) {
        Bytes b = Header(2, 2, 1, 16, 0x01);
        b.raw({0xFF, 0x7F, 0x00, 0x7C});
        b.u32(offset).u32(0);
        for (const char* c = "TRUEVISION-XFILE."; *c; ++c) b.u8(static_cast<uint8_t>(*c));
        b.u8(0);
        Raster img;
        ASSERT_TRUE(Decode(b.v, img)) << "offset " << offset << ": " << img.GetLastError();
        EXPECT_FALSE(img.AlphaIsValid()) << "offset " << offset;
        EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(255, 255, 255)) << "offset " << offset;
    }
}

TEST(TgaChannels, FiveBitsWidenByRepeatingTheirTopBits)
{
    // Each 5-bit channel v widens to (v << 3) | (v >> 2). 0x3DEF holds 15 per channel, giving 120
    // | 3 = 123; 0x4210 holds 16, giving 128 | 4 = 132; 0x0421 holds 1, giving 8. Red sits in bits
    // 10 to 14 and blue in bits 0 to 4 at both depths, and with descriptor 0 bit 15 is never
    // alpha.
    struct Case {
        uint8_t bits;
        uint16_t pixel;
        RgbQuad want;
    } cases[] = {
        {16, 0x7FFF, MakeRgb(255, 255, 255)}, {15, 0x7FFF, MakeRgb(255, 255, 255)},
        {16, 0x0421, MakeRgb(8, 8, 8)},       {16, 0x3DEF, MakeRgb(123, 123, 123)},
        {16, 0x4210, MakeRgb(132, 132, 132)}, {15, 0x7C00, MakeRgb(255, 0, 0)},
        {15, 0x001F, MakeRgb(0, 0, 255)},     {16, 0x0000, MakeRgb(0, 0, 0)},
    };
    for (const auto& c : cases) {
        Bytes b = Header(2, 1, 1, c.bits, 0);
        b.u16(c.pixel);
        Raster img;
        ASSERT_TRUE(Decode(b.v, img)) << img.GetLastError();
        EXPECT_EQ(img.GetPixelColor(0, 0), c.want) << "bits " << int(c.bits) << " pixel " << c.pixel;
    }
}

TEST(TgaAttributes, ColourMapAlpha)
{
    struct Case {
        const char* what;
        uint8_t mapBits, descriptor;
        std::optional<uint8_t> attributesType;
        std::vector<uint8_t> entries; // two
        bool wantPaletteAlpha;
    } cases[] = {
        {"32-bit entries with alpha", 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 255}, true},
        {"32-bit entries all opaque", 32, 0, {}, {1, 2, 3, 255, 4, 5, 6, 255}, false},
        {"32-bit entries all clear", 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}, false},
        {"32-bit entries, stated undefined", 32, 0, 1, {1, 2, 3, 0, 4, 5, 6, 255}, false},
        {"16-bit entries, bit not counted", 16, 0, {}, {0x00, 0x7C, 0x1F, 0x80}, false},
        {"16-bit entries, stated alpha", 16, 0, 3, {0x00, 0x7C, 0x1F, 0x80}, true},
    };
    for (const auto& c : cases) {
        // Image type 1 takes two map entries of mapBits each, then the 8-bit indices 0 and 1. The
        // same alpha rules apply to map entries, so maps that are all opaque or all clear give no
        // palette alpha. The 16-bit entries 0x7C00 and 0x801F differ only in the top bit, which
        // counts only when type 3 is stated, giving reserved 0 and 255.
        Bytes b = Header(1, 2, 1, 8, c.descriptor, 2, c.mapBits);
        b.raw(c.entries).u8(0).u8(1);
        if (c.attributesType) AddExtension(b, *c.attributesType);
        Raster img;
        ASSERT_TRUE(Decode(b.v, img)) << c.what << ": " << img.GetLastError();
        // Palette alpha must be both enabled and valid.
        EXPECT_EQ(img.IsAlphaPaletteEnabled() && img.AlphaPaletteIsValid(), c.wantPaletteAlpha) << c.what;
        if (c.wantPaletteAlpha) {
            EXPECT_EQ(img.GetPaletteColor(0).reserved, 0) << c.what;
            EXPECT_EQ(img.GetPaletteColor(1).reserved, 255) << c.what;
        }
    }
}

// Every kind of transparency the picture holds is written as alpha, with the
// extension area that calls it alpha; even a wholly clear picture reads back.
TEST(TgaWriter, TransparencyReadsBack)
{
    // Palette entry i is (i, 0, 255 - i). Row 0 holds indices 0, 1 and 2, and row 1 is all index
    // 7, the transparent one, so alpha is 255 in row 0 and 0 in row 1.
    Raster keyed;
    ASSERT_TRUE(keyed.Create(3, 2, 8, TypeBmp));
    for (uint32_t i = 0; i < 256; ++i) keyed.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i), 0, uint8_t(255 - i));
    for (uint32_t x = 0; x < 3; ++x) {
        keyed.SetPixelIndex(x, 0, static_cast<uint8_t>(x));
        keyed.SetPixelIndex(x, 1, 7);
    }
    keyed.SetTransIndex(7);

    // Every alpha is 0, which a reader treats as no alpha, as in "32-bit, all zero", unless the
    // extension states type 3.
    Raster clear;
    ASSERT_TRUE(clear.Create(2, 2, 24, TypeBmp));
    clear.Clear(0x40);
    ASSERT_TRUE(clear.AlphaCreate());
    clear.AlphaSet(uint8_t{0});

    struct Case {
        const char* what;
        Raster* image;
        std::vector<uint8_t> wantAlpha; // bottom row first
    } cases[] = {{"transparent index", &keyed, {255, 255, 255, 0, 0, 0}}, {"wholly clear", &clear, {0, 0, 0, 0}}};
    for (const auto& c : cases) {
        const auto bytes = test::EncodeBytes(*c.image, TypeTga);
        ASSERT_FALSE(bytes.empty()) << c.what << ": " << c.image->GetLastError();
        // The header plus four bytes per pixel, with no run-length: the keyed 3x2 picture ends at
        // 18 + 24 = 42, followed by the 495-byte extension and the 26-byte footer.
        const uint64_t pixelsEnd = 18 + uint64_t{c.image->GetWidth()} * c.image->GetHeight() * 4;
        ASSERT_EQ(bytes.size(), pixelsEnd + 495 + 26) << c.what;
        // Byte 16 is bits per pixel, and it is 32 even for the 8-bit keyed source, so there is
        // room for alpha.
        EXPECT_EQ(bytes[16], 32) << c.what;
        EXPECT_EQ(bytes[pixelsEnd + 494], 3) << c.what << ": attributes type alpha";
        const uint8_t* foot = bytes.data() + bytes.size() - 26;
        // The footer's first four bytes, read little-endian, must equal the extension offset
        // pixelsEnd.
        EXPECT_EQ(uint64_t{foot[0] | foot[1] << 8 | foot[2] << 16 | uint32_t{foot[3]} << 24}, pixelsEnd) << c.what;
        // Comparing 18 bytes covers the signature and its terminating zero.
        EXPECT_EQ(std::memcmp(foot + 8, "TRUEVISION-XFILE.", 18), 0) << c.what;

        Raster back;
        ASSERT_TRUE(Decode(bytes, back)) << c.what << ": " << back.GetLastError();
        ASSERT_TRUE(back.AlphaIsValid()) << c.what;
        std::vector<uint8_t> alpha;
        for (uint32_t y = 0; y < back.GetHeight(); ++y)
            for (uint32_t x = 0; x < back.GetWidth(); ++x) alpha.push_back(back.AlphaGet(x, y));
        EXPECT_EQ(alpha, c.wantAlpha) << c.what;
        // Colour is compared without alpha, so the 0x40 grey under alpha 0 must come back too.
        for (uint32_t y = 0; y < back.GetHeight(); ++y)
            for (uint32_t x = 0; x < back.GetWidth(); ++x) {
                const RgbQuad have = back.GetPixelColor(x, y), want = c.image->GetPixelColor(x, y);
                EXPECT_EQ(MakeRgb(have.red, have.green, have.blue), MakeRgb(want.red, want.green, want.blue))
                    << c.what << " at " << x << "," << y;
            }
    }
}

// Pictures without transparency keep the plain layout: no footer.
TEST(TgaWriter, OpaquePicturesHaveNoFooter)
{
    Raster rgb;
    ASSERT_TRUE(rgb.Create(3, 2, 24, TypeBmp));
    rgb.Clear(0x80);
    // 18 header bytes plus 3 bytes for each of 6 pixels make 36: still 24 bits, uncompressed, with
    // no extension and no footer.
    EXPECT_EQ(test::EncodeBytes(rgb, TypeTga).size(), 18u + 3 * 2 * 3);
}

} // namespace
} // namespace vex
