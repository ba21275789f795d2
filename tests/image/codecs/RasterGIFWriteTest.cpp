// What the GIF writer keeps and how small it writes: LZW by default, true
// colour reduced to 256 colours with the error diffused (exact tiles on
// request), transparency from an alpha plane or a key colour, and
// animations of whole pictures written as the rectangles each frame changes.

#include <cmath>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/gif/RasterGIF.h"

namespace vex {
namespace {

// An 8 bpp picture like a photo reduced to a palette: smooth shading over a
// texture that repeats, with no two neighbours in a row alike.
Raster Paletted(uint32_t w, uint32_t h)
{
    Raster img;
    img.Create(w, h, 8, TypeBmp);
    for (uint32_t i = 0; i < 256; ++i)
        img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i), uint8_t(255 - i), uint8_t(i * 5));
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) img.SetPixelIndex(x, y, static_cast<uint8_t>((x * 7 + y * 3) % 61 + (y / 16) * 12));
    return img;
}

// A true-colour picture of far more than 256 colours: gradients with grain.
Raster Photo(uint32_t w, uint32_t h, uint32_t seed)
{
    Raster img;
    img.Create(w, h, 24, TypeBmp);
    std::mt19937 rng(seed);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const int grain = static_cast<int>(rng() % 9) - 4;
            auto v = [&](int base) { return static_cast<uint8_t>(std::clamp(base + grain, 0, 255)); };
            img.SetPixelColor(x, y, MakeRgb(v(int(x * 255 / w)), v(int(y * 255 / h)), v(int((x + y) * 127 / (w + h)) + 60)));
        }
    return img;
}

std::vector<uint8_t> Encode(const Raster& img, bool tiles = false)
{
    RasterGIF writer;
    writer.Ghost(img);
    writer.SetTrueColorTiles(tiles);
    MemoryStream out;
    EXPECT_TRUE(writer.EncodeStream(&out)) << writer.GetLastError();
    return std::vector<uint8_t>(out.GetBuffer(), out.GetBuffer() + out.Size());
}

bool Decode(const std::vector<uint8_t>& bytes, Raster& out, int frame = 0)
{
    MemoryStream s(bytes.data(), bytes.size());
    out.SetFrame(frame);
    return out.Decode(&s, TypeGif);
}

// The image descriptors of a file: left, top, width, height, and the
// disposal of the graphic control before each.
struct Descriptor {
    uint32_t left, top, width, height, disposal;
    bool localTable;
};

std::vector<Descriptor> Descriptors(const std::vector<uint8_t>& d)
{
    std::vector<Descriptor> out;
    size_t p = 13 + ((d[10] & 0x80) ? 3u * (2u << (d[10] & 7)) : 0u);
    uint32_t disposal = 0;
    auto skipBlocks = [&] {
        while (p < d.size() && d[p]) p += d[p] + 1u;
        ++p;
    };
    while (p < d.size() && d[p] != 0x3B) {
        if (d[p] == 0x21) {
            if (d[p + 1] == 0xF9) disposal = (d[p + 3] >> 2) & 7;
            p += 2;
            skipBlocks();
        } else {
            const uint8_t flags = d[p + 9];
            out.push_back({Le16(&d[p + 1]), Le16(&d[p + 3]), Le16(&d[p + 5]), Le16(&d[p + 7]), disposal, bool(flags & 0x80)});
            p += 10 + ((flags & 0x80) ? 3u * (2u << (flags & 7)) : 0u) + 1;
            skipBlocks();
        }
    }
    return out;
}

// The default code stream is LZW. The picture below has no runs, so the
// run-length coder needs a code of at least 9 bits per pixel (1.14 bytes
// here, the plain codes 1.42); its texture repeats, so LZW's strings grow
// long: under a quarter of a byte per pixel (0.18 here), which no coder
// without a dictionary of strings reaches on a picture without runs.
TEST(GifWriter, DefaultCodeStreamIsLzw)
{
    const Raster img = Paletted(400, 300);
    const double pixels = 400.0 * 300.0;
    struct Case {
        uint32_t option;
        double maxBytesPerPixel, minBytesPerPixel;
    } cases[] = {{0, 0.25, 0}, {2, 0.25, 0}, {3, 2, 1.1}, {1, 2, 1.1}};
    std::vector<uint8_t> lzw;
    for (const auto& c : cases) {
        Raster copy(img);
        copy.SetCodecOption(c.option);
        const auto bytes = Encode(copy);
        const double perPixel = bytes.size() / pixels;
        EXPECT_LE(perPixel, c.maxBytesPerPixel) << "option " << c.option << ": have " << bytes.size() << " bytes";
        EXPECT_GE(perPixel, c.minBytesPerPixel) << "option " << c.option << ": have " << bytes.size() << " bytes";
        if (c.option == 0) lzw = bytes;
        if (c.option == 2) {
            EXPECT_EQ(bytes, lzw) << "options 0 and 2 are the same code stream";
        }
        Raster back;
        ASSERT_TRUE(Decode(bytes, back)) << back.GetLastError();
        EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img)) << "option " << c.option;
    }
}

