/*
 * Tests JPEG reading and writing through RasterJPG, and the Exif parsing of ExifReader. Pictures
 * are encoded with EncodeBytes and decoded from memory, and lossy results are compared with
 * MaxDifference against kLossyTolerance. Metadata tests either patch the writer's JFIF header in
 * place or put a hand-built big-endian Exif APP1 right after SOI with ExifBlock and WithExif.
 * Orientation tests build each stored layout with StoredFor and use CellError to check that
 * decoding turns it upright, including the scaled decode that SetMinimumSide selects before
 * DecodeStream. ExifReader is given the APP1 body from "Exif" onward and reports problems through
 * LastError.
 */
#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/ExifReader.h"
#include "image/codecs/RasterJPG.h"

namespace vex {
namespace {

using test::Bytes;

using test::EncodeBytes;

// The type defaults to TypeJpg.
bool DecodeBytes(const std::vector<uint8_t>& bytes, Raster& out, uint32_t type = TypeJpg)
{
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, type);
}

// A smooth picture: lossy coding keeps it within a few levels.
Raster Gradient(uint32_t w, uint32_t h)
{
    // Red and green rise from 0 toward 255 across the width and height (x * 255 / w never reaches
    // 255), and blue stays 128.
    Raster img;
    img.Create(w, h, 24, TypeJpg);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 255 / w), uint8_t(y * 255 / h), 128));
    return img;
}

int MaxDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b)
{
    // A length mismatch starts at 999 so that any tolerance check fails. Otherwise the result is
    // the largest absolute difference over the shared bytes, computed in int.
    int worst = a.size() == b.size() ? 0 : 999;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// The tolerance of a quality-95 round trip of a smooth picture.
constexpr int kLossyTolerance = 8;

TEST(JpgRoundTrip, ColourAndGreyComeBackWithinTolerance)
{
    // 37 x 21 is not a multiple of the 8 x 8 JPEG block, so partly filled edge blocks are covered
    // too.
    Raster colour = Gradient(37, 21);
    colour.SetJpegQuality(95);
    Raster back;
    ASSERT_TRUE(DecodeBytes(EncodeBytes(colour, TypeJpg), back)) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(back.GetWidth(), 37u);
    EXPECT_LE(MaxDifference(test::RgbPixels(back), test::RgbPixels(colour)), kLossyTolerance);

    Raster grey;
    grey.Create(19, 9, 8, TypeJpg);
    grey.SetGrayPalette();
    for (uint32_t y = 0; y < 9; ++y)
        for (uint32_t x = 0; x < 19; ++x) grey.SetPixelIndex(x, y, uint8_t(x * 13));
    grey.SetJpegQuality(95);
    // back is reused; this decode replaces its colour picture with 8-bit grey.
    ASSERT_TRUE(DecodeBytes(EncodeBytes(grey, TypeJpg), back));
    EXPECT_EQ(back.GetBpp(), 8);
    EXPECT_TRUE(back.IsGrayScale());
    EXPECT_LE(MaxDifference(test::RgbPixels(back), test::RgbPixels(grey)), kLossyTolerance);
}

// Grey rows of 1 and 4 bpp are widened before the library sees them, so the
// picture keeps its look instead of showing packed index bytes.
TEST(JpgRoundTrip, GreyRowsBelowEightBitsAreWidened)
{
    Raster img;
    img.Create(16, 8, 4, TypeJpg);
    // Palette entry i is grey level i. The left half gets index 15 and the right half 0, giving
    // two flat areas that quality 100 keeps within 3.
    for (uint32_t i = 0; i < 16; ++i) img.SetPaletteColor(uint8_t(i), uint8_t(i), uint8_t(i), uint8_t(i));
    ASSERT_TRUE(img.IsGrayScale());
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 16; ++x) img.SetPixelIndex(x, y, uint8_t(x < 8 ? 15 : 0));
    img.SetJpegQuality(100);
    Raster back;
    ASSERT_TRUE(DecodeBytes(EncodeBytes(img, TypeJpg), back));
    EXPECT_LE(MaxDifference(test::RgbPixels(back), test::RgbPixels(img)), 3);
}

