/*
 * Tests the PNG codec by building PNG files by hand and decoding them, and by saving Raster images
 * to a MemoryStream and reading them back. PngRecipe describes a small file; MakePng turns it into
 * the signature, CRC-checked chunks and one zlib-compressed IDAT of unfiltered rows, using Chunk
 * for each chunk. DecodePng and RoundTrip pass the bytes to Raster::Decode and Encode. The checks
 * cover bit depths, palettes, every kind of transparency, resolution from pHYs, error text for
 * damaged input, reduced-size previews through RasterPNG::SetMinimumSide, and refusals when
 * writing. Raster rows count from the bottom, so TopPixel and the pattern loops convert top-down
 * row numbers.
 */
#include <zlib.h>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/RasterPNG.h"

namespace vex {
namespace {

using test::Bytes;

// A PNG built from a short recipe: header fields, optional chunks and the raw
// rows (filter byte 0 is prepended to each).
struct PngRecipe {
    uint32_t width = 2, height = 2;
    int bitDepth = 8, colorType = 0;
    // MakePng splits these bytes evenly by height, so the size must be a multiple of it; a 2x2
    // 8-bit grey picture needs 4 bytes.
    std::vector<uint8_t> rows; // packed file rows, top row first, without filter bytes
    // An empty vector means the chunk is left out of the file.
    std::vector<uint8_t> plte, trns, bkgd;
    bool phys = false;
    uint32_t ppmX = 0, ppmY = 0;
    // In pHYs, unit 1 means pixels per metre and 0 means the unit is unknown.
    uint8_t physUnit = 1;
    // The count is taken off the finished file. 20 removes the 12-byte IEND chunk and the last 8
    // bytes of IDAT, which are its CRC and 4 bytes of compressed data.
    size_t cut = 0; // bytes dropped from the end
};

// Writes one chunk: a big-endian length, the four-letter type, the data, then a CRC-32. The CRC
// covers the type and the data but not the length.
void Chunk(Bytes& b, const char* type, const std::vector<uint8_t>& data)
{
    auto be32 = [&](uint32_t v) { b.u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); };
    be32(static_cast<uint32_t>(data.size()));
    // Exactly four bytes of the type are copied, so the type must be four characters long.
    std::vector<uint8_t> crcData(type, type + 4);
    crcData.insert(crcData.end(), data.begin(), data.end());
    b.raw(crcData);
    // Passing 0 as the first argument to crc32 starts a fresh checksum.
    be32(static_cast<uint32_t>(crc32(0, crcData.data(), static_cast<uInt>(crcData.size()))));
}

std::vector<uint8_t> MakePng(const PngRecipe& r)
{
    Bytes b;
    b.raw({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A});
    Bytes ihdr;
    auto be32 = [](Bytes& x, uint32_t v) { x.u8(v >> 24).u8(v >> 16).u8(v >> 8).u8(v); };
    be32(ihdr, r.width);
    be32(ihdr, r.height);
    // Compression, filter method and interlace are all 0, so the file is never interlaced.
    ihdr.u8(r.bitDepth).u8(r.colorType).u8(0).u8(0).u8(0);
    Chunk(b, "IHDR", ihdr.v);
    if (!r.plte.empty()) Chunk(b, "PLTE", r.plte);
    if (!r.trns.empty()) Chunk(b, "tRNS", r.trns);
    if (!r.bkgd.empty()) Chunk(b, "bKGD", r.bkgd);
    if (r.phys) {
        Bytes p;
        be32(p, r.ppmX);
        be32(p, r.ppmY);
        p.u8(r.physUnit);
        Chunk(b, "pHYs", p.v);
    }
    // In the RGB case, 12 bytes over 2 rows gives 6 bytes per row, which is two 3-byte pixels.
    const size_t rowBytes = r.rows.size() / r.height;
    std::vector<uint8_t> raw;
    for (uint32_t y = 0; y < r.height; ++y) {
        // Filter type 0 (None) stores each row exactly as given.
        raw.push_back(0);
        raw.insert(raw.end(), r.rows.begin() + y * rowBytes, r.rows.begin() + (y + 1) * rowBytes);
    }
    // compressBound gives room for the worst case. compress then shrinks size to the real length,
    // and resize trims the buffer to match.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    Chunk(b, "IDAT", z);
    Chunk(b, "IEND", {});
    b.v.resize(b.v.size() - r.cut);
    return b.v;
}

bool DecodePng(const std::vector<uint8_t>& bytes, Raster& out)
{
    // The stream reads from the caller's buffer. If decoding fails, the reason is left in
    // out.GetLastError().
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, TypePng);
}