// True colour becomes one 8 bpp image with a palette of its own colours and
// the error diffused: close to the source (35.5 dB here; the fixed standard
// palette gives about 25 on photos) and, over small areas, closer still.
TEST(GifWriter, TrueColourIsReducedToOnePalettePicture)
{
    const Raster img = Photo(120, 90, 3);
    const auto bytes = Encode(img);
    EXPECT_EQ(bytes[10], 0xE7) << "a global table of 256 entries";
    EXPECT_EQ(Descriptors(bytes).size(), 1u);
    Raster back;
    ASSERT_TRUE(Decode(bytes, back)) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 8);
    EXPECT_EQ(back.GetNumFrames(), 1);
    double squares = 0, worstBlock = 0;
    for (uint32_t by = 0; by < 90; by += 6)
        for (uint32_t bx = 0; bx < 120; bx += 6) {
            double sum[2][3] = {};
            for (uint32_t y = by; y < by + 6; ++y)
                for (uint32_t x = bx; x < bx + 6; ++x) {
                    const RgbQuad a = img.GetPixelColor(x, y), b = back.GetPixelColor(x, y);
                    const int da[3] = {a.red, a.green, a.blue}, db[3] = {b.red, b.green, b.blue};
                    for (int c = 0; c < 3; ++c) {
                        squares += double(da[c] - db[c]) * (da[c] - db[c]);
                        sum[0][c] += da[c];
                        sum[1][c] += db[c];
                    }
                }
            for (int c = 0; c < 3; ++c) worstBlock = std::max(worstBlock, std::abs(sum[0][c] - sum[1][c]) / 36);
        }
    const double psnr = 10 * std::log10(255.0 * 255.0 * 120 * 90 * 3 / squares);
    EXPECT_GE(psnr, 32) << "have " << psnr << " dB";
    EXPECT_LE(worstBlock, 3.5) << "the mean of a 6 x 6 block moves by " << worstBlock;

    // 256 colours, key colour included: exact.
    Raster few;
    few.Create(16, 16, 24, TypeBmp);
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) few.SetPixelColor(x, y, MakeRgb(uint8_t(x * 12), uint8_t(y * 12), 7));
    few.SetTransColor(MakeRgb(0, 0, 7));
    few.SetTransIndex(0);
    ASSERT_TRUE(Decode(Encode(few), back)) << back.GetLastError();
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(few));
    EXPECT_TRUE(back.IsTransparent(0, 0));
    EXPECT_FALSE(back.IsTransparent(1, 0));
}

// Asked for tiles, the writer keeps every colour: many images of 17 x 15
// that read back as the exact picture.
TEST(GifWriter, TilesOnRequestKeepEveryColour)
{
    const Raster img = Photo(40, 20, 5);
    const auto bytes = Encode(img, true);
    EXPECT_EQ(Descriptors(bytes).size(), 6u);
    Raster back;
    ASSERT_TRUE(Decode(bytes, back)) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_EQ(back.GetNumFrames(), 1);
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(img));
}

// Pixels an alpha plane hides (under half opacity) or that have the key
// colour are transparent after the reduction; no visible pixel is.
TEST(GifWriter, ReducedTrueColourKeepsTransparency)
{
    Raster alpha = Photo(64, 48, 7);
    alpha.AlphaCreate();
    for (uint32_t y = 0; y < 48; ++y)
        for (uint32_t x = 0; x < 64; ++x) alpha.AlphaSet(x, y, static_cast<uint8_t>((x * 4 + y) % 256));
    Raster keyed = Photo(64, 48, 8);
    const RgbQuad key = keyed.GetPixelColor(10, 10);
    for (uint32_t x = 0; x < 64; x += 3) keyed.SetPixelColor(x, 20, key);
    keyed.SetTransColor(key);
    keyed.SetTransIndex(0);
    auto pack = [](RgbQuad c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; };
    struct Case {
        const char* name;
        const Raster* img;
    } cases[] = {{"alpha plane", &alpha}, {"key colour", &keyed}};
    for (const auto& c : cases) {
        Raster back;
        ASSERT_TRUE(Decode(Encode(*c.img), back)) << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), 8) << c.name;
        uint32_t wrong = 0, hidden = 0;
        for (uint32_t y = 0; y < 48; ++y)
            for (uint32_t x = 0; x < 64; ++x) {
                const bool want = c.img == &alpha ? alpha.AlphaGet(x, y) < 128 : pack(keyed.GetPixelColor(x, y)) == pack(key);
                hidden += want;
                wrong += back.IsTransparent(x, y) != want;
            }
        EXPECT_EQ(wrong, 0u) << c.name;
        EXPECT_GT(hidden, 0u) << c.name;
    }
}

