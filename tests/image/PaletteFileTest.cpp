// Palette files: our RIFF palettes read back to the same entries; JASC and
// RIFF files made by hand from their published layouts load; files with
// more colours than a palette holds, other forms, bad counts, short data and
// values above 255 are refused and change no entry; the page takes
// min(file, page) colours.

#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/PaletteFile.h"
#include "image/TestHelpers.h"

namespace vex {
namespace {
namespace fs = std::filesystem;
using Status = PaletteFileStatus;

// Turns a status into text for failure messages; "?" covers values outside the four enumerators.
const char* Name(Status s)
{
    switch (s) {
    case Status::Read: return "Read";
    case Status::TooManyColours: return "TooManyColours";
    case Status::Problem: return "Problem";
    case Status::CannotOpen: return "CannotOpen";
    }
    return "?";
}

// Entry i of the test colours: distinct red, green, blue and fourth byte.
RgbQuad Colour(uint32_t i)
{
    // For i < 256 every entry differs in green (255 − i); entry 5 is (38, 250, 5, 66). The fourth
    // byte varies too, so tests can tell whether a reader took it from the file.
    return RgbQuad{uint8_t(i * 7 + 3), uint8_t(255 - i), uint8_t(i), uint8_t(i * 13 + 1)};
}

std::vector<RgbQuad> Colours(uint32_t n)
{
    std::vector<RgbQuad> out;
    for (uint32_t i = 0; i < n; ++i) out.push_back(Colour(i));
    return out;
}

std::vector<uint8_t> Text(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// A JASC palette of n lines of the test colours, lines ended by `eol`.
std::string JascText(uint32_t n, const std::string& eol, const std::string& count = "")
{
    // JascText(1, "\n") gives "JASC-PAL\n0100\n1\n3 255 0\n". `count` replaces the count line so
    // that a file can claim a number other than the lines it holds.
    std::string s = "JASC-PAL" + eol + "0100" + eol + (count.empty() ? std::to_string(n) : count) + eol;
    for (uint32_t i = 0; i < n; ++i) {
        const RgbQuad c = Colour(i);
        s += std::to_string(c.red) + " " + std::to_string(c.green) + " " + std::to_string(c.blue) + eol;
    }
    return s;
}

// A RIFF palette after the published layout: the data chunk holds version,
// count and the entries and nothing else (no trailing zero bytes).
std::vector<uint8_t> PublishedRiff(uint32_t n, uint32_t declared)
{
    test::Bytes b;
    // The RIFF size 4n + 16 covers "PAL ", "data", the chunk size field and the 4n + 4-byte chunk
    // (version, count and n entries), so the file is 4n + 24 bytes long: 88 for n = 16. `declared`
    // is written independently of `n` to build mismatched files.
    b.raw(Text("RIFF")).u32(4 * n + 16).raw(Text("PAL data")).u32(4 * n + 4).u16(0x0300).u16(declared);
    for (uint32_t i = 0; i < n; ++i) {
        const RgbQuad c = Colour(i);
        b.u8(c.red).u8(c.green).u8(c.blue).u8(c.reserved);
    }
    return b.v;
}

std::string Chop(std::string s)
{
    // Drops the last character, such as the final line feed; `s` must not be empty.
    s.pop_back();
    return s;
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t n)
{
    // Truncates to `n` bytes; a larger `n` would pad with zeros.
    bytes.resize(n);
    return bytes;
}

// The page a file is loaded into: 256 entries of one colour.
constexpr RgbQuad kPageColour{9, 8, 7, 6};

TEST(PaletteFile, FilesGiveTheirOutcomeAndThePageItsEntries)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        uint32_t pageCount;
        Status want;
        size_t wantFileColours; // colours the file brought
        bool wantAlpha;         // fourth bytes taken from the file
    };
    // A well-formed RIFF file whose form is WAVE, not a palette.
    std::vector<uint8_t> wave = Text("RIFF");
    test::Bytes waveRest;
    waveRest.u32(28).raw(Text("WAVEfmt ")).u32(16).zeros(16);
    wave.insert(wave.end(), waveRest.v.begin(), waveRest.v.end());
    std::vector<uint8_t> chunkTooSmall = PublishedRiff(16, 16);
    // Offset 16 is the data chunk size, set to 64 where 16 entries need 68.
    StoreLe32(chunkTooSmall.data() + 16, 4 * 15 + 4);
    std::vector<uint8_t> riffTooSmall = PublishedRiff(16, 16);
    // Offset 4 is the RIFF size, set to 76 where 16 entries need 80.
    StoreLe32(riffTooSmall.data() + 4, 4 * 15 + 16);
    test::Bytes bitmapHeader;
    const std::vector<uint8_t> bitmap = bitmapHeader.raw(Text("BM")).u32(1078).zeros(4).u32(54).v;
    std::vector<uint8_t> huge = Text(JascText(1, "\n"));
    // One valid JASC line padded with spaces to one byte past the size limit, so only the size can
    // cause the refusal.
    huge.resize(kPaletteFileMaxBytes + 1, ' ');

