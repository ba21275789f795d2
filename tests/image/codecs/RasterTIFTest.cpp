/*
 * Exercises the TIFF codec through Raster's Encode and Decode on in-memory streams, in both
 * directions. Round trips compare RgbPixels and alpha, while Tag reopens a written file with
 * libtiff through TiffClient to check the compression, photometric and predictor the writer chose.
 * Reader tests build their input with MakeTiff, whose callback sets tags and writes scanlines or
 * tiles into a TIFF handle, usually starting from GreyTags. Pattern supplies deterministic palette
 * or colour pictures, and DecodeBytes sets the frame before each decode because the frame picks
 * the page read.
 */
#include <functional>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/tiff/RasterTIF.h"
#include "image/codecs/tiff/TiffClient.h"
#include "tests/image/codecs/TiffFixtures.h"

namespace vex {
namespace {

// A failed encode yields an empty vector, which then fails to decode; the bytes are copied out so
// they outlive the stream.
std::vector<uint8_t> EncodeBytes(Raster& img)
{
    MemoryStream s;
    if (!img.Encode(&s, TypeTif)) return {};
    return std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.Size());
}

// The frame must be set before Decode because it picks the page read; 0 is the first page.
bool DecodeBytes(const std::vector<uint8_t>& bytes, Raster& out, int frame = 0)
{
    MemoryStream s(bytes.data(), bytes.size());
    out.SetFrame(frame);
    return out.Decode(&s, TypeTif);
}

using test::MakeTiff;

// Sets the fields of a one-sample, contiguous page. The photometric can be palette or CIE L*a*b*,
// and callers may set fields again afterwards, as the separate-planes test does.
void GreyTags(TIFF* tif, uint32_t w, uint32_t h, uint16_t bits, uint16_t photometric = PHOTOMETRIC_MINISBLACK)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

// Tags of the first directory of a file we wrote.
template <class T>
T Tag(const std::vector<uint8_t>& file, ttag_t tag, T fallback)
{
    // The stream must outlive the handle, which is closed before returning. The fallback stays
    // when the file does not open or the field is not read, so a file without a predictor reads as
    // PREDICTOR_NONE. T must match the type libtiff writes for the tag.
    MemoryStream s(file.data(), file.size());
    TiffClient client;
    client.stream = &s;
    TIFF* tif = OpenTiffClient(client, "r");
    T value = fallback;
    if (tif) {
        TIFFGetField(tif, tag, &value);
        TIFFClose(tif);
    }
    return value;
}

// Up to 8 bpp, entry i gets (i*37, 255 - i, i*3) wrapped to a byte, and pixel (x, y) gets index
// (x*3 + y*5) mod the colour count, so at 4 bpp pixel (2, 1) is 11. Deeper pictures get a wrapped
// colour ramp. The default 13x7 leaves 1- and 4-bit rows ending part-way through a byte.
Raster Pattern(uint32_t bpp, uint32_t w = 13, uint32_t h = 7)
{
    Raster img;
    img.Create(w, h, bpp, TypeTif);
    if (bpp <= 8) {
        for (uint32_t i = 0; i < img.GetNumColors(); ++i)
            img.SetPaletteColor(uint8_t(i), uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 3));
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (bpp <= 8) img.SetPixelIndex(x, y, uint8_t((x * 3 + y * 5) % img.GetNumColors()));
            else img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 19), uint8_t(y * 31), uint8_t(x * y)));
        }
    return img;
}

