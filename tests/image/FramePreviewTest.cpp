// The picture a tile or thumbnail shows: the icon entry rule, only that
// entry decoded and shrunk to the side, the first step of an animated
// cursor, each icon group of a program, content before name, and JPEGs
// decoded at a reduced scale.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "image/files/FramePreview.h"
#include "image/ProgramFixtures.h"
#include "image/TestHelpers.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/codecs/icon/XcursorFile.h"

namespace vex {
namespace {

using test::Bytes;

IconDirEntry Entry(uint8_t width, uint8_t height, uint16_t bits)
{
    IconDirEntry e;
    e.width = width;
    e.height = height;
    e.bitCountOrHotspotY = bits;
    return e;
}

TEST(BestIconEntry, BestIconEntryRule)
{
    auto entry = [](uint8_t side, uint16_t bits) { return Entry(side, side, bits); };
    EXPECT_EQ(BestIconEntry({}, false, 32), -1);
    EXPECT_EQ(BestIconEntry({entry(0, 32), entry(64, 32)}, false, 32), 1); // 0 stands for 256
    EXPECT_EQ(BestIconEntry({entry(32, 4), entry(32, 32), entry(32, 8)}, false, 32), 1);
    EXPECT_EQ(BestIconEntry({entry(32, 4), entry(32, 32)}, true, 32), 0); // cursors: hotspot, not depth
}

TEST(BestIconEntry, SmallestThatCoversTheSideElseTheLargest)
{
    const std::vector<IconDirEntry> sizes = {Entry(16, 16, 32), Entry(48, 48, 32), Entry(0, 0, 32), Entry(24, 24, 32),
                                             Entry(32, 32, 32)};
    struct Case {
        uint32_t side;
        int want;
    } cases[] = {{32, 4}, {33, 1}, {48, 1}, {49, 2}, {128, 2}, {256, 2}, {257, 2}, {1000, 2}, {20, 3}, {16, 0},
                 {1, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(BestIconEntry(sizes, false, c.side), c.want) << "side " << c.side;

    // The long side decides: a 64 x 16 entry covers 48, a 40 x 40 does not.
    EXPECT_EQ(BestIconEntry({Entry(40, 40, 32), Entry(64, 16, 32)}, false, 48), 1);
    // Equal sizes: the deepest, the first of equally deep; for cursors always the first.
    const std::vector<IconDirEntry> same = {Entry(48, 48, 8), Entry(48, 48, 32), Entry(48, 48, 32), Entry(16, 16, 32)};
    EXPECT_EQ(BestIconEntry(same, false, 32), 1);
    EXPECT_EQ(BestIconEntry(same, true, 32), 0);
    EXPECT_EQ(BestIconEntry({Entry(16, 16, 1), Entry(8, 8, 32), Entry(16, 16, 4)}, false, 64), 2);
}

// A solid square as a PNG stream, the form of large icon entries.
std::vector<uint8_t> SolidPng(uint32_t side, uint8_t red)
{
    Raster img;
    img.Create(side, side, 24, TypePng);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x) img.SetPixelColor(x, y, MakeRgb(red, 7, 9));
    return test::EncodeBytes(img, TypePng);
}

struct IconEntryPlan {
    uint32_t side;
    uint8_t red; // 0: a block that does not decode
};

// An icon or cursor file with one PNG entry per plan, the red level telling
// which one was read.
std::vector<uint8_t> IconFile(const std::vector<IconEntryPlan>& plans, uint16_t dirType = kIconDirIcon)
{
    std::vector<std::vector<uint8_t>> blocks;
    for (const auto& s : plans) blocks.push_back(s.red ? SolidPng(s.side, s.red) : std::vector<uint8_t>(40, 0xEE));
    Bytes b;
    b.u16(0).u16(dirType).u16(static_cast<uint32_t>(plans.size()));
    uint32_t offset = kIconDirHeaderSize + kIconDirEntrySize * static_cast<uint32_t>(plans.size());
    for (size_t i = 0; i < plans.size(); ++i) {
        const uint32_t side = plans[i].side >= 256 ? 0 : plans[i].side;
        b.u8(side).u8(side).u8(0).u8(0).u16(1).u16(32).u32(static_cast<uint32_t>(blocks[i].size())).u32(offset);
        offset += static_cast<uint32_t>(blocks[i].size());
    }
    for (const auto& blk : blocks) b.raw(blk);
    return b.v;
}

bool Preview(const std::vector<uint8_t>& bytes, const std::string& name, uint32_t side, Raster& out,
             std::string& error, bool guess = false)
{
    PreviewRequest request;
    request.side = side;
    request.guessUnnamed = guess;
    return ReadPreview(bytes.data(), bytes.size(), name, request, out, error);
}

TEST(FramePreview, IconsShowTheirEntryForTheSideShrunkToIt)
{
    const auto ico = IconFile({{16, 16}, {48, 48}, {256, 250}, {32, 32}});
    struct Case {
        uint32_t side, wantSide;
        uint8_t wantRed;
    } cases[] = {{32, 32, 32}, {24, 24, 32}, {40, 40, 48}, {128, 128, 250}, {256, 256, 250}, {400, 256, 250},
                 {16, 16, 16}, {8, 8, 16}};
    for (const auto& c : cases) {
        Raster pic;
        std::string error;
        ASSERT_TRUE(Preview(ico, "a.ico", c.side, pic, error)) << error;
        EXPECT_EQ(pic.GetWidth(), c.wantSide) << "side " << c.side;
        EXPECT_EQ(pic.GetHeight(), c.wantSide) << "side " << c.side;
        EXPECT_EQ(int(pic.GetPixelColor(c.wantSide / 2, c.wantSide / 2).red), int(c.wantRed)) << "side " << c.side;
    }
}

// Only the chosen entry is read: broken others do not matter, and a broken
// chosen one fails the file rather than showing another.
TEST(FramePreview, OnlyTheChosenEntryIsDecoded)
{
    Raster pic;
    std::string error;
    ASSERT_TRUE(Preview(IconFile({{16, 0}, {32, 90}, {64, 0}}), "a.ico", 32, pic, error)) << error;
    EXPECT_EQ(pic.GetPixelColor(3, 3).red, 90);
    EXPECT_FALSE(Preview(IconFile({{16, 40}, {32, 0}}), "a.ico", 32, pic, error));
    EXPECT_FALSE(error.empty());
}

std::vector<uint8_t> Chunk(const char* tag, const std::vector<uint8_t>& data)
{
    Bytes b;
    b.raw(std::vector<uint8_t>(tag, tag + 4)).u32(static_cast<uint32_t>(data.size())).raw(data);
    if (data.size() & 1) b.u8(0);
    return b.v;
}

// An animated cursor with one step per icon file.
std::vector<uint8_t> AnimatedCursor(const std::vector<std::vector<uint8_t>>& steps)
{
    Bytes anih;
    const auto n = static_cast<uint32_t>(steps.size());
    anih.u32(36).u32(n).u32(n).u32(0).u32(0).u32(0).u32(0).u32(10).u32(1);
    Bytes fram;
    fram.raw({'f', 'r', 'a', 'm'});
    for (const auto& s : steps) fram.raw(Chunk("icon", s));
    Bytes body;
    body.raw({'A', 'C', 'O', 'N'}).raw(Chunk("anih", anih.v)).raw(Chunk("LIST", fram.v));
    return Chunk("RIFF", body.v);
}

TEST(FramePreview, AnimatedCursorsShowTheirFirstStepsEntryForTheSide)
{
    const auto ani = AnimatedCursor({IconFile({{32, 10}, {64, 20}, {128, 30}}, kIconDirCursor),
                                     IconFile({{32, 110}, {64, 120}, {128, 130}}, kIconDirCursor)});
    struct Case {
        uint32_t side, wantSide;
        uint8_t wantRed;
    } cases[] = {{32, 32, 10}, {64, 64, 20}, {100, 100, 30}, {128, 128, 30}, {200, 128, 30}, {16, 16, 10}};
    for (const auto& c : cases) {
        Raster pic;
        std::string error;
        // Named as anything: the content says animated cursor.
        ASSERT_TRUE(Preview(ani, "busy.bin", c.side, pic, error)) << error;
        EXPECT_EQ(pic.GetWidth(), c.wantSide) << "side " << c.side;
        EXPECT_EQ(int(pic.GetPixelColor(1, 1).red), int(c.wantRed)) << "side " << c.side;
    }
}

std::vector<uint8_t> Program(const std::vector<uint8_t>& reds)
{
    std::vector<test::GroupSpec> groups;
    std::map<uint16_t, std::vector<uint8_t>> icons;
    for (size_t i = 0; i < reds.size(); ++i) {
        const auto id = static_cast<uint16_t>(i + 1);
        icons[id] = SolidPng(2, reds[i]);
        groups.push_back({"", id, {id}});
    }
    return test::BuildPe(false, groups, icons);
}

TEST(FramePreview, ProgramsShowEachIconGroupInOrderUntilStopped)
{
    const auto exe = Program({11, 22, 33});
    PreviewRequest request;
    std::vector<std::pair<int, uint8_t>> seen;
    std::string error;
    // Content first: a program under any name.
    ASSERT_TRUE(ReadPreviews(exe.data(), exe.size(), "tool.dat", request,
                             [&](int index, Raster& pic) {
                                 seen.emplace_back(index, pic.GetPixelColor(0, 0).red);
                                 return true;
                             },
                             error))
        << error;
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint8_t>>{{0, 11}, {1, 22}, {2, 33}}));
    seen.clear();
    ASSERT_TRUE(ReadPreviews(exe.data(), exe.size(), "tool.exe", request,
                             [&](int index, Raster& pic) {
                                 seen.emplace_back(index, pic.GetPixelColor(0, 0).red);
                                 return false;
                             },
                             error));
    EXPECT_EQ(seen, (std::vector<std::pair<int, uint8_t>>{{0, 11}}));

