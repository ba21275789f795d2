// Depth reduction with and without error diffusion, the luminance corrections,
// the square kernels, the median and gamma over a table of images (1 x 1, one
// row, one column, odd widths, every depth, alpha, palettes with a key,
// selections, noisy and flat photos), pinned as checksums of what they give:
// the results must stay byte for byte the same however the loops are made
// faster. VEXMIRA_PRINT_PINS=1 prints the table instead of checking it.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/Raster.h"
#include "processing/Colour.h"
#include "processing/Filters.h"
#include "processing/Geometry.h"
#include "processing/OperationTable.h"
#include "processing/ProcessingFixtures.h"
#include "processing/Tone.h"

namespace vex {
namespace {

// A seeded generator, so every run builds identical inputs and the pins stay stable.
struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        // Drops the 8 low bits, which repeat with short periods in a power-of-two linear
        // congruential generator, and returns the upper 24.
        return s >> 8;
    }
};

// Folds bytes in one at a time, xor then multiply, with 64-bit wrap-around. Byte order matters, so
// swapping two pixels changes the hash.
uint64_t Mix(uint64_t hash, const uint8_t* p, uint64_t n)
{
    for (uint64_t i = 0; i < n; ++i) hash = (hash ^ p[i]) * 0x100000001b3ull;
    return hash;
}

std::string Describe(bool ok, const Raster& img)
{
    // Hashes GetSize bytes of the pixel buffer, then width times height bytes of the alpha plane
    // when it exists.
    uint64_t hash = Mix(0xcbf29ce484222325ull, img.GetDIB(), img.GetSize());
    if (img.AlphaIsValid()) hash = Mix(hash, img.AlphaGetPointer(), uint64_t{img.GetWidth()} * img.GetHeight());
    const RgbQuad t = img.GetTransColor();
    char line[200];
    // A single line records the success flag, size and depth, transparency index, key colour
    // bytes, an " a" marker when alpha exists, and the hash in 16 hex digits. A change to any of
    // them breaks the pin.
    std::snprintf(line, sizeof line, "%s %ux%u/%u t%d k%02x%02x%02x%02x%s %016llx", ok ? "ok" : "no", img.GetWidth(),
                  img.GetHeight(), unsigned{img.GetBpp()}, img.GetTransIndex(), t.red, t.green, t.blue, t.reserved,
                  img.AlphaIsValid() ? " a" : "", static_cast<unsigned long long>(hash));
    return line;
}

struct Input {
    std::string name;
    Raster img;
};

// Many colours, or few with flat runs when flat is set.
Raster Photo(uint32_t w, uint32_t h, uint32_t seed, bool flat)
{
    Lcg rng{seed};
    RgbQuad c{};
    return test::Rgb(w, h, [&](uint32_t x, uint32_t y) {
        // In flat mode a new colour is drawn only when Next() % 9 is 0. Otherwise the previous
        // colour, held by reference across calls, repeats and forms runs.
        if (!flat || rng.Next() % 9 == 0) {
            const uint32_t v = rng.Next();
            // Flat colours keep only the high bits of each channel, so few distinct colours occur.
            // Photo colours add x and y, wrapping in uint8_t, so neighbours differ.
            c = flat ? RgbQuad{uint8_t(v & 0xC0), uint8_t((v >> 8) & 0xE0), uint8_t((v >> 16) & 0x80), 0}
                     : RgbQuad{uint8_t(v + x), uint8_t((v >> 8) + y), uint8_t(v >> 16), 0};
        }
        return c;
    });
}

Raster Paletted(uint32_t bpp, uint32_t w, uint32_t h, uint32_t seed, bool grey)
{
    Raster img = test::Varied(bpp, w, h, false);
    Lcg rng{seed};
    // The generator feeds the palette first and the pixels after, so reordering these loops
    // changes every pinned value.
    if (grey) img.SetGrayPalette();
    else
        for (uint32_t i = 0; i < img.GetNumColors(); ++i) {
            const uint32_t v = rng.Next();
            img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16));
        }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            img.SetPixelIndex(x, y, static_cast<uint8_t>(rng.Next() % img.GetNumColors()));
    return img;
}

