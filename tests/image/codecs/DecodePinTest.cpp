// GIF, PCX and Targa decoding over generated files of many shapes (sizes, odd
// widths, depths, code sizes, interlace, palettes, transparency, disposals,
// truncation and damage), pinned as checksums of what the readers give: the
// picture and frame list of every file must stay byte for byte the same
// however the readers are made faster. Each file is read from disk (the
// buffered path over a file) and from memory.
// VEXMIRA_PRINT_PINS=1 prints the table instead of checking it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/files/FrameReader.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/gif/GifLzw.h"
#include "image/FileStream.h"

namespace vex {
namespace {

using test::Bytes;

// A fixed sequence of pseudo-random numbers, the same on every machine.
struct Lcg {
    // Generator state; the seed given at construction fixes the whole sequence.
    uint32_t s;
    // A 32-bit linear congruential step. The low bits of such a sequence repeat quickly, so only
    // the top 24 are returned. With a seed of 1 the state becomes 1015568748 and Next gives
    // 3967065.
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

// One FNV-1a step per byte: xor the byte in, then multiply by the 64-bit FNV prime. Callers start
// from the FNV offset basis and may chain calls to cover several blocks.
uint64_t Mix(uint64_t hash, const uint8_t* p, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

std::string Describe(const Raster& img)
{
    // The checksum covers GetSize bytes of the pixel block, then width times height bytes of the
    // alpha plane when one is valid, so a change to either moves it.
    uint64_t hash = Mix(0xcbf29ce484222325ull, img.GetDIB(), img.GetSize());
    if (img.AlphaIsValid()) hash = Mix(hash, img.AlphaGetPointer(), uint64_t{img.GetWidth()} * img.GetHeight());
    char line[200];
    // Size, depth, current frame over frame count, transparent index and delay are spelled out
    // beside the checksum, so a changed pin shows which property moved; " a" marks an alpha plane.
    std::snprintf(line, sizeof line, "%ux%u/%u f%d/%d t%d d%u%s %016llx", img.GetWidth(), img.GetHeight(),
                  unsigned{img.GetBpp()}, img.GetFrame(), img.GetNumFrames(), img.GetTransIndex(),
                  unsigned{img.GetFrameDelay()}, img.AlphaIsValid() ? " a" : "", static_cast<unsigned long long>(hash));
    return line;
}

// The first frame read alone, then the whole frame list.
std::string Outcome(ByteStream& alone, ByteStream& all, uint32_t type)
{
    std::string out;
    Raster img;
    // Frame 0 is asked for, so the single decode reads only the first picture.
    img.SetFrame(0);
    if (img.Decode(&alone, type)) out += Describe(img);
    else out += std::string("fail ") + img.GetLastError();
    FrameList list;
    // When the frame list fails, the line ends with the list's error and carries no frame
    // checksum.
    if (!ReadFrames(all, type, list)) return out + " | fail " + list.error;
    uint64_t hash = 0xcbf29ce484222325ull;
    // Each frame is folded in through its Describe line, so a change to any frame's size, timing
    // or pixel checksum alters the list hash.
    for (const Raster& f : list.frames) {
        const std::string d = Describe(f);
        hash = Mix(hash, reinterpret_cast<const uint8_t*>(d.data()), d.size());
    }
    char line[160];
    // The frame count, loop count, failed frame and error are printed as they are, next to the
    // hash of all frames.
    std::snprintf(line, sizeof line, " | %zu frames loops %d failed %d %s %016llx", list.frames.size(), list.loops,
                  list.failedFrame, list.error.c_str(), static_cast<unsigned long long>(hash));
    return out + line;
}

// A file to read, made by hand or by one of our writers.
struct NamedFile {
    // A label for the kind of case; labels repeat, so Outcomes prefixes each with the format and
    // an index.
    const char* name;
    std::vector<uint8_t> bytes;
};

// ---- GIF files ----

struct GifImage {
    // Placement and size on the screen; the generator makes width times height pixel indices.
    uint16_t left = 0, top = 0, width = 1, height = 1;
    int localEntries = 0; // 0: none
    bool interlaced = false;
    // The minimum code size written before the image data and handed to the encoder; it also caps
    // pixel indices at 2 to the codeSize minus 1.
    int codeSize = 8;
    GifCodeMode mode = GifCodeMode::Lzw;
    // disposal goes into bits 2 and up of the graphic control flags. A trans of -1 leaves the
    // transparency flag clear and writes index 0.
    int disposal = 0, trans = -1;
    uint16_t delay = 0;
    // Seeds the pixel generator, so each image has its own fixed pixels.
    uint32_t seed = 1;
    int maxIndex = 255; // pixel indices drawn from 0..maxIndex
};

struct GifFile {
    const char* name;
    uint16_t width, height;
    int globalEntries; // 0: no global table
    uint8_t background;
    int loops;         // -1: no looping extension
    std::vector<GifImage> images;
    // Damage after writing: keep this many bytes (0: all), then these bytes.
    size_t cut = 0;
    // Bytes appended after the cut, giving noise past the damaged point.
    std::vector<uint8_t> tail;
};

// Smallest field value whose table of 2 << bits entries holds the count: 2 entries give 0, 5 give
// 2 (8 entries), 16 give 3 and 256 give 7.
int TableBits(int entries)
{
    int bits = 0;
    while ((2 << bits) < entries) ++bits;
    return bits;
}

std::vector<uint8_t> BuildGif(const GifFile& f)
{
    Bytes b;
    // Signature, then the logical screen width and height, little-endian.
    b.raw({'G', 'I', 'F', '8', '9', 'a'}).u16(f.width).u16(f.height);
    if (f.globalEntries) {
        const int bits = TableBits(f.globalEntries);
        // Packed byte: bit 7 marks a global table and the low bits give its size; then the
        // background index and an aspect byte of 0.
        b.u8(0x80 | bits).u8(f.background).u8(0);
        // All 2 << bits entries are written, even past f.globalEntries; u8 keeps the low byte, so
        // i * 7 and i * 13 wrap.
        for (int i = 0; i < (2 << bits); ++i) b.u8(i * 7).u8(255 - i).u8(i * 13);
    } else {
        b.u8(0).u8(f.background).u8(0);
    }
    if (f.loops >= 0) {
        // The looping application extension: an 11-byte identifier, a 3-byte sub-block holding 1
        // and the loop count, then a terminator.
        b.u8(0x21).u8(0xFF).u8(11).raw({'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'});
        b.u8(3).u8(1).u16(static_cast<uint32_t>(f.loops)).u8(0);
    }
    for (const GifImage& im : f.images) {
        // Every image gets a graphic control extension, whether or not it has a delay or
        // transparency.
        b.u8(0x21).u8(0xF9).u8(4).u8((im.disposal << 2) | (im.trans >= 0 ? 1 : 0)).u16(im.delay);
        b.u8(im.trans < 0 ? 0 : im.trans).u8(0);
        const int bits = im.localEntries ? TableBits(im.localEntries) : 0;
        b.u8(0x2C).u16(im.left).u16(im.top).u16(im.width).u16(im.height);
        // Image descriptor flags: bit 7 marks a local table, with its size in the low bits; bit 6
        // marks interlace.
        b.u8((im.localEntries ? 0x80 | bits : 0) | (im.interlaced ? 0x40 : 0));
        for (int i = 0; im.localEntries && i < (2 << bits); ++i) b.u8(255 - i).u8(i * 3).u8(i ^ 0x55);
        Lcg rng{im.seed};
        std::vector<uint8_t> pixels(size_t{im.width} * im.height);
        // Indices stop at both maxIndex and what the code size can express: codeSize 2 with
        // maxIndex 255 gives values 0 to 3.
        const int limit = std::min(im.maxIndex, (1 << im.codeSize) - 1);
        // Runs and noise, so every code length and string length appears.
        for (size_t i = 0; i < pixels.size();) {
            const uint8_t v = static_cast<uint8_t>(rng.Next() % (limit + 1));
            // One draw in four starts a run of 0 to 39 copies of v; the rest write a single pixel.
            // A run of 0 writes nothing, and the last run is cut at the end of the image.
            size_t run = rng.Next() % 4 == 0 ? rng.Next() % 40 : 1;
            for (; run > 0 && i < pixels.size(); --run) pixels[i++] = v;
        }
        // Minimum code size, the encoded stream, then a zero byte that ends the image data.
        b.u8(im.codeSize).raw(GifLzwEncode(pixels, im.codeSize, im.mode)).u8(0);
    }
    b.u8(0x3B);
    std::vector<uint8_t> out = b.v;
    // A cut longer than the file keeps it whole; the tail is added even when cut is 0.
    if (f.cut) out.resize(std::min(out.size(), f.cut));
    out.insert(out.end(), f.tail.begin(), f.tail.end());
    return out;
}

std::vector<GifFile> GifFiles()
{
    std::vector<GifFile> files;
    // Single pictures: sizes, odd widths, table depths, code sizes, code streams.
    const struct {
        uint16_t w, h;
        int entries, codeSize, maxIndex;
        GifCodeMode mode;
        bool interlaced;
    } singles[] = {
        {1, 1, 2, 2, 1, GifCodeMode::Lzw, false},       {3, 5, 4, 2, 3, GifCodeMode::Lzw, false},
        {17, 13, 16, 4, 15, GifCodeMode::Lzw, true},    {256, 256, 256, 8, 255, GifCodeMode::Lzw, false},
        {1001, 7, 256, 8, 255, GifCodeMode::Lzw, true}, {333, 211, 16, 8, 255, GifCodeMode::Lzw, false},
        {97, 61, 2, 8, 255, GifCodeMode::Plain, false}, {640, 480, 256, 8, 40, GifCodeMode::RunLength, false},
        {255, 3, 8, 3, 7, GifCodeMode::Lzw, true},      {64, 300, 32, 5, 31, GifCodeMode::Lzw, true},
        {513, 129, 128, 7, 127, GifCodeMode::Lzw, false}, {2000, 2, 64, 6, 63, GifCodeMode::Lzw, false},
    };
    // Counts the singles, so each gets its own seed from 100 up.
    int n = 0;
    for (const auto& s : singles) {
        GifImage im;
        im.width = s.w;
        im.height = s.h;
        im.codeSize = s.codeSize;
        im.maxIndex = s.maxIndex;
        im.mode = s.mode;
        im.interlaced = s.interlaced;
        im.seed = static_cast<uint32_t>(100 + n);
        // Each single gives three files in a row: plain with a global table; the same with
        // transparent index maxIndex / 2 and background 1; and one with only a local table,
        // background 0 and a loop count of 2.
        files.push_back({"single", s.w, s.h, s.entries, 0, -1, {im}});
        // The same with a transparent index and with a local table.
        im.trans = s.maxIndex / 2;
        files.push_back({"single trans", s.w, s.h, s.entries, 1, -1, {im}});
        im.trans = -1;
        im.localEntries = s.entries;
        files.push_back({"single local", s.w, s.h, 0, 0, 2, {im}});
        ++n;
    }
    // A first image smaller than the screen, with and without a global table.
    for (int entries : {0, 4, 256}) {
        for (int trans : {-1, 1}) {
            GifImage im;
            im.left = 3;
            im.top = 2;
            im.width = 20;
            im.height = 9;
            im.trans = trans;
            im.codeSize = 2;
            im.maxIndex = 3;
            // Without a global table the image carries a local table of 4, so indices 0 to 3 still
            // have a table.
            im.localEntries = entries ? 0 : 4;
            // The 20 x 9 image at (3, 2) lies inside the 31 x 17 screen, leaving screen pixels it
            // does not cover.
            files.push_back({"small first", 31, 17, entries, 2, 0, {im}});
        }
    }
    // Animations: partial frames, every disposal, local tables, transparency.
    const size_t firstAnimation = files.size();
    for (int variant = 0; variant < 6; ++variant) {
        // Variants 2 and 5 use a 16-entry global table; the background index and loop count both
        // equal the variant number.
        GifFile f{"animation", 48, 40, variant % 3 == 2 ? 16 : 256, static_cast<uint8_t>(variant), variant, {}};
        for (int k = 0; k < 7; ++k) {
            GifImage im;
            im.left = static_cast<uint16_t>(k == 0 ? 0 : (k * 7 + variant) % 30);
            im.top = static_cast<uint16_t>(k == 0 ? 0 : (k * 5 + variant) % 25);
            // The first frame fills the 48 x 40 screen at the origin. Later frames may reach past
            // it: frame 3 of variant 5 starts at x 26 with width 24.
            im.width = static_cast<uint16_t>(k == 0 ? 48 : 10 + (k * 3 + variant) % 30);
            im.height = static_cast<uint16_t>(k == 0 ? 40 : 8 + (k * 11) % 25);
            im.disposal = (k + variant) % 4;
            im.trans = (k + variant) % 3 == 0 ? -1 : (k * 17) % 16;
            im.localEntries = (k + variant) % 4 == 1 ? 16 : 0;
            // A 16-entry table, local or global, brings code size 4 and indices up to 15, so no
            // index points past the table.
            im.codeSize = im.localEntries ? 4 : variant % 3 == 2 ? 4 : 8;
            im.maxIndex = im.localEntries || variant % 3 == 2 ? 15 : 255;
            im.interlaced = (k + variant) % 5 == 0;
            im.delay = static_cast<uint16_t>(k * 3);
            im.seed = static_cast<uint32_t>(1000 + 10 * variant + k);
            f.images.push_back(im);
        }
        files.push_back(f);
    }
    // Damage: cut at many points (inside the data, in the terminator, the
    // trailer missing), and data turned to noise from some point on.
    const GifFile picture = files[3 * 3]; // 256 x 256, 256 entries
    const size_t whole = BuildGif(picture).size();
    // 14 keeps the 13-byte signature and screen descriptor plus one colour byte. whole - 1 drops
    // only the trailer, whole - 2 also the zero ending the image data, and whole - 3 reaches into
    // that data.
    for (size_t cut : {size_t{14}, size_t{800}, whole / 2, whole - 3, whole - 2, whole - 1}) {
        GifFile f = picture;
        f.name = "cut single";
        f.cut = cut;
        files.push_back(f);
    }
    for (size_t variant = 0; variant < 2; ++variant) {
        // The first two animations, variants 0 and 1.
        const GifFile animation = files[firstAnimation + variant];
        for (size_t cut : {size_t{900}, size_t{2500}, size_t{6000}}) {
            GifFile f = animation;
            f.name = "cut animation";
            f.cut = cut;
            files.push_back(f);
        }
    }
    Lcg rng{77};
    for (int trial = 0; trial < 12; ++trial) {
        // Odd trials damage the large picture, even ones the variant 1 animation.
        GifFile f = trial % 2 ? picture : files[firstAnimation + 1];
        f.name = "noise";
        // Drops the last 1 to 2000 bytes of the file, and 300 random bytes then follow.
        f.cut = BuildGif(f).size() - 1 - rng.Next() % 2000;
        for (int i = 0; i < 300; ++i) f.tail.push_back(static_cast<uint8_t>(rng.Next()));
        files.push_back(f);
    }
    return files;
}

// ---- PCX files ----

std::vector<uint8_t> PcxHeader(int bits, int planes, uint32_t w, uint32_t h, uint32_t bytesPerLine)
{
    Bytes b;
    // Manufacturer 10, version 5, encoding 1 for run-length, bits per pixel per plane, a window
    // from (0, 0) to (w - 1, h - 1), and a resolution of 72 by 96.
    b.u8(10).u8(5).u8(1).u8(bits).u16(0).u16(0).u16(w - 1).u16(h - 1).u16(72).u16(96);
    // A 16-entry colour table of 48 bytes inside the header.
    for (int i = 0; i < 16; ++i) b.u8(i * 16).u8(255 - i * 16).u8(i * 5);
    // Reserved byte, plane count, bytes per line for one plane and palette info 1; zeros then fill
    // the header to 128 bytes.
    b.u8(0).u8(planes).u16(bytesPerLine).u16(1);
    b.zeros(128 - b.size());
    return b.v;
}

// Run-length data of random lines, with runs and lone bytes of every kind;
// one packet in `runEvery` is a run (of 1 to 63 bytes, or of none when
// `emptyRuns`), as in pictures with few runs and lone bytes of any value.
std::vector<uint8_t> PcxData(uint64_t bytes, uint32_t seed, uint32_t runEvery = 3, bool emptyRuns = false)
{
    Lcg rng{seed};
    std::vector<uint8_t> out;
    // Packets are generated until `bytes` decoded bytes are covered, as one continuous stream, so
    // runs cross line and plane boundaries.
    for (uint64_t at = 0; at < bytes;) {
        const uint32_t r = rng.Next();
        if (r % runEvery == 0) {
            const uint64_t shortest = emptyRuns ? 0 : 1;
            // The count is 1 to 63, or 0 to 63 with emptyRuns, and never more than what is left,
            // so the data ends exactly at `bytes`.
            const uint64_t run = std::min<uint64_t>(shortest + rng.Next() % (64 - shortest), bytes - at);
            // A run packet is a byte with both top bits set carrying the count, then the value to
            // repeat.
            out.push_back(static_cast<uint8_t>(0xC0 | run));
            out.push_back(static_cast<uint8_t>(rng.Next()));
            at += run;
        } else {
            // Lone bytes stay below 0xC0, so none reads as a run header.
            out.push_back(static_cast<uint8_t>(rng.Next() % 0xC0));
            ++at;
        }
    }
    return out;
}

std::vector<NamedFile> NamedFiles()
{
    std::vector<NamedFile> cases;
    // Written by our encoder from pictures of every depth.
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (uint32_t w : {1u, 7u, 8u, 33u, 250u}) {
            for (bool alpha : {false, true}) {
                // Only 24-bit pictures get an alpha plane.
                if (alpha && bpp != 24) continue;
                Raster img;
                // Heights follow from the width: 1 gives 4, 33 gives 3 and 250 gives 11.
                const uint32_t h = 3 + w % 11;
                EXPECT_TRUE(img.Create(w, h, bpp, TypePcx));
                Lcg rng{w * 31 + bpp};
                for (uint32_t y = 0; y < h; ++y) {
                    uint8_t* row = img.GetBits(y);
                    const uint64_t n = (uint64_t{w} * bpp + 7) / 8;
                    // One byte in five is 0xC3, a value with both top bits set, which PCX can only
                    // store as a run packet; the rest are random.
                    for (uint64_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(rng.Next() % 5 == 0 ? 0xC3 : rng.Next());
                }
                for (uint32_t i = 0; i < img.GetNumColors(); ++i)
                    img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 3), uint8_t(255 - i), uint8_t(i * 7));
                if (alpha) {
                    EXPECT_TRUE(img.AlphaCreate());
                    for (uint32_t y = 0; y < h; ++y)
                        for (uint32_t x = 0; x < w; ++x) img.AlphaSet(x, y, static_cast<uint8_t>(x * 9 + y));
                }
                // The picture goes through our PCX writer; if encoding fails, the case holds an
                // empty file, which is still read.
                cases.push_back({"encoded", test::EncodeBytes(img, TypePcx)});
            }
        }
    }
    // Hand-made: every packed depth and plane count the reader takes, odd
    // line lengths, truncation, padding before the palette.
    const struct {
        int bits, planes;
        uint32_t w, h, extra;
    } shapes[] = {{1, 1, 13, 5, 0}, {2, 1, 9, 4, 1}, {4, 1, 11, 6, 0}, {8, 1, 5, 5, 3}, {1, 2, 17, 3, 0},
                  {1, 3, 10, 4, 2}, {1, 4, 31, 7, 0}, {8, 3, 7, 9, 1}, {8, 4, 6, 2, 0}, {8, 1, 300, 200, 0}};
    uint32_t seed = 5;
    for (const auto& s : shapes) {
        // Bytes per line is the packed line length plus `extra` padding: 9 pixels of 2 bits need 3
        // bytes, plus 1 gives 4.
        const uint32_t bpl = (s.w * s.bits + 7) / 8 + s.extra;
        const std::vector<uint8_t> head = PcxHeader(s.bits, s.planes, s.w, s.h, bpl);
        const std::vector<uint8_t> data = PcxData(uint64_t{bpl} * s.planes * s.h, seed++);
        std::vector<uint8_t> palette;
        // Only 8-bit single-plane files get the trailing palette: a marker byte 12, then 256 RGB
        // triples.
        if (s.bits == 8 && s.planes == 1) {
            palette.push_back(12);
            for (int i = 0; i < 768; ++i) palette.push_back(static_cast<uint8_t>(i * 11));
        }
        std::vector<uint8_t> file = head;
        file.insert(file.end(), data.begin(), data.end());
        file.insert(file.end(), palette.begin(), palette.end());
        cases.push_back({"hand-made", file});
        // Padding between the data and the palette.
        if (!palette.empty()) {
            std::vector<uint8_t> padded = head;
            padded.insert(padded.end(), data.begin(), data.end());
            padded.insert(padded.end(), 5, 0);
            padded.insert(padded.end(), palette.begin(), palette.end());
            cases.push_back({"padded", padded});
        }
        // Cuts keep the header alone, one data byte, half the data, all but its last byte, and 100
        // bytes past the data. That last cut lands in the palette, or is clamped to the size of a
        // file without one.
        for (size_t cut : {size_t{128}, size_t{129}, 128 + data.size() / 2, 128 + data.size() - 1,
                           128 + data.size() + 100}) {
            std::vector<uint8_t> shortFile(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(std::min(cut, file.size())));
            cases.push_back({"cut", shortFile});
        }
    }
    // A run that spans the end of the picture.
    std::vector<uint8_t> spanning = PcxHeader(8, 1, 4, 2, 4);
    // The 4 x 2 picture needs 8 bytes, but two runs of 5 give 10, so the second run goes 2 bytes
    // past the end.
    spanning.insert(spanning.end(), {0xC5, 1, 0xC5, 2});
    cases.push_back({"spanning run", spanning});
    // Mostly lone bytes, some of them written as runs of one (as photographs
    // come out), empty runs, odd line lengths and padding, runs crossing lines.
    const struct {
        int bits, planes;
        uint32_t w, h, extra, runEvery;
        bool emptyRuns;
    } sparse[] = {{1, 1, 1, 1, 1, 9, false},    {1, 1, 203, 9, 1, 7, true},  {4, 1, 7, 5, 1, 11, false},
                  {4, 1, 64, 3, 0, 5, true},    {8, 1, 1, 1, 0, 4, false},   {8, 1, 3, 2, 1, 13, true},
                  {8, 1, 257, 9, 1, 6, false},  {8, 1, 640, 11, 0, 17, true}, {8, 1, 1001, 4, 3, 40, false},
                  {1, 4, 9, 3, 1, 8, false},    {1, 3, 100, 6, 1, 5, true},  {8, 3, 5, 4, 3, 7, false},
                  {8, 3, 333, 7, 1, 9, true},   {8, 3, 64, 5, 0, 25, false}, {8, 4, 3, 3, 1, 6, false},
                  {8, 4, 129, 5, 1, 10, true}};
    for (const auto& s : sparse) {
        const uint32_t bpl = (s.w * s.bits + 7) / 8 + s.extra;
        std::vector<uint8_t> file = PcxHeader(s.bits, s.planes, s.w, s.h, bpl);
        // Seeds keep counting on from the hand-made shapes, so each data block gets its own seed.
        const std::vector<uint8_t> data = PcxData(uint64_t{bpl} * s.planes * s.h, seed++, s.runEvery, s.emptyRuns);
        file.insert(file.end(), data.begin(), data.end());
        if (s.bits == 8 && s.planes == 1) {
            file.push_back(12);
            for (int i = 0; i < 768; ++i) file.push_back(static_cast<uint8_t>(i * 5 + 1));
        }
        cases.push_back({"sparse runs", file});
        // Keeps the header and two thirds of the encoded data, dropping the rest and any palette.
        const size_t cut = 128 + data.size() * 2 / 3;
        const auto end = file.begin() + static_cast<std::ptrdiff_t>(cut);
        cases.push_back({"cut sparse", std::vector<uint8_t>(file.begin(), end)});
    }
    return cases;
}

// ---- Targa files ----

// Run-length packets of random pixels, runs and raw stretches mixed, running
// across rows.
std::vector<uint8_t> TgaRuns(uint64_t pixels, int bytes, uint32_t seed, uint32_t longest = 128)
{
    Lcg rng{seed};
    std::vector<uint8_t> out;
    for (uint64_t at = 0; at < pixels;) {
        // Each packet covers 1 to `longest` pixels, the last one clamped to what is left.
        const uint64_t n = std::min<uint64_t>(1 + rng.Next() % longest, pixels - at);
        const bool repeat = rng.Next() % 2;
        // Packet header: bit 7 for a repeated pixel, the low seven bits the count minus 1. A
        // repeat packet carries one pixel value, a raw packet n of them.
        out.push_back(static_cast<uint8_t>((repeat ? 0x80 : 0) | (n - 1)));
        for (uint64_t i = 0; i < (repeat ? 1 : n); ++i)
            for (int b = 0; b < bytes; ++b) out.push_back(static_cast<uint8_t>(rng.Next()));
        at += n;
    }
    return out;
}

struct TgaShape {
    // type is the Targa image type (1 colour-mapped, 2 true-colour, 3 grey, plus 8 for
    // run-length); bits is the pixel depth, and mapBits the colour-map entry size, 0 for none.
    int type, bits, mapBits;
    uint16_t w, h;
    // Image descriptor: the low four bits give the alpha bits, bit 4 means right-to-left and bit 5
    // top-down.
    uint8_t descriptor;
    int attributesType; // -1: no extension area
    uint32_t longestRun = 128; // packets of 1 to this many pixels
};

void AddTga(std::vector<NamedFile>& cases, const TgaShape& s, uint32_t& seed)
{
    // Bytes per pixel and per map entry, rounding 15 bits up to 2.
    const int bytes = (s.bits + 7) / 8;
    const int mapBytes = (s.mapBits + 7) / 8;
    const uint16_t mapLength = s.mapBits ? 200 : 0;
    Bytes b;
    // The 18-byte header: an ID length of 3, map type, image type, a map starting at index 20 with
    // 200 entries, entry size, a zero origin, size, depth and descriptor. The 3-byte ID follows.
    b.u8(3).u8(s.mapBits ? 1 : 0).u8(s.type).u16(s.mapBits ? 20 : 0).u16(mapLength).u8(s.mapBits);
    b.u16(0).u16(0).u16(s.w).u16(s.h).u8(s.bits).u8(s.descriptor).raw({'i', 'd', '!'});
    Lcg rng{seed++};
    for (int i = 0; i < mapLength * mapBytes; ++i) b.u8(rng.Next());
    const uint64_t pixels = uint64_t{s.w} * s.h;
    if (s.type & 8) {
        b.raw(TgaRuns(pixels, bytes, seed++, s.longestRun));
    } else {
        // Raw colour-mapped pixels are indices below 220; other raw pixels are random bytes.
        for (uint64_t i = 0; i < pixels * bytes; ++i) b.u8(s.type == 1 ? rng.Next() % 220 : rng.Next());
    }
    if (s.attributesType >= 0) {
        const uint32_t at = static_cast<uint32_t>(b.size());
        // A 495-byte extension area: its size field, zeros, and the attributes type as its last
        // byte.
        b.u16(495).zeros(492).u8(s.attributesType);
        // The 26-byte footer: the extension area offset, a zero developer directory offset, then
        // the signature and a terminating zero.
        b.u32(at).u32(0).raw({'T', 'R', 'U', 'E', 'V', 'I', 'S', 'I', 'O', 'N', '-', 'X', 'F', 'I', 'L', 'E', '.', 0});
    }
    cases.push_back({"targa", b.v});
    // Files with an extension area are kept whole. The others are also cut after the header, at 40
    // bytes, at half and one byte short.
    for (size_t cut : {size_t{18}, size_t{40}, b.size() / 2, b.size() - 1}) {
        if (s.attributesType >= 0) continue;
        // A file shorter than the cut stays whole: the cut never reads past its end.
        const size_t keep = std::min(cut, b.v.size());
        cases.push_back({"cut targa", std::vector<uint8_t>(b.v.begin(), b.v.begin() + static_cast<std::ptrdiff_t>(keep))});
    }
}

std::vector<NamedFile> TgaCases()
{
    std::vector<NamedFile> cases;
    const TgaShape shapes[] = {
        {1, 8, 24, 13, 7, 0x00, -1},  {1, 8, 16, 9, 4, 0x01, -1},   {1, 8, 32, 16, 5, 0x28, 3},
        {9, 8, 24, 31, 9, 0x20, -1},  {2, 15, 0, 7, 3, 0x00, -1},   {2, 16, 0, 11, 5, 0x01, -1},
        {2, 24, 0, 33, 17, 0x00, -1}, {2, 24, 0, 300, 200, 0x20, -1}, {2, 32, 0, 19, 6, 0x08, -1},
        {2, 32, 0, 19, 6, 0x08, 4},   {2, 32, 0, 8, 8, 0x10, 3},    {10, 16, 0, 21, 4, 0x01, -1},
        {10, 24, 0, 65, 33, 0x00, -1}, {10, 24, 0, 400, 300, 0x20, -1}, {10, 32, 0, 17, 9, 0x28, 4},
        {10, 32, 0, 17, 9, 0x08, 1},  {3, 8, 0, 12, 12, 0x00, -1},  {3, 16, 0, 10, 3, 0x08, 4},
        {11, 8, 0, 99, 5, 0x20, -1},  {11, 16, 0, 14, 6, 0x38, 3},
    };
    uint32_t seed = 9;
    // seed is shared and advanced by each AddTga, so every shape gets its own map and pixels.
    for (const TgaShape& s : shapes) AddTga(cases, s, seed);
    // Every depth with and without run-length packets, bottom-up and
    // top-down, mirrored, odd widths, one pixel, and packets crossing rows
    // both short and long (long raw stretches are how photographs come out).
    const TgaShape more[] = {
        {10, 15, 0, 1, 1, 0x00, -1},      {10, 15, 0, 37, 11, 0x20, -1, 5},  {2, 15, 0, 41, 3, 0x20, -1},
        {10, 16, 0, 23, 7, 0x21, -1, 3},  {2, 16, 0, 5, 9, 0x01, 3},         {9, 8, 16, 29, 6, 0x00, -1, 4},
        {9, 8, 32, 13, 5, 0x28, 3},       {1, 8, 24, 3, 3, 0x30, -1},        {10, 24, 0, 1, 1, 0x20, -1},
        {10, 24, 0, 1, 9, 0x00, -1, 2},   {10, 24, 0, 129, 5, 0x00, -1},     {10, 24, 0, 257, 4, 0x20, -1, 2},
        {10, 24, 0, 45, 7, 0x30, -1, 9},  {2, 24, 0, 1, 1, 0x00, -1},        {2, 24, 0, 77, 5, 0x10, -1},
        {10, 32, 0, 1, 1, 0x08, -1},      {10, 32, 0, 131, 6, 0x08, -1},     {10, 32, 0, 33, 7, 0x28, 3, 6},
        {10, 32, 0, 31, 5, 0x08, 4, 3},   {2, 32, 0, 61, 4, 0x28, -1},       {2, 32, 0, 7, 3, 0x00, 2},
        {11, 8, 0, 1, 1, 0x00, -1},       {11, 8, 0, 300, 3, 0x00, -1, 7},   {11, 16, 0, 9, 5, 0x28, 4, 4},
        {3, 16, 0, 3, 2, 0x08, -1},       {10, 24, 0, 700, 60, 0x20, -1},    {10, 32, 0, 300, 20, 0x08, 3},
    };
    for (const TgaShape& s : more) AddTga(cases, s, seed);
    return cases;
}

// ---- the table ----

std::string PinPath()
{
    return std::string(VEXMIRA_TEST_DATA_DIR) + "/decode_pins.tsv";
}

std::vector<std::pair<std::string, std::string>> Outcomes()
{
    const std::string dir = test::MakeTempDir("decode-pins");
    std::vector<std::pair<std::string, std::vector<uint8_t>>> inputs;
    int k = 0;
    // Names carry the format and an index counted per format, so they stay unique even where
    // labels repeat.
    for (const GifFile& f : GifFiles()) inputs.push_back({"gif " + std::to_string(k++) + " " + f.name, BuildGif(f)});
    k = 0;
    for (const NamedFile& c : NamedFiles()) inputs.push_back({"pcx " + std::to_string(k++) + " " + c.name, c.bytes});
    k = 0;
    for (const NamedFile& c : TgaCases()) inputs.push_back({"tga " + std::to_string(k++) + " " + c.name, c.bytes});

    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, bytes] : inputs) {
        // A prefix test on the name chooses the decoder type.
        const uint32_t type = name.rfind("gif", 0) == 0 ? TypeGif : name.rfind("pcx", 0) == 0 ? TypePcx : TypeTga;
        const std::string path = dir + "/input";
        {
            // Each input overwrites the same file; closing the writer at the end of this scope
            // puts all its bytes on disk before reading.
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        // There are two streams per source, so the single-frame decode and the frame list each
        // start at offset 0.
        FileStream alone(path.c_str(), "rb"), all(path.c_str(), "rb");
        const std::string fromFile = Outcome(alone, all, type);
        // Both memory streams are read-only views over the input bytes.
        MemoryStream memAlone(bytes.data(), bytes.size()), memAll(bytes.data(), bytes.size());
        const std::string fromMemory = Outcome(memAlone, memAll, type);
        // Matching readings give one entry; a mismatch stores both, so any difference between
        // reading from disk and from memory shows in the pin.
        out.push_back({name, fromFile == fromMemory ? fromFile : fromFile + " || memory: " + fromMemory});
    }
    return out;
}

TEST(DecodePins, GifPcxAndTargaGiveThePinnedBytes)
{
    const auto outcomes = Outcomes();
    if (std::getenv("VEXMIRA_PRINT_PINS")) {
        // The table file is truncated and rewritten with one tab-separated line per input before
        // the check is skipped.
        std::ofstream file(PinPath(), std::ios::trunc);
        for (const auto& [name, outcome] : outcomes) file << name << '\t' << outcome << '\n';
        GTEST_SKIP() << "wrote " << PinPath();
    }
    std::ifstream file(PinPath());
    ASSERT_TRUE(file) << PinPath();
    std::map<std::string, std::string> want;
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        // The key is everything before the first tab and the expected outcome everything after it;
        // lines without a tab are ignored.
        if (tab != std::string::npos) want[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // Equal counts catch inputs added or removed without rewriting the table; a missing name then
    // fails against an empty expected string.
    ASSERT_EQ(want.size(), outcomes.size());
    for (const auto& [name, outcome] : outcomes) EXPECT_EQ(outcome, want[name]) << "have " << outcome << " want " << want[name] << " for " << name;
}

} // namespace
} // namespace vex
