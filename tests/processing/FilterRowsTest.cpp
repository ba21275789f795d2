// The row-direct kernel and median paths against the plain window walk over
// GetPixelColor, kept here as the reference, over kernels of every shape
// (tabulated and untabulated sums, weights beyond 16 bits, negative and zero
// divisors, offsets) and images of many sizes.

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "image/Raster.h"
#include "processing/Filters.h"
#include "processing/ProcessingCommon.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

// Each pixel advances a linear congruential state held by reference in the lambda, so the colours
// depend on the seed and on the order in which test::Rgb calls the lambda. When the top four bits
// of the state are below 6 (6 of 16 values) the pixel takes a banded colour, otherwise three bytes
// of the state. The uint8_t casts wrap, so x = 28 gives 7 * 40 = 280, stored as 24.
Raster Noisy(uint32_t w, uint32_t h, uint32_t seed)
{
    uint32_t s = seed;
    return test::Rgb(w, h, [&s](uint32_t x, uint32_t y) {
        s = s * 1664525u + 1013904223u;
        // Flat bands with noise, so the median sees many equal greys.
        return (s >> 28) < 6 ? RgbQuad{uint8_t(x / 4 * 40), uint8_t(y / 3 * 50), 90, 0}
                             : RgbQuad{uint8_t(s >> 8), uint8_t(s >> 16), uint8_t(s >> 24), 0};
    });
}

// Gathers three bytes per pixel, row by row, stopping at the row's width so padding bytes never
// enter the comparison; it assumes a 24-bit image.
std::vector<uint8_t> Pixels(const Raster& img)
{
    std::vector<uint8_t> out;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        out.insert(out.end(), img.GetBits(y), img.GetBits(y) + 3 * size_t{img.GetWidth()});
    return out;
}

// The window walk as first written: every neighbour through GetPixelColor.
Raster ReferenceKernel(const Raster& src, const std::vector<int32_t>& k, int32_t size, int32_t divisor, int32_t offset)
{
    // Results go into a copy while every neighbour is read from src, so no filtered pixel feeds a
    // later window.
    Raster out(src);
    // Size 3 gives offsets -1..1 and size 1 gives 0..0; an even size leans low, so size 2 gives
    // -1..0 and size 4 gives -2..1.
    const int32_t lo = -(size / 2), hi = size - size / 2 - 1;
    for (int64_t y = 0; y < src.GetHeight(); ++y)
        for (int64_t x = 0; x < src.GetWidth(); ++x) {
            int64_t r = 0, g = 0, b = 0;
            for (int32_t dx = lo; dx <= hi; ++dx)
                for (int32_t dy = lo; dy <= hi; ++dy) {
                    // Weights run along dx first, one table row per dy: for size 3, dx +1 and dy
                    // -1 is entry 2 + 3 * 0 = 2.
                    const int64_t weight = k[(dx - lo) + size * (dy - lo)];
                    // Neighbours outside the image take whatever GetPixelColor answers for such
                    // coordinates, so the filter must match it at the borders too.
                    const RgbQuad c = src.GetPixelColor(x + dx, y + dy);
                    r += weight * c.red, g += weight * c.green, b += weight * c.blue;
                }
            // A zero divisor leaves the sum undivided; otherwise division truncates toward zero
            // before the offset is added and proc::Clamp255 applies. For edge on a flat patch: 0 /
            // -1 + 255 = 255.
            auto finish = [&](int64_t sum) { return proc::Clamp255((divisor ? sum / divisor : sum) + offset); };
            out.SetPixelColor(x, y, RgbQuad{finish(b), finish(g), finish(r), 0});
        }
    return out;
}

