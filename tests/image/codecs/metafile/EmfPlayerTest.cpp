// Enhanced metafiles: mapping modes, bitmaps, clipping with saved states,
// text, the work budget and damaged records.

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <gtest/gtest.h>

#include "image/codecs/metafile/RasterWMF.h"
#include "image/MemoryStream.h"
#include "MetafileFixtures.h"

namespace vex {
namespace {

using test::Bytes;
using test::EmfBuilder;
using test::TopDownColor;
using test::WmfBuilder;

// Builds small enhanced and Windows metafiles in memory with the fixture builders, decodes them
// through the metafile codec from a memory stream, and checks single pixels or the returned error
// message. Drawing tests probe pixels just inside and just outside each shape, so they pin where
// edges land and that right and bottom edges are exclusive. Damage and limit tests expect decoding
// to return false with a fixed message instead of a partial picture. The codec is registered once,
// when this file's statics are initialised, before any test decodes.
const bool kRegistered = (RegisterMetafileCodec(), true);

// Colours go into records as COLORREF values, with red in the low byte, but are read back from the
// picture as 0xRRGGBB, so the same red is 0x0000FF here and 0xFF0000 below.
constexpr uint32_t kRed = 0x0000FF, kBlue = 0xFF0000;
constexpr uint32_t kRedRgb = 0xFF0000, kBlueRgb = 0x0000FF, kGreenRgb = 0x00FF00, kWhiteRgb = 0xFFFFFF;

// Enhanced metafiles are also decoded under TypeWmf here.
bool DecodeBytes(Raster& img, const std::vector<uint8_t>& bytes)
{
    MemoryStream stream(bytes.data(), bytes.size());
    return img.Decode(&stream, TypeWmf);
}

// Reference device: 1000 pixels over 1000 mm, so one pixel is one millimetre;
// the picture shows device pixels 0..100.
EmfBuilder RedBrushNoPen()
{
    // The null pen leaves shapes without an outline, so a filled rectangle covers exactly its
    // interior; brush object 1 is created red and selected.
    EmfBuilder e;
    e.NullPen().Brush(1, kRed).Select(1);
    return e;
}

TEST(EmfPlayer, MappingModesScaleLogicalUnitsOntoThePicture)
{
    ASSERT_TRUE(kRegistered);
    // Every case draws a rectangle that should cover pixels 10..29 by 20..39.
    struct Case {
        const char* name;
        std::function<void(EmfBuilder&)> setup;
        // Corners are in logical units for the case's mapping, chosen so that each lands on device
        // 10..30 by 20..40. In the metric cases a unit is a tenth or a hundredth of a millimetre
        // and y grows upward, hence the negative values; in twips, 567 is ten millimetres at 1440
        // to the inch.
        int l, t, r, b;
    } cases[] = {
        {"text", [](EmfBuilder&) {}, 10, 20, 30, 40},
        {"low metric, y up", [](EmfBuilder& e) { e.MapMode(2); }, 100, -200, 300, -400},
        {"high metric, y up", [](EmfBuilder& e) { e.MapMode(3); }, 1000, -2000, 3000, -4000},
        {"twips, y up", [](EmfBuilder& e) { e.MapMode(6); }, 567, -1134, 1701, -2268},
        {"anisotropic halves", [](EmfBuilder& e) {
             // The second pair is half the first, so logical 20..60 by 40..80 shrinks to 10..30 by
             // 20..40.
             e.MapMode(8).Record(9, {200, 200}).Record(11, {100, 100});
         }, 20, 40, 60, 80},
        {"isotropic keeps the smaller scale", [](EmfBuilder& e) {
             // The ratios are one half across and one down; keeping the smaller for both axes
             // gives the same result as the anisotropic case.
             e.MapMode(7).Record(9, {200, 100}).Record(11, {100, 100});
         }, 20, 40, 60, 80},
        {"window origin shifts", [](EmfBuilder& e) {
             // At a one-to-one scale, the origin at -10,-20 moves logical 0..20 by 10 across and
             // 20 down.
             e.MapMode(8).Record(10, {-10, -20}).Record(9, {1, 1}).Record(11, {1, 1});
         }, 0, 0, 20, 20},
        {"world transform doubles", [](EmfBuilder& e) {
             // Doubling 5..15 by 10..20 gives 10..30 by 20..40.
             e.Record(35, {0x40000000, 0, 0, 0x40000000, 0, 0}); // 2.0f, 0, 0, 2.0f, 0, 0
         }, 5, 10, 15, 20},
    };
    for (const auto& c : cases) {
        EmfBuilder e = RedBrushNoPen();
        c.setup(e);
        // The setup records come first, so the mapping is in force when the rectangle plays.
        e.Rectangle(c.l, c.t, c.r, c.b);
        Raster img;
        ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 100, 100))) << c.name << ": " << img.GetLastError();
        ASSERT_EQ(img.GetWidth(), 100u) << c.name;
        // The two red probes are the first and last covered pixels, and each white one is one
        // pixel past an edge, so a mapping off by one either way fails.
        EXPECT_EQ(TopDownColor(img, 10, 20), kRedRgb) << c.name;
        EXPECT_EQ(TopDownColor(img, 29, 39), kRedRgb) << c.name;
        EXPECT_EQ(TopDownColor(img, 9, 30), kWhiteRgb) << c.name;
        EXPECT_EQ(TopDownColor(img, 30, 30), kWhiteRgb) << c.name;
        EXPECT_EQ(TopDownColor(img, 20, 19), kWhiteRgb) << c.name;
        EXPECT_EQ(TopDownColor(img, 20, 40), kWhiteRgb) << c.name;
    }
}