TEST(TifRoundTrip, EveryDepthComesBackExactlyWithLosslessCompression)
{
    // Option 0 leaves the compression to the writer's default, and the others force one. Each case
    // checks that depth, RGB, alpha presence and 300 DPI survive exactly.
    struct Case { uint32_t bpp; bool alpha; uint32_t option; } cases[] = {
        {1, false, 0}, {4, false, 0}, {8, false, 0}, {8, true, 0}, {24, false, COMPRESSION_LZW},
        {24, true, COMPRESSION_ADOBE_DEFLATE}, {24, false, COMPRESSION_NONE}, {8, false, COMPRESSION_LZW},
    };
    for (const auto& c : cases) {
        Raster img = Pattern(c.bpp);
        // White at index 0 and black at 1 is the bilevel layout, which must come back at 1 bpp.
        if (c.bpp == 1) {
            img.SetPaletteColor(0, 255, 255, 255);
            img.SetPaletteColor(1, 0, 0, 0);
        }
        if (c.alpha) {
            img.AlphaCreate();
            // x*20 + y is at most 246 in a 13x7 picture and unique per pixel; (5, 3) holds 103.
            for (uint32_t y = 0; y < img.GetHeight(); ++y)
                for (uint32_t x = 0; x < img.GetWidth(); ++x) img.AlphaSet(x, y, uint8_t(x * 20 + y));
        }
        img.SetCodecOption(c.option);
        img.SetXDPI(300);
        Raster back;
        ASSERT_TRUE(DecodeBytes(EncodeBytes(img), back)) << "bpp " << c.bpp << ": " << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), c.bpp);
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img)) << "bpp " << c.bpp << " option " << c.option;
        EXPECT_EQ(back.AlphaIsValid(), c.alpha);
        if (c.alpha) {
            EXPECT_EQ(back.AlphaGet(5, 3), img.AlphaGet(5, 3));
        }
        EXPECT_EQ(back.GetXDPI(), 300);
    }
}

TEST(TifRoundTrip, DefaultColourCompressionIsJpegWithinTolerance)
{
    Raster img;
    img.Create(32, 16, 24, TypeTif);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 32; ++x) img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 8), uint8_t(y * 16), 90));
    // A JPEG quality makes JPEG the default colour compression. It is lossy, so each channel may
    // differ by up to 8.
    img.SetJpegQuality(95);
    const auto file = EncodeBytes(img);
    EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_COMPRESSION, 0), COMPRESSION_JPEG);
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back));
    const auto a = test::RgbPixels(back), b = test::RgbPixels(img);
    int worst = 0;
    for (size_t i = 0; i < a.size(); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    EXPECT_LE(worst, 8);
}

// The black-and-white swap happens on a private copy: the caller's palette,
// pixels and transparent index stay as they were.
TEST(TifWriter, BlackFirstBilevelIsWrittenMinIsWhiteWithoutTouchingTheImage)
{
    Raster img = Pattern(1);
    img.SetPaletteColor(0, 0, 0, 0);
    img.SetPaletteColor(1, 255, 255, 255);
    // Black is at index 0, white at 1, and index 1 is transparent. A min-is-white file stores
    // white as 0, so the bits must be inverted; the DIB bytes captured before encoding show that
    // this happened on a copy.
    img.SetTransIndex(1);
    const std::vector<uint8_t> before(img.GetDIB(), img.GetDIB() + img.GetSize());
    const auto file = EncodeBytes(img);
    EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_PHOTOMETRIC, 99), PHOTOMETRIC_MINISWHITE);
    EXPECT_EQ(std::vector<uint8_t>(img.GetDIB(), img.GetDIB() + img.GetSize()), before);
    EXPECT_EQ(img.GetTransIndex(), 1);
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back));
    // Read back, index 0 is white, yet RGB still matches the original because the inverted bits
    // give the same colours.
    EXPECT_EQ(back.GetPaletteColor(0), MakeRgb(255, 255, 255));
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img));
}