bool RoundTrip(Raster& img, Raster& back)
{
    MemoryStream s;
    if (!img.Encode(&s, TypePng)) return false;
    // Encoding leaves the position at the end of the written data; moving back to offset 0 lets
    // Decode read from the first byte.
    s.Seek(0, 0);
    return back.Decode(&s, TypePng);
}

// Colour of pixel (x, y) counted from the top, with its alpha.
RgbQuad TopPixel(const Raster& img, uint32_t x, uint32_t yTop)
{
    // With 2 rows, yTop 0 maps to Raster row 1.
    return img.GetPixelColor(x, img.GetHeight() - 1 - yTop);
}

TEST(PngRoundTrip, EveryDepthKeepsPixelsPaletteAndResolution)
{
    struct Case {
        uint32_t bpp;
        bool alpha;
    } cases[] = {{1, false}, {4, false}, {8, false}, {24, false}, {24, true}, {8, true}};
    for (const auto& c : cases) {
        // At 1 and 4 bpp, widths 1, 7 and 33 give rows that end partway through a byte.
        for (uint32_t width : {1u, 7u, 33u}) {
            Raster img;
            ASSERT_TRUE(img.Create(width, 5, c.bpp, TypeBmp));
            img.SetXDPI(300);
            img.SetYDPI(72);
            // Each entry gets distinct values, so a mix-up of indexes shows as a colour difference
            // in RgbPixels.
            for (uint32_t i = 0; i < img.GetNumColors(); ++i)
                img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i ^ 0x5A));
            if (c.alpha) {
                ASSERT_TRUE(img.AlphaCreate());
            }
            for (uint32_t y = 0; y < 5; ++y)
                for (uint32_t x = 0; x < width; ++x) {
                    if (c.bpp <= 8) {
                        // The index wraps at the palette size. For example, at 4 bpp x=2 and y=1
                        // give 17 % 16 = 1.
                        img.SetPixelIndex(x, y, uint8_t((x * 7 + y * 3) % img.GetNumColors()));
                    } else {
                        img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 40 + y), uint8_t(y * 50), uint8_t(x * y * 9)));
                    }
                    if (c.alpha) img.AlphaSet(x, y, uint8_t(x * 50 + y));
                }
            Raster back;
            ASSERT_TRUE(RoundTrip(img, back)) << back.GetLastError();
            // Images with alpha are expected back at 24 bpp, including the 8 bpp case, whose
            // palette is expanded.
            const uint32_t wantBpp = c.alpha ? 24 : c.bpp;
            EXPECT_EQ(back.GetBpp(), wantBpp) << "bpp " << c.bpp;
            EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img)) << "bpp " << c.bpp << " width " << width;
            EXPECT_EQ(back.AlphaIsValid(), c.alpha);
            for (uint32_t y = 0; c.alpha && y < 5; ++y)
                for (uint32_t x = 0; x < width; ++x) EXPECT_EQ(back.AlphaGet(x, y), img.AlphaGet(x, y));
            // The two axes get different values, so swapping X and Y would fail the check.
            EXPECT_EQ(back.GetXDPI(), 300);
            EXPECT_EQ(back.GetYDPI(), 72);
            EXPECT_EQ(back.GetType(), uint32_t{TypePng});
        }
    }
}