TEST(EmfPlayer, PictureShowsTheFrameAtTheBoundsSize)
{
    // Bounds of 200 x 100 pixels give the picture size; the frame covers the
    // same device pixels, so drawing lands one to one.
    EmfBuilder e = RedBrushNoPen();
    e.Rectangle(0, 0, 100, 50);
    Raster img;
    ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 200, 100))) << img.GetLastError();
    EXPECT_EQ(img.GetWidth(), 200u);
    EXPECT_EQ(img.GetHeight(), 100u);
    EXPECT_EQ(TopDownColor(img, 99, 49), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 100, 49), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 99, 50), kWhiteRgb);
}

// One stretched-bitmap record built by hand: an 80-byte fixed part, then a 40-byte bitmap header
// and 16 bytes of pixels, which makes the 136 in the size field; the offsets 80 and 120 point at
// the header and the pixels inside the record.
std::vector<uint8_t> StretchDibRecord(int x, int y, int w, int h)
{
    // 2 x 2 pixels, 24 bpp, bottom-up: bottom row blue, green; top row red, white.
    Bytes dib;
    dib.u32(40).u32(2).u32(2).u16(1).u16(24).u32(0).u32(16).u32(0).u32(0).u32(0).u32(0);
    Bytes bits;
    // Each 6-byte row of two BGR pixels is padded to 8 bytes, and the first row stored is the
    // bottom one.
    bits.raw({0xFF, 0, 0, 0, 0xFF, 0, 0, 0}).raw({0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0});
    Bytes r;
    r.u32(81).u32(80 + 40 + 16);
    r.u32(0).u32(0).u32(0).u32(0);                        // bounds
    r.u32(uint32_t(x)).u32(uint32_t(y)).u32(0).u32(0).u32(2).u32(2); // destination, source
    // The last two fields are the destination size, w by h, that the 2 by 2 source is stretched
    // over.
    r.u32(80).u32(40).u32(120).u32(16).u32(0).u32(0x00CC0020).u32(uint32_t(w)).u32(uint32_t(h));
    r.raw(dib.v).raw(bits.v);
    return r.v;
}

TEST(EmfPlayer, StretchedBitmapKeepsItsRowOrder)
{
    EmfBuilder e;
    e.Raw(StretchDibRecord(10, 10, 20, 20));
    Raster img;
    ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 100, 100))) << img.GetLastError();
    // Stretched over 20 by 20 from 10,10, each source pixel fills a 10-pixel square, so 12,12 is
    // in the red top-left and 27,27 in the green bottom-right; reading the rows in the wrong order
    // would swap red with blue.
    EXPECT_EQ(TopDownColor(img, 12, 12), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 27, 12), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 12, 27), kBlueRgb);
    EXPECT_EQ(TopDownColor(img, 27, 27), kGreenRgb);
    // 30,30 and 9,9 lie just outside the 10..29 destination.
    EXPECT_EQ(TopDownColor(img, 30, 30), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 9, 9), kWhiteRgb);
}

TEST(EmfPlayer, ClipRectanglesAndSavedStates)
{
    EmfBuilder e = RedBrushNoPen();
    e.Record(33, {});                          // save
    e.Record(30, {20, 20, 40, 40});            // intersect clip
    e.Rectangle(0, 0, 100, 100);               // only the clip gets red
    e.Record(34, {-1});                        // restore: clip and brush as saved
    // The blue rectangle lies outside the clip made after the save, so it shows only if the
    // restore also dropped that clip.
    e.Brush(2, kBlue).Select(2).Rectangle(0, 0, 10, 10);
    Raster img;
    ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 100, 100))) << img.GetLastError();
    EXPECT_EQ(TopDownColor(img, 25, 25), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 39, 39), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 40, 40), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 19, 25), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 5, 5), kBlueRgb);
}