TEST(JpgWriter, RefusesColourPalettesAndMissingTargets)
{
    Raster img;
    img.Create(4, 4, 8, TypeJpg);
    // A standard colour palette is not grey, so the writer refuses it. A null stream also makes
    // Encode fail.
    img.SetStdPalette();
    MemoryStream s;
    EXPECT_FALSE(img.Encode(&s, TypeJpg));
    EXPECT_STREQ(img.GetLastError(), "JPEG can save only RGB or GreyScale images");
    Raster rgb = Gradient(4, 4);
    EXPECT_FALSE(rgb.Encode(static_cast<ByteStream*>(nullptr), TypeJpg));
}

TEST(JpgWriter, WritesDensityInDotsPerInch)
{
    Raster img = Gradient(8, 8);
    img.SetXDPI(300);
    img.SetYDPI(150);
    Raster back;
    ASSERT_TRUE(DecodeBytes(EncodeBytes(img, TypeJpg), back));
    // The separate horizontal and vertical densities both survive the JFIF header.
    EXPECT_EQ(back.GetXDPI(), 300);
    EXPECT_EQ(back.GetYDPI(), 150);
}

// The JFIF header our writer emits: unit at byte 13, densities at 14 and 16.
std::vector<uint8_t> WithJfifDensity(std::vector<uint8_t> file, uint8_t unit, uint16_t x, uint16_t y)
{
    // In the JFIF header, SOI 2, APP0 marker 2, length 2, "JFIF" with its zero 5 and the two-byte
    // version come first, which puts the unit at 13. The test's file[6] == 'J' check relies on the
    // same layout.
    file[13] = unit;
    file[14] = uint8_t(x >> 8), file[15] = uint8_t(x);
    file[16] = uint8_t(y >> 8), file[17] = uint8_t(y);
    return file;
}

TEST(JpgReader, JfifDensityBecomesDpi)
{
    Raster img = Gradient(8, 8);
    const auto file = EncodeBytes(img, TypeJpg);
    ASSERT_EQ(file[6], 'J');
    struct Case { uint8_t unit; uint16_t x, y; int32_t wantX, wantY; } cases[] = {
        {2, 28, 28, 71, 71},   // dots per centimetre, rounded
        {1, 200, 100, 200, 100},
        {0, 1, 1, 96, 96},     // an aspect ratio, not a density
    };
    // 28 dots per centimetre * 2.54 = 71.12 gives 71. Unit 0 falls back to 96 dpi whatever the
    // values are.
    for (const auto& c : cases) {
        Raster back;
        ASSERT_TRUE(DecodeBytes(WithJfifDensity(file, c.unit, c.x, c.y), back));
        EXPECT_EQ(back.GetXDPI(), c.wantX) << "unit " << int(c.unit);
        EXPECT_EQ(back.GetYDPI(), c.wantY) << "unit " << int(c.unit);
    }
}

// A big-endian Exif APP1 with IFD0 = {entries}, inserted after the SOI.
struct Entry { uint16_t tag, format; uint32_t count, value; };