// What the writer does unless told otherwise: every depth comes back exactly
// and other readers see the same picture; only a JPEG quality asked for
// makes colour pages lossy, and never pages with alpha.
TEST(TifWriter, DefaultsAreLosslessUnlessAQualityIsAskedFor)
{
    // Expected compression and predictor per depth. Alpha keeps colour pages lossless even when a
    // quality is asked for.
    struct Case {
        const char* what;
        uint32_t bpp;
        bool alpha, quality;
        uint16_t compression, predictor;
    } cases[] = {
        {"bilevel", 1, false, false, COMPRESSION_CCITTFAX4, PREDICTOR_NONE},
        {"16 colours", 4, false, false, COMPRESSION_NONE, PREDICTOR_NONE},
        {"256 colours", 8, false, false, COMPRESSION_PACKBITS, PREDICTOR_NONE},
        {"true colour", 24, false, false, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
        {"true colour and alpha", 24, true, false, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
        {"true colour and alpha, quality asked for", 24, true, true, COMPRESSION_ADOBE_DEFLATE, PREDICTOR_HORIZONTAL},
        {"true colour, quality asked for", 24, false, true, COMPRESSION_JPEG, PREDICTOR_NONE},
    };
    for (const auto& c : cases) {
        Raster img = Pattern(c.bpp);
        if (c.bpp == 1) {
            img.SetPaletteColor(0, 0, 0, 0);
            img.SetPaletteColor(1, 255, 255, 255);
        }
        if (c.alpha) {
            img.AlphaCreate();
            for (uint32_t y = 0; y < img.GetHeight(); ++y)
                for (uint32_t x = 0; x < img.GetWidth(); ++x) img.AlphaSet(x, y, uint8_t(x * 20 + y));
        }
        if (c.quality) img.SetJpegQuality(90);
        const auto file = EncodeBytes(img);
        // The predictor fallback is PREDICTOR_NONE, so files without the tag compare as none.
        EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_COMPRESSION, 0), c.compression) << c.what;
        EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_PREDICTOR, PREDICTOR_NONE), c.predictor) << c.what;
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back)) << c.what << ": " << back.GetLastError();
        // JPEG pages are lossy, so only their tags are checked.
        if (c.compression == COMPRESSION_JPEG) continue;
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img)) << c.what;
        EXPECT_EQ(back.AlphaIsValid(), c.alpha) << c.what;
        if (c.alpha) {
            EXPECT_EQ(back.AlphaGet(5, 3), img.AlphaGet(5, 3)) << c.what;
        }
    }
    // A compression chosen as the codec option comes first.
    Raster chosen = Pattern(24);
    chosen.SetJpegQuality(90);
    // The LZW option wins over the JPEG quality set just before it.
    chosen.SetCodecOption(COMPRESSION_LZW);
    EXPECT_EQ(Tag<uint16_t>(EncodeBytes(chosen), TIFFTAG_COMPRESSION, 0), COMPRESSION_LZW);
}

// Two colours other than black and white are a one-bit palette page; black
// and white, in either order, stays bilevel.
TEST(TifWriter, OneBitPicturesKeepTheirTwoColours)
{
    // Expected photometric: palette for any pair other than black and white, and min-is-white for
    // black and white in either order.
    struct Case {
        RgbQuad first, second;
        uint16_t photometric;
    } cases[] = {
        {MakeRgb(0, 0, 255), MakeRgb(255, 0, 0), PHOTOMETRIC_PALETTE},
        {MakeRgb(0, 0, 0), MakeRgb(128, 128, 128), PHOTOMETRIC_PALETTE},
        {MakeRgb(0, 0, 0), MakeRgb(255, 255, 255), PHOTOMETRIC_MINISWHITE},
        {MakeRgb(255, 255, 255), MakeRgb(0, 0, 0), PHOTOMETRIC_MINISWHITE},
    };
    for (const auto& c : cases) {
        Raster img = Pattern(1);
        img.SetPaletteColor(0, c.first.red, c.first.green, c.first.blue);
        img.SetPaletteColor(1, c.second.red, c.second.green, c.second.blue);
        const auto file = EncodeBytes(img);
        EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_PHOTOMETRIC, 99), c.photometric)
            << "have photometric for " << int(c.second.red) << "," << int(c.second.green);
        EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_BITSPERSAMPLE, 0), 1);
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), 1u);
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img));
        // A min-is-white page reads back with its own entry order, so entries are compared only on
        // palette pages.
        if (c.photometric == PHOTOMETRIC_PALETTE) {
            EXPECT_EQ(back.GetPaletteColor(0), c.first);
            EXPECT_EQ(back.GetPaletteColor(1), c.second);
        }
    }
}

