// Frame lists written through the frame writer: round trips per multi-frame
// type, the refusals checked before anything is written, a target that a
// failed write leaves as it was, and transparency kept in GIF files.

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/files/FrameReader.h"
#include "image/files/FrameWriter.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/GifFixtures.h"

namespace vex {
namespace {

// Reads the whole file as raw bytes; a file that cannot be opened gives an empty string, so a
// missing target fails the comparisons instead of throwing.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Counts the entries directly in `dir`, without recursing, so a test can prove that a refused or
// failed write left no stray or temporary file beside the target.
size_t FilesIn(const std::string& dir)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++n;
    return n;
}

// A picture that differs from frame to frame; paletted ones use a palette
// of their own.
Raster Picture(uint32_t w, uint32_t h, uint32_t bpp, uint8_t seed)
{
    Raster img;
    img.Create(w, h, bpp, TypeBmp);
    // Paletted pictures get entries that shift with `seed` in their red byte, so two frames with
    // the same indices still differ in colour.
    if (bpp <= 8)
        for (uint32_t i = 0; i < img.GetNumColors(); ++i)
            img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 13 + seed), uint8_t(255 - i), uint8_t(i * 3));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The index walks the palette diagonally and wraps at its size: with 256 colours, seed
            // 41 at x = 11, y = 9 gives (41 + 33 + 9) % 256 = 83.
            if (bpp <= 8) img.SetPixelIndex(x, y, static_cast<uint8_t>((seed + x * 3 + y) % img.GetNumColors()));
            else img.SetPixelColor(x, y, MakeRgb(seed, uint8_t(x * 17), uint8_t(y * 29)));
        }
    return img;
}

// The pointers point into `frames`, so they stay valid only while that vector is neither resized
// nor destroyed.
std::vector<Raster*> Pointers(std::vector<Raster>& frames)
{
    std::vector<Raster*> out;
    for (Raster& f : frames) out.push_back(&f);
    return out;
}

// Each case writes three 12 × 10 frames with seeds 1, 41 and 81, delays 5, 6 and 7 and hotspots
// (0,0), (1,2) and (2,4). Delays are compared only for GIF and ANI, hotspot Y only for CUR and
// ANI, and the loop count only for GIF, because the other formats are not checked for these
// values.
TEST(FrameWriter, FrameListsOfEveryMultiFrameTypeReadBack)
{
    struct Case {
        const char* name;
        uint32_t type;
        uint32_t bpp;
    } cases[] = {{"a.gif", TypeGif, 8}, {"b.ico", TypeIco, 24}, {"c.ico", TypeIco, 4}, {"d.cur", TypeCur, 8},
                 {"e.ani", TypeAni, 24}, {"f.tif", TypeTif, 8}};
    const std::string dir = test::MakeTempDir("lists");
    for (const auto& c : cases) {
        std::vector<Raster> frames;
        for (uint8_t i = 0; i < 3; ++i) {
            frames.push_back(Picture(12, 10, c.bpp, static_cast<uint8_t>(40 * i + 1)));
            frames.back().SetFrameDelay(5u + i);
            frames.back().SetHotspot(i, 2u * i);
        }
        const std::string path = dir + "/" + c.name;
        std::string error;
        WriteOptions options;
        // The loop count is set for every case but read back only from the GIF file.
        options.gifLoops = 3;
        ASSERT_TRUE(WriteFrames(path, c.type, Pointers(frames), options, error)) << c.name << ": " << error;
        FrameList back;
        ASSERT_TRUE(ReadFrames(path, c.type, back)) << c.name << ": " << back.error;
        EXPECT_TRUE(back.Complete()) << c.name << ": " << back.error;
        ASSERT_EQ(back.frames.size(), 3u) << c.name;
        for (size_t k = 0; k < 3; ++k) {
            // Frames are compared through `test::RgbPixels` rather than index by index, so the 4-
            // and 8-bit cases pass as long as every pixel shows the same colour.
            EXPECT_EQ(test::RgbPixels(back.frames[k]), test::RgbPixels(frames[k])) << c.name << " frame " << k;
            if (c.type == TypeGif || c.type == TypeAni) {
                EXPECT_EQ(back.frames[k].GetFrameDelay(), frames[k].GetFrameDelay()) << c.name << " frame " << k;
            }
            if (c.type == TypeCur || c.type == TypeAni) {
                EXPECT_EQ(back.frames[k].GetHotspotY(), frames[k].GetHotspotY()) << c.name << " frame " << k;
            }
        }
        if (c.type == TypeGif) {
            EXPECT_EQ(back.loops, 3);
        }
    }
}