    const std::vector<RgbQuad> ours16 = Colours(16);
    const Case cases[] = {
        {"ours, 16 entries", EncodeRiffPalette(ours16.data(), 16), 16, Status::Read, 16, true},
        {"ours, 256 entries", EncodeRiffPalette(Colours(256).data(), 256), 256, Status::Read, 256, true},
        {"published RIFF, 16 entries", PublishedRiff(16, 16), 16, Status::Read, 16, true},
        {"JASC, CRLF", Text(JascText(16, "\r\n")), 16, Status::Read, 16, false},
        {"JASC, LF", Text(JascText(16, "\n")), 16, Status::Read, 16, false},
        {"JASC, last line without its line feed", Text(Chop(JascText(5, "\n"))), 5, Status::Read, 5, false},
        {"RIFF of 256 into a page of 16", PublishedRiff(256, 256), 16, Status::Read, 256, true},
        {"JASC of 16 into a page of 256", Text(JascText(16, "\r\n")), 256, Status::Read, 16, false},
        {"JASC of 300 colours", Text(JascText(300, "\r\n")), 256, Status::TooManyColours, 0, false},
        {"RIFF of 300 colours", PublishedRiff(300, 300), 256, Status::TooManyColours, 0, false},
        {"a bitmap", bitmap, 16, Status::Problem, 0, false},
        {"empty file", {}, 16, Status::Problem, 0, false},
        {"RIFF counting 65535 in 24 bytes", PublishedRiff(0, 65535), 256, Status::Problem, 0, false},
        {"RIFF cut inside its header", Cut(PublishedRiff(16, 16), 20), 16, Status::Problem, 0, false},
        {"RIFF counting 16 holding 10", Cut(PublishedRiff(16, 16), 24 + 40), 16, Status::Problem, 0, false},
        {"RIFF whose chunk is too small for its count", chunkTooSmall, 16, Status::Problem, 0, false},
        {"RIFF whose size is too small for its count", riffTooSmall, 16, Status::Problem, 0, false},
        {"RIFF of another form", wave, 16, Status::Problem, 0, false},
        {"JASC with a value of 256", Text("JASC-PAL\n0100\n2\n1 2 3\n4 256 6\n"), 2, Status::Problem, 0, false},
        {"JASC with a negative value", Text("JASC-PAL\n0100\n1\n1 -2 3\n"), 1, Status::Problem, 0, false},
        {"JASC whose count is a word", Text(JascText(2, "\n", "two")), 2, Status::Problem, 0, false},
        {"JASC whose count has a tail", Text(JascText(2, "\n", "2x")), 2, Status::Problem, 0, false},
        {"JASC whose count is negative", Text(JascText(2, "\n", "-2")), 2, Status::Problem, 0, false},
        {"JASC whose count passes every integer", Text(JascText(2, "\n", "99999999999999999999")), 2, Status::Problem, 0, false},
        {"JASC without its count line", Text("JASC-PAL\n0100"), 2, Status::Problem, 0, false},
        {"JASC with a line lacking its blue", Text("JASC-PAL\n0100\n2\n1 2 3\n4 5\n"), 2, Status::Problem, 0, false},
        {"JASC counting 16 holding 4", Text(JascText(4, "\r\n", "16")), 16, Status::Problem, 0, false},
        {"file above the size limit", huge, 1, Status::Problem, 0, false},
    };
    for (const Case& c : cases) {
        const PaletteFile file = ParsePaletteFile(c.bytes);
        EXPECT_EQ(file.status, c.want) << c.name << ": have " << Name(file.status) << " want " << Name(c.want);
        EXPECT_EQ(file.entries.size(), c.wantFileColours) << c.name;
        // Every case loads into a fresh page of 256 entries of `kPageColour`, whatever `pageCount`
        // it uses.
        std::array<RgbQuad, 256> page;
        page.fill(kPageColour);
        // Copies min(pageCount, file colours) entries; for example, 256 RIFF entries into a page
        // of 16 copy 16.
        const uint32_t copied = CopyPaletteEntries(file, page.data(), c.pageCount);
        const uint32_t wantCopied = uint32_t(std::min<size_t>(c.pageCount, c.wantFileColours));
        EXPECT_EQ(copied, wantCopied) << c.name;
        for (uint32_t i = 0; i < 256; ++i) {
            RgbQuad want = kPageColour;
            if (i < wantCopied) {
                want = Colour(i);
                // JASC lines carry no fourth byte, so the page's own fourth byte must survive.
                if (!c.wantAlpha) want.reserved = kPageColour.reserved;
            }
            // All 256 entries are checked, so a copy that runs past `pageCount`, or a refused file
            // that changes anything, is caught; ASSERT stops at the first wrong entry.
            ASSERT_EQ(page[i], want) << c.name << ": entry " << i << " have (" << int(page[i].red) << ","
                                     << int(page[i].green) << "," << int(page[i].blue) << ","
                                     << int(page[i].reserved) << ")";
        }
    }
}

TEST(PaletteFile, SixteenEntriesAreWrittenIn92BytesAndReadBack)
{
    const std::vector<RgbQuad> colours = Colours(16);
    const fs::path dir = test::MakeTempDir("palette_write");
    const std::string path = (dir / "sixteen.pal").string();
    ASSERT_TRUE(WritePaletteFile(path, colours.data(), 16));

    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // 92 = 24 header bytes + 16 × 4 entry bytes + 4 trailing zero bytes. The first size is
    // therefore 84 (92 − 8) and the chunk size 72 (2 + 2 + 64 + 4), unlike the published layout,
    // which has no trailing zeros.
    ASSERT_EQ(bytes.size(), 92u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
    EXPECT_EQ(Le32(bytes.data() + 4), 84u) << "have the first size " << Le32(bytes.data() + 4) << " want 84";
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 16), "PAL data");
    EXPECT_EQ(Le32(bytes.data() + 16), 72u) << "have the chunk size " << Le32(bytes.data() + 16) << " want 72";
    EXPECT_EQ(Le16(bytes.data() + 20), 0x0300u);
    EXPECT_EQ(Le16(bytes.data() + 22), 16u);
    // Red, green, blue, fourth byte per entry; four zero bytes at the end.
    EXPECT_EQ(bytes[24 + 4 * 5], colours[5].red);
    EXPECT_EQ(bytes[24 + 4 * 5 + 1], colours[5].green);
    EXPECT_EQ(bytes[24 + 4 * 5 + 2], colours[5].blue);
    EXPECT_EQ(bytes[24 + 4 * 5 + 3], colours[5].reserved);
    EXPECT_EQ(std::vector<uint8_t>(bytes.end() - 4, bytes.end()), std::vector<uint8_t>(4, 0));