TEST(TifWriter, GreyRampIsMinIsBlackAndOtherPalettesCarryAColourMap)
{
    Raster grey;
    grey.Create(4, 4, 8, TypeTif);
    // A grey ramp palette is written min-is-black, while Pattern(8)'s coloured palette needs a
    // colour map.
    grey.SetGrayPalette();
    EXPECT_EQ(Tag<uint16_t>(EncodeBytes(grey), TIFFTAG_PHOTOMETRIC, 99), PHOTOMETRIC_MINISBLACK);
    Raster colour = Pattern(8);
    EXPECT_EQ(Tag<uint16_t>(EncodeBytes(colour), TIFFTAG_PHOTOMETRIC, 99), PHOTOMETRIC_PALETTE);
}

TEST(TifWriter, AlphaIsDeclaredUnassociated)
{
    Raster img = Pattern(24);
    img.AlphaCreate();
    const auto file = EncodeBytes(img);
    // Lossless by default, so the alpha survives and other readers agree.
    EXPECT_EQ(Tag<uint16_t>(file, TIFFTAG_COMPRESSION, 0), COMPRESSION_ADOBE_DEFLATE);
    // The file is reopened directly because ExtraSamples yields a count and a pointer into
    // libtiff's storage, which must be read before TIFFClose.
    MemoryStream s(file.data(), file.size());
    TiffClient client;
    client.stream = &s;
    TIFF* tif = OpenTiffClient(client, "r");
    ASSERT_NE(tif, nullptr);
    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds));
    ASSERT_EQ(count, 1);
    EXPECT_EQ(kinds[0], EXTRASAMPLE_UNASSALPHA);
    TIFFClose(tif);
}

// 8-bit RGBA is read as stored; premultiplied (associated) colour is made straight.
TEST(TifReader, EightBitRgbaKeepsItsColourUnderAlpha)
{
    // Both kinds should show straight 200, 100, 50 under alpha 128. Associated alpha stores the
    // premultiplied 100, 50, 25, and undoing it gives 100*255/128 ≈ 199.2, then 99.6 and 49.8,
    // hence the tolerance of 1.
    for (uint16_t kind : {uint16_t{EXTRASAMPLE_UNASSALPHA}, uint16_t{EXTRASAMPLE_ASSOCALPHA}}) {
        const auto file = MakeTiff([&](TIFF* tif) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 1);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 4);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
            uint8_t px[4] = {200, 100, 50, 128};
            if (kind == EXTRASAMPLE_ASSOCALPHA) px[0] = 100, px[1] = 50, px[2] = 25;
            TIFFWriteScanline(tif, px, 0, 0);
        });
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
        const RgbQuad c = back.GetPixelColor(0, 0);
        EXPECT_NEAR(c.red, 200, 1) << "extra sample kind " << kind;
        EXPECT_NEAR(c.green, 100, 1);
        EXPECT_NEAR(c.blue, 50, 1);
        EXPECT_EQ(back.AlphaGet(0, 0), 128);
    }
}

TEST(TifPages, FrameSelectsThePageAndCountsThem)
{
    // The pages differ in depth and size, so the width shows which one was read. Page 1 is LZW, so
    // it compares exactly.
    Raster pages[3] = {Pattern(8, 5, 5), Pattern(24, 6, 4), Pattern(1, 9, 2)};
    std::vector<Raster*> list = {&pages[0], &pages[1], &pages[2]};
    pages[1].SetCodecOption(COMPRESSION_LZW);
    MemoryStream s;
    RasterTIF writer;
    ASSERT_TRUE(writer.EncodeFrames(&s, list.data(), 3)) << writer.GetLastError();
    const std::vector<uint8_t> file(s.GetBuffer(), s.GetBuffer() + s.Size());
    Raster back;
    // Frame 2 is the third page, 9 pixels wide, and the frame count covers the whole file.
    ASSERT_TRUE(DecodeBytes(file, back, 2));
    EXPECT_EQ(back.GetNumFrames(), 3);
    EXPECT_EQ(back.GetWidth(), 9u);
    ASSERT_TRUE(DecodeBytes(file, back, 1));
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(pages[1]));
    Raster missing;
    // Frame 3 is past the last page, so decoding fails with this message, yet the count is still
    // 3.
    EXPECT_FALSE(DecodeBytes(file, missing, 3));
    EXPECT_STREQ(missing.GetLastError(), "Error: page not present in TIFF file");
    EXPECT_EQ(missing.GetNumFrames(), 3);
}