// One frame is a single image, except an animated cursor, which exists
// only as a frame list.
TEST(FrameWriter, OneFrameIsASingleImageExceptForAnimatedCursors)
{
    const std::string dir = test::MakeTempDir("one");
    std::vector<Raster> frames;
    frames.push_back(Picture(6, 4, 8, 9));
    std::string error;
    // A single BMP frame goes out as an ordinary bitmap, which the two-byte `BM` signature checked
    // below shows.
    ASSERT_TRUE(WriteFrames(dir + "/one.bmp", TypeBmp, Pointers(frames), {}, error)) << error;
    EXPECT_EQ(ReadText(dir + "/one.bmp").substr(0, 2), "BM");
    // A single ANI frame still goes out as a RIFF animation and reads back as a list of one frame.
    ASSERT_TRUE(WriteFrames(dir + "/one.ani", TypeAni, Pointers(frames), {}, error)) << error;
    EXPECT_EQ(ReadText(dir + "/one.ani").substr(0, 4), "RIFF");
    FrameList back;
    ASSERT_TRUE(ReadFrames(dir + "/one.ani", TypeAni, back)) << back.error;
    EXPECT_EQ(back.frames.size(), 1u);
    // Two files are expected: the BMP and the ANI, and nothing else.
    EXPECT_EQ(FilesIn(dir), 2u) << "no temporary file is left behind";
}

TEST(FrameWriter, IconsAndCursorsRefuseLargeImagesBeforeWriting)
{
    const std::string dir = test::MakeTempDir("large");
    std::vector<Raster> frames;
    frames.push_back(Picture(16, 16, 24, 1));
    // Frame 0 is 16 × 16 and frame 1 is 320 × 240, too large for an icon or cursor.
    frames.push_back(Picture(320, 240, 24, 2));
    for (const char* name : {"x.ico", "x.cur", "x.ani"}) {
        for (size_t count : {size_t{1}, size_t{2}}) {
            // With `count` 1 the list holds only the large frame; with 2 it holds the small frame
            // first and then the large one. The refusal and its message must not depend on where
            // the large frame sits.
            std::vector<Raster*> list = {&frames[2 - count], &frames[1]};
            list.resize(count);
            std::string error;
            EXPECT_FALSE(WriteFrames(dir + "/" + name, TypeFromName(name), list, {}, error)) << name;
            EXPECT_EQ(error, "icons and cursors are at most 256 \u00D7 256 pixels; this image is 320 \u00D7 240")
                << name << " with " << count << " frames";
        }
    }
    // Six refusals in all, and none of them creates a file, because the size check runs before
    // anything is written.
    EXPECT_EQ(FilesIn(dir), 0u) << "nothing is written";

    std::vector<Raster> largest;
    largest.push_back(Picture(256, 256, 24, 3));
    std::string error;
    // 256 × 256 is accepted, so the limit includes 256.
    EXPECT_TRUE(WriteFrames(dir + "/largest.ico", TypeIco, Pointers(largest), {}, error)) << error;
}