// The file moves the transparent entry to index 0 (it holds a one-entry
// transparency chunk); the caller's image must not change while saving.
TEST(PngWriter, TransparentIndexGoesToEntryZeroOfTheFileOnly)
{
    Raster img;
    ASSERT_TRUE(img.Create(4, 2, 8, TypeBmp));
    for (int i = 0; i < 8; ++i) img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 30), 10, 20);
    for (uint32_t x = 0; x < 4; ++x) {
        // The pixel at x=2 uses index 5, which is the transparent entry.
        img.SetPixelIndex(x, 0, uint8_t(x + 3)); // 3, 4, 5, 6
        img.SetPixelIndex(x, 1, 0);
    }
    img.SetTransIndex(5);
    // A snapshot of the whole pixel buffer shows whether Encode altered the caller's image.
    const std::vector<uint8_t> before(img.GetDIB(), img.GetDIB() + img.GetSize());

    Raster back;
    ASSERT_TRUE(RoundTrip(img, back)) << back.GetLastError();
    EXPECT_EQ(img.GetTransIndex(), 5);
    EXPECT_EQ(std::vector<uint8_t>(img.GetDIB(), img.GetDIB() + img.GetSize()), before);
    EXPECT_EQ(back.GetTransIndex(), 0);
    EXPECT_EQ(back.GetPaletteColor(0), img.GetPaletteColor(5));
    // Entries 0 and 5 are swapped in the file. The transparent pixel now reads index 0, and row 1,
    // which held index 0, reads 5.
    EXPECT_EQ(back.GetPixelIndex(2, 0), 0);
    EXPECT_EQ(back.GetPixelIndex(0, 1), 5);
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img));
}

