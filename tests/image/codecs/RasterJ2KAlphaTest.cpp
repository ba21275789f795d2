// JPEG 2000 with opacity: components a JP2 file calls colour and opacity are
// one picture with alpha; our JP2 writer keeps transparency the same way.

#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/Shrink.h"
#include "image/TestHelpers.h"
#include "image/codecs/j2k/J2kBlockCoder.h"
#include "image/codecs/j2k/RasterJ2K.h"

namespace vex {
namespace {

// Wraps the bytes in a MemoryStream that lives only for this call and returns Decode's own success
// flag.
bool DecodeBytes(const std::vector<uint8_t>& bytes, Raster& out, uint32_t type)
{
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, type);
}

// Every pixel's colour and alpha, top row first.
std::vector<uint8_t> Rgba(const Raster& img)
{
    // Rows are stored bottom-up, so y counts down from the last row to give the top row first. A
    // picture without alpha reports 255 for every pixel, so it compares equal to one whose alpha
    // is all 255.
    std::vector<uint8_t> out;
    for (uint32_t top = 0; top < img.GetHeight(); ++top)
        for (uint32_t x = 0; x < img.GetWidth(); ++x) {
            const uint32_t y = img.GetHeight() - 1 - top;
            const RgbQuad c = img.GetPixelColor(x, y);
            out.insert(out.end(), {c.red, c.green, c.blue, img.AlphaIsValid() ? img.AlphaGet(x, y) : uint8_t{255}});
        }
    return out;
}

// One component's samples. component() returns a J2kComponent that points into samples rather than
// copying them, so the Plane must outlive every component made from it. The defaults describe a 2
// x 1 plane ranging from 0 to 255. In the cases below, opacity 0 means none, 1 means plain opacity
// and 2 means premultiplied opacity.
struct Plane {
    std::vector<int32_t> samples;
    J2kComponent component(uint16_t opacity = 0, uint32_t w = 2, uint32_t h = 1) const
    {
        J2kComponent k{w, h, 1, 1, 0, 255, samples.data()};
        k.opacity = opacity;
        return k;
    }
};

TEST(J2kOpacity, ColourOrGreyWithOneOpacityComponentHasAlpha)
{
    // Each plane has two pixels: the first is half transparent (alpha 128) and the second is
    // opaque. low gives the premultiplied case a small alpha of 64.
    const Plane r{{200, 10}}, g{{100, 20}}, b{{50, 30}}, a{{128, 255}}, low{{64, 255}};
    struct Case {
        const char* what;
        std::vector<J2kComponent> comps;
        uint32_t wantBpp;
        std::vector<uint8_t> want; // red, green, blue, alpha of both pixels
        // Only the last case sets this. It tells Present to take a fourth component that carries
        // no opacity mark as alpha.
        bool fourthIsAlpha = false;
    } cases[] = {
        {"colour, then opacity", {r.component(), g.component(), b.component(), a.component(1)}, 24,
         {200, 100, 50, 128, 10, 20, 30, 255}},
        {"opacity first", {a.component(1), r.component(), g.component(), b.component()}, 24,
         {200, 100, 50, 128, 10, 20, 30, 255}},
        {"premultiplied opacity", {r.component(), g.component(), b.component(), low.component(2)}, 24,
         {255, 255, 199, 64, 10, 20, 30, 255}},
        {"grey and opacity", {g.component(), a.component(1)}, 8, {100, 100, 100, 128, 20, 20, 20, 255}},
        // No channel definitions (as Pillow writes RGBA): the fourth is alpha.
        {"four, none called opacity", {r.component(), g.component(), b.component(), a.component()}, 24,
         {200, 100, 50, 128, 10, 20, 30, 255}, true},
    };
    // In the premultiplied case, colour is divided back by alpha. 200 * 255 / 64 = 796 and 100 *
    // 255 / 64 = 398 both clamp to 255, and 50 * 255 / 64 = 199.2 gives 199; the opaque second
    // pixel keeps 10, 20, 30. In the grey case the one grey plane is repeated into red, green and
    // blue.
    for (const auto& c : cases) {
        RasterJ2K img;
        // A fresh RasterJ2K per case, so no alpha or frame is left over from the previous case.
        ASSERT_TRUE(img.Present(c.comps, false, c.fourthIsAlpha)) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), c.wantBpp) << c.what;
        ASSERT_TRUE(img.AlphaIsValid()) << c.what;
        EXPECT_EQ(Rgba(img), c.want) << c.what;
        // Zero frames means the components became one picture with alpha, not the stack of grey
        // frames the next test expects.
        EXPECT_EQ(img.GetNumFrames(), 0) << c.what;
    }
}

