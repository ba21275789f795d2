// GIF frames composed on the logical screen: frames beside and larger than
// the first, disposals across palettes, transparency in palette and in true
// colour, and the screen widened or cut for frames that reach past it. Each
// frame is read alone and through the frame reader; both must agree.

#include <string>

#include <gtest/gtest.h>

#include "image/files/FrameReader.h"
#include "image/MemoryStream.h"
#include "image/TestHelpers.h"
#include "image/codecs/GifFixtures.h"

namespace vex {
namespace {

using test::GifBuilder;

// What a pixel shows, counted from the top: its colour with 255 in the
// fourth byte, or all zero where it is transparent.
RgbQuad Seen(const Raster& img, uint32_t x, uint32_t y)
{
    const uint32_t row = img.GetHeight() - 1 - y;
    if (img.IsTransparent(x, row) || (img.AlphaIsValid() && img.AlphaGet(x, row) == 0)) return RgbQuad{};
    RgbQuad c = img.GetPixelColor(x, row);
    c.reserved = 255;
    return c;
}

std::string Row(const Raster& img, uint32_t y)
{
    std::string out;
    for (uint32_t x = 0; x < img.GetWidth(); ++x) {
        const RgbQuad c = Seen(img, x, y);
        out += c.reserved ? "(" + std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + ")"
                          : std::string("(-)");
    }
    return out;
}

// The global table of GifBuilder: entry i is (10 i, 20 i, 255 - i).
std::string Global(int i)
{
    return "(" + std::to_string(i * 10) + "," + std::to_string(i * 20 % 256) + "," + std::to_string(255 - i) + ")";
}

// Every frame read alone, which must equal the frame reader's list.
std::vector<Raster> Frames(const std::vector<uint8_t>& bytes)
{
    std::vector<Raster> alone;
    for (int k = 0;; ++k) {
        MemoryStream s(bytes.data(), bytes.size());
        Raster img;
        img.SetFrame(k);
        if (!img.Decode(&s, TypeGif)) break;
        alone.push_back(std::move(img));
    }
    MemoryStream s(bytes.data(), bytes.size());
    FrameList list;
    EXPECT_TRUE(ReadFrames(s, TypeGif, list)) << list.error;
    EXPECT_EQ(list.frames.size(), alone.size());
    for (size_t k = 0; k < alone.size() && k < list.frames.size(); ++k)
        EXPECT_EQ(test::RgbPixels(list.frames[k]), test::RgbPixels(alone[k])) << "frame " << k;
    return alone;
}

// A frame beside the first and one larger than the first keep all their
// pixels; every frame is a picture of the screen, placed at its origin.
TEST(GifScreen, FramesBesideAndLargerThanTheFirstKeepTheirPixels)
{
    GifBuilder g(4, 2, 4);
    g.Control(1, -1, 7).Image(0, 0, 2, 1, {1, 2});
    g.Control(1, -1, 8).Image(2, 0, 2, 1, {3, 1});
    g.Control(1, -1, 9).Image(0, 0, 4, 2, {2, 2, 2, 2, 3, 3, 3, 3});
    const auto frames = Frames(g.End());
    ASSERT_EQ(frames.size(), 3u);
    const std::string bg = Global(0);
    struct Want {
        std::string top, bottom;
    } want[] = {
        {Global(1) + Global(2) + bg + bg, bg + bg + bg + bg},
        {Global(1) + Global(2) + Global(3) + Global(1), bg + bg + bg + bg},
        {Global(2) + Global(2) + Global(2) + Global(2), Global(3) + Global(3) + Global(3) + Global(3)},
    };
    for (size_t k = 0; k < 3; ++k) {
        const Raster& f = frames[k];
        ASSERT_EQ(f.GetWidth(), 4u) << "frame " << k;
        ASSERT_EQ(f.GetHeight(), 2u) << "frame " << k;
        EXPECT_EQ(Row(f, 0), want[k].top) << "frame " << k;
        EXPECT_EQ(Row(f, 1), want[k].bottom) << "frame " << k;
        EXPECT_EQ(f.GetFrameRect(), (RasterRect{0, 0, 4, 2})) << "frame " << k;
        EXPECT_EQ(f.GetXOffset(), 0) << "frame " << k;
        EXPECT_EQ(f.GetYOffset(), 0) << "frame " << k;
        EXPECT_EQ(f.GetBpp(), 4) << "the global palette holds every colour, frame " << k;
        EXPECT_EQ(f.GetFrameDelay(), 7u + k);
    }
}

// What the previous frame's disposal leaves when that frame had a palette
// of its own: the screen's background colour, or nothing once the animation
// has a transparent index (2); the picture from before it (3). With the
// foreign colours gone the picture is in the global palette again.
TEST(GifScreen, DisposalAcrossPalettes)
{
    const std::vector<uint8_t> local = {200, 0, 0, 0, 200, 0, 0, 0, 200, 9, 9, 9};
    struct Case {
        int disposal, trans;
        std::string want;
        int bpp;
    } cases[] = {
        {2, -1, Global(1) + Global(3) + Global(3), 4},
        {2, 0, Global(1) + "(-)(-)", 4},
        {3, -1, Global(1) + Global(1) + Global(1), 4},
        {3, 0, Global(1) + Global(1) + Global(1), 4},
        {1, -1, Global(1) + "(0,200,0)(0,0,200)", 24},
    };
    for (const auto& c : cases) {
        GifBuilder g(3, 1, 4);
        g.Background(3);
        g.Control(1, -1).Image(0, 0, 3, 1, {1, 1, 1});
        g.Control(c.disposal, -1).ImageWithTable(1, 0, 2, 1, {1, 2}, local);
        g.Control(0, c.trans).Image(0, 0, 1, 1, {1});
        const auto frames = Frames(g.End());
        ASSERT_EQ(frames.size(), 3u);
        EXPECT_EQ(Row(frames[1], 0), Global(1) + "(0,200,0)(0,0,200)") << "disposal " << c.disposal;
        EXPECT_EQ(frames[1].GetBpp(), 24);
        EXPECT_EQ(Row(frames[2], 0), c.want) << "disposal " << c.disposal << " transparent " << c.trans;
        EXPECT_EQ(frames[2].GetBpp(), c.bpp) << "disposal " << c.disposal << " transparent " << c.trans;
    }
}

// In true colour hidden pixels are an alpha plane, so a visible pixel of the
// transparent entry's colour stays visible.
TEST(GifScreen, TrueColourCompositeKeepsVisiblePixelsOfTheKeyColour)
{
    GifBuilder g(3, 1, 4);
    g.Control(1, 2).Image(0, 0, 3, 1, {1, 2, 1}); // entry 2 is transparent
    // A table of its own: a colour the global one lacks, the transparent
    // entry's colour, and a transparent entry of its own over the hidden pixel.
    g.Control(1, 2).ImageWithTable(0, 0, 3, 1, {0, 2, 1}, {1, 1, 1, 20, 40, 253, 5, 5, 5, 7, 7, 7});
    const auto frames = Frames(g.End());
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(Row(frames[0], 0), Global(1) + "(-)" + Global(1));
    EXPECT_EQ(frames[0].GetTransIndex(), 2);
    EXPECT_EQ(Row(frames[1], 0), "(1,1,1)(-)" + Global(2));
    EXPECT_EQ(frames[1].GetBpp(), 24);
    EXPECT_TRUE(frames[1].AlphaIsValid());
}

// Hidden pixels take an entry no visible pixel uses: here the transparent
// index of the last frame shows its colour elsewhere.
TEST(GifScreen, HiddenPixelsTakeAFreeEntry)
{
    GifBuilder g(2, 1, 4);
    g.Control(1, -1).Image(0, 0, 2, 1, {0, 1});
    g.Control(2, -1).Image(1, 0, 1, 1, {2});
    g.Control(1, 0).Image(0, 0, 1, 1, {0}); // transparent over the visible entry 0
    const auto frames = Frames(g.End());
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(Row(frames[2], 0), Global(0) + "(-)");
    EXPECT_EQ(frames[2].GetBpp(), 4);
    EXPECT_EQ(frames[2].GetTransIndex(), 1);
}

// A first frame that reaches past the screen widens it (as the peers read
// such files); later frames are cut to it.
TEST(GifScreen, AFirstFramePastTheScreenWidensItLaterOnesAreCut)
{
    GifBuilder g(2, 2, 4);
    g.Control(1, -1).Image(1, 0, 2, 1, {1, 2});
    g.Control(1, -1).Image(2, 1, 3, 2, {3, 3, 3, 3, 3, 3});
    const auto frames = Frames(g.End());
    ASSERT_EQ(frames.size(), 2u);
    ASSERT_EQ(frames[1].GetWidth(), 3u);
    ASSERT_EQ(frames[1].GetHeight(), 2u);
    const std::string bg = Global(0);
    EXPECT_EQ(Row(frames[0], 0), bg + Global(1) + Global(2));
    EXPECT_EQ(Row(frames[1], 0), bg + Global(1) + Global(2));
    EXPECT_EQ(Row(frames[1], 1), bg + bg + Global(3));
}

// A screen far larger than its data could paint is refused before anything
// is allocated for it.
TEST(GifScreen, AHugeScreenForATinyFrameIsRefused)
{
    const auto bytes = GifBuilder(65535, 65535, 4).Image(0, 0, 1, 1, {1}).End();
    MemoryStream s(bytes.data(), bytes.size());
    Raster img;
    EXPECT_FALSE(img.Decode(&s, TypeGif));
    EXPECT_STREQ(img.GetLastError(), "GIF logical screen too large for its data");
}

} // namespace
} // namespace vex