// Transparency of every kind survives a read and a save again instead of
// being blended into a background.
TEST(PngReader, TransparencyIsKeptNotComposited)
{
    // Grey + alpha, 8 bits: grey pixels with an alpha plane.
    {
        PngRecipe r;
        r.colorType = 4;
        // Each pixel is a grey byte followed by an alpha byte. The top row is (10, alpha 0) and
        // (20, alpha 128).
        r.rows = {10, 0, 20, 128, 30, 255, 40, 64};
        Raster img;
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), 8);
        ASSERT_TRUE(img.AlphaIsValid());
        EXPECT_EQ(TopPixel(img, 0, 0), MakeRgb(10, 10, 10, 0));
        EXPECT_EQ(TopPixel(img, 1, 0), MakeRgb(20, 20, 20, 128));
        EXPECT_EQ(TopPixel(img, 1, 1), MakeRgb(40, 40, 40, 64));
        Raster again;
        ASSERT_TRUE(RoundTrip(img, again));
        EXPECT_EQ(TopPixel(again, 1, 0), MakeRgb(20, 20, 20, 128));
        // An alpha of 0 survives saving again instead of becoming opaque.
        EXPECT_EQ(TopPixel(again, 0, 0).reserved, 0);
    }
    // Grey with a key grey: the key becomes the transparent index.
    {
        PngRecipe r;
        r.rows = {7, 8, 9, 7};
        // For grey images, tRNS holds one 16-bit big-endian sample, so {0, 7} keys grey 7.
        r.trns = {0, 7};
        Raster img;
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        // In 8-bit grey the palette index equals the grey level, so the key becomes index 7.
        EXPECT_EQ(img.GetTransIndex(), 7);
        // Row 1 is the top row, whose first pixel is 7.
        EXPECT_TRUE(img.IsTransparent(0, 1));
        EXPECT_FALSE(img.IsTransparent(1, 1));
    }
    // RGB with a key colour: a colour-keyed 24 bpp image, written back as alpha.
    {
        PngRecipe r;
        r.colorType = 2;
        r.rows = {1, 2, 3, 9, 9, 9, 9, 9, 9, 1, 2, 3};
        // For RGB, tRNS holds three 16-bit samples, here the key colour (1, 2, 3).
        r.trns = {0, 1, 0, 2, 0, 3};
        Raster img;
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        // On 24 bpp images, index 0 marks that a key is set, and GetTransColor holds the key
        // itself.
        EXPECT_EQ(img.GetTransIndex(), 0);
        EXPECT_EQ(img.GetTransColor(), MakeRgb(1, 2, 3));
        EXPECT_TRUE(img.IsTransparent(0, 1));
        Raster again;
        ASSERT_TRUE(RoundTrip(img, again));
        ASSERT_TRUE(again.AlphaIsValid());
        // On saving, pixels matching the key get alpha 0 and all others get 255.
        EXPECT_EQ(TopPixel(again, 0, 0).reserved, 0);
        EXPECT_EQ(TopPixel(again, 1, 0).reserved, 255);
    }
    // Palette with one fully transparent entry: the transparent index.
    // Palette with several entries: palette alpha, missing entries opaque.
    {
        PngRecipe r;
        r.colorType = 3;
        r.rows = {0, 1, 2, 1};
        r.plte = {255, 0, 0, 0, 255, 0, 0, 0, 255};
        // A one-byte tRNS makes entry 0 fully transparent; entries it does not list count as
        // opaque.
        r.trns = {0};
        Raster img;
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        EXPECT_EQ(img.GetTransIndex(), 0);
        EXPECT_FALSE(img.IsAlphaPaletteEnabled());
        r.trns = {255, 0}; // one transparent entry among opaque ones: a key index
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        EXPECT_EQ(img.GetTransIndex(), 1);
        EXPECT_FALSE(img.IsAlphaPaletteEnabled());
        // Entry 1 is only partly transparent, so no single key index works. The palette alpha is
        // used instead, and entry 2, missing from tRNS, gets 255.
        r.trns = {0, 100};
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        EXPECT_EQ(img.GetTransIndex(), -1);
        EXPECT_TRUE(img.IsAlphaPaletteEnabled());
        EXPECT_EQ(img.GetPaletteColor(1).reserved, 100);
        EXPECT_EQ(img.GetPaletteColor(2).reserved, 255);
        Raster again;
        ASSERT_TRUE(RoundTrip(img, again));
        EXPECT_TRUE(again.IsAlphaPaletteEnabled());
        EXPECT_EQ(again.GetPaletteColor(1).reserved, 100);
        EXPECT_EQ(again.GetPaletteColor(0).reserved, 0);
    }
}

TEST(PngReader, DepthsAndGreyPalettes)
{
    // 16-bit grey reads as 8 bpp grey (high bytes).
    PngRecipe g16;
    g16.bitDepth = 16;
    // Samples are big-endian 16-bit. Pixel (1,0) is 0xABCD, and the reader keeps the high byte
    // 0xAB.
    g16.rows = {0x12, 0x34, 0xAB, 0xCD, 0, 0, 0xFF, 0xFF};
    Raster img;
    ASSERT_TRUE(DecodePng(MakePng(g16), img)) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), 8);
    EXPECT_TRUE(img.IsGrayScale());
    EXPECT_EQ(TopPixel(img, 1, 0), MakeRgb(0xAB, 0xAB, 0xAB));

    // 2-bit grey widens to 4 bpp with the entries 0, 85, 170, 255.
    PngRecipe g2;
    g2.bitDepth = 2;
    g2.width = 4;
    g2.height = 1;
    g2.rows = {0x1B}; // 0, 1, 2, 3
    ASSERT_TRUE(DecodePng(MakePng(g2), img)) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), 4);
    // The entries step by 85 because 255 / 3 = 85.
    for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(TopPixel(img, x, 0), MakeRgb(uint8_t(85 * x), uint8_t(85 * x), uint8_t(85 * x)));

    // 16-bit grey + alpha becomes 24 bpp with an alpha plane.
    PngRecipe ga16;
    ga16.bitDepth = 16;
    ga16.colorType = 4;
    ga16.width = 1;
    ga16.height = 1;
    // One pixel: grey 0x8000 and alpha 0x4000, which keep their high bytes 0x80 and 0x40.
    ga16.rows = {0x80, 0, 0x40, 0};
    ASSERT_TRUE(DecodePng(MakePng(ga16), img)) << img.GetLastError();
    EXPECT_EQ(img.GetBpp(), 24);
    EXPECT_EQ(TopPixel(img, 0, 0), MakeRgb(0x80, 0x80, 0x80, 0x40));
}