// Other layouts keep one grey frame per component (four without opacity:
// when the file calls them CMYK).
TEST(J2kOpacity, OtherLayoutsStayGreyFrames)
{
    // wide has four samples so that it can back the 4 x 1 component of the size-mismatch case.
    const Plane p{{1, 2}}, wide{{1, 2, 3, 4}};
    struct Case {
        const char* what;
        std::vector<J2kComponent> comps;
    } cases[] = {
        {"four without opacity", {p.component(), p.component(), p.component(), p.component()}},
        {"two opacity components", {p.component(), p.component(), p.component(1), p.component(1)}},
        {"opacity of another size", {p.component(), p.component(), p.component(), wide.component(1, 4, 1)}},
        {"two without opacity", {p.component(), p.component()}},
        {"five with one opacity", {p.component(), p.component(), p.component(), p.component(), p.component(1)}},
    };
    for (const auto& c : cases) {
        RasterJ2K img;
        ASSERT_TRUE(img.Present(c.comps, false)) << c.what << ": " << img.GetLastError();
        EXPECT_EQ(img.GetBpp(), 8) << c.what;
        EXPECT_FALSE(img.AlphaIsValid()) << c.what;
        // Each component became its own 8-bpp grey frame. This holds for two opacity components,
        // an opacity plane sized unlike the colour planes, no opacity at all, and five components
        // with one opacity.
        EXPECT_EQ(img.GetNumFrames(), static_cast<int32_t>(c.comps.size())) << c.what;
    }
}

// Builds a 13 x 7 picture with alpha x * 20 + y, which stays within 0 to 246 so the uint8_t never
// wraps. The 8-bpp version gets a grey palette so the JP2 writer accepts it.
Raster WithAlpha(uint32_t bpp)
{
    Raster img;
    img.Create(13, 7, bpp, TypeJp2);
    if (bpp == 8) img.SetGrayPalette();
    img.AlphaCreate();
    for (uint32_t y = 0; y < 7; ++y)
        for (uint32_t x = 0; x < 13; ++x) {
            if (bpp == 8) img.SetPixelIndex(x, y, uint8_t(x * 19 + y));
            else img.SetPixelColor(x, y, MakeRgb(uint8_t(x * 19), uint8_t(y * 37), uint8_t(x * y)));
            img.AlphaSet(x, y, uint8_t(x * 20 + y));
        }
    return img;
}

// The channel definitions box of a JP2 file: (component, type, association) triples.
std::vector<std::array<int, 3>> ChannelDefinitions(const std::vector<uint8_t>& file)
{
    // Finds the first "cdef" bytes anywhere in the file and reads the body after them: a
    // big-endian count, then that many entries of three big-endian 16-bit fields, six bytes each.
    // A file without the tag gives an empty list.
    const uint8_t tag[] = {'c', 'd', 'e', 'f'};
    const auto at = std::search(file.begin(), file.end(), std::begin(tag), std::end(tag));
    std::vector<std::array<int, 3>> out;
    if (at == file.end()) return out;
    const size_t body = size_t(at - file.begin()) + 4;
    auto be16 = [&](size_t i) { return file[i] << 8 | file[i + 1]; };
    for (int i = 0; i < be16(body); ++i)
        out.push_back({be16(body + 2 + 6 * i), be16(body + 4 + 6 * i), be16(body + 6 + 6 * i)});
    return out;
}

