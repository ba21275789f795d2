// Bitmap header versions beyond the 40-byte one: masks inside the header
// (52 and 56 bytes, versions 4 and 5), alpha masks, bit fields of any width,
// the stated palette length and the short OS/2 header.

#include <array>
#include <bit>
#include <climits>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/RasterBMP.h"

namespace vex {
namespace {

using test::Bytes;

// Describes one information header and its masks for Header; the defaults are a 40-byte header for
// a 2 x 1 picture at 32 bpp with bit-field compression (3), and a zero colours-used count.
struct Layout {
    uint32_t headerSize = 40;
    int32_t width = 2, height = 1;
    uint16_t bpp = 32;
    uint32_t compression = 3;
    std::array<uint32_t, 4> masks{}; // red, green, blue, alpha
    uint32_t clrUsed = 0;
};

// Information header, then the masks where a 40-byte header keeps them.
Bytes Header(const Layout& l)
{
    Bytes b;
    // Width and height go through uint32_t, so a negative top-down height is written in two's
    // complement: -2 is stored as 0xFFFFFFFE. The planes count is always 1.
    b.u32(l.headerSize).u32(static_cast<uint32_t>(l.width)).u32(static_cast<uint32_t>(l.height)).u16(1).u16(l.bpp);
    // Compression, a zero image size, 2835 for both resolutions, colours-used and a zero
    // important-colours count complete the 40 bytes: 4+4+4+2+2 plus six fields of 4.
    b.u32(l.compression).u32(0).u32(2835).u32(2835).u32(l.clrUsed).u32(0);
    if (l.headerSize >= 52) {
        // Headers of 52 bytes or more hold the masks themselves: 52 holds red, green and blue, and
        // 56 and larger also hold alpha. For example, 124 writes four masks, reaching 56 bytes.
        for (int i = 0; i < (l.headerSize >= 56 ? 4 : 3); ++i) b.u32(l.masks[i]);
        // Zero padding fills the header to its stated size: 108 gets 52 bytes and 124 gets 68. An
        // odd size such as 66 gets four masks and 10 zero bytes.
        b.zeros(l.headerSize - (l.headerSize >= 56 ? 56 : 52));
    } else if (l.compression == 3 || l.compression == 6) {
        // After a 40-byte header, masks follow only for compression 3 (three masks) or 6 (four,
        // adding alpha). Uncompressed and run-length layouts get none.
        for (int i = 0; i < (l.compression == 6 ? 4 : 3); ++i) b.u32(l.masks[i]);
    }
    return b;
}

// A file with the pixel offset filled in (0: none, the pixels follow).
std::vector<uint8_t> File(const Bytes& body, bool withOffset, uint32_t pixelsAt)
{
    Bytes b;
    // The 14-byte file header holds the signature, the total size, two reserved words and the
    // pixel offset. pixelsAt counts from the start of the body, so 14 is added. Zero leaves the
    // reader to find the pixels right after the header, masks and palette.
    b.u8('B').u8('M').u32(static_cast<uint32_t>(body.size() + 14)).u16(0).u16(0).u32(withOffset ? 14 + pixelsAt : 0);
    b.raw(body.v);
    return b.v;
}

bool Decode(const std::vector<uint8_t>& bytes, Raster& out)
{
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, TypeBmp);
}

// One decoding case: a layout, one row of two pixels, and the colour and alpha-plane state each
// pixel must read back with.
struct VersionCase {
    const char* what;
    Layout layout;
    std::vector<uint8_t> pixels; // two pixels, one row
    RgbQuad want0, want1;        // colours, fourth byte the alpha (0 without a plane)
    bool wantAlpha;
};

TEST(BmpVersions, MasksAndAlphaInEveryHeader)
{
    // With these masks the little-endian bytes 10, 20, 30, 128 form 0x801E140A, which gives red
    // 30, green 20, blue 10 and alpha 128.
    const std::array<uint32_t, 4> argb{0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    // Here the first byte is alpha: 128, 30, 20, 10 forms 0x0A141E80, which gives red 10, green
    // 20, blue 30 and alpha 128.
    const std::array<uint32_t, 4> rgba{0xFF000000, 0x00FF0000, 0x0000FF00, 0x000000FF};
    // The bytes 0xFF 0x7F form 0x7FFF: every colour field is 31 (read as 255) and alpha is 0. The
    // bytes 0x00 0xFC form 0xFC00: alpha 1 and red 31, so the result is pure red, opaque.
    const std::array<uint32_t, 4> a1r5g5b5{0x7C00, 0x03E0, 0x001F, 0x8000};
    // The bytes 0x21 0x83 form 0x8321: alpha 8, red 3, green 2, blue 1. Each 4-bit value is
    // widened times 17, giving 136, 51, 34 and 17.
    const std::array<uint32_t, 4> a4r4g4b4{0x0F00, 0x00F0, 0x000F, 0xF000};
    const std::vector<uint8_t> argbPixels{10, 20, 30, 128, 40, 50, 60, 255};
    const VersionCase cases[] = {
        {"version 5, 32-bit", {124, 2, 1, 32, 3, argb}, argbPixels, MakeRgb(30, 20, 10, 128),
         MakeRgb(60, 50, 40, 255), true},
        {"version 4, 32-bit", {108, 2, 1, 32, 3, argb}, argbPixels, MakeRgb(30, 20, 10, 128),
         MakeRgb(60, 50, 40, 255), true},
        {"56-byte header, 32-bit", {56, 2, 1, 32, 3, argb}, argbPixels, MakeRgb(30, 20, 10, 128),
         MakeRgb(60, 50, 40, 255), true},
        {"52-byte header: no alpha mask", {52, 2, 1, 32, 3, argb}, argbPixels, MakeRgb(30, 20, 10),
         MakeRgb(60, 50, 40), false},
        {"alpha bit fields after a 40-byte header", {40, 2, 1, 32, 6, rgba}, {128, 30, 20, 10, 255, 60, 50, 40},
         MakeRgb(10, 20, 30, 128), MakeRgb(40, 50, 60, 255), true},
        {"version 5, 16-bit, 1-bit alpha", {124, 2, 1, 16, 3, a1r5g5b5}, {0xFF, 0x7F, 0x00, 0xFC},
         MakeRgb(255, 255, 255, 0), MakeRgb(255, 0, 0, 255), true},
        {"version 5, 16-bit, 4-bit fields", {124, 2, 1, 16, 3, a4r4g4b4}, {0x21, 0x83, 0x0F, 0xF0},
         MakeRgb(51, 34, 17, 136), MakeRgb(0, 0, 255, 255), true},
        {"version 5, alpha 0 everywhere", {124, 2, 1, 32, 3, argb}, {10, 20, 30, 0, 40, 50, 60, 0},
         MakeRgb(30, 20, 10), MakeRgb(60, 50, 40), false},
        {"version 5 uncompressed: its masks describe nothing", {124, 2, 1, 32, 0, argb}, argbPixels,
         MakeRgb(30, 20, 10), MakeRgb(60, 50, 40), false},
        {"40-byte 32-bit: the fourth byte is unused", {40, 2, 1, 32, 0, {}}, argbPixels, MakeRgb(30, 20, 10),
         MakeRgb(60, 50, 40), false},
    };
    // Each case is read twice, once with the pixel offset pointing at the pixels and once with it
    // zero, so both ways of locating them must agree.
    for (const auto& c : cases) {
        for (bool withOffset : {true, false}) {
            Bytes body = Header(c.layout);
            // The pixels start right after the header and any masks written after it.
            const uint32_t at = static_cast<uint32_t>(body.size());
            body.raw(c.pixels);
            Raster img;
            const std::string what = std::string(c.what) + (withOffset ? "" : ", no pixel offset");
            ASSERT_TRUE(Decode(File(body, withOffset, at), img)) << what << ": " << img.GetLastError();
            // Every case reads back at 24 bpp, 16-bit sources included; alpha is kept in a
            // separate plane.
            EXPECT_EQ(img.GetBpp(), 24) << what;
            // This is an ASSERT, so a wrong alpha state stops the case before the colours are
            // compared.
            ASSERT_EQ(img.AlphaIsValid(), c.wantAlpha) << what;
            EXPECT_EQ(img.GetPixelColor(0, 0), c.want0) << what;
            EXPECT_EQ(img.GetPixelColor(1, 0), c.want1) << what;
        }
    }
}

// A field of n bits widens by repeating its bits: the largest value reads 255.
TEST(BmpVersions, FieldsOfAnyWidthReachFullScale)
{
    struct Case {
        uint32_t mask;
        uint32_t value; // in the field
        uint8_t want;
    } cases[] = {
        {0x1, 1, 255},          {0x3, 2, 170},        {0x7, 3, 109},         {0xF, 15, 255},
        {0x1F, 31, 255},        {0x1F, 1, 8},         {0x1F, 16, 132},       {0x3F, 63, 255},
        {0x3F, 32, 130},        {0xFF, 77, 77},       {0x3FF, 1023, 255},    {0x3FF, 512, 128},
        {0x7FF00000, 0x7FF, 255}, {0x1FFFF, 0x1FFFF, 255}, {0xFF000000, 0x80, 128},
    };
    // Each case writes a single 32-bit pixel whose only mask is red. The read value must be the
    // field's bits repeated: 3 in 3 bits is 011 011 01 = 109, 2 in 2 bits is 170, 1 in 5 bits is
    // 00001 000 = 8, and 512 in 10 bits keeps its top eight bits, 128.
    for (const auto& c : cases) {
        Layout l;
        l.width = 1;
        l.headerSize = 124;
        l.masks = {c.mask, 0, 0, 0};
        Bytes body = Header(l);
        const uint32_t at = static_cast<uint32_t>(body.size());
        // The value is shifted up to the mask's lowest set bit: for 0x7FF00000, countr_zero gives
        // 20.
        body.u32((c.value << std::countr_zero(c.mask)));
        Raster img;
        ASSERT_TRUE(Decode(File(body, true, at), img)) << img.GetLastError();
        EXPECT_EQ(img.GetPixelColor(0, 0).red, c.want) << "mask " << std::hex << c.mask << " value " << c.value;
    }
}

TEST(BmpVersions, TopDownAlphaFollowsTheRows)
{
    Layout l;
    l.headerSize = 108;
    l.width = 1;
    // A negative height stores rows top first. Row 0 of the Raster is the bottom, so the first
    // stored pixel must read back at y = 1.
    l.height = -2;
    l.masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
    Bytes body = Header(l);
    const uint32_t at = static_cast<uint32_t>(body.size());
    body.raw({1, 1, 1, 10, 2, 2, 2, 20}); // top row first
    Raster img;
    ASSERT_TRUE(Decode(File(body, true, at), img)) << img.GetLastError();
    EXPECT_EQ(img.GetPixelColor(0, 1), MakeRgb(1, 1, 1, 10));
    EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(2, 2, 2, 20));
}

// The colours-used count is the stored palette's length: without a pixel
// offset the pixels follow it, and the entries it leaves out are black.
TEST(BmpVersions, ColoursUsedIsThePaletteLength)
{
    for (uint32_t headerSize : {40u, 124u}) {
        Layout l;
        l.headerSize = headerSize;
        l.width = 4;
        l.bpp = 8;
        l.compression = 0;
        // Three palette entries (12 bytes) then four 8-bit indices, so a row is already a multiple
        // of four bytes and needs no padding. Without an offset, the reader must skip exactly 12
        // palette bytes to reach the pixels.
        l.clrUsed = 3;
        Bytes body = Header(l);
        body.raw({10, 10, 10, 0, 20, 20, 20, 0, 30, 30, 30, 0});
        body.raw({2, 1, 0, 2});
        Raster img;
        ASSERT_TRUE(Decode(File(body, false, 0), img)) << img.GetLastError();
        EXPECT_EQ(img.GetPixelIndex(0, 0), 2) << headerSize;
        EXPECT_EQ(img.GetPixelIndex(1, 0), 1) << headerSize;
        EXPECT_EQ(img.GetPaletteColor(2), MakeRgb(30, 30, 30)) << headerSize;
        // Entries 3 to 255 are absent from the file and must read as black.
        EXPECT_EQ(img.GetPaletteColor(3), MakeRgb(0, 0, 0)) << headerSize;
        EXPECT_EQ(img.GetPaletteColor(255), MakeRgb(0, 0, 0)) << headerSize;
    }
    // A colour picture may carry a palette too; its pixels come after it.
    Layout rgb;
    rgb.bpp = 24;
    rgb.width = 1;
    rgb.compression = 0;
    // A 24-bit picture with two palette entries: after 8 palette bytes comes the blue-green-red
    // pixel 1, 2, 3 and one padding byte, which reads back as (3, 2, 1).
    rgb.clrUsed = 2;
    Bytes body = Header(rgb);
    body.raw({9, 9, 9, 0, 8, 8, 8, 0}).raw({1, 2, 3, 0});
    Raster img;
    ASSERT_TRUE(Decode(File(body, false, 0), img)) << img.GetLastError();
    EXPECT_EQ(img.GetPixelColor(0, 0), MakeRgb(3, 2, 1));
}

TEST(BmpVersions, ShortOs2HeaderAndRunLengthInVersion4)
{
    // The 16-byte OS/2 header: 32-bit sides, planes and bit count; four-byte palette entries.
    Bytes os2;
    // Header size 16, width 2 and height 1 as 32-bit values, then planes 1 and 8 bpp; with no
    // colours-used field, all 256 entries follow.
    os2.u32(16).u32(2).u32(1).u16(1).u16(8);
    // Entry i stores blue i, green i and red 255 - i, so index 250 reads as (5, 250, 250).
    for (int i = 0; i < 256; ++i) os2.u8(i).u8(i).u8(255 - i).u8(0);
    os2.raw({5, 250, 0, 0});
    Raster a;
    ASSERT_TRUE(Decode(File(os2, false, 0), a)) << a.GetLastError();
    EXPECT_EQ(a.GetWidth(), 2u);
    EXPECT_EQ(a.GetPixelColor(1, 0), MakeRgb(5, 250, 250));

    Layout v4;
    v4.headerSize = 108;
    v4.width = 4;
    v4.bpp = 8;
    v4.compression = 1;
    Bytes rle = Header(v4);
    for (int i = 0; i < 256; ++i) rle.u8(i).u8(i).u8(i).u8(0);
    // A run of four pixels of index 77, then the escape 0, 1 that ends the bitmap.
    rle.raw({4, 77, 0, 1});
    Raster b;
    ASSERT_TRUE(Decode(File(rle, false, 0), b)) << b.GetLastError();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(b.GetPixelIndex(x, 0), 77) << "x " << x;
}

TEST(BmpVersions, Refusals)
{
    struct Case {
        const char* what;
        Layout layout;
        const char* want;
    } cases[] = {
        {"a gap in the alpha mask", {124, 1, 1, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xF0F00000}},
         "BMP bit fields not supported"},
        {"a gap after a 40-byte header", {40, 1, 1, 16, 3, {0x7C01, 0x03E0, 0x001E, 0}},
         "BMP bit fields not supported"},
        {"JPEG inside", {124, 1, 1, 0, 4, {}}, "compression type not supported"},
        {"PNG inside", {124, 1, 1, 0, 5, {}}, "compression type not supported"},
        {"bit fields on 24 bpp", {124, 1, 1, 24, 3, {}}, "unknown compression"},
        {"an unknown header size", {66, 1, 1, 24, 0, {}}, "Error reading BMP info"},
    };
    for (const auto& c : cases) {
        Bytes body = Header(c.layout);
        // Eight zero bytes follow the header, so each case has pixel data after the header.
        body.zeros(8);
        Raster img;
        EXPECT_FALSE(Decode(File(body, false, 0), img)) << c.what;
        EXPECT_STREQ(img.GetLastError(), c.want) << c.what;
    }
}