std::vector<uint8_t> ExifBlock(const std::vector<Entry>& entries, const std::vector<uint8_t>& tail = {})
{
    // The TIFF header: "MM" for big-endian, 42, and the first directory at offset 8.
    std::vector<uint8_t> t = {'M', 'M', 0, 42, 0, 0, 0, 8};
    auto be16 = [&](uint32_t v) { t.push_back(uint8_t(v >> 8)); t.push_back(uint8_t(v)); };
    auto be32 = [&](uint32_t v) { be16(v >> 16); be16(v & 0xFFFF); };
    be16(uint32_t(entries.size()));
    for (const auto& e : entries) {
        be16(e.tag), be16(e.format), be32(e.count);
        // A single SHORT (format 3) sits in the first two bytes of the four-byte value field.
        // Every other entry writes its value or offset as 32 bits.
        if (e.format == 3 && e.count == 1) be16(e.value), be16(0);
        else be32(e.value);
    }
    // A next-directory offset of 0 ends the chain. tail follows at TIFF offset 8 + 2 + 12 * n + 4.
    be32(0);
    t.insert(t.end(), tail.begin(), tail.end());
    Bytes app;
    // The length is written as 0 and patched below. It counts everything after the marker, its own
    // two bytes included, hence size - 2.
    app.u8(0xFF).u8(0xE1).u16(0).u8('E').u8('x').u8('i').u8('f').u16(0).raw(t);
    const size_t len = app.size() - 2;
    app.v[2] = uint8_t(len >> 8), app.v[3] = uint8_t(len);
    return app.v;
}

std::vector<uint8_t> WithExif(std::vector<uint8_t> file, const std::vector<uint8_t>& app1)
{
    // Offset 2 is right after SOI, so the Exif APP1 comes before the writer's JFIF APP0.
    file.insert(file.begin() + 2, app1.begin(), app1.end());
    return file;
}

// Rationals sit after IFD0 (offset 8 + 2 + n*12 + 4).
std::vector<uint8_t> Rational(uint32_t num, uint32_t den)
{
    // Numerator then denominator, each big-endian, 8 bytes in all.
    return {uint8_t(num >> 24), uint8_t(num >> 16), uint8_t(num >> 8), uint8_t(num),
            uint8_t(den >> 24), uint8_t(den >> 16), uint8_t(den >> 8), uint8_t(den)};
}

TEST(JpgReader, ExifResolutionWinsOverJfif)
{
    const auto file = EncodeBytes(*std::make_unique<Raster>(Gradient(8, 8)), TypeJpg);
    // With three entries, 8 + 2 + 36 + 4 = 50, so the X rational sits at 50 and the Y rational at
    // 58.
    const uint32_t data = 8 + 2 + 3 * 12 + 4;
    auto tail = Rational(300, 1);
    const auto y = Rational(254, 2);
    tail.insert(tail.end(), y.begin(), y.end());
    // Tags 282, 283 and 296 are XResolution, YResolution and ResolutionUnit, and Y is 254 / 2 =
    // 127. Unit 2 (inches) keeps 300 and 127. Unit 3 (centimetres) multiplies by 2.54 to get 762,
    // and 322.58 for Y, which comes out as 322. The file's JFIF header says otherwise, and these
    // Exif values must win.
    struct Case { uint32_t unit; int32_t wantX, wantY; } cases[] = {{2, 300, 127}, {3, 762, 322}};
    for (const auto& c : cases) {
        const auto app = ExifBlock({{282, 5, 1, data}, {283, 5, 1, data + 8}, {296, 3, 1, c.unit}}, tail);
        Raster back;
        ASSERT_TRUE(DecodeBytes(WithExif(file, app), back)) << back.GetLastError();
        EXPECT_EQ(back.GetXDPI(), c.wantX) << "unit " << c.unit;
        EXPECT_EQ(back.GetYDPI(), c.wantY) << "unit " << c.unit;
    }
}

// Found by fuzzing: a resolution of 4e9 dots per centimetre overflowed the
// conversion to a 32-bit DPI and to pixels per metre.
TEST(JpgReader, AbsurdExifResolutionSaturates)
{
    const auto file = EncodeBytes(*std::make_unique<Raster>(Gradient(8, 8)), TypeJpg);
    const uint32_t data = 8 + 2 + 3 * 12 + 4;
    // 4e9 dots per centimetre times 2.54 does not fit 32 bits. The DPI is expected to stop at
    // 2000000000 and pixels per metre at INT32_MAX, while Y, with its zero denominator, gives 0.
    auto tail = Rational(4000000000u, 1);
    const auto y = Rational(1, 0);
    tail.insert(tail.end(), y.begin(), y.end());
    const auto app = ExifBlock({{282, 5, 1, data}, {283, 5, 1, data + 8}, {296, 3, 1, 3}}, tail);
    Raster back;
    ASSERT_TRUE(DecodeBytes(WithExif(file, app), back)) << back.GetLastError();
    EXPECT_EQ(back.GetXDPI(), 2000000000);
    EXPECT_EQ(back.GetYDPI(), 0);
    EXPECT_EQ(back.GetHeader().xPelsPerMeter, 2147483647);
}