TEST(J2kOpacity, JpegTwoThousandFilesKeepTransparency)
{
    Raster grey = WithAlpha(8), colour = WithAlpha(24);
    Raster keyed;
    keyed.Create(5, 2, 8, TypeJp2);
    keyed.SetGrayPalette();
    // Only stored row 0 is given values 0, 60, 120, 180, 240, so x = 2 in that row holds the
    // transparent index 120.
    for (uint32_t x = 0; x < 5; ++x) keyed.SetPixelIndex(x, 0, uint8_t(x * 60));
    keyed.SetTransIndex(120);
    struct Case {
        const char* what;
        Raster* image;
        uint32_t wantBpp;
        std::vector<std::array<int, 3>> wantDefinitions;
    } cases[] = {
        {"colour and alpha", &colour, 24, {{0, 0, 1}, {1, 0, 2}, {2, 0, 3}, {3, 1, 0}}},
        {"grey and alpha", &grey, 8, {{0, 0, 1}, {1, 1, 0}}},
        {"grey with a transparent index", &keyed, 8, {{0, 0, 1}, {1, 1, 0}}},
    };
    // Each expected triple is component, type, association. Colour components are type 0 tied to
    // colours 1 to 3, and the last component is type 1 (opacity) tied to the whole image (0). The
    // keyed grey picture expects the same two entries as grey with alpha, so the writer must turn
    // its transparent index into an alpha component.
    for (const auto& c : cases) {
        // Quality 100 keeps the coding lossless, so the decoded colour and alpha must match
        // exactly.
        c.image->SetJpegQuality(100);
        const auto file = test::EncodeBytes(*c.image, TypeJp2);
        ASSERT_FALSE(file.empty()) << c.what << ": " << c.image->GetLastError();
        EXPECT_EQ(ChannelDefinitions(file), c.wantDefinitions) << c.what;
        Raster back;
        ASSERT_TRUE(DecodeBytes(file, back, TypeJp2)) << c.what << ": " << back.GetLastError();
        EXPECT_EQ(back.GetBpp(), c.wantBpp) << c.what;
        ASSERT_TRUE(back.AlphaIsValid()) << c.what;
        // The conversion runs on a copy, so the case image stays as encoded. ToRgbAlpha supplies
        // the expected alpha, including the alpha that comes from the transparent index.
        Raster want(*c.image);
        ASSERT_TRUE(ToRgbAlpha(want));
        EXPECT_EQ(Rgba(back), Rgba(want)) << c.what;
    }
    // A bare code stream has no channel definitions: colour only.
    colour.SetJpegQuality(100);
    Raster back;
    // A bare stream decodes as 24-bit colour without alpha, and is compared on colour alone.
    ASSERT_TRUE(DecodeBytes(test::EncodeBytes(colour, TypeJpc), back, TypeJpc)) << back.GetLastError();
    EXPECT_EQ(back.GetBpp(), 24);
    EXPECT_FALSE(back.AlphaIsValid());
    EXPECT_EQ(test::RgbPixels(back), test::RgbPixels(colour));
}

// Streams decoded in a child process keep what the channel definitions say.
TEST(J2kOpacity, ChildProcessDecodingKeepsOpacity)
{
    Raster colour = WithAlpha(24);
    colour.SetJpegQuality(100);
    auto file = test::EncodeBytes(colour, TypeJp2);
    // The search finds SOC followed by SIZ. Byte 6 from there comes after both markers and the
    // two-byte segment length.
    const uint8_t soc[] = {0xFF, 0x4F, 0xFF, 0x51};
    const auto at = std::search(file.begin(), file.end(), std::begin(soc), std::end(soc));
    ASSERT_NE(at, file.end());
    file[size_t(at - file.begin()) + 6] |= 0x40; // the high-throughput capability bit
    MemoryStream scan(file.data(), file.size());
    // The second argument is true here, as the other test passes type == TypeJp2 for JP2 files.
    ASSERT_TRUE(UsesHighThroughputBlocks(&scan, true));
    Raster back;
    ASSERT_TRUE(DecodeBytes(file, back, TypeJp2)) << back.GetLastError();
    ASSERT_TRUE(back.AlphaIsValid());
    // Alpha must survive the child-process decode exactly; the capability bit alone leaves the
    // blocks ordinary.
    EXPECT_EQ(Rgba(back), Rgba(colour));
}

} // namespace
} // namespace vex