TEST(EmfPlayer, ClipPathLimitsLaterDrawing)
{
    // A rectangle recorded as a path, made the clip, then a fill of everything.
    EmfBuilder e = RedBrushNoPen();
    e.Record(59, {}).Rectangle(20, 20, 40, 40).Record(60, {}).Record(67, {5});
    e.Rectangle(0, 0, 100, 100);
    Raster img;
    ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 100, 100))) << img.GetLastError();
    // Red appears only inside the path, pixels 20..39, although the second rectangle covers the
    // whole picture.
    EXPECT_EQ(TopDownColor(img, 20, 20), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 39, 39), kRedRgb);
    EXPECT_EQ(TopDownColor(img, 40, 30), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 19, 30), kWhiteRgb);
    EXPECT_EQ(TopDownColor(img, 5, 5), kWhiteRgb);
}

TEST(EmfPlayer, FuzzRegressionsFailCleanlyOrRender)
{
    // Files the fuzzers once tripped on (a leak in a clip path made a region,
    // ...): each must render or fail with a message, and leave nothing behind.
    namespace fs = std::filesystem;
    // Files are counted across both sets, so the test fails if neither directory holds a file
    // instead of passing on nothing.
    int seen = 0;
    for (const char* set : {"wmf", "emf"}) {
        const fs::path dir = fs::path(VEXMIRA_FUZZ_REGRESSIONS_DIR) / set;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::directory_iterator(dir)) {
            if (entry.path().filename().string()[0] == '.') continue;
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            Raster img;
            // A failure must carry a non-empty message and a success a non-zero width; either
            // outcome passes, but a silent empty result does not.
            if (!DecodeBytes(img, bytes)) EXPECT_STRNE(img.GetLastError(), "") << entry.path();
            else EXPECT_GT(img.GetWidth(), 0u) << entry.path();
            ++seen;
        }
    }
    EXPECT_GT(seen, 0);
}

TEST(EmfPlayer, TextIsDrawnInTheTextColour)
{
    Bytes font;
    // Size 104 is 12 bytes of type, size and object index 1, then 92 of font description: five
    // 32-bit fields, four single bytes, one more 32-bit field and 32 UTF-16 face characters.
    font.u32(82).u32(12 + 92).u32(1);
    font.u32(uint32_t(-40)).u32(0).u32(0).u32(0).u32(700).u8(0).u8(0).u8(0).u8(0).u32(0);
    // The face array is always 32 characters, zero-filled after the name, so the record size does
    // not depend on the name's length.
    const char16_t face[32] = u"DejaVu Sans";
    for (char16_t ch : face) font.u16(ch);
    Bytes text;
    const std::u16string s = u"HHHH";
    // 76 fixed bytes plus 8 for the four UTF-16 characters; the string offset 76 points just past
    // the fixed part.
    text.u32(84).u32(76 + 8);
    text.u32(0).u32(0).u32(0).u32(0).u32(1).u32(0).u32(0); // bounds, graphics mode, scales
    text.u32(10).u32(10).u32(uint32_t(s.size())).u32(76).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0);
    for (char16_t ch : s) text.u16(ch);
    EmfBuilder e;
    // Font and colour are set before the text record, since only state present when it plays
    // affects the glyphs.
    e.Raw(font.v).Select(1).Record(24, {kBlue}).Record(18, {1}).Raw(text.v);
    Raster img;
    ASSERT_TRUE(DecodeBytes(img, e.Build(0, 0, 200, 100))) << img.GetLastError();
    int inked = 0, stray = 0;
    for (uint32_t y = 0; y < 100; ++y)
        for (uint32_t x = 0; x < 200; ++x) {
            const uint32_t c = TopDownColor(img, x, y);
            if (c == kWhiteRgb) continue;
            // Text starts at 10,10 with a 40-unit height, so every inked pixel should fall in this
            // box, and any ink outside counts as stray.
            const bool inBox = x >= 10 && x < 190 && y >= 10 && y < 60;
            (inBox ? inked : stray)++;
            // Read back as 0xRRGGBB, the low byte is blue and bits 16..23 red; edges blended
            // between blue and white still keep blue above red.
            EXPECT_GT(c & 0xFF, (c >> 16) & 0xFF) << "text pixels lean blue at " << x << "," << y;
        }
    EXPECT_GT(inked, 100);
    EXPECT_EQ(stray, 0);
}