// Found by fuzzing: tag values beyond the record's int and float fields saturate.
TEST(ExifReaderTest, HugeTagValuesSaturate)
{
    // ISO (34855) and orientation (274) are given as LONG (format 4) with value 0xFFFFFFFF. ISO
    // saturates at INT32_MAX, while the orientation is rejected and stays 0.
    const auto app = ExifBlock({{34855, 4, 1, 0xFFFFFFFFu}, {274, 4, 1, 0xFFFFFFFFu}});
    ExifReader reader;
    // The + 4 skips the APP1 marker and length, so the reader sees "Exif" onward, as in the blocks
    // built below.
    reader.ProcessExif(app.data() + 4, app.size() - 4);
    EXPECT_EQ(reader.Info().isoEquivalent, 2147483647);
    EXPECT_EQ(reader.Info().orientation, 0);
    EXPECT_EQ(reader.LastError(), "Undefined rotation value");
}

TEST(ExifReaderTest, LoopingAndDeepDirectoriesEndWithAnError)
{
    // IFD0's Exif pointer leads back to IFD0 itself.
    const auto loop = ExifBlock({{274, 3, 1, 6}, {34665, 4, 1, 8}});
    ExifReader reader;
    EXPECT_FALSE(reader.ProcessExif(loop.data() + 4, loop.size() - 4));
    EXPECT_EQ(reader.LastError(), "Illegal subdirectory link");
    // The orientation 6 read before the loop was found is kept.
    EXPECT_EQ(reader.Info().orientation, 6);

    // A chain of Exif pointers, each to the next directory, longer than the bound.
    std::vector<Entry> none;
    std::vector<uint8_t> tail;
    const int chain = 40;
    for (int i = 0; i < chain; ++i) {
        // Each chained directory is 18 bytes: count 2, one entry 12, next offset 4. IFD0 with one
        // entry is also 18 bytes at offset 8, so directory i begins at 26 + 18 * i. Bytes 0x87
        // 0x69 are 34665, the Exif pointer tag, with format 4 and count 1.
        const uint32_t here = 8 + 18 + 18 * uint32_t(i);
        tail.insert(tail.end(), {0, 1, 0x87, 0x69, 0, 4, 0, 0, 0, 1});
        const uint32_t next = here + 18;
        tail.insert(tail.end(), {uint8_t(next >> 24), uint8_t(next >> 16), uint8_t(next >> 8), uint8_t(next), 0, 0, 0, 0});
    }
    const auto deep = ExifBlock({{34665, 4, 1, 8 + 18}}, tail);
    ExifReader deepReader;
    EXPECT_FALSE(deepReader.ProcessExif(deep.data() + 4, deep.size() - 4));
    EXPECT_EQ(deepReader.LastError(), "Illegal subdirectory link");
}