Raster ReferenceMedian(const Raster& src, int32_t size)
{
    Raster out(src);
    const int32_t lo = -(size / 2), hi = size - size / 2 - 1;
    for (int64_t y = 0; y < src.GetHeight(); ++y)
        for (int64_t x = 0; x < src.GetWidth(); ++x) {
            // Each entry keeps the whole colour beside its grey key, so the median is one original
            // pixel, not a per-channel median.
            std::vector<std::pair<uint32_t, RgbQuad>> list;
            for (int32_t dx = lo; dx <= hi; ++dx)
                for (int32_t dy = lo; dy <= hi; ++dy) {
                    const RgbQuad c = src.GetPixelColor(x + dx, y + dy);
                    list.emplace_back(proc::Grey(c), c);
                }
            // Equal greys keep their gathering order.
            std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
            // Index count / 2 wins: the fifth of nine for size 3, and for size 2 the third of
            // four, the upper of the two middles.
            out.SetPixelColor(x, y, list[list.size() / 2].second);
        }
    return out;
}

struct Shape {
    uint32_t w, h;
};
// Single-pixel, single-row and single-column shapes put every window across the border; 40 x 21
// leaves interior pixels for every window size.
const Shape kShapes[] = {{1, 1}, {1, 6}, {6, 1}, {3, 3}, {4, 7}, {9, 5}, {17, 13}, {40, 21}};

TEST(FilterRows, KernelsMatchTheWindowWalk)
{
    // A named kernel with its side, its size * size weights, divisor and offset, passed to
    // KernelFilter as they stand.
    struct Kernel {
        const char* name;
        int32_t size;
        std::vector<int32_t> weights;
        int32_t divisor, offset;
    };
    std::vector<int32_t> big(25), wide(9), huge(9);
    // Weights from -9 to 13, zero included (i = 22).
    for (int i = 0; i < 25; ++i) big[i] = (i * 37) % 23 - 9;
    for (int i = 0; i < 9; ++i) wide[i] = (i % 2 ? 1 : -1) * (300 + 97 * i); // past 16-bit products
    for (int i = 0; i < 9; ++i) huge[i] = (i == 4 ? 1 : -1) * 3000000;   // sums past 32 bits
    const Kernel kernels[] = {
        {"sharpen", 3, {-1, -1, -1, -1, 15, -1, -1, -1, -1}, 7, 0},
        {"edge", 3, {-1, -1, -1, -1, 8, -1, -1, -1, -1}, -1, 255},
        {"one", 1, {3}, 2, -10},
        {"even", 2, {1, 2, -3, 4}, 0, 17},
        {"mixed5", 5, big, 5, 100},
        {"wide", 3, wide, 301, 40},
        {"untabled", 3, wide, 0, 0},
        {"overflow", 3, huge, 1000003, 128},
        {"limit128", 3, {128, -128, 128, -128, 128, -128, 128, -128, 128}, 129, 1},
    };
    for (const Kernel& k : kernels)
        for (const Shape& s : kShapes) {
            // The seed follows the shape, so each shape has its own noise and every kernel sees
            // the same source for a given shape.
            const Raster src = Noisy(s.w, s.h, s.w * 7 + s.h);
            Raster have(src);
            // The filter works in place on have; the reference reads the untouched src.
            ASSERT_TRUE(KernelFilter(have, k.weights.data(), k.size, k.divisor, k.offset));
            const Raster want = ReferenceKernel(src, k.weights, k.size, k.divisor, k.offset);
            EXPECT_TRUE(Pixels(have) == Pixels(want)) << k.name << " " << s.w << "x" << s.h << ": have pixels differ from want";
        }
}

TEST(FilterRows, MediansMatchTheWindowWalk)
{
    // Sizes include 1, where a window holds only its own pixel, and the even sizes 2 and 4.
    for (int32_t size : {1, 2, 3, 4, 5, 7})
        for (const Shape& s : kShapes) {
            const Raster src = Noisy(s.w, s.h, s.w * 5 + s.h);
            Raster have(src);
            ASSERT_TRUE(Median(have, size));
            const Raster want = ReferenceMedian(src, size);
            EXPECT_TRUE(Pixels(have) == Pixels(want)) << "median " << size << " " << s.w << "x" << s.h << ": have pixels differ from want";
        }
}

} // namespace
} // namespace vex
