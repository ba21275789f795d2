// Xcursor files as plain data: writing and reading back, the table read in
// any order, the writer's refusals, and hostile headers, tables and chunks.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/TestHelpers.h"
#include "image/codecs/icon/XcursorFile.h"

namespace vex {
namespace {

using test::Bytes;

// Builds an image whose pixels depend on seed and index. The top byte of each pixel is always
// 0xFF.
XcursorImage Image(uint32_t nominal, uint32_t w, uint32_t h, uint32_t xhot, uint32_t yhot, uint32_t delay,
                   uint32_t seed = 1)
{
    XcursorImage img{nominal, w, h, xhot, yhot, delay, {}};
    for (uint32_t i = 0; i < w * h; ++i) img.pixels.push_back((seed * 2654435761u + i * 40503u) | 0xFF000000u);
    return img;
}

// An image chunk's bytes: header words then pixels.
Bytes ImageChunk(uint32_t nominal, uint32_t w, uint32_t h, uint32_t xhot = 0, uint32_t yhot = 0, uint32_t delay = 0,
                 uint32_t pixelWords = UINT32_MAX)
{
    Bytes b;
    // Nine header words: 36 is the header's own size in bytes (9 × 4), followed by type, nominal
    // size, version 1, width, height, hotspot and delay.
    b.u32(36).u32(kXcursorImageType).u32(nominal).u32(1).u32(w).u32(h).u32(xhot).u32(yhot).u32(delay);
    // pixelWords lets a case write a different number of pixels from what width × height declares.
    // UINT32_MAX means exactly w × h.
    const uint32_t n = pixelWords == UINT32_MAX ? w * h : pixelWords;
    for (uint32_t i = 0; i < n; ++i) b.u32(0xFF000000u + i);
    return b;
}

struct TocEntry {
    uint32_t type, subtype, position;
};

// Magic, header size, version and entry count: 16 bytes with the defaults.
Bytes Header(uint32_t ntoc, uint32_t headerSize = 16, uint32_t version = kXcursorVersion)
{
    Bytes b;
    b.raw({'X', 'c', 'u', 'r'}).u32(headerSize).u32(version).u32(ntoc);
    return b;
}

// A file whose chunks follow the table in the order given.
std::vector<uint8_t> FileOf(const std::vector<Bytes>& chunks)
{
    Bytes b = Header(static_cast<uint32_t>(chunks.size()));
    // Chunks begin right after the 16-byte header and the 12-byte entries. With two chunks, the
    // first lies at 40.
    uint32_t pos = 16 + 12 * static_cast<uint32_t>(chunks.size());
    for (const auto& c : chunks) {
        // Each entry copies the chunk's own type and subtype words (offsets 4 and 8), so the table
        // always agrees with what it points at.
        b.u32(Le32(c.v.data() + 4)).u32(Le32(c.v.data() + 8)).u32(pos);
        pos += static_cast<uint32_t>(c.size());
    }
    for (const auto& c : chunks) b.raw(c.v);
    return b.v;
}

TEST(XcursorFile, WrittenFileReadsBackExactly)
{
    XcursorFile file;
    file.images = {Image(24, 24, 24, 3, 4, 100, 1), Image(24, 24, 24, 3, 4, 250, 2), Image(32, 32, 30, 31, 29, 7, 3),
                   Image(48, 1, 1, 0, 0, 0, 4)};
    // The empty text checks that an empty comment survives the round trip.
    file.comments = {{XcursorCopyright, "© 2026 Quorvane"}, {XcursorLicense, "CC-BY-SA"}, {XcursorOther, ""}};
    std::vector<uint8_t> bytes;
    std::string error;
    ASSERT_TRUE(SerializeXcursor(file, bytes, error)) << error;
    XcursorFile back;
    ASSERT_TRUE(ParseXcursor(bytes.data(), bytes.size(), back, error)) << error;
    ASSERT_EQ(back.images.size(), file.images.size());
    for (size_t i = 0; i < file.images.size(); ++i) {
        const auto &have = back.images[i], &want = file.images[i];
        EXPECT_EQ(have.nominalSize, want.nominalSize) << "image " << i;
        EXPECT_EQ(have.width, want.width) << "image " << i;
        EXPECT_EQ(have.height, want.height) << "image " << i;
        EXPECT_EQ(have.xhot, want.xhot) << "image " << i;
        EXPECT_EQ(have.yhot, want.yhot) << "image " << i;
        EXPECT_EQ(have.delayMs, want.delayMs) << "image " << i;
        EXPECT_EQ(have.pixels, want.pixels) << "image " << i;
    }
    ASSERT_EQ(back.comments.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(back.comments[i].kind, file.comments[i].kind);
        EXPECT_EQ(back.comments[i].text, file.comments[i].text);
    }
    // Header and first table entry as libXcursor lays them out.
    EXPECT_EQ(Le32(bytes.data()), kXcursorMagic);
    EXPECT_EQ(Le32(bytes.data() + 4), 16u);
    EXPECT_EQ(Le32(bytes.data() + 8), kXcursorVersion);
    // Four images plus three comments give 7 table entries.
    EXPECT_EQ(Le32(bytes.data() + 12), 7u);
    EXPECT_EQ(Le32(bytes.data() + 16), kXcursorImageType);
    EXPECT_EQ(Le32(bytes.data() + 20), 24u);
    // The first entry is the first image, placed just after 16 + 7 × 12 = 100 bytes of header and
    // table.
    EXPECT_EQ(Le32(bytes.data() + 24), 16u + 7 * 12);
}

TEST(XcursorFile, FileOnDiskRoundTrips)
{
    XcursorFile file;
    file.images = {Image(32, 5, 3, 4, 2, 33)};
    const std::string path = test::MakeTempDir("xcursor_disk") + "/left_ptr";
    std::string error;
    ASSERT_TRUE(WriteXcursorFile(path, file, error)) << error;
    XcursorFile back;
    ASSERT_TRUE(ReadXcursorFile(path, back, error)) << error;
    ASSERT_EQ(back.images.size(), 1u);
    EXPECT_EQ(back.images[0].pixels, file.images[0].pixels);
    // A missing file fails with a reason naming the open.
    EXPECT_FALSE(ReadXcursorFile(path + ".missing", back, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos) << "have " << error;
}

TEST(XcursorFile, ChunksAreReadWhereTheTableSaysInTableOrder)
{
    // Table lists the 32 image first although it lies last; an unknown chunk
    // type in between is passed over.
    const Bytes a = ImageChunk(24, 2, 1, 1, 0, 10), b = ImageChunk(32, 1, 3, 0, 2, 20);
    Bytes f = Header(3);
    // 16 + 36 = 52, where chunk a begins.
    const uint32_t first = 16 + 3 * 12;
    // Chunk a is 36 + 2 × 4 = 44 bytes, so this entry points at b, at 96.
    f.u32(kXcursorImageType).u32(32).u32(first + static_cast<uint32_t>(a.size()));
    // An entry of unknown type whose position lies far past the end. The parse still succeeds, so
    // such an entry is skipped without its position being checked.
    f.u32(0x12345678).u32(0).u32(0xFFFFFFF0);
    f.u32(kXcursorImageType).u32(24).u32(first);
    f.raw(a.v).raw(b.v);
    XcursorFile out;
    std::string error;
    ASSERT_TRUE(ParseXcursor(f.v.data(), f.size(), out, error)) << error;
    ASSERT_EQ(out.images.size(), 2u);
    // Images come out in table order, not file order: b, the size-32 image, is first.
    EXPECT_EQ(out.images[0].nominalSize, 32u);
    EXPECT_EQ(out.images[0].height, 3u);
    EXPECT_EQ(out.images[0].delayMs, 20u);
    EXPECT_EQ(out.images[1].nominalSize, 24u);
    EXPECT_EQ(out.images[1].xhot, 1u);
}

TEST(XcursorFile, LeniencyMatchesLibXcursor)
{
    // Fields libXcursor does not look at: the file version, the image chunk's
    // header-size and version words; pixels always follow the 36-byte header.
    // A hotspot on the far edge is accepted. A broken comment is dropped.
    Bytes img = ImageChunk(24, 2, 2, 2, 2, 5);
    // The image's header-size word becomes 40 and its version word (offset 12) becomes 7. Pixel 0
    // is still read at byte 36, as the check on pixels[0] shows.
    StoreLe32(img.v.data(), 40);
    StoreLe32(img.v.data() + 12, 7);
    Bytes comment;
    comment.u32(20).u32(kXcursorCommentType).u32(9).u32(1).u32(3).raw({'a', 'b', 'c'});
    auto bytes = FileOf({img, comment});
    // The file header's version word, at offset 8.
    StoreLe32(bytes.data() + 8, 0x00020000);
    XcursorFile out;
    std::string error;
    ASSERT_TRUE(ParseXcursor(bytes.data(), bytes.size(), out, error)) << error;
    ASSERT_EQ(out.images.size(), 1u);
    // A hotspot x equal to the width of 2 is accepted here, though the writer refuses the same
    // hotspot.
    EXPECT_EQ(out.images[0].xhot, 2u);
    EXPECT_EQ(out.images[0].pixels[0], 0xFF000000u);
    // The comment chunk is dropped without failing the file.
    EXPECT_TRUE(out.comments.empty());
}

TEST(XcursorFile, EmptyTableGivesNoImages)
{
    // Sixteen bytes with no table at all.
    auto bytes = Header(0).v;
    XcursorFile out;
    std::string error;
    ASSERT_TRUE(ParseXcursor(bytes.data(), bytes.size(), out, error)) << error;
    EXPECT_TRUE(out.images.empty());
}

TEST(XcursorFile, HostileFilesAreRefusedWithTheirReason)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* want;
    };
    const Bytes good = ImageChunk(24, 2, 2);
    // The count written to the header is independent of the entries given, so a table can claim
    // more entries than it holds.
    auto withToc = [](uint32_t ntoc, std::vector<TocEntry> toc, const Bytes& tail) {
        Bytes b = Header(ntoc);
        for (const auto& e : toc) b.u32(e.type).u32(e.subtype).u32(e.position);
        b.raw(tail.v);
        return b.v;
    };
    // 28 is the first byte after a one-entry table.
    const uint32_t at = 16 + 12;
    // One chunk listed 65536 times would multiply the file's pixels; refused
    // as an overlap although libXcursor would repeat the image.
    std::vector<TocEntry> repeated(kXcursorMaxEntries, {kXcursorImageType, 24, 16 + kXcursorMaxEntries * 12});
    // Pixel counts for the two big images: 0x7FFF × 0x4000 = 536,854,528 reaches the end check,
    // while 0x7FFF × 0x7FFF = 1,073,676,289 is refused as too large although it also runs past the
    // end.
    std::vector<Case> cases = {
        {"no signature", {'X', 'c', 'u', 'x', 16, 0, 0, 0}, "signature"},
        {"short header", {'X', 'c', 'u', 'r', 16, 0, 0}, "shorter than its header"},
        {"header size below 16", Header(0, 12).v, "header size 12"},
        {"too many entries", Header(kXcursorMaxEntries + 1).v, "above 65536"},
        {"table past the end", withToc(2, {{kXcursorImageType, 24, 40}}, {}), "table runs past"},
        {"table past the end of a header with room", Header(1, 0xFFFFFFF0).v, "table runs past"},
        {"chunk past the end", withToc(1, {{kXcursorImageType, 24, 0x7FFFFFFF}}, good), "points past the end"},
        {"chunk is no image", withToc(1, {{kXcursorImageType, 24, 0}}, good), "not an image"},
        {"width zero", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 0, 2)), "0 x 2 out of range"},
        {"height above 32767", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 1, 0x8000, 0, 0, 0, 0)),
         "1 x 32768 out of range"},
        {"hotspot past the far edge", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 2, 2, 3, 0)),
         "hotspot outside"},
        {"hotspot below the bottom", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 2, 2, 0, 3)),
         "hotspot outside"},
        // The largest image the header allows, in a file of a few bytes: refused
        // from the header before any pixel memory is taken.
        {"pixels past the end", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 0x7FFF, 0x4000, 0, 0, 0, 3)),
         "runs past the end"},
        {"pixels above the memory cap",
         withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 0x7FFF, 0x7FFF, 0, 0, 0, 3)), "too large"},
        {"one pixel short", withToc(1, {{kXcursorImageType, 24, at}}, ImageChunk(24, 2, 2, 0, 0, 0, 3)),
         "runs past the end"},
        {"two entries, one chunk",
         withToc(2, {{kXcursorImageType, 24, 40}, {kXcursorImageType, 24, 40}}, good), "overlaps"},
        // A 1 x 12 image whose pixels are a whole 1 x 1 image chunk, listed too.
        {"chunk nested in another's pixels",
         withToc(2, {{kXcursorImageType, 24, 40}, {kXcursorImageType, 24, 40 + 36}},
                 ImageChunk(24, 1, 12, 0, 0, 0, 0).raw(ImageChunk(24, 1, 1).v).zeros(8)),
         "overlaps"},
        {"one chunk listed 65536 times", withToc(kXcursorMaxEntries, repeated, good), "overlaps"},
    };
    // Every failure must also leave out.images empty, so no partly read image is handed back.
    for (const auto& c : cases) {
        XcursorFile out;
        std::string error;
        EXPECT_FALSE(ParseXcursor(c.bytes.data(), c.bytes.size(), out, error)) << c.name << ": have success";
        EXPECT_NE(error.find(c.want), std::string::npos) << c.name << ": have \"" << error << "\" want \"" << c.want << "\"";
        EXPECT_TRUE(out.images.empty()) << c.name;
    }
}