std::vector<Input> Inputs()
{
    std::vector<Input> in;
    struct Shape {
        uint32_t w, h;
    };
    // Shapes of one pixel, one row and one column exercise the loop edges.
    const Shape shapes[] = {{1, 1}, {1, 9}, {9, 1}, {2, 2}, {5, 3}, {13, 9}, {37, 29}, {64, 48}};
    for (const Shape& s : shapes) {
        const std::string size = std::to_string(s.w) + "x" + std::to_string(s.h);
        in.push_back({"varied24 " + size, test::Varied(24, s.w, s.h, false)});
        in.push_back({"varied24a " + size, test::Varied(24, s.w, s.h, true)});
        // Seeds come from the shape, for example 5 x 3 gives 5 * 31 + 3 = 158.
        in.push_back({"photo " + size, Photo(s.w, s.h, s.w * 31 + s.h, false)});
        in.push_back({"flat " + size, Photo(s.w, s.h, s.w * 17 + s.h, true)});
        for (uint32_t bpp : {1u, 4u, 8u}) {
            // Names form the second half of each table key, so renaming an input orphans its pins.
            in.push_back({"pal" + std::to_string(bpp) + " " + size, Paletted(bpp, s.w, s.h, bpp + s.w, false)});
            in.push_back({"varied" + std::to_string(bpp) + "a " + size, test::Varied(bpp, s.w, s.h, true)});
        }
    }
    for (uint32_t seed : {1u, 2u, 3u}) {
        in.push_back({"photo 101x77 " + std::to_string(seed), Photo(101, 77, seed, false)});
        in.push_back({"flat 101x77 " + std::to_string(seed), Photo(101, 77, seed, true)});
    }
    in.push_back({"grey8 40x30", Paletted(8, 40, 30, 9, true)});
    Raster keyed = Paletted(8, 23, 17, 5, false);
    keyed.SetTransIndex(3);
    in.push_back({"keyed8 23x17", keyed});
    Raster keyed24 = Photo(23, 17, 6, true);
    // The key is set on a 24-bit flat image, whose high-bit colours make exact key matches
    // possible.
    keyed24.SetTransColor(RgbQuad{0, 0x20, 0x80, 0});
    keyed24.SetTransIndex(0);
    in.push_back({"keyed24 23x17", keyed24});
    // A ring of selected pixels inside the box, so the mask and the box both count.
    for (const char* kind : {"photo", "pal8", "varied24a"}) {
        Raster img = std::string(kind) == "photo" ? Photo(31, 27, 8, false)
                     : std::string(kind) == "pal8" ? Paletted(8, 31, 27, 8, false)
                                                  : test::Varied(24, 31, 27, true);
        test::Select(img, [](uint32_t x, uint32_t y) {
            const int dx = int(x) - 15, dy = int(y) - 13;
            // Selects pixels whose squared distance from (15,13) is between 12 and 120. (25,13) is
            // at 100 and is selected, while the centre is left as a hole.
            return dx * dx + dy * dy < 120 && dx * dx + dy * dy > 12;
        });
        in.push_back({std::string("selected ") + kind + " 31x27", img});
    }
    return in;
}

const proc::KernelPreset& Preset(const char* name)
{
    for (const auto& p : proc::KernelPresets())
        if (std::string(p.name) == name) return p;
    ADD_FAILURE() << "no kernel preset " << name;
    // On a missing name it records a failure and falls back to the first preset, so the remaining
    // cases still run.
    return proc::KernelPresets().front();
}

struct Operation {
    std::string name;
    std::function<bool(Raster&)> run;
};