// A refusal or a failed write leaves the file that was there untouched.
TEST(FrameWriter, AFailedWriteLeavesTheTargetUntouched)
{
    const std::string dir = test::MakeTempDir("keep");
    std::vector<Raster> two;
    two.push_back(Picture(8, 8, 8, 1));
    two.push_back(Picture(8, 8, 8, 2));
    std::vector<Raster> coloured;
    coloured.push_back(Picture(8, 8, 8, 3)); // a colour palette, which JPEG refuses
    struct Case {
        const char* name;
        std::vector<Raster>* frames;
        const char* error;
    } cases[] = {
        {"keep.bmp", &two, "the bmp format has no multi-frame writer"},
        {"keep.jpg", &coloured, "JPEG can save only RGB or GreyScale images"},
        {"keep.wmf", &coloured, nullptr},
    };
    for (const auto& c : cases) {
        const std::string path = dir + "/" + c.name;
        // Each target already holds "precious"; after the failed write it must read back
        // unchanged.
        std::ofstream(path, std::ios::binary) << "precious";
        std::string error;
        EXPECT_FALSE(WriteFrames(path, TypeFromName(c.name), Pointers(*c.frames), {}, error)) << c.name;
        // A case without a fixed message only needs some error text to be present.
        if (c.error) EXPECT_EQ(error, c.error) << c.name;
        else EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(ReadText(path), "precious") << c.name;
    }
    // The three targets remain and nothing else does.
    EXPECT_EQ(FilesIn(dir), 3u) << "no temporary file is left behind";

    std::string error;
    std::vector<Raster*> none;
    // An empty frame list is refused with its own message.
    EXPECT_FALSE(WriteFrames(dir + "/none.gif", TypeGif, none, {}, error));
    EXPECT_EQ(error, "No valid image");
    // A target in a directory that does not exist reports the system error text.
    EXPECT_FALSE(WriteFrames(dir + "/missing/x.gif", TypeGif, Pointers(two), {}, error));
    EXPECT_EQ(error, "cannot write the file: No such file or directory");
}

TEST(FrameWriter, FrameListWritersByType)
{
    // The loop runs one past `kLastImageType`, so a type number outside the known range must
    // report no writer.
    for (uint32_t type = 0; type <= kLastImageType + 1; ++type) {
        const bool want = type == TypeGif || type == TypeIco || type == TypeCur || type == TypeTif || type == TypeAni ||
                          type == TypeXcur;
        EXPECT_EQ(HasFrameListWriter(type), want) << "type " << type;
    }
}

// GIF has one transparent index and no alpha: pixels an alpha plane hides
// stay transparent, visible ones keep their colour, as one image and as an
// animation, in true colour and in a palette whose every entry is in use.
TEST(FrameWriter, GifKeepsThePixelsAnAlphaPlaneHides)
{
    auto withAlpha = [](uint32_t bpp, uint8_t seed) {
        Raster img = Picture(20, 20, bpp, seed);
        // At 4 bits the first row is given every index from 0 to 15, so no palette entry is free
        // to serve as the transparent index and the writer cannot simply take an unused one.
        if (bpp == 4)
            for (uint32_t i = 0; i < 16; ++i) img.SetPixelIndex(i, 0, static_cast<uint8_t>(i));
        img.AlphaCreate();
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 20; ++x) img.AlphaSet(x, y, x < 5 ? 0 : x < 8 ? 100 : x < 10 ? 200 : 255);
        return img;
    };
    // Returns an empty string when every pixel agrees. Otherwise it lists each wrong position,
    // marked as a transparency or a colour mismatch, and stops once the text passes 80 characters.
    // Hidden pixels are not compared by colour.
    auto hiddenAsWanted = [](const Raster& have, const Raster& want) {
        std::string out;
        for (uint32_t y = 0; y < 20; ++y)
            for (uint32_t x = 0; x < 20; ++x) {
                const bool hidden = have.IsTransparent(x, y);
                const RgbQuad h = have.GetPixelColor(x, y), w = want.GetPixelColor(x, y);
                const bool sameColour = h.red == w.red && h.green == w.green && h.blue == w.blue;
                if (out.size() > 80) return out;
                if (hidden != (want.AlphaGet(x, y) < 128)) out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
                else if (!hidden && !sameColour) out += " colour(" + std::to_string(x) + "," + std::to_string(y) + ")";
            }
        return out;
    };
    const std::string dir = test::MakeTempDir("alpha");
    // Six files are written: 24, 8 and 4 bits, each as one image and as a two-frame animation.
    for (uint32_t bpp : {24u, 8u, 4u}) {
        std::vector<Raster> frames;
        frames.push_back(withAlpha(bpp, 30));
        frames.push_back(withAlpha(bpp, 90));
        for (size_t count : {size_t{1}, size_t{2}}) {
            const std::string path = dir + "/" + std::to_string(bpp) + "-" + std::to_string(count) + ".gif";
            std::vector<Raster*> list = Pointers(frames);
            list.resize(count);
            std::string error;
            ASSERT_TRUE(WriteFrames(path, TypeGif, list, {}, error)) << error;
            FrameList back;
            ASSERT_TRUE(ReadFrames(path, TypeGif, back)) << back.error;
            ASSERT_EQ(back.frames.size(), count) << path;
            for (size_t k = 0; k < count; ++k)
                EXPECT_EQ(hiddenAsWanted(back.frames[k], frames[k]), "") << path << " frame " << k;
        }
    }
}