TEST(TifPages, MultiPageWriterRefusals)
{
    Raster one = Pattern(8);
    // empty is never created.
    Raster empty;
    Raster* good[] = {&one};
    Raster* bad[] = {&one, &empty};
    Raster* none[] = {nullptr};
    MemoryStream s;
    struct Case { ByteStream* stream; Raster* const* frames; int count; const char* want; } cases[] = {
        {nullptr, good, 1, "invalid file pointer"},
        {&s, good, 0, "multipage TIFF, no images!"},
        {&s, nullptr, 1, "multipage TIFF, no images!"},
        {&s, bad, 2, "Bad image pointer"},
        {&s, none, 1, "Bad image pointer"},
    };
    for (const auto& c : cases) {
        // A fresh writer per case, so the last error comes only from this call.
        RasterTIF writer;
        EXPECT_FALSE(writer.EncodeFrames(c.stream, c.frames, c.count));
        EXPECT_STREQ(writer.GetLastError(), c.want);
    }
}

// Every orientation, from the stored 3x2 picture to the one shown, as the
// orientation tag defines it (stored row r, column c to shown row, column).
TEST(TifReader, OrientationTagTurnsTheDirectlyReadPicture)
{
    // Stored pixel (r, c) holds 10*r + c, and orientations 5 to 8 swap axes, making the shown
    // picture 2 wide and 3 high. Raster rows run bottom-up, so a shown row lands at y = height - 1
    // - row. For orientation 6, stored (0, 0) shows at row 0, column 1, which is x 1, y 2.
    const uint32_t W = 3, H = 2;
    using Map = std::pair<uint32_t, uint32_t> (*)(uint32_t, uint32_t);
    struct Case { uint16_t orientation; Map shown; } cases[] = {
        {1, [](uint32_t r, uint32_t c) { return std::pair{r, c}; }},
        {2, [](uint32_t r, uint32_t c) { return std::pair{r, W - 1 - c}; }},
        {3, [](uint32_t r, uint32_t c) { return std::pair{H - 1 - r, W - 1 - c}; }},
        {4, [](uint32_t r, uint32_t c) { return std::pair{H - 1 - r, c}; }},
        {5, [](uint32_t r, uint32_t c) { return std::pair{c, r}; }},
        {6, [](uint32_t r, uint32_t c) { return std::pair{c, H - 1 - r}; }},
        {7, [](uint32_t r, uint32_t c) { return std::pair{W - 1 - c, H - 1 - r}; }},
        {8, [](uint32_t r, uint32_t c) { return std::pair{W - 1 - c, r}; }},
    };
    for (const auto& k : cases) {
        const auto file = MakeTiff([&](TIFF* tif) {
            GreyTags(tif, W, H, 8);
            TIFFSetField(tif, TIFFTAG_ORIENTATION, k.orientation);
            for (uint32_t r = 0; r < H; ++r) {
                uint8_t row[W];
                for (uint32_t c = 0; c < W; ++c) row[c] = uint8_t(10 * r + c);
                TIFFWriteScanline(tif, row, r, 0);
            }
        });
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
        const bool turned = k.orientation >= 5;
        ASSERT_EQ(back.GetWidth(), turned ? H : W) << "orientation " << k.orientation;
        for (uint32_t r = 0; r < H; ++r)
            for (uint32_t c = 0; c < W; ++c) {
                const auto [row, col] = k.shown(r, c);
                EXPECT_EQ(back.GetPixelIndex(col, back.GetHeight() - 1 - row), 10 * r + c)
                    << "orientation " << k.orientation << " stored " << r << "," << c;
            }
    }
}