TEST(PngReader, ResolutionFromThePhysicalChunkOr96)
{
    struct Case {
        bool phys;
        uint32_t ppm;
        uint8_t unit;
        int32_t wantDpi;
    } cases[] = {{false, 0, 0, 96}, {true, 3780, 1, 96}, {true, 11811, 1, 300}, {true, 72, 0, 72}};
    for (const auto& c : cases) {
        PngRecipe r;
        r.rows = {1, 2, 3, 4};
        r.phys = c.phys;
        r.ppmX = r.ppmY = c.ppm;
        r.physUnit = c.unit;
        Raster img;
        ASSERT_TRUE(DecodePng(MakePng(r), img)) << img.GetLastError();
        EXPECT_EQ(img.GetXDPI(), c.wantDpi) << "have " << img.GetXDPI() << " want " << c.wantDpi;
        EXPECT_EQ(img.GetYDPI(), c.wantDpi);
    }
}

TEST(PngReader, DamagedFilesFailWithTheLibraryTextAndLeaveTheImage)
{
    PngRecipe r;
    r.rows = {1, 2, 3, 4};
    std::vector<uint8_t> badCrc = MakePng(r);
    // The 8-byte signature, 4-byte length, 4-byte type and 13 bytes of IHDR data put the first CRC
    // byte at offset 29.
    badCrc[29] ^= 0xFF; // inside the header chunk's checksum
    std::vector<uint8_t> notPng = MakePng(r);
    // Changing 'P' breaks the signature.
    notPng[1] = 'Q';
    r.cut = 20; // the data stops inside the compressed rows
    struct Case {
        std::vector<uint8_t> bytes;
        const char* want;
    } cases[] = {{MakePng(r), "Read Error"}, {badCrc, "IHDR: CRC error"}, {notPng, "Not a PNG file"}, {{}, "Read Error"}};
    for (const auto& c : cases) {
        Raster img;
        // After each failure, the earlier 3x3 24 bpp image must keep its width and type.
        ASSERT_TRUE(img.Create(3, 3, 24, TypeBmp));
        EXPECT_FALSE(DecodePng(c.bytes, img));
        EXPECT_STREQ(img.GetLastError(), c.want);
        EXPECT_EQ(img.GetWidth(), 3u);
        EXPECT_EQ(img.GetType(), uint32_t{TypeBmp});
    }
}