// A frame of more than 256 colours in an animation keeps its transparent
// pixels, and no visible pixel turns transparent.
TEST(FrameWriter, ManyColouredKeyedFramesKeepVisiblePixelsVisible)
{
    std::vector<Raster> frames;
    for (uint8_t seed : {0, 128}) {
        Raster img;
        img.Create(40, 40, 24, TypeBmp);
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 40; ++x) img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 6), uint8_t(y * 6), seed));
        // For seed 0 this pixel is already black; for seed 128 it becomes the only black pixel,
        // since every other pixel has blue 128. Each frame therefore has exactly one pixel of the
        // transparent colour.
        img.SetPixelColor(0, 0, MakeRgb(0, 0, 0));
        img.SetTransColor(MakeRgb(0, 0, 0));
        img.SetTransIndex(0);
        frames.push_back(std::move(img));
    }
    MemoryStream stream;
    std::string error;
    // Encodes into memory instead of a file; the stream is rewound before it is read back.
    ASSERT_TRUE(EncodeFrameList(stream, TypeGif, Pointers(frames), {}, error)) << error;
    stream.Seek(0, 0);
    FrameList back;
    ASSERT_TRUE(ReadFrames(stream, TypeGif, back)) << back.error;
    ASSERT_EQ(back.frames.size(), 2u);
    for (size_t k = 0; k < 2; ++k) {
        const Raster& f = back.frames[k];
        uint32_t hidden = 0;
        for (uint32_t y = 0; y < 40; ++y)
            for (uint32_t x = 0; x < 40; ++x) hidden += f.IsTransparent(x, y);
        EXPECT_TRUE(f.IsTransparent(0, 0)) << "frame " << k;
        // Exactly one hidden pixel proves that no visible near-black colour, such as (6,0,0), was
        // mapped onto the transparent index during reduction.
        EXPECT_EQ(hidden, 1u) << "frame " << k;
    }
}

