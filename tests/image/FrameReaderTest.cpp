// Every frame of a file through the frame reader: the same frames as
// reading each frame on its own gives, from files and from streams, for each
// multi-frame format; the ends of a list; program icon groups.

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "image/files/FrameReader.h"
#include "image/Limits.h"
#include "image/MemoryStream.h"
#include "image/ProgramFixtures.h"
#include "image/TestHelpers.h"
#include "image/codecs/GifFixtures.h"
#include "image/codecs/IconFixtures.h"
#include "image/codecs/icon/RasterANI.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/codecs/tiff/RasterTIF.h"

namespace vex {
namespace {

using test::GifBuilder;

// The temporary ofstream is destroyed at the end of its own statement, which flushes and closes
// the file before the path is returned, so a later Load or ReadFrames sees every byte.
std::string WriteFile(const std::string& dir, const std::string& name, const std::vector<uint8_t>& bytes)
{
    const std::string path = dir + "/" + name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

// Empty when the two frames hold the same pixels and the same information.
std::string Difference(const Raster& want, const Raster& have)
{
    // Collects one note per mismatching property, so a failing test names every difference at once
    // rather than stopping at the first.
    std::ostringstream out;
    // Generic lambda: the same check serves integers, the frame type and the comment strings,
    // printing have before want only when the two differ.
    auto field = [&](const char* name, auto w, auto h) {
        if (w != h) out << name << ": have " << h << " want " << w << "; ";
    };
    field("width", want.GetWidth(), have.GetWidth());
    field("height", want.GetHeight(), have.GetHeight());
    field("bpp", want.GetBpp(), have.GetBpp());
    field("type", want.GetType(), have.GetType());
    field("frame", want.GetFrame(), have.GetFrame());
    field("frame count", want.GetNumFrames(), have.GetNumFrames());
    field("delay", want.GetFrameDelay(), have.GetFrameDelay());
    field("transparent index", want.GetTransIndex(), have.GetTransIndex());
    field("x offset", want.GetXOffset(), have.GetXOffset());
    field("y offset", want.GetYOffset(), have.GetYOffset());
    field("hotspot x", want.GetHotspotX(), have.GetHotspotX());
    field("hotspot y", want.GetHotspotY(), have.GetHotspotY());
    // The comments are wrapped in std::string so their text is compared, not the pointers
    // GetComment returns.
    field("comment", std::string(want.GetComment()), std::string(have.GetComment()));
    const RasterRect wr = want.GetFrameRect(), hr = have.GetFrameRect();
    if (!(wr == hr))
        out << "frame rect: have " << hr.left << "," << hr.top << "," << hr.right << "," << hr.bottom << " want "
            << wr.left << "," << wr.top << "," << wr.right << "," << wr.bottom << "; ";
    if (!(want.GetTransColor() == have.GetTransColor())) out << "transparent colour differs; ";
    if (want.AlphaIsValid() != have.AlphaIsValid()) out << "alpha plane differs; ";
    // The sizes are compared first and || short-circuits, so memcmp only ever runs over two blocks
    // of equal length.
    if (want.GetSize() != have.GetSize() || std::memcmp(want.GetDIB(), have.GetDIB(), want.GetSize()) != 0)
        out << "pixel block differs; ";
    // An empty result means the frames match, which is what ExpectSameFrames checks against "".
    return out.str();
}

// The frames of a file read one at a time, each with its own Load.
std::vector<Raster> OneByOne(const std::string& path, uint32_t type)
{
    // Each frame gets a fresh Raster so no state from an earlier Load can leak into the next
    // reference frame.
    std::vector<Raster> out;
    for (int k = 0;; ++k) {
        Raster frame;
        frame.SetFrame(k);
        // A failed Load ends the list, so a file whose first frame fails yields an empty vector.
        if (!frame.Load(path.c_str(), type)) break;
        // The count is taken from each loaded frame; with 6 frames, k runs 0 to 5 and the loop
        // stops at k = 5 because 5 + 1 >= 6.
        const int count = frame.GetNumFrames();
        out.push_back(std::move(frame));
        if (k + 1 >= count) break;
    }
    return out;
}

void ExpectSameFrames(const std::vector<Raster>& want, const FrameList& have, const std::string& what)
{
    // Asserting the count first keeps the loop below from indexing past the end of have.frames;
    // the reader's error is printed to explain a short list.
    ASSERT_EQ(have.frames.size(), want.size()) << what << ": " << have.error;
    for (size_t k = 0; k < want.size(); ++k)
        EXPECT_EQ(Difference(want[k], have.frames[k]), "") << what << " frame " << k;
}

// Six frames at offsets, with their own palettes, every disposal,
// transparency, delays, an interlaced one and a comment: what the one pass
// gives equals what decoding each frame alone gives.
std::vector<uint8_t> Animation(bool firstAtOffset)
{
    GifBuilder g(8, 6, 16);
    // NETSCAPE application extension: block size 11, the eleven-letter name, then a three-byte
    // sub-block with 1 and a little-endian loop count of 4, then a terminator; the test expects
    // loops to be 5.
    g.Raw({0x21, 0xFF, 11, 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0', 3, 1, 4, 0, 0});
    std::vector<uint8_t> full(48);
    // 48 indices for the 8 x 6 screen, cycling 0 to 6.
    for (size_t i = 0; i < full.size(); ++i) full[i] = static_cast<uint8_t>(i % 7);
    // The third Control argument is the frame delay, checked against the table {5, 7, 9, 11, 13,
    // 15} further down. With firstAtOffset the first image is 6 x 4 at (1, 1), 24 pixels, so it
    // does not cover the screen.
    if (firstAtOffset) g.Control(1, -1, 5).Image(1, 1, 6, 4, std::vector<uint8_t>(24, 3));
    else g.Control(1, -1, 5).Image(0, 0, 8, 6, full);
    // A comment extension holding "hello", placed between the first and second images.
    g.Raw({0x21, 0xFE, 5, 'h', 'e', 'l', 'l', 'o', 0});
    // Each pixel list holds width times height indices: 3 x 2 = 6 here, then 12, 8, 8 and 3 for
    // the images below.
    g.Control(2, 0, 7).Image(2, 1, 3, 2, {0, 1, 2, 0, 4, 5}, 16, false, 30);
    g.Control(3, -1, 9).Image(4, 3, 4, 3, {9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6});
    g.Control(0, 2, 11).Image(1, 2, 2, 4, {2, 2, 1, 1, 2, 2, 3, 3}, 4, true, 60);
    g.Control(1, -1, 13).Image(0, 0, 8, 1, std::vector<uint8_t>(8, 5), 8, false, 90);
    g.Control(0, -1, 15).Image(5, 5, 3, 1, {1, 2, 3});
    return g.End();
}

TEST(FrameReader, GifFramesEqualThoseDecodedOneByOne)
{
    const std::string dir = test::MakeTempDir("gif");
    // Both layouts are checked, since a first frame smaller than the screen must still compose to
    // the same frames as loading each frame alone.
    for (bool firstAtOffset : {false, true}) {
        const std::string what = firstAtOffset ? "first frame at an offset" : "first frame fills the screen";
        const auto bytes = Animation(firstAtOffset);
        const std::string path = WriteFile(dir, firstAtOffset ? "offset.gif" : "full.gif", bytes);
        const auto want = OneByOne(path, TypeGif);
        ASSERT_EQ(want.size(), 6u) << what;

        FrameList fromFile;
        // Reading from the path and from a MemoryStream over the same bytes must both match the
        // one-by-one frames.
        ASSERT_TRUE(ReadFrames(path, TypeGif, fromFile)) << fromFile.error;
        ExpectSameFrames(want, fromFile, what + ", from the file");
        EXPECT_TRUE(fromFile.Complete()) << fromFile.error;
        EXPECT_EQ(fromFile.type, uint32_t{TypeGif});
        // The stored loop count of 4 is reported as 5 plays in total.
        EXPECT_EQ(fromFile.loops, 5) << "4 repetitions after the first play";

        MemoryStream stream(bytes.data(), bytes.size());
        FrameList fromStream;
        ASSERT_TRUE(ReadFrames(stream, TypeGif, fromStream)) << fromStream.error;
        ExpectSameFrames(want, fromStream, what + ", from a stream");
    }
}

// Every frame of the composed animation has the size of the first.
TEST(FrameReader, GifFramesAreComposedToTheSizeOfTheFirst)
{
    const auto bytes = Animation(false);
    MemoryStream in(bytes.data(), bytes.size());
    FrameList list;
    ASSERT_TRUE(ReadFrames(in, TypeGif, list)) << list.error;
    // Even frames whose image is smaller than the screen come out at 8 x 6 with a frame rect
    // covering the whole screen.
    for (size_t k = 0; k < list.frames.size(); ++k) {
        EXPECT_EQ(list.frames[k].GetWidth(), 8u) << k;
        EXPECT_EQ(list.frames[k].GetHeight(), 6u) << k;
        EXPECT_EQ(list.frames[k].GetFrameRect(), (RasterRect{0, 0, 8, 6})) << k;
    }
    // Frame 4 (own palette, index 2 transparent) is laid over frame 3 in colour.
    EXPECT_EQ(list.frames[4].GetBpp(), 24);
    // These are the delays given to each Control call, in order.
    const uint32_t delays[] = {5, 7, 9, 11, 13, 15};
    for (size_t k = 0; k < 6; ++k) EXPECT_EQ(list.frames[k].GetFrameDelay(), delays[k]) << k;
}

// A frame that fails ends the list after the frames before it; a first
// frame that fails gives nothing and the reader's message.
TEST(FrameReader, AFailingFrameEndsTheList)
{
    auto cut = Animation(false);
    // Cutting 40 bytes leaves the early frames intact, so the read still succeeds with a partial
    // list.
    cut.resize(cut.size() - 40); // into the data of a later image
    MemoryStream s(cut.data(), cut.size());
    FrameList list;
    // ReadFrames returns true when at least one frame was read, even though the list is
    // incomplete.
    ASSERT_TRUE(ReadFrames(s, TypeGif, list));
    EXPECT_FALSE(list.Complete());
    // failedFrame is the index of the first frame not read, which equals the number of frames
    // kept.
    EXPECT_EQ(list.failedFrame, static_cast<int>(list.frames.size()));
    EXPECT_GE(list.frames.size(), 1u);
    EXPECT_LT(list.frames.size(), 6u);
    EXPECT_EQ(list.error, "GIF file is truncated");

    // A later frame past the screen is cut to it; one without pixels ends the list.
    const auto outside = GifBuilder(2, 2, 4).Image(0, 0, 2, 2, {0, 1, 2, 3}).Image(1, 1, 2, 2, {3, 3, 3, 3}).End();
    MemoryStream o(outside.data(), outside.size());
    // The same FrameList is reused across calls; the expected sizes show each call replaces the
    // earlier frames rather than adding to them.
    ASSERT_TRUE(ReadFrames(o, TypeGif, list));
    EXPECT_EQ(list.frames.size(), 2u);
    EXPECT_TRUE(list.Complete()) << list.error;
    EXPECT_EQ(list.frames[1].GetWidth(), 2u);
    EXPECT_EQ(list.frames[1].GetPixelIndex(1, 0), 3);
    // The second image has zero width, so it gives no pixels: the first frame is kept and frame 1
    // is reported as failed.
    const auto empty = GifBuilder(2, 2, 4).Image(0, 0, 2, 2, {0, 1, 2, 3}).Image(1, 1, 0, 2, {}).End();
    MemoryStream e(empty.data(), empty.size());
    ASSERT_TRUE(ReadFrames(e, TypeGif, list));
    EXPECT_EQ(list.frames.size(), 1u);
    EXPECT_EQ(list.failedFrame, 1);
    EXPECT_EQ(list.error, "GIF frame lies outside the logical screen");

    // The version bytes are not a known GIF version, so the first frame fails: false, no frames
    // and the reader's own message.
    const std::vector<uint8_t> notGif = {'G', 'I', 'F', '7', '9', 'a', 0, 0, 0, 0, 0, 0, 0};
    MemoryStream n(notGif.data(), notGif.size());
    EXPECT_FALSE(ReadFrames(n, TypeGif, list));
    EXPECT_TRUE(list.frames.empty());
    EXPECT_EQ(list.error, "Not a GIF file");

    // A path inside a fresh temporary directory that was never written, so opening it fails.
    EXPECT_FALSE(ReadFrames(test::MakeTempDir("missing") + "/none.gif", TypeGif, list));
    EXPECT_EQ(list.error, "cannot open the file");
}

// A GIF named as another type is found by guessing and still read whole.
TEST(FrameReader, GuessedGifIsReadWhole)
{
    // The content is a GIF under a .png name, requested as TypePng; the list reports the type
    // found, and the reference frames are loaded as GIF.
    const std::string path = WriteFile(test::MakeTempDir("guess"), "animation.png", Animation(false));
    FrameList list;
    ASSERT_TRUE(ReadFrames(path, TypePng, list)) << list.error;
    EXPECT_EQ(list.type, uint32_t{TypeGif});
    ExpectSameFrames(OneByOne(path, TypeGif), list, "guessed");
}

TEST(FrameReader, EveryImageOfAnIconFile)
{
    // Each block's byte counts follow bitmap rows padded to four bytes: 4 x 2 at 24 bits is 12
    // bytes a row, 24 in all; 2 x 2 at 8 bits has a 1024-byte palette (256 four-byte entries) and
    // 4-byte rows, 8 in all; 8 x 8 at 4 bits has a 64-byte palette and 4-byte rows, 32 in all.
    const std::vector<test::IconImage> images = {
        {4, 2, 1, 24, test::IconBlock(4, 2, 24, {}, std::vector<uint8_t>(24, 0x40), test::FlatMask(4, 2, 0))},
        {2, 2, 1, 8,
         test::IconBlock(2, 2, 8, std::vector<uint8_t>(1024, 0x80), {1, 2, 0, 0, 3, 4, 0, 0}, test::FlatMask(2, 2, 0))},
        {8, 8, 1, 4,
         test::IconBlock(8, 8, 4, std::vector<uint8_t>(64, 0x11), std::vector<uint8_t>(32, 0x12), test::FlatMask(8, 8, 0))},
    };
    const std::string dir = test::MakeTempDir("icons");
    // The same three images are written once as an icon directory and once as a cursor directory,
    // each read with its matching type.
    for (uint16_t kind : {kIconDirIcon, kIconDirCursor}) {
        const uint32_t type = kind == kIconDirIcon ? TypeIco : TypeCur;
        const std::string path = WriteFile(dir, kind == kIconDirIcon ? "three.ico" : "three.cur", test::IconFile(kind, images));
        FrameList list;
        ASSERT_TRUE(ReadFrames(path, type, list)) << list.error;
        EXPECT_TRUE(list.Complete()) << list.error;
        EXPECT_EQ(list.type, type);
        ExpectSameFrames(OneByOne(path, type), list, path);
        // Width, height and bit depth expected for each frame, in directory order.
        const uint32_t sizes[][3] = {{4, 2, 24}, {2, 2, 8}, {8, 8, 4}};
        for (size_t k = 0; k < list.frames.size(); ++k) {
            EXPECT_EQ(list.frames[k].GetWidth(), sizes[k][0]) << k;
            EXPECT_EQ(list.frames[k].GetHeight(), sizes[k][1]) << k;
            EXPECT_EQ(list.frames[k].GetBpp(), sizes[k][2]) << k;
        }
    }
}

// Builds a test frame of the given size and depth whose pixels depend on value and position, with
// an optional delay.
Raster Flat(uint32_t w, uint32_t h, uint32_t bpp, uint8_t value, uint32_t delay = 0)
{
    Raster img;
    img.Create(w, h, bpp, TypeBmp);
    if (bpp <= 8)
        for (uint32_t i = 0; i < img.GetNumColors(); ++i)
            img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 5), uint8_t(255 - i), uint8_t(i));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            // The modulo keeps every index inside the palette; for value 20 at (3, 4) in an 8-bit
            // frame the index is 27.
            if (bpp <= 8) img.SetPixelIndex(x, y, static_cast<uint8_t>((value + x + y) % img.GetNumColors()));
            else img.SetPixelColor(x, y, MakeRgb(value, uint8_t(x * 9), uint8_t(y * 9)));
        }
    img.SetFrameDelay(delay);
    return img;
}

TEST(FrameReader, EveryStepOfAnAnimatedCursor)
{
    std::vector<Raster> frames;
    frames.push_back(Flat(16, 16, 24, 10, 4));
    frames.push_back(Flat(16, 16, 8, 20, 8));
    frames.push_back(Flat(16, 16, 24, 30, 12));
    frames[1].SetHotspot(3, 5);
    // Frame 0 is listed twice, so the cursor has four steps from three images, with delays 4, 8,
    // 12 and 4.
    std::vector<Raster*> list = {&frames[0], &frames[1], &frames[2], &frames[0]};
    RasterANI ani;
    MemoryStream bytes;
    ASSERT_TRUE(ani.EncodeFrames(&bytes, list.data(), static_cast<int>(list.size()))) << ani.GetLastError();
    // The encoded bytes are copied out of the MemoryStream so they can be written to a file and
    // read again as a separate stream.
    const std::vector<uint8_t> data(bytes.GetBuffer(), bytes.GetBuffer() + bytes.Size());
    const std::string path = WriteFile(test::MakeTempDir("ani"), "steps.ani", data);

    FrameList read;
    ASSERT_TRUE(ReadFrames(path, TypeAni, read)) << read.error;
    EXPECT_TRUE(read.Complete()) << read.error;
    EXPECT_EQ(read.type, uint32_t{TypeAni});
    ExpectSameFrames(OneByOne(path, TypeAni), read, "steps");
    ASSERT_EQ(read.frames.size(), 4u);
    const uint32_t delays[] = {4, 8, 12, 4};
    for (size_t k = 0; k < 4; ++k) EXPECT_EQ(read.frames[k].GetFrameDelay(), delays[k]) << k;
    EXPECT_EQ(read.frames[1].GetHotspotX(), 3);

    MemoryStream stream(data.data(), data.size());
    FrameList fromStream;
    ASSERT_TRUE(ReadFrames(stream, TypeAni, fromStream)) << fromStream.error;
    ExpectSameFrames(OneByOne(path, TypeAni), fromStream, "steps from a stream");
}

TEST(FrameReader, EveryPageOfATiffFile)
{
    std::vector<Raster> pages;
    pages.push_back(Flat(5, 3, 24, 40));
    pages.push_back(Flat(7, 2, 8, 3));
    pages.push_back(Flat(4, 4, 24, 200));
    std::vector<Raster*> list = {&pages[0], &pages[1], &pages[2]};
    RasterTIF tif;
    MemoryStream bytes;
    for (Raster& p : pages) p.SetCodecOption(1); // uncompressed: the pages read back exactly
    ASSERT_TRUE(tif.EncodeFrames(&bytes, list.data(), 3)) << tif.GetLastError();
    const std::string path = WriteFile(test::MakeTempDir("tif"), "pages.tif",
                                       std::vector<uint8_t>(bytes.GetBuffer(), bytes.GetBuffer() + bytes.Size()));
    FrameList read;
    ASSERT_TRUE(ReadFrames(path, TypeTif, read)) << read.error;
    ExpectSameFrames(OneByOne(path, TypeTif), read, "pages");
    ASSERT_EQ(read.frames.size(), 3u);
    // Besides matching the one-by-one reads, each page's pixels must equal those of the page that
    // was encoded.
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(test::RgbPixels(read.frames[k]), test::RgbPixels(pages[k])) << k;
}

// The frames together stay under the memory cap for images; a frame that
// would pass it ends the list, and a first frame that passes it gives nothing.
TEST(FrameReader, TheFramesTogetherStayUnderTheMemoryCap)
{
    const auto bytes = Animation(false);
    MemoryStream probe(bytes.data(), bytes.size());
    FrameList all;
    ASSERT_TRUE(ReadFrames(probe, TypeGif, all));
    ASSERT_EQ(all.frames.size(), 6u);
    uint64_t sum = 0;
    // The list's byte total must be the sum of FrameBytes over its frames, which is what the cap
    // is measured against.
    for (const Raster& f : all.frames) sum += FrameBytes(f);
    EXPECT_EQ(all.bytes, sum);

    const uint64_t saved = RasterMemoryLimit();
    // The limit is exactly the size of the first three frames, so the fourth is the first to pass
    // it.
    SetRasterMemoryLimit(FrameBytes(all.frames[0]) + FrameBytes(all.frames[1]) + FrameBytes(all.frames[2]));
    MemoryStream s(bytes.data(), bytes.size());
    FrameList capped;
    const bool read = ReadFrames(s, TypeGif, capped);
    // The old limit is restored before any ASSERT, because a failing ASSERT returns at once and
    // would leave the lowered limit for later tests.
    SetRasterMemoryLimit(saved);
    ASSERT_TRUE(read);
    EXPECT_EQ(capped.frames.size(), 3u);
    EXPECT_EQ(capped.failedFrame, 3);
    EXPECT_EQ(capped.error, "The frames together are larger than the memory limit for images");

    FrameList none;
    Raster big = Flat(4, 4, 24, 1);
    // Starting one byte below the limit means any frame passes it, so AppendFrame refuses it and
    // the list stays empty.
    none.bytes = RasterMemoryLimit() - 1;
    std::string error;
    EXPECT_FALSE(AppendFrame(none, std::move(big), error));
    EXPECT_TRUE(none.frames.empty());
}

TEST(FrameReader, ProgramIconGroupGivesEveryImageOfTheGroup)
{
    const std::map<uint16_t, std::vector<uint8_t>> icons = {
        {1, test::FlatIconBlock(16, 4, 1)}, {2, test::FlatIconBlock(32, 24, 2)}, {3, test::FlatIconBlock(48, 8, 3)},
        {4, test::FlatIconBlock(24, 24, 4)}};
    // Two groups: group 0 holds icons 1, 2 and 3, group 1 holds icon 4; FlatIconBlock is given the
    // side and bit depth that the cases below expect.
    const auto pe = test::BuildPe(false, {{"", 1, {1, 2, 3}}, {"", 2, {4}}}, icons);
    const std::string dir = test::MakeTempDir("program");
    const std::string path = WriteFile(dir, "tool.exe", pe);

    struct Case {
        int group;
        std::vector<std::array<uint32_t, 3>> want; // width, height, bpp
    } cases[] = {
        {0, {{16, 16, 4}, {32, 32, 24}, {48, 48, 8}}},
        {1, {{24, 24, 24}}},
        {2, {{16, 16, 4}, {32, 32, 24}, {48, 48, 8}}}, // past the groups: group 0
        {-1, {{16, 16, 4}, {32, 32, 24}, {48, 48, 8}}},
    };
    // A group index past the last group or below zero falls back to group 0.
    for (const auto& c : cases) {
        FrameList list;
        ASSERT_TRUE(ReadProgramFrames(path, c.group, list)) << list.error;
        // Program frames carry TypeUnknown, and each frame rect covers the whole image.
        EXPECT_EQ(list.type, uint32_t{TypeUnknown});
        ASSERT_EQ(list.frames.size(), c.want.size()) << "group " << c.group;
        for (size_t k = 0; k < c.want.size(); ++k) {
            const Raster& f = list.frames[k];
            EXPECT_EQ((std::array<uint32_t, 3>{f.GetWidth(), f.GetHeight(), f.GetBpp()}), c.want[k])
                << "group " << c.group << " image " << k;
            EXPECT_EQ(f.GetType(), uint32_t{TypeUnknown});
            EXPECT_EQ(f.GetFrameRect(), (RasterRect{0, 0, int32_t(f.GetWidth()), int32_t(f.GetHeight())}));
        }
    }

    FrameList list;
    // Three bytes of text are not a program at all; a program built with no icons gives its own
    // message.
    EXPECT_FALSE(ReadProgramFrames(WriteFile(dir, "text.exe", {'n', 'o', 't'}), 0, list));
    EXPECT_FALSE(list.error.empty());
    EXPECT_FALSE(ReadProgramFrames(WriteFile(dir, "empty.exe", test::BuildPe(false, {}, {})), 0, list));
    EXPECT_EQ(list.error, "No icons in the file");
}

} // namespace
} // namespace vex