    const auto none = test::BuildPe(false, {}, {});
    Raster pic;
    EXPECT_FALSE(Preview(none, "empty.exe", 32, pic, error));
    EXPECT_EQ(error, "the program holds no icons");
}

// The file list shows pictures its names promise, and icons and programs by
// content; the thumbnailer also tries every reader on other names.
TEST(FramePreview, ContentComesBeforeTheName)
{
    const auto ico = IconFile({{32, 77}});
    Raster pic;
    std::string error;
    ASSERT_TRUE(Preview(ico, "renamed.txt", 32, pic, error)) << error;
    EXPECT_EQ(pic.GetPixelColor(0, 0).red, 77);

    const auto png = SolidPng(20, 66);
    EXPECT_FALSE(Preview(png, "notes.txt", 32, pic, error));
    EXPECT_FALSE(error.empty());
    ASSERT_TRUE(Preview(png, "notes.txt", 32, pic, error, true)) << error;
    EXPECT_EQ(pic.GetPixelColor(0, 0).red, 66);
    ASSERT_TRUE(Preview(png, "wrong.bmp", 32, pic, error)) << error; // a named type falls back to guessing
    EXPECT_EQ(pic.GetWidth(), 20u) << "pictures come whole; the caller scales them";
}

// A true-colour Targa header begins like a cursor directory (00 00 02 00).
TEST(FramePreview, TargaLookingLikeACursorDirectory)
{
    Raster tga;
    tga.Create(12, 8, 24, TypeTga);
    for (uint32_t y = 0; y < 8; ++y)
        for (uint32_t x = 0; x < 12; ++x) tga.SetPixelColor(x, y, MakeRgb(55, uint8_t(x * 20), uint8_t(y * 30)));
    const auto bytes = test::EncodeBytes(tga, TypeTga);
    ASSERT_GE(bytes.size(), 4u);
    ASSERT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 4), (std::vector<uint8_t>{0, 0, 2, 0}));
    Raster pic;
    std::string error;
    ASSERT_TRUE(Preview(bytes, "picture.tga", 32, pic, error)) << error;
    EXPECT_EQ(pic.GetWidth(), 12u);
    EXPECT_EQ(pic.GetPixelColor(3, 3).red, 55);
    // Named as a cursor it is a broken cursor.
    EXPECT_FALSE(Preview(bytes, "picture.cur", 32, pic, error));
}