TEST(ExifReaderTest, ZeroDenominatorAndHostileOffsets)
{
    // 8 + 2 + 24 + 4 = 38, where the 300 / 0 rational lands. The Y offset 0xFFFFFFF0 points far
    // outside the block.
    const uint32_t data = 8 + 2 + 2 * 12 + 4;
    const auto app = ExifBlock({{282, 5, 1, data}, {283, 5, 1, 0xFFFFFFF0u}}, Rational(300, 0));
    ExifReader reader;
    reader.ProcessExif(app.data() + 4, app.size() - 4);
    // A zero denominator yields 0 instead of a division.
    EXPECT_EQ(reader.Info().xResolution, 0.0f);
    EXPECT_FALSE(reader.Info().hasYResolution);
    EXPECT_EQ(reader.LastError(), "Illegal pointer offset value in EXIF.");

    // The headers have a wrong byte-order mark, 43 in place of 42, a first directory at 40 past an
    // 8-byte header, and a directory count of 0x7FFF with no entries after it.
    struct Case { std::vector<uint8_t> tiff; const char* want; } cases[] = {
        {{'X', 'X', 0, 42, 0, 0, 0, 8}, "Invalid Exif alignment marker."},
        {{'M', 'M', 0, 43, 0, 0, 0, 8}, "Invalid Exif start (1)"},
        {{'M', 'M', 0, 42, 0, 0, 0, 40}, "Suspicious offset of first IFD value"},
        {{'M', 'M', 0, 42, 0, 0, 0, 8, 0x7F, 0xFF}, "Illegally sized directory"},
    };
    for (const auto& c : cases) {
        std::vector<uint8_t> block = {'E', 'x', 'i', 'f', 0, 0};
        block.insert(block.end(), c.tiff.begin(), c.tiff.end());
        ExifReader r;
        EXPECT_FALSE(r.ProcessExif(block.data(), block.size()));
        EXPECT_EQ(r.LastError(), c.want);
    }
}

// Pictures for the orientation cases: a 3 x 2 grid of flat cells of distinct
// colours, cells aligned to the coding blocks so lossy coding keeps them.
constexpr RgbQuad kCells[6] = {{20, 20, 220, 0}, {20, 220, 20, 0}, {220, 20, 20, 0},
                               {20, 220, 220, 0}, {220, 20, 220, 0}, {220, 220, 20, 0}};

// The shown picture's colour at (x, y), counted from the top left.
RgbQuad UprightAt(uint32_t x, uint32_t y, uint32_t cell)
{
    // Cells are row-major: indices 0 to 2 form the top row and 3 to 5 the bottom row.
    return kCells[(y / cell) * 3 + x / cell];
}

// The picture as a camera stores it for each orientation: stored row r,
// column c shows the upright pixel the Exif definition names.
Raster StoredFor(int orientation, uint32_t cell)
{
    // Orientations 5 to 8 store the picture turned, so the stored width and height swap: 32 x 48
    // instead of 48 x 32 for cell 16.
    const uint32_t w = 3 * cell, h = 2 * cell;
    const bool turned = orientation >= 5;
    const uint32_t sw = turned ? h : w, sh = turned ? w : h;
    Raster img;
    img.Create(sw, sh, 24, TypeJpg);
    for (uint32_t r = 0; r < sh; ++r)
        for (uint32_t c = 0; c < sw; ++c) {
            // Example, orientation 6 with cell 16: stored row 0, column 0 shows upright x = 47, y
            // = 0, the top-right cell kCells[2].
            uint32_t x = c, y = r;
            switch (orientation) {
            case 2: x = w - 1 - c; break;
            case 3: x = w - 1 - c, y = h - 1 - r; break;
            case 4: y = h - 1 - r; break;
            case 5: x = r, y = c; break;
            case 6: x = w - 1 - r, y = c; break;
            case 7: x = w - 1 - r, y = h - 1 - c; break;
            case 8: x = r, y = h - 1 - c; break;
            default: break;
            }
            // Rows are stored bottom-up, so stored row r is written to row sh - 1 - r.
            img.SetPixelColor(c, sh - 1 - r, UprightAt(x, y, cell));
        }
    img.SetJpegQuality(95);
    return img;
}

std::vector<uint8_t> OrientationExif(uint32_t orientation)
{
    return ExifBlock({{274, 3, 1, orientation}});
}