// Previews keep every n-th pixel of every n-th row as the rows come: the
// largest whole step whose sides stay at least the minimum. Pictures with
// packed samples, interlaced ones and small ones are read whole.
TEST(PngReader, ReducedDecodeKeepsEveryNthPixelOfEveryNthRow)
{
    const uint32_t w = 100, h = 70;
    const auto pattern = [](uint32_t x, uint32_t y) { return MakeRgb(uint8_t(x * 2), uint8_t(y * 3), uint8_t(x ^ y)); };
    Raster rgb;
    ASSERT_TRUE(rgb.Create(w, h, 24));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) rgb.SetPixelColor(x, h - 1 - y, pattern(x, y));
    Raster rgba(rgb);
    ASSERT_TRUE(rgba.AlphaCreate());
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) rgba.AlphaSet(x, h - 1 - y, uint8_t(x + y));
    Raster indexed(rgb);
    // The three files are RGB, RGB with an alpha plane, and 8-bit indexed.
    ASSERT_TRUE(indexed.DecreaseBpp(8, false));
    const std::vector<uint8_t> files[] = {test::EncodeBytes(rgb, TypePng), test::EncodeBytes(rgba, TypePng),
                                          test::EncodeBytes(indexed, TypePng)};
    struct Case {
        uint32_t minSide, step;
    } cases[] = {{0, 1}, {32, 2}, {23, 3}, {70, 1}, {500, 1}};
    for (const std::vector<uint8_t>& file : files) {
        Raster whole;
        ASSERT_TRUE(DecodePng(file, whole));
        for (const Case& c : cases) {
            RasterPNG png;
            png.SetMinimumSide(c.minSide);
            MemoryStream s(file.data(), file.size());
            ASSERT_TRUE(png.DecodeStream(&s)) << png.GetLastError();
            // Sides round up, so the last kept column at step 3 is 33×3 = 99.
            ASSERT_EQ(png.GetWidth(), (w + c.step - 1) / c.step) << "minimum side " << c.minSide;
            ASSERT_EQ(png.GetHeight(), (h + c.step - 1) / c.step) << "minimum side " << c.minSide;
            EXPECT_EQ(png.GetBpp(), whole.GetBpp());
            EXPECT_EQ(png.AlphaIsValid(), whole.AlphaIsValid());
            bool same = true;
            for (uint32_t y = 0; y < png.GetHeight() && same; ++y)
                for (uint32_t x = 0; x < png.GetWidth() && same; ++x) {
                    // Preview pixel (x,y) must equal pixel (x×step, y×step) of the full decode,
                    // both counted from the top.
                    const RgbQuad got = TopPixel(png, x, y), want = TopPixel(whole, x * c.step, y * c.step);
                    same = got.red == want.red && got.green == want.green && got.blue == want.blue &&
                           (!png.AlphaIsValid() || png.AlphaGet(x, png.GetHeight() - 1 - y) ==
                                                       whole.AlphaGet(x * c.step, h - 1 - y * c.step));
                    EXPECT_TRUE(same) << "pixel " << x << "," << y << " minimum side " << c.minSide;
                }
        }
    }
    // Four bits a sample: read whole.
    Raster packed(rgb);
    // Four bits per sample packs two pixels into a byte, so the file is read whole and the width
    // stays 100.
    ASSERT_TRUE(packed.DecreaseBpp(4, false));
    const std::vector<uint8_t> file = test::EncodeBytes(packed, TypePng);
    RasterPNG png;
    png.SetMinimumSide(10);
    MemoryStream s(file.data(), file.size());
    ASSERT_TRUE(png.DecodeStream(&s));
    EXPECT_EQ(png.GetWidth(), w);
    // Cut short: the reduced decode fails as the full one does.
    const std::vector<uint8_t> cut(files[0].begin(), files[0].begin() + long(files[0].size() / 2));
    RasterPNG broken;
    broken.SetMinimumSide(10);
    MemoryStream c(cut.data(), cut.size());
    EXPECT_FALSE(broken.DecodeStream(&c));
}

TEST(PngWriter, RefusalsAndStreamFailures)
{
    // This Raster was never created, so it has no pixels to write.
    Raster empty;
    MemoryStream s;
    EXPECT_FALSE(empty.Encode(&s, TypePng));
    EXPECT_STREQ(empty.GetLastError(), "null image!!!");

    Raster img;
    ASSERT_TRUE(img.Create(4, 4, 24, TypeBmp));
    EXPECT_FALSE(img.Encode(static_cast<ByteStream*>(nullptr), TypePng));
    EXPECT_STREQ(img.GetLastError(), "null file handler");

    uint8_t none = 0;
    // The stream has zero length over a const buffer, so nothing can be written to it.
    MemoryStream readOnly(static_cast<const uint8_t*>(&none), 0);
    EXPECT_FALSE(img.Encode(&readOnly, TypePng));
    EXPECT_STREQ(img.GetLastError(), "Write Error");
}

} // namespace
} // namespace vex