// Hostile headers: each is refused with a clear message or read within its
// bounds, never trusted for sizes.
TEST(BmpVersions, HostileHeaders)
{
    struct Case {
        const char* what;
        Layout layout;
        size_t pixelBytes;
        const char* want; // nullptr: reads
    } cases[] = {
        // Every mask all ones: odd, but each field is a run of bits.
        {"overlapping masks", {124, 2, 1, 32, 3, {~0u, ~0u, ~0u, ~0u}}, 8, nullptr},
        // Masks above a 16-bit pixel describe nothing of it.
        {"masks above 16 bits", {124, 2, 1, 16, 3, {0xF0000, 0xF00000, 0xF000000, 0xF0000000}}, 4, nullptr},
        {"the lowest height", {124, 2, INT32_MIN, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0}}, 8, "Error reading BMP info"},
        {"a palette length beyond the file", {40, 1, 1, 24, 0, {}, 0xFFFFFFFF}, 4, "BMP file is truncated"},
        {"pixels cut short", {108, 40, 40, 32, 3, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}}, 100, "BMP file is truncated"},
    };
    for (const auto& c : cases) {
        Bytes body = Header(c.layout);
        body.zeros(c.pixelBytes);
        Raster img;
        const bool ok = Decode(File(body, false, 0), img);
        // A null message means the header must decode successfully from its zero-filled pixels.
        if (!c.want) {
            EXPECT_TRUE(ok) << c.what << ": " << img.GetLastError();
            continue;
        }
        EXPECT_FALSE(ok) << c.what;
        EXPECT_STREQ(img.GetLastError(), c.want) << c.what;
    }
}

} // namespace
} // namespace vex