TEST(XcursorFile, WriterRefusesWhatItCannotLayOut)
{
    struct Case {
        const char* name;
        XcursorImage image;
        const char* want;
    };
    // Three pixels for a 2 × 2 image.
    XcursorImage wrongCount = Image(24, 2, 2, 0, 0, 0);
    wrongCount.pixels.pop_back();
    // The side-above-32767 case carries exactly 0x8000 pixels, so only its size is wrong. The two
    // hotspot cases place the hotspot on the far edge, which the reader accepts.
    const std::vector<Case> cases = {
        {"width zero", Image(24, 0, 2, 0, 0, 0), "size out of range"},
        {"side above 32767", XcursorImage{24, 0x8000, 1, 0, 0, 0, std::vector<uint32_t>(0x8000)}, "size out of range"},
        {"pixel count", wrongCount, "pixel count"},
        {"hotspot x", Image(24, 2, 2, 2, 0, 0), "hotspot outside"},
        {"hotspot y", Image(24, 2, 2, 0, 2, 0), "hotspot outside"},
    };
    for (const auto& c : cases) {
        XcursorFile file;
        file.images = {c.image};
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(SerializeXcursor(file, bytes, error)) << c.name;
        EXPECT_NE(error.find(c.want), std::string::npos) << c.name << ": have \"" << error << "\" want \"" << c.want << "\"";
    }
    XcursorFile badComment;
    // Kind 7 is none of the comment kinds the writer knows.
    badComment.comments = {{7, "x"}};
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(SerializeXcursor(badComment, bytes, error));
    EXPECT_NE(error.find("unknown kind"), std::string::npos) << "have " << error;
}

TEST(XcursorFile, SizesFramesAndGrouping)
{
    XcursorFile file;
    file.images = {Image(32, 1, 1, 0, 0, 1), Image(24, 1, 1, 0, 0, 2), Image(32, 1, 1, 0, 0, 3),
                   Image(24, 1, 1, 0, 0, 4), Image(48, 1, 1, 0, 0, 5)};
    // Distinct nominal sizes, ascending and without duplicates.
    EXPECT_EQ(XcursorSizes(file), (std::vector<uint32_t>{24, 32, 48}));
    // Pointers to the images of nominal size 32 in file order, here those with delays 1 and 3.
    const auto frames = XcursorFrames(file, 32);
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0]->delayMs, 1u);
    EXPECT_EQ(frames[1]->delayMs, 3u);
    // Reorders file.images in place, by ascending size, keeping each size's frames in their file
    // order, as the expected 2, 4, 1, 3, 5 shows.
    GroupXcursorBySize(file);
    std::vector<uint32_t> order;
    for (const auto& img : file.images) order.push_back(img.delayMs);
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 4, 1, 3, 5})) << "sizes ascending, frames in their order";
}

} // namespace
} // namespace vex
