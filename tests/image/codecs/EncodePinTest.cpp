// The PNG, GIF, JPEG and PCX writers over odd-sized pictures of every depth
// they take (noise, flat runs and ramps side by side, so run-length and LZW
// coders meet short and long runs and full code tables), pinned as checksums
// of the bytes written: the files must stay byte for byte the same however
// the writers are made faster.
// VEXMIRA_PRINT_PINS=1 prints the table instead of checking it.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/ImageTypeId.h"
#include "image/TestHelpers.h"

namespace vex {
namespace {

// A linear congruential step modulo 2^32, so a given seed always yields the same sequence on any
// platform and the pinned bytes stay reproducible.
struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        // Drops the low 8 bits, which repeat with short periods under a power-of-two modulus,
        // leaving a 24-bit value.
        return s >> 8;
    }
};

// FNV-1a over every byte written, so any single changed byte moves the pinned checksum.
uint64_t Fnv(const std::vector<uint8_t>& bytes)
{
    uint64_t hash = 0xcbf29ce484222325ull;
    for (uint8_t b : bytes) hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}

// What a picture holds besides its pixels.
enum class Extra { None, Grey, TwoColours, WhiteFirst, KeyIndex, KeyColour, Alpha };

// Noise in the left third, a flat colour in the middle one, a ramp in the
// right one; every seventh row flat across, so runs cross the thirds.
uint32_t Value(uint32_t x, uint32_t y, uint32_t w, Lcg& rng)
{
    // Drawn before any early return, so each pixel consumes exactly one draw whichever region it
    // falls in; the noise then depends only on the pixel's position in row-major order.
    const uint32_t noise = rng.Next();
    // Rows 3, 10, 17 and so on are flat across the whole width.
    if (y % 7 == 3) return 0xC7C1C3u;
    if (x < w / 3) return noise;
    if (x < 2 * w / 3) return 0x40C0FFu;
    // The ramp gives each byte its own slope; for example x=10, y=0 gives 50 * 0x010203 =
    // 0x326496.
    return (x * 5 + y * 3) * 0x010203u;
}

// Builds the same picture for a given size, depth and extra, and the file type plays no part;
// palette, pixels, then transparency or alpha.
Raster Picture(uint32_t w, uint32_t h, uint32_t bpp, Extra extra)
{
    Raster img;
    img.Create(w, h, bpp, TypeBmp);
    // The seed depends only on size and depth, so cases that differ only in type or extra draw the
    // same pixels; 37x23 at 8 bpp seeds 4847 + 161 + 8 = 5016.
    Lcg rng{w * 131 + h * 7 + bpp};
    // Paletted depths store Value modulo the colour count; the flat middle colour 0x40C0FF becomes
    // index 15 at 4 bpp and 255 at 8 bpp.
    if (bpp <= 8) {
        const uint32_t colours = 1u << bpp;
        if (extra == Extra::Grey)
            for (uint32_t i = 0; i < colours; ++i) img.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        else if (extra == Extra::WhiteFirst) {
            img.SetPaletteColor(0, 255, 255, 255);
            img.SetPaletteColor(1, 0, 0, 0);
        } else if (extra != Extra::None || bpp > 1)
            for (uint32_t i = 0; i < colours; ++i)
                img.SetPaletteColor(static_cast<uint8_t>(i), static_cast<uint8_t>(i * 37 + 11),
                                    static_cast<uint8_t>(255 - i * 13), static_cast<uint8_t>(i * 91));
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                img.SetPixelIndex(x, y, static_cast<uint8_t>(Value(x, y, w, rng) % colours));
        // The key index is colours / 2 + 1 wrapped into range: 129 at 8 bpp, 9 at 4 bpp, 0 at 1
        // bpp.
        if (extra == Extra::KeyIndex) img.SetTransIndex(static_cast<int32_t>(colours / 2 + 1) % static_cast<int32_t>(colours));
        return img;
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = Value(x, y, w, rng);
            // The low byte of v fills the first field, and the fourth field is always 0.
            img.SetPixelColor(x, y, RgbQuad{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16), 0});
        }
    if (extra == Extra::KeyColour) {
        img.SetTransIndex(0);
        img.SetTransColor(RgbQuad{0xFF, 0xC0, 0x40, 0});
    }
    if (extra == Extra::Alpha) {
        // The left half gets alpha (x * 9 + y) truncated to a byte, and the right half is fully
        // opaque.
        img.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) img.AlphaSet(x, y, static_cast<uint8_t>(x < w / 2 ? (x * 9 + y) : 255));
    }
    return img;
}

struct Case {
    const char* name;
    uint32_t type;
    uint32_t bpp;
    Extra extra;
    uint32_t option; // GIF: the code stream
    // Two "size:checksum" entries separated by one space, one per picture size in the order the
    // test walks them.
    const char* pin;
};