    const PaletteFile back = ReadPaletteFile(path);
    ASSERT_EQ(back.status, Status::Read);
    // The file as written, trailing bytes included, reads back to the same 16 entries.
    EXPECT_EQ(back.entries, colours);
}

TEST(PaletteFile, FailedWritesAreReportedAndLeaveWhatWasThere)
{
    const std::vector<RgbQuad> colours = Colours(256);
    const fs::path dir = test::MakeTempDir("palette_write_fail");
    // A missing directory and a palette of more than 256 entries are both refused, and the refused
    // palette creates no file.
    EXPECT_FALSE(WritePaletteFile((dir / "missing" / "p.pal").string(), colours.data(), 16));
    EXPECT_FALSE(WritePaletteFile((dir / "many.pal").string(), Colours(257).data(), 257));
    EXPECT_FALSE(fs::exists(dir / "many.pal"));

    const fs::path kept = dir / "kept.pal";
    { std::ofstream(kept, std::ios::binary) << "old"; }
    // The target is made read-only; the failed write must leave its old contents.
    ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
    EXPECT_FALSE(WritePaletteFile(kept.string(), colours.data(), 16));
    std::ifstream in(kept, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "old");
}

TEST(PaletteFile, AFileThatCannotBeOpenedIsToldApart)
{
    const fs::path dir = test::MakeTempDir("palette_open");
    // A missing file is reported as CannotOpen, apart from files that open but cannot be parsed.
    EXPECT_EQ(ReadPaletteFile((dir / "absent.pal").string()).status, Status::CannotOpen);
    // A folder opens but cannot be read as a file.
    const PaletteFile folder = ReadPaletteFile(dir.string());
    // A directory is only required not to read, whichever failure status it gives.
    EXPECT_NE(folder.status, Status::Read);
    EXPECT_TRUE(folder.entries.empty());
}

} // namespace
} // namespace vex