// The image rectangles of a GIF file, left, top, right, bottom each.
std::vector<RasterRect> GifRectangles(const std::string& bytes)
{
    std::vector<RasterRect> out;
    auto at = [&](size_t p) { return static_cast<uint8_t>(bytes[p]); };
    // Skips the 13-byte header and logical screen descriptor, plus the global colour table when
    // flag 0x80 of byte 10 is set. That table holds 2 << n entries of 3 bytes each, so flags
    // ending in 3 give 16 entries and start at byte 61.
    size_t p = 13 + ((at(10) & 0x80) ? 3u * (2u << (at(10) & 7)) : 0u);
    // Skips data sub-blocks, each a length byte followed by that many bytes, and then the zero
    // byte that ends them.
    auto skipBlocks = [&] {
        while (p < bytes.size() && at(p)) p += at(p) + 1u;
        ++p;
    };
    while (p < bytes.size() && at(p) != 0x3B) {
        // 0x21 starts an extension: its introducer and label take two bytes, and its sub-blocks
        // follow.
        if (at(p) == 0x21) {
            p += 2;
            skipBlocks();
            continue;
        }
        // Any other byte is taken as an image descriptor whose left, top, width and height follow
        // as little-endian 16-bit values. A block at (6,2) of size 6 × 4 gives {6, 2, 12, 6}.
        const auto* d = reinterpret_cast<const uint8_t*>(bytes.data()) + p + 1;
        out.push_back(RasterRect{Le16(d), Le16(d + 2), Le16(d) + Le16(d + 4), Le16(d + 2) + Le16(d + 6)});
        const uint8_t flags = at(p + 9);
        // Skips the ten-byte descriptor, its local colour table if flag 0x80 is set, and the LZW
        // minimum code size byte, which leaves the image's data sub-blocks.
        p += 10 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u) + 1;
        skipBlocks();
    }
    return out;
}

// An animation read and written again keeps its screen, delays, loop count
// and transparency, every frame pixel for pixel, and each frame's rectangle
// where the frame changed all of it.
TEST(FrameWriter, GifAnimationsKeepTheirScreenAndRectangles)
{
    test::GifBuilder g(12, 8, 16);
    g.Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 2, 0, 0});
    g.Control(1, 0, 20).Image(0, 0, 6, 8, std::vector<uint8_t>(48, 3));
    g.Control(1, 0, 30).Image(6, 2, 6, 4, std::vector<uint8_t>(24, 5)); // beside the first
    std::vector<uint8_t> hole(48, 7);
    // Indices 10 and 11 are row 1, columns 4 and 5 of this 6-wide block, that is screen pixels
    // (7,1) and (8,1).
    hole[10] = hole[11] = 0; // transparent: shows the first frame
    g.Control(2, 0, 40).Image(3, 0, 6, 8, hole);
    g.Control(1, 0, 50).Image(0, 6, 2, 2, {9, 9, 9, 9}); // after a clear to transparency
    const std::string dir = test::MakeTempDir("gif-again");
    const std::string source = dir + "/source.gif";
    {
        const auto bytes = g.End();
        std::ofstream(source, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    FrameList read;
    ASSERT_TRUE(ReadFrames(source, TypeGif, read)) << read.error;
    ASSERT_EQ(read.frames.size(), 4u);
    std::vector<Raster*> list;
    for (Raster& f : read.frames) list.push_back(&f);
    WriteOptions options;
    // The loop count read from the source is written again, and the copy must read back as 3.
    options.gifLoops = read.loops;
    std::string error;
    const std::string again = dir + "/again.gif";
    ASSERT_TRUE(WriteFrames(again, TypeGif, list, options, error)) << error;

    const std::string bytes = ReadText(again);
    // Bytes 6–9 of a GIF hold the logical screen width and height, both little-endian.
    EXPECT_EQ(Le16(reinterpret_cast<const uint8_t*>(bytes.data()) + 6), 12u);
    EXPECT_EQ(Le16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), 8u);
    const auto rects = GifRectangles(bytes);
    ASSERT_EQ(rects.size(), 4u);
    // Only the first two rectangles are checked: the first frame covers the whole screen, and the
    // second, which replaced all of its 6 × 4 area, keeps that area.
    EXPECT_EQ(rects[0], (RasterRect{0, 0, 12, 8}));
    EXPECT_EQ(rects[1], (RasterRect{6, 2, 12, 6}));
    FrameList back;
    ASSERT_TRUE(ReadFrames(again, TypeGif, back)) << back.error;
    EXPECT_EQ(back.loops, 3);
    ASSERT_EQ(back.frames.size(), 4u);
    for (size_t k = 0; k < 4; ++k) {
        const Raster& want = read.frames[k];
        const Raster& have = back.frames[k];
        // Every frame read back covers the full 12 × 8 screen, whatever rectangle it was stored
        // in.
        EXPECT_EQ(have.GetWidth(), 12u) << "frame " << k;
        EXPECT_EQ(have.GetHeight(), 8u) << "frame " << k;
        EXPECT_EQ(have.GetFrameDelay(), want.GetFrameDelay()) << "frame " << k;
        uint32_t differ = 0, hidden = 0;
        for (uint32_t y = 0; y < 8; ++y)
            for (uint32_t x = 0; x < 12; ++x) {
                const bool h = want.IsTransparent(x, y);
                hidden += h;
                // A pixel counts as different if its transparency differs or, when it is visible,
                // its colour differs.
                differ += have.IsTransparent(x, y) != h || (!h && !(have.GetPixelColor(x, y) == want.GetPixelColor(x, y)));
            }
        EXPECT_EQ(differ, 0u) << "frame " << k;
        // Frame 2 has its hole and frame 3 follows a clear to transparency, so both must show
        // hidden pixels.
        if (k >= 2) {
            EXPECT_GT(hidden, 0u) << "frame " << k;
        }
    }
}