const Case kCases[] = {
    {"png 1", TypePng, 1, Extra::None, 0,
     "206:252c4fb6322b3306 1287:74799f87cc4c654b"},
    {"png 4", TypePng, 4, Extra::None, 0,
     "421:fbbb69365763189d 4099:40a7242ac29026c7"},
    {"png 8", TypePng, 8, Extra::None, 0,
     "1357:0fc8938a3883b3f1 11133:7aa812fbecadc141"},
    {"png 8 key", TypePng, 8, Extra::KeyIndex, 0,
     "1370:14b2570e1cf62483 11143:81e1f20f7e152120"},
    {"png 24", TypePng, 24, Extra::None, 0,
     "1090:f7ab10c4a55761a5 28700:74aacad1fd5744d8"},
    {"png 24 key", TypePng, 24, Extra::KeyColour, 0,
     "1211:999e9c2c1795cee4 32520:5b0d1e70211222af"},
    {"png 24 alpha", TypePng, 24, Extra::Alpha, 0,
     "1232:3eb864c0dd38a4f8 32829:2c5c8cb9cc5cd39c"},
    {"gif 1", TypeGif, 1, Extra::None, 0,
     "146:ab5919e447b2865a 2021:e0428f1e456d176c"},
    {"gif 4", TypeGif, 4, Extra::None, 0,
     "399:a12f4f5a1566331c 7344:02f3d94a720ce2fb"},
    {"gif 8", TypeGif, 8, Extra::None, 0,
     "1370:0f60b0729c5310cc 18637:f7f6d665d5f756b8"},
    {"gif 8 key", TypeGif, 8, Extra::KeyIndex, 0,
     "1370:14ef228d6909ef27 18637:58ddbf9ad6d5ed01"},
    {"gif 8 plain", TypeGif, 8, Extra::None, 1,
     "1852:92cfa2b635008f62 44152:cebd685980ea63d3"},
    {"gif 8 runs", TypeGif, 8, Extra::None, 3,
     "1484:e7ccf942333d3ab4 22431:6e5fcc78206d3109"},
    {"gif 4 runs", TypeGif, 4, Extra::None, 3,
     "515:2f0f8576127afde6 13170:faea5ee9053ae861"},
    {"gif 24", TypeGif, 24, Extra::None, 0,
     "1330:fabc7882ff6bf48a 17186:8df8dd690a72273a"},
    {"gif 24 alpha", TypeGif, 24, Extra::Alpha, 0,
     "1111:448d246af50d5d71 11511:4ec16712e6596e1a"},
    {"jpeg 24", TypeJpg, 24, Extra::None, 0,
     "1083:1bc5f0e7435be742 14103:7b860096212560ef"},
    {"jpeg 8 grey", TypeJpg, 8, Extra::Grey, 0,
     "746:b6a85638ff94195c 12864:59ef168e40f02f64"},
    {"jpeg 4 grey", TypeJpg, 4, Extra::Grey, 0,
     "419:e696aedaab031689 3129:04d05912d7cc0f58"},
    {"jpeg 1 grey", TypeJpg, 1, Extra::Grey, 0,
     "343:67ade2b1b9a8672d 710:3daff5d2609b0202"},
    {"pcx 1", TypePcx, 1, Extra::None, 0,
     "1393:42510283946489c1 17047:46f46cdbafdb745c"},
    {"pcx 1 colours", TypePcx, 1, Extra::TwoColours, 0,
     "1393:1ffc9ad5d1605870 17047:f41d5bfd1601d6f5"},
    {"pcx 1 white first", TypePcx, 1, Extra::WhiteFirst, 0,
     "264:a50e331a7ae7a19d 2316:7867b94e03b3c909"},
    {"png 1 white first", TypePng, 1, Extra::WhiteFirst, 0,
     "206:93df6a874196db3b 1287:08525b8f9cd2e75c"},
    {"gif 1 white first", TypeGif, 1, Extra::WhiteFirst, 0,
     "146:6a28fe847fe5f3d5 2021:ca0ef303d57c78a9"},
    {"pcx 4", TypePcx, 4, Extra::None, 0,
     "797:3f15e8f9aef0eb22 10510:8950754ce12ea85a"},
    {"pcx 8", TypePcx, 8, Extra::None, 0,
     "1581:7ccb22a66303747c 23485:78f36700cb824053"},
    {"pcx 24", TypePcx, 24, Extra::None, 0,
     "2215:3d955286c44e82d1 67730:9b500affa7ed87c4"},
    {"pcx 24 alpha", TypePcx, 24, Extra::Alpha, 0,
     "2698:913ef3f40db075f1 87407:9de8dad4cd9e2400"},
};

TEST(EncodePin, WritersKeepTheirBytes)
{
    // Only the variable's presence is checked, so any value, even an empty one, switches to
    // printing.
    const bool print = std::getenv("VEXMIRA_PRINT_PINS") != nullptr;
    // Odd sizes both ways, and one wide enough for full LZW tables and runs past 63.
    const uint32_t sizes[][2] = {{37, 23}, {203, 151}};
    for (const Case& c : kCases) {
        std::string got;
        for (const auto& size : sizes) {
            // Every case is encoded at both sizes, and the results are joined into a single string
            // that is compared once.
            Raster img = Picture(size[0], size[1], c.bpp, c.extra);
            // Every case sets its option, so cases with 0 still pass that option to the writer
            // explicitly.
            img.SetCodecOption(c.option);
            const std::vector<uint8_t> bytes = test::EncodeBytes(img, c.type);
            // 40 bytes is enough: a space, at most 20 digits of size, a colon, 16 hex digits and
            // the terminator come to 39.
            char hex[40];
            // The leading space is written only between entries, so the result matches the pin
            // format exactly.
            std::snprintf(hex, sizeof hex, "%s%zu:%016llx", got.empty() ? "" : " ", bytes.size(),
                          static_cast<unsigned long long>(Fnv(bytes)));
            got += hex;
        }
        // The printed lines leave the type, depth and extra as "...", so they have to be merged
        // into kCases by hand.
        if (print) std::printf("    {\"%s\", ..., \"%s\"},\n", c.name, got.c_str());
        else EXPECT_EQ(got, c.pin) << c.name;
    }
}

} // namespace
} // namespace vex