TEST(FramePreview, JpegsAreDecodedAtTheSmallestScaleThatCoversTheSide)
{
    Raster big;
    big.Create(640, 480, 24, TypeJpg);
    for (uint32_t y = 0; y < 480; ++y)
        for (uint32_t x = 0; x < 640; ++x) big.SetPixelColor(x, y, MakeRgb(uint8_t(x / 3), uint8_t(y / 2), 90));
    const auto jpg = test::EncodeBytes(big, TypeJpg);
    struct Case {
        uint32_t side, wantW, wantH;
    } cases[] = {{32, 80, 60}, {60, 80, 60}, {61, 160, 120}, {100, 160, 120}, {200, 320, 240}, {241, 640, 480},
                 {1000, 640, 480}};
    for (const auto& c : cases) {
        Raster pic;
        std::string error;
        ASSERT_TRUE(Preview(jpg, "photo.jpg", c.side, pic, error)) << error;
        EXPECT_EQ(pic.GetWidth(), c.wantW) << "side " << c.side;
        EXPECT_EQ(pic.GetHeight(), c.wantH) << "side " << c.side;
    }
}

// Cursor theme files have no extension; the file list, which guesses no
// unnamed file, still shows them by their signature.
TEST(FramePreview, XcursorFilesShowTheFirstFrameOfTheirLargestSize)
{
    XcursorFile file;
    auto solid = [](uint32_t nominal, uint32_t side, uint32_t pixel) {
        return XcursorImage{nominal, side, side, 0, 0, 10, std::vector<uint32_t>(size_t{side} * side, pixel)};
    };
    file.images = {solid(24, 24, 0xFF100000), solid(48, 48, 0xFF200000), solid(48, 48, 0xFF300000),
                   solid(32, 32, 0xFF400000)};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SerializeXcursor(file, bytes, error)) << error;
    struct Case {
        uint32_t side, wantSide;
    } cases[] = {{64, 48}, {48, 48}, {24, 24}};
    for (const auto& c : cases) {
        Raster pic;
        ASSERT_TRUE(Preview(bytes, "left_ptr", c.side, pic, error)) << error;
        EXPECT_EQ(pic.GetWidth(), c.wantSide) << "side " << c.side;
        EXPECT_EQ(pic.GetPixelColor(0, 0).red, 0x20) << "side " << c.side << ": first frame of size 48";
    }
    bytes.resize(bytes.size() - 1);
    Raster pic;
    EXPECT_FALSE(Preview(bytes, "left_ptr", 32, pic, error));
    EXPECT_NE(error.find("runs past the end"), std::string::npos) << "have " << error;
}