// Tiles reaching past the image edge are clipped, not copied whole.
TEST(TifReader, TilesAreClippedAtTheEdges)
{
    // 16x16 tiles over 20x18 make a 2x2 grid whose right and bottom tiles reach 32, with only 4
    // columns and 2 rows inside the picture. Each tile byte is (ty + i/16)*7 + tx + i%16, which
    // equals y*7 + x at a picture pixel and wraps like the expected uint8_t.
    const uint32_t w = 20, h = 18;
    const auto file = MakeTiff([&](TIFF* tif) {
        GreyTags(tif, w, h, 8);
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
        std::vector<uint8_t> tile(256);
        for (uint32_t ty = 0; ty < h; ty += 16)
            for (uint32_t tx = 0; tx < w; tx += 16) {
                for (uint32_t i = 0; i < 256; ++i) tile[i] = uint8_t((ty + i / 16) * 7 + tx + i % 16);
                TIFFWriteTile(tif, tile.data(), tx, ty, 0, 0);
            }
    });
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            ASSERT_EQ(back.GetPixelIndex(x, h - 1 - y), uint8_t(y * 7 + x)) << x << "," << y;
}

// Odd bit depths go through the library's RGBA reader instead of being copied
// as whole bytes; a colour map wider than 8 bits never fills more than 256 entries.
TEST(TifReader, OddDepthsAndWideColourMaps)
{
    const auto twoBit = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 4, 1, 2);
        uint8_t row[1] = {0x1B}; // 0, 1, 2, 3
        TIFFWriteScanline(tif, row, 0, 0);
    });
    Raster back;
    ASSERT_TRUE(DecodeBytes(twoBit, back)) << back.GetLastError();
    // 2-bit grey scales by 255/3, giving 0, 85, 170 and 255.
    EXPECT_EQ(test::RgbPixels(back), (std::vector<uint8_t>{0, 0, 0, 85, 85, 85, 170, 170, 170, 255, 255, 255}));

    // All 65536 map entries are white. The test accepts either a failure with a reason or a 24-bit
    // picture.
    const auto wide = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 2, 1, 16, PHOTOMETRIC_PALETTE);
        std::vector<uint16_t> map(65536, 0xFFFF);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data(), map.data());
        uint16_t row[2] = {1, 65535};
        TIFFWriteScanline(tif, row, 0, 0);
    });
    // 12-bit grey, which the library's RGBA reader refuses, keeps its high eight bits.
    const auto twelve = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 3, 1, 12);
        uint8_t row[5] = {0xFF, 0xF8, 0x00, 0x12, 0x30}; // 0xFFF, 0x800, 0x123
        TIFFWriteScanline(tif, row, 0, 0);
    });
    ASSERT_TRUE(DecodeBytes(twelve, back)) << back.GetLastError();
    // Keeping the high eight bits, 0xFFF gives 255, 0x800 gives 128 and 0x123 gives 18.
    EXPECT_EQ(test::RgbPixels(back), (std::vector<uint8_t>{255, 255, 255, 128, 128, 128, 18, 18, 18}));

    Raster maybe;
    if (!DecodeBytes(wide, maybe)) EXPECT_STRNE(maybe.GetLastError(), "");
    else EXPECT_EQ(maybe.GetBpp(), 24);

    const auto scaled = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 2, 1, 8, PHOTOMETRIC_PALETTE);
        std::vector<uint16_t> red(256, 0), green(256, 0), blue(256, 0);
        // 16-bit map values come down to 8 bits: 65535 gives 255, 32896 gives 128 and 0 gives 0.
        red[1] = 65535, green[1] = 32896, blue[1] = 0;
        TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
        uint8_t row[2] = {0, 1};
        TIFFWriteScanline(tif, row, 0, 0);
    });
    // back is reused, and a successful decode replaces the earlier picture.
    ASSERT_TRUE(DecodeBytes(scaled, back));
    EXPECT_EQ(back.GetPixelColor(1, 0), MakeRgb(255, 128, 0));
}