TEST(EmfPlayer, WorkBudgetStopsEndlessOverdraw)
{
    // 400 fills of a 1000 x 1000 picture outrun the budget of 200 fills.
    WmfBuilder w;
    w.Pen(5, 0, 0).Brush(0, kRed).Select(0).Select(1).WindowExt(1000, 1000);
    for (int i = 0; i < 400; ++i) w.Rectangle(0, 0, 1000, 1000);
    Raster img;
    // At 96 units per inch the picture is 1000 by 1000 pixels, so each fill touches a million
    // pixels; the two files differ only in 400 fills against 20.
    EXPECT_FALSE(DecodeBytes(img, w.Placeable(0, 0, 1000, 1000, 96)));
    EXPECT_STREQ(img.GetLastError(), "WMF drawing limits exceeded");
    // A few such fills are ordinary.
    WmfBuilder few;
    few.Pen(5, 0, 0).Brush(0, kRed).Select(0).Select(1).WindowExt(1000, 1000);
    for (int i = 0; i < 20; ++i) few.Rectangle(0, 0, 1000, 1000);
    Raster ok;
    EXPECT_TRUE(DecodeBytes(ok, few.Placeable(0, 0, 1000, 1000, 96))) << ok.GetLastError();
}

TEST(EmfPlayer, RecordCountIsCapped)
{
    // Two million and one records that do nothing: the file is well formed,
    // but playing stops at the cap with the limit's own message.
    WmfBuilder w;
    w.WindowExt(10, 10);
    // 2000001 six-byte records take 12000006 bytes, and with the window record's 10 bytes that
    // still fits the 12000020 reserved, so the loop never reallocates.
    w.records.reserve(12000020);
    // Three words long: the 32-bit size field holding 3, then a 16-bit function.
    const uint8_t noOp[] = {3, 0, 0, 0, 0x35, 0x00};
    for (int i = 0; i < 2000001; ++i) w.records.insert(w.records.end(), noOp, noOp + sizeof noOp);
    Raster img;
    EXPECT_FALSE(DecodeBytes(img, w.Placeable(0, 0, 10, 10, 96)));
    EXPECT_STREQ(img.GetLastError(), "WMF drawing limits exceeded");
}

TEST(EmfPlayer, DamagedRecordsFailWithAMessage)
{
    struct Case {
        const char* name;
        // Each case appends one bad record after valid setup records. Sizes are little-endian, so
        // {43,0,0,0,0,0,1,0} claims 65536 bytes and {43,0,0,0,4,0,0,0} claims 4, under the 8 bytes
        // of type and size alone.
        std::function<void(EmfBuilder&)> damage;
    } cases[] = {
        {"record larger than the file", [](EmfBuilder& e) { e.Raw({43, 0, 0, 0, 0, 0, 1, 0}); }},
        {"record smaller than its header", [](EmfBuilder& e) { e.Raw({43, 0, 0, 0, 4, 0, 0, 0}); }},
        {"polygon count past its record", [](EmfBuilder& e) { e.Record(3, {0, 0, 0, 0, 1000, 1, 1, 2, 2}); }},
        {"huge polygon count", [](EmfBuilder& e) { e.Record(86, {0, 0, 0, 0, 0x7FFFFFFF, 1}); }},
        {"polygon counts past the points", [](EmfBuilder& e) {
             // The counts 2 and 5 ask for seven points where the record holds two.
             e.Record(8, {0, 0, 0, 0, 2, 2, 2, 5, 1, 1, 2, 2});
         }},
        {"rectangle missing a corner", [](EmfBuilder& e) { e.Record(43, {1, 2, 3}); }},
        {"text string outside its record", [](EmfBuilder& e) {
             // A count of 500 characters at offset 76 runs far past the end of the record.
             e.Record(84, {0, 0, 0, 0, 1, 0, 0, 1, 1, 500, 76, 0, 0, 0, 0, 0, 0});
         }},
    };
    for (const auto& c : cases) {
        EmfBuilder e = RedBrushNoPen();
        c.damage(e);
        const auto bytes = e.Build(0, 0, 100, 100);
        Raster img;
        EXPECT_FALSE(DecodeBytes(img, bytes)) << c.name;
        // Enhanced files report the same message as Windows metafiles.
        EXPECT_STREQ(img.GetLastError(), "corrupted WMF") << c.name;
    }
}

} // namespace
} // namespace vex