// True-colour pictures: 256 colours by default, every colour on request;
// a chosen disposal writes every frame whole.
TEST(FrameWriter, GifOptions)
{
    const std::string dir = test::MakeTempDir("gif-options");
    std::vector<Raster> photo;
    photo.push_back(Picture(64, 40, 24, 5));
    // With the 2,496 colours of the other rows, row 3 brings the picture to 2,560 distinct
    // colours, ten times what one 256-entry GIF colour table holds.
    for (uint32_t x = 0; x < 64; ++x) photo[0].SetPixelColor(x, 3, MakeRgb(uint8_t(x), uint8_t(x * 3), 200));
    for (bool exact : {false, true}) {
        WriteOptions options;
        options.gifTrueColor = exact;
        std::string error;
        const std::string path = dir + (exact ? "/exact.gif" : "/reduced.gif");
        ASSERT_TRUE(WriteFrames(path, TypeGif, Pointers(photo), options, error)) << error;
        FrameList back;
        ASSERT_TRUE(ReadFrames(path, TypeGif, back)) << back.error;
        ASSERT_EQ(back.frames.size(), 1u);
        EXPECT_EQ(back.frames[0].GetBpp(), exact ? 24 : 8);
        // Reduced output is one 8-bit image block. Exact output spreads its colours over twelve
        // blocks, each with its own table, and reads back as 24 bits with every pixel equal.
        EXPECT_EQ(GifRectangles(ReadText(path)).size(), exact ? 12u : 1u);
        if (exact) {
            EXPECT_EQ(test::RgbPixels(back.frames[0]), test::RgbPixels(photo[0]));
        }
    }
    std::vector<Raster> frames;
    for (uint8_t i = 0; i < 3; ++i) frames.push_back(Picture(10, 6, 8, 1));
    // The three frames are identical except that pixel (0,0) of frame 2 gets index 9.
    frames[2].SetPixelIndex(0, 0, 9);
    WriteOptions whole;
    whole.gifDisposal = 1;
    std::string error;
    ASSERT_TRUE(WriteFrames(dir + "/whole.gif", TypeGif, Pointers(frames), whole, error)) << error;
    // Disposal 1 makes every frame a full 10 × 6 block, even when nothing changed.
    for (const RasterRect& r : GifRectangles(ReadText(dir + "/whole.gif"))) EXPECT_EQ(r, (RasterRect{0, 0, 10, 6}));
    ASSERT_TRUE(WriteFrames(dir + "/changed.gif", TypeGif, Pointers(frames), {}, error)) << error;
    const auto rects = GifRectangles(ReadText(dir + "/changed.gif"));
    ASSERT_EQ(rects.size(), 3u);
    // Frame 1 equals frame 0, yet a block of at least one pixel is still written.
    EXPECT_EQ(rects[1], (RasterRect{0, 0, 1, 1})) << "nothing changed: one pixel";
    EXPECT_EQ(rects[2], (RasterRect{0, 5, 1, 6}));
}

} // namespace
} // namespace vex