std::vector<Operation> Operations()
{
    std::vector<Operation> ops;
    for (uint32_t bpp : {1u, 4u, 8u})
        for (bool diffuse : {false, true})
            ops.push_back({"DecreaseBpp " + std::to_string(bpp) + (diffuse ? " diffuse" : ""),
                           [bpp, diffuse](Raster& m) { return m.DecreaseBpp(bpp, diffuse); }});
    // A palette of few colours with ties between entries, and a limit on the
    // entries searched.
    ops.push_back({"DecreaseBpp 8 diffuse given", [](Raster& m) {
                       std::vector<RgbQuad> pal(256);
                       // Only 5 * 4 * 3 = 60 distinct colours occur among 256 entries, so entries
                       // tie: i = 0 and i = 60 are both black.
                       for (uint32_t i = 0; i < 256; ++i)
                           pal[i] = RgbQuad{uint8_t((i % 5) * 60), uint8_t((i / 5 % 4) * 80), uint8_t((i / 20 % 3) * 120), 0};
                       // The 37 limits the palette entries the reduction may use.
                       return m.DecreaseBpp(8, true, pal.data(), 37);
                   }});
    ops.push_back({"HistogramEqualize", [](Raster& m) { return HistogramEqualize(m); }});
    ops.push_back({"HistogramStretch", [](Raster& m) { return HistogramStretch(m); }});
    ops.push_back({"HistogramNormalize", [](Raster& m) { return HistogramNormalize(m); }});
    ops.push_back({"HistogramLog", [](Raster& m) { return HistogramLog(m); }});
    ops.push_back({"HistogramRoot", [](Raster& m) { return HistogramRoot(m); }});
    for (const char* preset : {"Sharpen", "Gaussian5x5"})
        ops.push_back({std::string("Kernel ") + preset, [preset](Raster& m) {
                           const auto& p = Preset(preset);
                           return KernelFilter(m, p.kernel.data(), p.size, p.divisor, p.offset);
                       }});
    // Negative weights with an offset, no divisor, and an even size.
    ops.push_back({"Kernel 3 edge", [](Raster& m) {
                       const int32_t k[] = {-2, -1, 0, -1, 1, 1, 0, 1, 2};
                       // Divisor 0 with offset 128 centres the negative and positive responses.
                       return KernelFilter(m, k, 3, 0, 128);
                   }});
    ops.push_back({"Kernel 4 box", [](Raster& m) {
                       std::vector<int32_t> k(16);
                       // Weights are i % 3 - 1, plus 9 at i = 5, so k[5] is 10. They pair with a
                       // negative divisor of -3 and offset 7.
                       for (int i = 0; i < 16; ++i) k[i] = i % 3 - 1 + (i == 5 ? 9 : 0);
                       return KernelFilter(m, k.data(), 4, -3, 7);
                   }});
    // Sizes 1, 2 and 6 cover the trivial and even windows.
    for (int32_t size : {1, 2, 3, 5, 6})
        ops.push_back({"Median " + std::to_string(size), [size](Raster& m) { return Median(m, size); }});
    for (float g : {2.2f, 0.45f})
        ops.push_back({"Gamma " + std::to_string(g), [g](Raster& m) { return Gamma(m, g); }});
    return ops;
}

std::string PinFile()
{
    // VEXMIRA_TEST_DATA_DIR must be defined by the build.
    return std::string(VEXMIRA_TEST_DATA_DIR) + "/operation_pins.tsv";
}

TEST(OperationPins, EveryOperationGivesThePinnedResultOnEveryInput)
{
    std::vector<std::pair<std::string, std::string>> have;
    const std::vector<Input> inputs = Inputs();
    for (const Operation& op : Operations())
        for (const Input& in : inputs) {
            // Every operation starts from a fresh copy of the input, so results never compound.
            Raster img(in.img);
            const bool ok = op.run(img);
            have.emplace_back(op.name + " | " + in.name, Describe(ok, img));
        }

    if (std::getenv("VEXMIRA_PRINT_PINS")) {
        // Prints in the table's own key-tab-value format, so the output can replace the pin file.
        // Checking is skipped.
        for (const auto& [key, value] : have) std::printf("%s\t%s\n", key.c_str(), value.c_str());
        return;
    }
    std::ifstream file(PinFile());
    ASSERT_TRUE(file) << "have no pin table at " << PinFile();
    std::map<std::string, std::string> want;
    for (std::string line; std::getline(file, line);) {
        const size_t tab = line.find('\t');
        // Lines without a tab are ignored. For a repeated key the last line wins.
        if (tab != std::string::npos) want[line.substr(0, tab)] = line.substr(tab + 1);
    }
    // The size check catches table entries that no current case produces, since the loop below
    // only looks up keys that exist.
    EXPECT_EQ(want.size(), have.size()) << "have " << have.size() << " cases, the table pins " << want.size();
    for (const auto& [key, value] : have) {
        const auto it = want.find(key);
        if (it == want.end()) ADD_FAILURE() << key << ": have " << value << ", want no entry in the table";
        else EXPECT_EQ(value, it->second) << key << ": have " << value << ", want " << it->second;
    }
}

} // namespace
} // namespace vex