// Whole pictures of one size: after the first, each frame is written as the
// rectangle it changes, over the frame before it kept (disposal 1); where
// pixels turn transparent the frame before is cleared (2) and the next one
// repaints what it cleared. Every frame reads back as it was.
TEST(GifWriter, AnimationsOfWholePicturesWriteTheChangedRectangles)
{
    std::vector<Raster> frames;
    for (int i = 0; i < 4; ++i) {
        Raster f;
        f.Create(40, 30, 8, TypeBmp);
        for (uint32_t e = 0; e < 256; ++e) f.SetPaletteColor(static_cast<uint8_t>(e), uint8_t(e), uint8_t(e / 2), 9);
        for (uint32_t y = 0; y < 30; ++y)
            for (uint32_t x = 0; x < 40; ++x) f.SetPixelIndex(x, y, static_cast<uint8_t>(x + 2 * y));
        f.SetTransIndex(255);
        f.SetFrameDelay(10u + i);
        frames.push_back(std::move(f));
    }
    // Rows and columns count from the top left, as in the file.
    auto set = [&](int k, uint32_t x, uint32_t y, uint8_t v) { frames[k].SetPixelIndex(x, 29 - y, v); };
    for (uint32_t y = 5; y < 8; ++y)
        for (uint32_t x = 10; x < 14; ++x) set(1, x, y, 200);
    frames[2] = frames[1];
    frames[2].SetFrameDelay(12);
    for (uint32_t y = 20; y < 22; ++y)
        for (uint32_t x = 30; x < 33; ++x) set(2, x, y, 255); // these turn transparent
    frames[3] = frames[2];
    frames[3].SetFrameDelay(13);
    set(3, 0, 0, 1);
    std::vector<Raster*> list;
    for (auto& f : frames) list.push_back(&f);

    RasterGIF writer;
    writer.SetChangedAreas(true);
    MemoryStream out;
    ASSERT_TRUE(writer.EncodeFrames(&out, list.data(), 4)) << writer.GetLastError();
    const std::vector<uint8_t> bytes(out.GetBuffer(), out.GetBuffer() + out.Size());
    EXPECT_EQ(Le16(&bytes[6]), 40u);
    EXPECT_EQ(Le16(&bytes[8]), 30u);
    const auto d = Descriptors(bytes);
    ASSERT_EQ(d.size(), 4u);
    struct Want {
        uint32_t left, top, width, height, disposal;
    } want[] = {{0, 0, 40, 30, 1}, {10, 5, 23, 17, 2}, {10, 5, 23, 17, 1}, {0, 0, 1, 1, 1}};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ((std::vector<uint32_t>{d[k].left, d[k].top, d[k].width, d[k].height, d[k].disposal}),
                  (std::vector<uint32_t>{want[k].left, want[k].top, want[k].width, want[k].height, want[k].disposal}))
            << "frame " << k;
        EXPECT_FALSE(d[k].localTable) << "frame " << k << " has the global table's colours";
    }
    for (int k = 0; k < 4; ++k) {
        Raster back;
        ASSERT_TRUE(Decode(bytes, back, k)) << back.GetLastError();
        EXPECT_EQ(back.GetFrameDelay(), uint32_t(10 + k));
        std::string diff;
        for (uint32_t y = 0; y < 30 && diff.size() < 60; ++y)
            for (uint32_t x = 0; x < 40; ++x) {
                const bool hidden = frames[k].IsTransparent(x, y);
                if (back.IsTransparent(x, y) != hidden ||
                    (!hidden && !(back.GetPixelColor(x, y) == frames[k].GetPixelColor(x, y))))
                    diff += " (" + std::to_string(x) + "," + std::to_string(29 - y) + ")";
            }
        EXPECT_EQ(diff, "") << "frame " << k;
    }
}

} // namespace
} // namespace vex