// Found by fuzzing: CIE L*a*b* with lightness only was converted as if it had
// three samples and read past the row. It is grey.
TEST(TifReader, LightnessOnlyLabIsGrey)
{
    const auto file = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 3, 1, 8, PHOTOMETRIC_CIELAB);
        uint8_t row[3] = {0, 128, 255};
        TIFFWriteScanline(tif, row, 0, 0);
    });
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
    // One sample stays an 8-bit, one-channel picture, and lightness 0, 128 and 255 read as the
    // same grey levels.
    EXPECT_EQ(back.GetBpp(), 8);
    EXPECT_EQ(test::RgbPixels(back), (std::vector<uint8_t>{0, 0, 0, 128, 128, 128, 255, 255, 255}));
}

// Grey with alpha in separate planes cannot be copied as index/alpha pairs;
// it goes through the RGBA reader and keeps both.
TEST(TifReader, SeparatePlanesGoThroughTheRgbaReader)
{
    const auto file = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 3, 1, 8);
        // Two samples in separate planes: grey is written as sample 0 and alpha as sample 1, each
        // in a scanline of its own.
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 2);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
        const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
        uint8_t grey[3] = {10, 128, 250}, alpha[3] = {255, 255, 0};
        TIFFWriteScanline(tif, grey, 0, 0);
        TIFFWriteScanline(tif, alpha, 0, 1);
    });
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
    ASSERT_TRUE(back.AlphaIsValid());
    EXPECT_EQ(back.GetPixelColor(0, 0), MakeRgb(10, 10, 10, 255)); // the fourth byte carries alpha
    EXPECT_EQ(back.GetPixelColor(1, 0), MakeRgb(128, 128, 128, 255));
    EXPECT_EQ(back.AlphaGet(1, 0), 255);
    // The third pixel's alpha of 0 survives the RGBA reader.
    EXPECT_EQ(back.AlphaGet(2, 0), 0);
}

TEST(TifReader, ResolutionUnitsAndPosition)
{
    const auto file = MakeTiff([](TIFF* tif) {
        GreyTags(tif, 1, 1, 8);
        TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_CENTIMETER);
        TIFFSetField(tif, TIFFTAG_XRESOLUTION, 100.0f);
        TIFFSetField(tif, TIFFTAG_YRESOLUTION, 50.0f);
        TIFFSetField(tif, TIFFTAG_XPOSITION, 3.0f);
        TIFFSetField(tif, TIFFTAG_YPOSITION, 4.0f);
        uint8_t row[1] = {7};
        TIFFWriteScanline(tif, row, 0, 0);
    });
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back));
    // 100 pixels per centimetre is 254 per inch, and 50 gives 127; the positions come back as the
    // offsets 3 and 4.
    EXPECT_EQ(back.GetXDPI(), 254);
    EXPECT_EQ(back.GetYDPI(), 127);
    EXPECT_EQ(back.GetXOffset(), 3);
    EXPECT_EQ(back.GetYOffset(), 4);
}

TEST(TifReader, DamagedFilesFailWithAReason)
{
    // 64x64 uncompressed RGB holds 12288 pixel bytes, so a 4000-byte prefix cuts it short. Six
    // bytes are fewer than the 8-byte header, and the last case is empty.
    Raster src = Pattern(24, 64, 64);
    src.SetCodecOption(COMPRESSION_NONE);
    const auto file = EncodeBytes(src);
    // target holds a 2x2 picture beforehand. Every failure must give a reason and leave its width
    // at 2.
    Raster target = Pattern(8, 2, 2);
    struct Case { std::vector<uint8_t> bytes; } cases[] = {
        {std::vector<uint8_t>(file.begin(), file.begin() + 4000)},
        {std::vector<uint8_t>(file.begin(), file.begin() + 6)},
        {std::vector<uint8_t>{}},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(DecodeBytes(c.bytes, target));
        EXPECT_STRNE(target.GetLastError(), "");
        EXPECT_EQ(target.GetWidth(), 2u);
    }
}

} // namespace
} // namespace vex
