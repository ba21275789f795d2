// Xcursor files as frames: premultiplied pixels to plain colour and back,
// frames with hotspots, nominal sizes and millisecond delays through the
// frame reader and writer, guessing of files without extension, and frames
// from other formats written as Xcursor.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/icon/RasterXCUR.h"

namespace vex {
namespace {

// Builds a w by h image with every pixel set to one premultiplied ARGB value. Arguments follow the
// brace order of XcursorImage: nominal size, width, height, hotspot x and y, delay, then pixels.
// size_t{w} widens the count before the multiply.
XcursorImage Solid(uint32_t nominal, uint32_t w, uint32_t h, uint32_t xhot, uint32_t yhot, uint32_t delay,
                   uint32_t pixel)
{
    return XcursorImage{nominal, w, h, xhot, yhot, delay, std::vector<uint32_t>(size_t{w} * h, pixel)};
}

// The frame writer takes pointers, and these point into `frames`. The vector must outlive the
// result and must not grow while the pointers are in use.
std::vector<Raster*> Pointers(std::vector<Raster>& frames)
{
    std::vector<Raster*> out;
    for (auto& f : frames) out.push_back(&f);
    return out;
}

// Two sizes, the larger listed first, each animated with its own delays;
// hotspots on the last pixel and in the middle.
XcursorFile Animated()
{
    // The first three images are 24 by 24 with nominal size 24, and the last three are 48 by 40
    // with nominal size 48. Hotspots (23,23) and (47,39) sit on the last pixel of each size.
    // Delays are 17, 1000 and 1 ms. The pixels cover partial alpha, opaque, fully clear, colour
    // equal to alpha, and alpha 1.
    XcursorFile file;
    file.images = {Solid(24, 24, 24, 23, 23, 17, 0x80402010), Solid(24, 24, 24, 12, 0, 1000, 0xFF00FF00),
                   Solid(24, 24, 24, 0, 12, 1, 0x00000000), Solid(48, 48, 40, 47, 39, 17, 0x7F7F0000),
                   Solid(48, 48, 40, 24, 0, 1000, 0xFFFFFFFF), Solid(48, 48, 40, 0, 20, 1, 0x01010101)};
    return file;
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT needs a void function. On failure the test
// goes on with whatever bytes were produced.
std::vector<uint8_t> Serialized(const XcursorFile& file)
{
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(SerializeXcursor(file, bytes, error)) << error;
    return bytes;
}

// All 65536 pairs of alpha and premultiplied value go to a plain-colour frame and back. Each pair
// must come back unchanged, so the division by alpha and the later re-multiplication must invert
// each other exactly.
TEST(RasterXCUR, EveryPremultipliedValueSurvivesPlainFramesExactly)
{
    // Row = alpha, column = premultiplied value; values above alpha are not
    // premultiplied colours and are clamped to alpha here.
    XcursorImage image{256, 256, 256, 0, 0, 0, {}};
    // 256 rows of 256 pixels fill the 256 by 256 image declared above, top row first.
    for (uint32_t a = 0; a < 256; ++a)
        for (uint32_t p = 0; p < 256; ++p) {
            // Green runs downward and blue is scattered, so the three channels differ. With a=2
            // and p=200: r=2, g=min(55,2)=2, b=min(120,2)=2.
            const uint32_t r = std::min(p, a), g = std::min(255 - p, a), b = std::min(p * 7 % 256, a);
            image.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    Raster frame;
    ASSERT_TRUE(XcursorImageToFrame(image, frame));
    const XcursorImage back = FrameToXcursorImage(frame);
    ASSERT_EQ(back.pixels.size(), image.pixels.size());
    // ASSERT stops at the first mismatch. The message gives its alpha row and value column.
    for (size_t i = 0; i < image.pixels.size(); ++i)
        ASSERT_EQ(back.pixels[i], image.pixels[i]) << "alpha " << i / 256 << " value " << i % 256 << ": have " << std::hex
                                                   << back.pixels[i] << " want " << image.pixels[i];
}

TEST(RasterXCUR, PlainColoursAreDividedByAlphaWithRounding)
{
    // RgbQuad lists blue, green, red and then a fourth byte, as the 0xFF123456 case shows. The
    // fourth byte of `want` is not checked; alpha is compared through AlphaGet instead.
    struct Case {
        uint32_t premultiplied;
        RgbQuad want;
        uint8_t alpha;
    };
    // For 0x80402010 with alpha 128: red 64*255/128 = 127.5 rounds to 128, green 32*255/128 =
    // 63.75 rounds to 64, and blue 31.9 rounds to 32.
    const Case cases[] = {
        {0x02010000, {0, 0, 128, 0}, 2},     // 1 * 255 / 2 = 127.5 rounds up
        {0x80402010, {32, 64, 128, 0}, 128}, // blue 16 * 255 / 128 = 31.9
        {0xFF123456, {0x56, 0x34, 0x12, 0}, 255},
        {0x00FFFFFF, {0, 0, 0, 0}, 0}, // no colour under zero alpha
        {0x40FF0000, {0, 0, 255, 0}, 64}, // above alpha: clamped
    };
    for (const auto& c : cases) {
        Raster frame;
        ASSERT_TRUE(XcursorImageToFrame(Solid(1, 1, 1, 0, 0, 0, c.premultiplied), frame));
        const RgbQuad have = frame.GetPixelColor(0, 0);
        EXPECT_EQ(have.red, c.want.red) << std::hex << c.premultiplied;
        EXPECT_EQ(have.green, c.want.green) << std::hex << c.premultiplied;
        EXPECT_EQ(have.blue, c.want.blue) << std::hex << c.premultiplied;
        EXPECT_EQ(frame.AlphaGet(0, 0), c.alpha) << std::hex << c.premultiplied;
    }
}

TEST(RasterXCUR, RowsRunTopDownInTheFileAndBottomUpInFrames)
{
    // Width 1 and height 2. pixels[0] is the top row of the file.
    XcursorImage image{2, 1, 2, 0, 0, 0, {0xFF0000FF, 0xFFFF0000}}; // top blue, bottom red
    Raster frame;
    ASSERT_TRUE(XcursorImageToFrame(image, frame));
    // Frames store rows bottom-up, so frame row 1 is the top.
    EXPECT_EQ(frame.GetPixelColor(0, 1).blue, 255) << "top row";
    EXPECT_EQ(frame.GetPixelColor(0, 0).red, 255) << "bottom row";
}

TEST(RasterXCUR, FramesReadWrittenAndReadAgainKeepEverything)
{
    const auto bytes = Serialized(Animated());
    MemoryStream in(bytes.data(), bytes.size());
    FrameList first;
    // The reader is told the type outright, so no guessing is involved here.
    ASSERT_TRUE(ReadFrames(in, TypeXcur, first)) << first.error;
    ASSERT_TRUE(first.Complete()) << first.error;
    ASSERT_EQ(first.frames.size(), 6u);
    EXPECT_EQ(first.type, TypeXcur);

    MemoryStream out;
    // `first` must stay alive while these pointers are written.
    std::vector<Raster*> pointers = Pointers(first.frames);
    std::string error;
    ASSERT_TRUE(EncodeFrameList(out, TypeXcur, pointers, {}, error)) << error;
    // Rewinds the written stream so the reader starts at its first byte.
    out.Seek(0, 0);
    FrameList second;
    ASSERT_TRUE(ReadFrames(out, TypeXcur, second)) << second.error;
    ASSERT_EQ(second.frames.size(), 6u);
    const XcursorFile want = Animated();
    // Compares against a fresh Animated(). Its 24s already come before its 48s, so the writer's
    // ordering leaves the frame order unchanged.
    for (size_t i = 0; i < 6; ++i) {
        const Raster& have = second.frames[i];
        const XcursorImage& w = want.images[i];
        EXPECT_EQ(have.GetType(), TypeXcur) << "frame " << i;
        EXPECT_EQ(have.GetNominalSize(), w.nominalSize) << "frame " << i;
        EXPECT_EQ(have.GetWidth(), w.width) << "frame " << i;
        EXPECT_EQ(have.GetHeight(), w.height) << "frame " << i;
        EXPECT_EQ(have.GetHotspotX(), w.xhot) << "frame " << i;
        EXPECT_EQ(have.GetHotspotY(), w.yhot) << "frame " << i;
        EXPECT_EQ(have.GetFrameDelay(), w.delayMs) << "frame " << i << ": milliseconds, never jiffies";
        // Plain colours are turned back into premultiplied pixels here. This is exact by the first
        // test in this file.
        EXPECT_EQ(FrameToXcursorImage(have).pixels, w.pixels) << "frame " << i;
    }
}

TEST(RasterXCUR, WriterGroupsSizesAscending)
{
    XcursorFile file;
    // Sizes alternate 48, 24, 48, 24 and the delays are 1 to 4 in that order. The delay list then
    // shows the order in which the images were written.
    file.images = {Solid(48, 2, 2, 0, 0, 1, 0xFF000000), Solid(24, 1, 1, 0, 0, 2, 0xFF000000),
                   Solid(48, 2, 2, 0, 0, 3, 0xFF000000), Solid(24, 1, 1, 0, 0, 4, 0xFF000000)};
    std::vector<Raster> frames(4);
    for (size_t i = 0; i < 4; ++i) ASSERT_TRUE(XcursorImageToFrame(file.images[i], frames[i]));
    MemoryStream out;
    std::string error;
    ASSERT_TRUE(EncodeFrameList(out, TypeXcur, Pointers(frames), {}, error)) << error;
    XcursorFile back;
    ASSERT_TRUE(ParseXcursor(out.GetBuffer(), out.Size(), back, error)) << error;
    std::vector<uint32_t> delays;
    for (const auto& img : back.images) delays.push_back(img.delayMs);
    // The 24s come first (delays 2 and 4), then the 48s (1 and 3). Within a size, the input order
    // is kept.
    EXPECT_EQ(delays, (std::vector<uint32_t>{2, 4, 1, 3}));
}

TEST(RasterXCUR, GuessingFindsAFileWithoutExtension)
{
    // The file name has no extension, so only its content can identify the type.
    const std::string path = test::MakeTempDir("xcursor_guess") + "/left_ptr_watch";
    std::string error;
    ASSERT_TRUE(WriteXcursorFile(path, Animated(), error)) << error;

    FrameList list;
    // TypeUnknown makes the reader find the type from the bytes.
    ASSERT_TRUE(ReadFrames(path, TypeUnknown, list)) << list.error;
    EXPECT_EQ(list.type, TypeXcur);
    EXPECT_EQ(list.frames.size(), 6u);

    Raster one;
    // Frame indexes start at 0, so frame 4 is the second 48 by 40 image: hotspot (24,0) and delay
    // 1000 ms.
    one.SetFrame(4);
    ASSERT_TRUE(one.Load(path.c_str(), TypeUnknown)) << one.GetLastError();
    EXPECT_EQ(one.GetType(), TypeXcur);
    EXPECT_EQ(one.GetNumFrames(), 6);
    EXPECT_EQ(one.GetWidth(), 48u);
    EXPECT_EQ(one.GetHotspotX(), 24u);
    EXPECT_EQ(one.GetFrameDelay(), 1000u);
    EXPECT_EQ(TypeFromName("left_ptr_watch"), TypeUnknown) << "no extension names the type";
}

TEST(RasterXCUR, ReadingRefusals)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int32_t frame;
        const char* want;
    };
    // A file with zero images serializes, but decoding must refuse it.
    auto empty = Serialized(XcursorFile{});
    auto broken = Serialized(Animated());
    // Dropping the final byte cuts short the pixel data of the last image.
    broken.resize(broken.size() - 1);
    const Case cases[] = {
        {"not an Xcursor file", {'B', 'M', 0, 0}, 0, "Not an Xcursor file"},
        {"no images", empty, 0, "holds no image"},
        {"frame past the end", Serialized(Animated()), 6, "No such frame"},
        {"truncated pixels", broken, 0, "runs past the end"},
    };
    for (const auto& c : cases) {
        RasterXCUR codec;
        codec.SetFrame(c.frame);
        MemoryStream in(c.bytes.data(), c.bytes.size());
        EXPECT_FALSE(codec.DecodeStream(&in)) << c.name;
        // Only a substring of the error text is required.
        EXPECT_NE(std::string(codec.GetLastError()).find(c.want), std::string::npos)
            << c.name << ": have \"" << codec.GetLastError() << "\" want \"" << c.want << "\"";
    }
    // Even after the refusal, the frame count is still filled in, at 6.
    RasterXCUR codec;
    codec.SetFrame(6);
    const auto bytes = Serialized(Animated());
    MemoryStream in(bytes.data(), bytes.size());
    EXPECT_FALSE(codec.DecodeStream(&in));
    EXPECT_EQ(codec.GetNumFrames(), 6) << "a caller tells a frame past the end from a bad file";
}

TEST(RasterXCUR, FramesFromOtherFormatsAreWrittenWithTheirTiming)
{
    // A plain 24-bit frame with no alpha is opaque; its nominal size is its
    // larger side; a delay is converted from the unit of the frame's type.
    struct Case {
        uint32_t type;
        uint32_t delay;
        uint32_t wantMs;
    };
    // Delay units follow the frame's type. ANI delays scale by 1000/60 and round to nearest: 1
    // gives 16.67, so 17; 10 gives 166.7, so 167. GIF delays scale by 10, and Xcursor delays are
    // kept as they are.
    const Case cases[] = {{TypeAni, 1, 17}, {TypeAni, 6, 100}, {TypeAni, 10, 167}, {TypeCur, 0, 0},
                          {TypeGif, 7, 70}, {TypeXcur, 33, 33}};
    for (const auto& c : cases) {
        Raster frame;
        ASSERT_TRUE(frame.Create(5, 3, 24, c.type));
        // Frame row 2 is the top row of a 3-row bottom-up frame. The RgbQuad is blue 1, green 2,
        // red 3, which is written as ARGB 0xFF030201.
        frame.SetPixelColor(0, 2, RgbQuad{1, 2, 3, 0});
        frame.SetFrameDelay(c.delay);
        frame.SetHotspot(5, 3); // on the far edge: written on the last pixel
        const XcursorImage image = FrameToXcursorImage(frame);
        EXPECT_EQ(image.delayMs, c.wantMs) << "type " << c.type << " delay " << c.delay;
        // The nominal size is the larger side: max(5, 3) = 5.
        EXPECT_EQ(image.nominalSize, 5u);
        // Hotspot (5,3) is clamped to the last pixel (4,2).
        EXPECT_EQ(image.xhot, 4u);
        EXPECT_EQ(image.yhot, 2u);
        EXPECT_EQ(image.pixels[0], 0xFF030201u) << "top-left pixel, opaque";
    }
}

TEST(RasterXCUR, PaletteTransparencyBecomesClearPixels)
{
    Raster frame;
    ASSERT_TRUE(frame.Create(2, 1, 8, TypeGif));
    // Palette entry 1 is white. Entry 0 keeps its default and is then made the transparent index.
    frame.SetPaletteColor(1, RgbQuad{255, 255, 255, 0});
    frame.SetPixelIndex(0, 0, 1);
    frame.SetPixelIndex(1, 0, 0);
    frame.SetTransIndex(0);
    const XcursorImage image = FrameToXcursorImage(frame);
    // The opaque white pixel gives 0xFFFFFFFF. The transparent pixel gives 0, with all
    // premultiplied channels zero.
    EXPECT_EQ(image.pixels[0], 0xFFFFFFFFu);
    EXPECT_EQ(image.pixels[1], 0u);
}

} // namespace
} // namespace vex