TEST(FramePreview, FilesThatGiveNoPictureSayWhy)
{
    const std::string dir = test::MakeTempDir("preview");
    PreviewRequest request;
    int visits = 0;
    const PreviewVisitor count = [&](int, Raster&) {
        ++visits;
        return true;
    };
    std::string error;
    EXPECT_FALSE(ReadPreviews(dir + "/missing.png", "missing.png", request, count, error));
    EXPECT_FALSE(error.empty());
    // A pipe would block a reader: it is never opened.
    ASSERT_EQ(::mkfifo((dir + "/pipe.ico").c_str(), 0600), 0);
    error.clear();
    EXPECT_FALSE(ReadPreviews(dir + "/pipe.ico", "pipe.ico", request, count, error));
    EXPECT_EQ(error, "not a regular file");
    const std::vector<uint8_t> empty;
    error.clear();
    EXPECT_FALSE(ReadPreviews(empty.data(), 0, "empty.png", request, count, error));
    EXPECT_FALSE(error.empty());
    error.clear();
    const std::vector<uint8_t> junk = {'M', 'Z', 1, 2, 3};
    EXPECT_FALSE(ReadPreviews(junk.data(), junk.size(), "junk.exe", request, count, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(visits, 0);
}

} // namespace
} // namespace vex