// The largest channel difference between the centre of each cell and the
// colour it should show.
int CellError(const Raster& img, uint32_t cell)
{
    int worst = 0;
    // Samples the six cell centres, at offset cell / 2, flipping y to the bottom-up row.
    for (uint32_t y = cell / 2; y < 2 * cell; y += cell)
        for (uint32_t x = cell / 2; x < 3 * cell; x += cell) {
            const RgbQuad have = img.GetPixelColor(x, img.GetHeight() - 1 - y), want = UprightAt(x, y, cell);
            worst = std::max({worst, std::abs(have.red - want.red), std::abs(have.green - want.green),
                              std::abs(have.blue - want.blue)});
        }
    return worst;
}

TEST(JpgReader, ExifOrientationTurnsThePictureUpright)
{
    for (int orientation = 1; orientation <= 8; ++orientation) {
        Raster stored = StoredFor(orientation, 16);
        const auto file = WithExif(EncodeBytes(stored, TypeJpg), OrientationExif(uint32_t(orientation)));
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back)) << back.GetLastError();
        // Whatever the stored layout, the decoded picture must be 48 x 32.
        ASSERT_EQ(back.GetWidth(), 48u) << "orientation " << orientation;
        ASSERT_EQ(back.GetHeight(), 32u) << "orientation " << orientation;
        EXPECT_LE(CellError(back, 16), kLossyTolerance) << "orientation " << orientation;

        // The scaled decode turns its smaller picture the same way.
        Raster bigStored = StoredFor(orientation, 64);
        const auto big = WithExif(EncodeBytes(bigStored, TypeJpg), OrientationExif(uint32_t(orientation)));
        RasterJPG scaled;
        // The stored picture is 192 x 128, or 128 x 192 when turned. The shorter side 128 / 4 = 32
        // meets the minimum, so quarter scale gives 48 x 32 after turning, with cells of 16.
        scaled.SetMinimumSide(32);
        MemoryStream s(big.data(), big.size());
        ASSERT_TRUE(scaled.DecodeStream(&s)) << scaled.GetLastError();
        ASSERT_EQ(scaled.GetWidth(), 48u) << "scaled, orientation " << orientation;
        ASSERT_EQ(scaled.GetHeight(), 32u) << "scaled, orientation " << orientation;
        EXPECT_LE(CellError(scaled, 16), kLossyTolerance) << "scaled, orientation " << orientation;
    }
}

// An Exif block that lies leaves the picture as it is stored, without an
// error: orientations outside 1-8, a directory cut short, and an
// orientation in the thumbnail's directory, which is not the picture's.
TEST(JpgReader, ExifThatLiesLeavesThePictureAsStored)
{
    std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
        {"orientation 0", OrientationExif(0)},
        {"orientation 9", OrientationExif(9)},
        {"orientation 65535", OrientationExif(65535)},
    };
    auto cut = OrientationExif(6);
    // Marker 2, length 2 and "Exif" with its two zeros 6 put the TIFF header at 10 and IFD0 at 18,
    // so byte 19 is the low byte of its entry count.
    cut[19] = 50; // the directory claims 50 entries where one fits
    cases.emplace_back("truncated directory", cut);
    // IFD0 holds only ResolutionUnit. The tail is a second directory whose single entry is
    // orientation (0x0112 = 274) with value 6.
    auto second = ExifBlock({{296, 3, 1, 2}}, {0, 1, 0x01, 0x12, 0, 3, 0, 0, 0, 1, 0, 6, 0, 0, 0, 0, 0, 0});
    // IFD0's next-directory offset sits at TIFF offsets 22 to 25, which is block bytes 32 to 35.
    // The value 26 points at the tail right after it.
    second[35] = 8 + 2 + 12 + 4; // the next directory follows the first
    cases.emplace_back("thumbnail directory", second);

    Raster stored = StoredFor(6, 16); // 32 x 48 as stored
    const auto plain = EncodeBytes(stored, TypeJpg);
    Raster want;
    // The expected pixels come from decoding without Exif: 32 x 48, as stored.
    ASSERT_TRUE(DecodeBytes(plain, want));
    for (const auto& [label, exif] : cases) {
        Raster back;
        ASSERT_TRUE(DecodeBytes(WithExif(plain, exif), back)) << label << ": " << back.GetLastError();
        EXPECT_STREQ(back.GetLastError(), "") << label;
        EXPECT_EQ(back.GetWidth(), 32u) << label;
        EXPECT_EQ(back.GetHeight(), 48u) << label;
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(want)) << label;
    }
}

// A re-saved picture carries no Exif, so it stays upright when read again.
TEST(JpgReader, ResavedPicturesStayUpright)
{
    Raster stored = StoredFor(8, 16);
    Raster upright;
    // This decode turns the picture upright. Re-encoding it writes no orientation, so reading it
    // again must not turn it a second time.
    ASSERT_TRUE(DecodeBytes(WithExif(EncodeBytes(stored, TypeJpg), OrientationExif(8)), upright));
    upright.SetJpegQuality(95);
    Raster again;
    ASSERT_TRUE(DecodeBytes(EncodeBytes(upright, TypeJpg), again));
    EXPECT_EQ(again.GetWidth(), 48u);
    EXPECT_LE(CellError(again, 16), kLossyTolerance);
}

TEST(JpgReader, ScaledDecodeUsesTheSmallestScaleThatCoversTheSide)
{
    Raster src = Gradient(200, 120);
    const auto file = EncodeBytes(src, TypeJpg);
    struct Case {
        uint32_t minSide, wantW, wantH;
    } cases[] = {{0, 200, 120}, {1, 25, 15}, {15, 25, 15}, {16, 50, 30}, {30, 50, 30}, {31, 100, 60},
                 {60, 100, 60}, {61, 200, 120}, {5000, 200, 120}};
    for (const auto& c : cases) {
        RasterJPG jpg;
        jpg.SetMinimumSide(c.minSide);
        MemoryStream s(file.data(), file.size());
        ASSERT_TRUE(jpg.DecodeStream(&s)) << jpg.GetLastError();
        EXPECT_EQ(jpg.GetWidth(), c.wantW) << "minimum side " << c.minSide;
        EXPECT_EQ(jpg.GetHeight(), c.wantH) << "minimum side " << c.minSide;
    }
    // Cut short: the scaled decode fails as the full one does.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() / 2));
    RasterJPG jpg;
    jpg.SetMinimumSide(16);
    MemoryStream s(cut.data(), cut.size());
    EXPECT_FALSE(jpg.DecodeStream(&s));
    EXPECT_STREQ(jpg.GetLastError(), "Premature end of JPEG file");
}

TEST(JpgReader, ShortOrBrokenFilesFailAndLeaveTheImage)
{
    Raster src = Gradient(256, 256);
    const auto file = EncodeBytes(src, TypeJpg);
    // The target is 3 x 3 and must keep that size after the failed decode.
    Raster target = Gradient(3, 3);
    // 3/5 of a 256 x 256 file, so part of the data is missing.
    const std::vector<uint8_t> cut(file.begin(), file.begin() + long(file.size() * 3 / 5));
    EXPECT_FALSE(DecodeBytes(cut, target));
    EXPECT_STREQ(target.GetLastError(), "Premature end of JPEG file");
    EXPECT_EQ(target.GetWidth(), 3u);

    const std::vector<uint8_t> empty;
    EXPECT_FALSE(DecodeBytes(empty, target));
    EXPECT_STRNE(target.GetLastError(), "");
    std::vector<uint8_t> garbage(100, 0x42);
    EXPECT_FALSE(DecodeBytes(garbage, target));
    EXPECT_STRNE(target.GetLastError(), "");
}

TEST(JpgReader, GuessingFindsJpeg)
{
    Raster src = Gradient(8, 8);
    Raster back;
    // Read as TypeUnknown, the JPEG must be found from its bytes.
    ASSERT_TRUE(DecodeBytes(EncodeBytes(src, TypeJpg), back, TypeUnknown));
    EXPECT_EQ(back.GetType(), uint32_t{TypeJpg});
}

} // namespace
} // namespace vex
