// Rotation and resizing against plain per-pixel routines that read and write
// through the public pixel calls: the fast row paths must give the same bytes
// (pixels, indexes, alpha, palette) for every depth, size and factor.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "processing/Geometry.h"
#include "processing/ProcessingCommon.h"
#include "processing/ProcessingFixtures.h"
#include "processing/Resize.h"

namespace vex {
namespace {

// Turns by angle degrees by inverse mapping: each pixel of the new image takes the source pixel
// that lands there, by index for paletted images and by colour otherwise, plus its alpha.
Raster ReferenceRotate(const Raster& src, float angle)
{
    // acos(0) is pi / 2, so this is the angle in radians, negated.
    const double a = -static_cast<double>(angle) * std::acos(0.0) / 90;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const double w = src.GetWidth(), h = src.GetHeight();
    // Three corners besides the origin; the bounds start at 0 so the origin corner, which rotation
    // leaves in place, counts too. At angle 0 this gives maxX = w and maxY = h, so the new image
    // is w + 2 by h + 2.
    const double px[3] = {w, 0, w - 1}, py[3] = {0, h, h};
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 3; ++i) {
        const auto x = static_cast<int64_t>(std::floor(px[i] * cosA - py[i] * sinA));
        const auto y = static_cast<int64_t>(std::floor(px[i] * sinA + py[i] * cosA));
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    Raster out;
    // The result is made like src (as proc::MakeLike builds it), two pixels past the rotated box
    // each way.
    proc::MakeLike(src, out, static_cast<uint32_t>(maxX + 2 - minX), static_cast<uint32_t>(maxY + 2 - minY), true);
    // With a palette, indexes are copied, so no colour is matched to an entry.
    const bool paletted = src.GetNumColors() != 0;
    for (int64_t y = minY; y <= maxY + 2; ++y)
        for (int64_t x = minX; x <= maxX + 2; ++x) {
            // The new position turned back and shifted by half a pixel; static_cast truncates
            // toward zero, so both -0.7 and 0.7 give 0, and source row and column 0 cover a wider
            // band than the rest.
            const auto sx = static_cast<int64_t>(x * cosA + y * sinA - 0.5);
            const auto sy = static_cast<int64_t>(y * cosA - x * sinA - 0.5);
            // Positions outside the source take whatever GetPixelIndex or GetPixelColor answer
            // there, which the keyed sources turn into the key.
            if (paletted) out.SetPixelIndex(x - minX, y - minY, src.GetPixelIndex(sx, sy));
            else out.SetPixelColor(x - minX, y - minY, src.GetPixelColor(sx, sy));
            // Alpha follows the same source pixel as the colour.
            out.AlphaSet(x - minX, y - minY, src.AlphaGet(sx, sy));
        }
    return out;
}

// Rounded to the nearest byte, halves up.
uint8_t FloatToByte(float v)
{
    // The negated test sends NaN to 0 as well as zero and negatives.
    if (!(v > 0)) return 0;
    // Halves round up: 254.4 gives 254, and 254.5 or more gives 255.
    return v >= 254.5f ? 255 : static_cast<uint8_t>(v + 0.5f);
}

// Four sampling weights scaled to sum to one.
void Normalised(float w[4])
{
    // Grouped as (w0 + w1) + (w2 + w3); float addition is not associative, so another grouping can
    // change the last bit and with it a rounded byte.
    const float sum = (w[0] + w[1]) + (w[2] + w[3]);
    // All-zero weights are left as they are rather than divided by zero.
    if (sum > 0)
        for (int i = 0; i < 4; ++i) w[i] /= sum;
}

// The integer area average of a 24-bit image shrinking both ways: each
// result pixel is its weighted sum over the weight it gathered (its column's
// thousandths times its row's), rounded.
void ReferenceShrinkByArea(const Raster& src, Raster& out, float xScale, float yScale)
{
    // Weights are kept in thousandths of a source pixel.
    constexpr int64_t A = 1000;
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    const int64_t newW = out.GetWidth(), newH = out.GetHeight();
    // Running channel sums per result column for the current result row (cur) and for the share of
    // boundary rows that belongs to the next one (carry); the six spare slots take writes at i + 3
    // past the last column.
    std::vector<int64_t> rowA(static_cast<size_t>(3 * newW + 6), 0), rowB(rowA);
    int64_t* cur = rowA.data();
    int64_t* carry = rowB.data();
    // The thousandths of a source column each result column gathers.
    std::vector<int64_t> columnWeight(static_cast<size_t>(newW) + 1, 0);
    {
        // A source column at or past endX straddles a boundary: its part past endX, in
        // thousandths, goes to the next result column and the rest to the current one. For w = 5
        // and newW = 2, xScale 2.5 gives endX 1.5, column 2 splits 500 / 500, and each result
        // column gathers 2500.
        float endX = xScale - 1;
        int64_t u = 0;
        for (int64_t x = 0; x < w; ++x) {
            // Once u reaches newW no more splits happen, and later columns go to the spare slot
            // newW, which no result reads.
            if (!(static_cast<float>(x) < endX) && u < newW) {
                const auto wX = static_cast<int64_t>((static_cast<float>(x) - endX) * A);
                columnWeight[u] += A - wX;
                columnWeight[u + 1] += wX;
                endX += xScale;
                ++u;
            } else {
                columnWeight[u] += A;
            }
        }
    }
    // rowWeight is what the current result row has gathered so far; carryWeight is what a boundary
    // row has already given the next one.
    int64_t rowWeight = 0, carryWeight = 0;
    float endY = yScale - 1;
    int64_t outRow = 0, outCol = 0;
    // Writes one channel at a time, in order, to outRow; cur holds one factor of A per source
    // pixel while the weight holds two, so multiplying by A / weight gives the average. A 2 x 2
    // block of 100 gives 400000 * 1000 / (2000 * 2000) + 0.5 = 100.5, stored as 100. Calls past
    // the image are counted and dropped.
    auto emit = [&](int64_t v) {
        if (outRow < newH && outCol < 3 * newW) {
            const double weight = static_cast<double>(columnWeight[outCol / 3]) * static_cast<double>(rowWeight);
            const double q = static_cast<double>(v) * (weight > 0 ? static_cast<double>(A) / weight : 0.0) + 0.5;
            out.GetBits(static_cast<uint32_t>(outRow))[outCol] =
                q <= 0 ? 0 : q >= 255 ? 255 : static_cast<uint8_t>(q);
        }
        ++outCol;
    };
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = src.GetBits(static_cast<uint32_t>(y));
        int64_t i = 0, u = 0;
        float endX = xScale - 1;
        auto splits = [&](int64_t x) { return !(static_cast<float>(x) < endX) && u < newW; };
        // A row wholly before endY belongs to the current result row alone.
        if (static_cast<float>(y) < endY) {
            rowWeight += A;
            for (int64_t x = 0; x < w; ++x, s += 3) {
                if (!splits(x)) {
                    for (int j = 0; j < 3; ++j) cur[i + j] += A * s[j];
                } else {
                    // The split column's part past endX goes three slots on, into the next result
                    // column, and i moves there.
                    const auto wX = static_cast<int64_t>((static_cast<float>(x) - endX) * A);
                    for (int j = 0; j < 3; ++j, ++i) {
                        cur[i] += (A - wX) * s[j];
                        cur[i + 3] += wX * s[j];
                    }
                    endX += xScale;
                    ++u;
                }
            }
        } else {
            // A boundary row: wY thousandths belong to the next result row and the rest to the
            // current one.
            const auto wY = static_cast<int64_t>((static_cast<float>(y) - endY) * A);
            rowWeight += A - wY;
            carryWeight += wY;
            for (int64_t x = 0; x < w; ++x, s += 3) {
                if (!splits(x)) {
                    for (int j = 0; j < 3; ++j) {
                        cur[i + j] += (A - wY) * s[j];
                        carry[i + j] += wY * s[j];
                    }
                } else {
                    const auto wX = static_cast<int64_t>((static_cast<float>(x) - endX) * A);
                    for (int j = 0; j < 3; ++j, ++i) {
                        // In a corner cell each share is a product of two thousandths, divided by
                        // A to keep one factor like the other sums; with the current column's last
                        // share in, its channel is complete and emitted.
                        cur[i] += (A - wY) * (A - wX) * s[j] / A;
                        emit(cur[i]);
                        carry[i] += wY * (A - wX) * s[j] / A;
                        cur[i + 3] += (A - wY) * wX * s[j] / A;
                        // Assigned, not added: after the swap carry still holds the previous row's
                        // finished sums, and this is the first write to the next column's slot;
                        // column 0 is cleared below the swap.
                        carry[i + 3] = wY * wX * s[j] / A;
                    }
                    endX += xScale;
                    ++u;
                }
            }
            // If the row ended before the last boundary, for example when rounding leaves endX
            // past the last column, the last result column has not been emitted yet.
            if (u < newW)
                for (int j = 0; j < 3; ++j) emit(cur[i + j]);
            // The carried sums and weight start the next result row, and carry reuses the finished
            // row's buffer.
            std::swap(cur, carry);
            carry[0] = carry[1] = carry[2] = 0;
            rowWeight = std::exchange(carryWeight, 0);
            ++outRow;
            outCol = 0;
            endY += yScale;
        }
    }
    // A last result row that no boundary row closed is written from cur here.
    if (outRow < newH)
        for (int64_t k = 0; k < 3 * newW; ++k) emit(cur[k]);
}

Raster ReferenceResize(const Raster& src, int32_t newW, int32_t newH, int method)
{
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    // Source pixels per result pixel: 5 to 2 gives 2.5.
    const float xScale = static_cast<float>(w) / static_cast<float>(newW);
    const float yScale = static_cast<float>(h) / static_cast<float>(newH);
    Raster out;
    proc::MakeLike(src, out, static_cast<uint32_t>(newW), static_cast<uint32_t>(newH), true);
    const bool paletted = src.GetNumColors() != 0;
    // Paletted sources are read through GetPixelColor; 24-bit ones straight from the bytes, blue
    // first.
    auto sample = [&](int64_t x, int64_t y) {
        if (paletted) return src.GetPixelColor(x, y);
        const uint8_t* p = src.GetBits(static_cast<uint32_t>(y)) + 3 * x;
        return RgbQuad{p[0], p[1], p[2], 0};
    };
    // Paletted results go through SetPixelColor, which picks the index; 24-bit bytes are written
    // directly.
    auto store = [&](int64_t x, int64_t y, RgbQuad c) {
        if (paletted) return out.SetPixelColor(x, y, c);
        uint8_t* p = out.GetBits(static_cast<uint32_t>(y)) + 3 * x;
        p[0] = c.blue, p[1] = c.green, p[2] = c.red;
    };
    // Nearest pixel truncates x * xScale: with xScale 2.5, result column 1 reads source column 2.
    if (method == ResizeMethod::NearestPixel) {
        for (int64_t y = 0; y < newH; ++y)
            for (int64_t x = 0; x < newW; ++x)
                store(x, y,
                      sample(static_cast<int64_t>(static_cast<float>(x) * xScale),
                             static_cast<int64_t>(static_cast<float>(y) * yScale)));
    } else if (method == ResizeMethod::Bicubic) {
        for (int64_t y = 0; y < newH; ++y)
            for (int64_t x = 0; x < newW; ++x) {
                // Bicubic centres its sample by subtracting half a pixel; a is the row fraction
                // and b the column fraction.
                const float fx = static_cast<float>(x) * xScale - 0.5f, fy = static_cast<float>(y) * yScale - 0.5f;
                const auto ix = static_cast<int64_t>(std::floor(fx)), iy = static_cast<int64_t>(std::floor(fy));
                const float a = fy - std::floor(fy), b = fx - std::floor(fx);
                float r = 0, g = 0, bl = 0;
                float wm[4], wn[4];
                for (int k = -1; k <= 2; ++k) {
                    // BSplineWeight from Resize.h gives row and column weights for offsets -1..2,
                    // normalised before use.
                    wm[k + 1] = BSplineWeight(static_cast<float>(k) - a);
                    wn[k + 1] = BSplineWeight(b - static_cast<float>(k));
                }
                Normalised(wm);
                Normalised(wn);
                for (int m = -1; m <= 2; ++m)
                    for (int n = -1; n <= 2; ++n) {
                        const float wgt = wm[m + 1] * wn[n + 1];
                        // Neighbours past the edge repeat the edge pixel.
                        const RgbQuad c = sample(std::clamp<int64_t>(ix + n, 0, w - 1), std::clamp<int64_t>(iy + m, 0, h - 1));
                        r += wgt * c.red;
                        g += wgt * c.green;
                        bl += wgt * c.blue;
                    }
                store(x, y, MakeRgb(FloatToByte(r), FloatToByte(g), FloatToByte(bl)));
            }
    } else if (newW < w && newH < h && !paletted) {
        ReferenceShrinkByArea(src, out, xScale, yScale);
    } else {
        for (int64_t y = 0; y < newH; ++y)
            for (int64_t x = 0; x < newW; ++x) {
                // Bilinear has no half-pixel shift: with xScale 0.5, result column 1 sits at 0.5,
                // halfway between source columns 0 and 1.
                const float fX = static_cast<float>(x) * xScale, fY = static_cast<float>(y) * yScale;
                const auto ix = static_cast<int64_t>(fX), iy = static_cast<int64_t>(fY);
                // The second sample is clamped to the last row or column.
                const int64_t ix1 = std::min(w - 1, ix + 1), iy1 = std::min(h - 1, iy + 1);
                const float dx = fX - static_cast<float>(ix), dy = fY - static_cast<float>(iy);
                const RgbQuad c00 = sample(ix, iy), c10 = sample(ix1, iy), c01 = sample(ix, iy1), c11 = sample(ix1, iy1);
                auto mix = [&](uint8_t p00, uint8_t p10, uint8_t p01, uint8_t p11) {
                    return FloatToByte((1 - dx) * ((1 - dy) * p00 + dy * p01) + dx * ((1 - dy) * p10 + dy * p11));
                };
                store(x, y,
                      MakeRgb(mix(c00.red, c10.red, c01.red, c11.red), mix(c00.green, c10.green, c01.green, c11.green),
                              mix(c00.blue, c10.blue, c01.blue, c11.blue)));
            }
    }
    // Alpha is sampled by nearest pixel whatever the method.
    if (src.AlphaIsValid())
        for (int64_t y = 0; y < newH; ++y)
            for (int64_t x = 0; x < newW; ++x)
                out.AlphaSet(x, y,
                             src.AlphaGet(static_cast<int64_t>(static_cast<float>(x) * xScale),
                                          static_cast<int64_t>(static_cast<float>(y) * yScale)));
    return out;
}

// Pixels as stored (row bytes up to the padding), alpha plane and palette.
struct Stored {
    // Size and depth are compared too, so a result of the wrong size fails even when its bytes
    // agree.
    uint32_t w = 0, h = 0, bpp = 0;
    std::vector<uint8_t> bits, alpha, palette;
    // The defaulted equality compares each member in turn.
    friend bool operator==(const Stored&, const Stored&) = default;
};

Stored StoredOf(const Raster& img)
{
    Stored s{img.GetWidth(), img.GetHeight(), img.GetBpp(), {}, {}, {}};
    // Bytes that hold pixels, (w * bpp + 7) / 8: 5 pixels at 4 bpp take 3 bytes. Padding is left
    // out, but unused bits inside the last byte are compared.
    const size_t rowBytes = (size_t{img.GetWidth()} * img.GetBpp() + 7) / 8;
    for (uint32_t y = 0; y < img.GetHeight(); ++y)
        s.bits.insert(s.bits.end(), img.GetBits(y), img.GetBits(y) + rowBytes);
    // An image whose AlphaGetPointer is null keeps an empty alpha vector.
    if (const uint8_t* a = img.AlphaGetPointer()) s.alpha.assign(a, a + size_t{img.GetWidth()} * img.GetHeight());
    // Palette entries are stored in their byte order, reserved byte included.
    for (uint32_t i = 0; i < img.GetNumColors(); ++i) {
        const RgbQuad c = img.GetPaletteColor(static_cast<uint8_t>(i));
        s.palette.insert(s.palette.end(), {c.blue, c.green, c.red, c.reserved});
    }
    return s;
}

// A labelled image; the label names it in failure messages.
struct Source {
    std::string what;
    Raster img;
};

// Every depth, with and without alpha, odd and degenerate sizes, a key
// colour or index (which decides the fill outside a rotated image), and a
// selection (which resizing and rotation ignore).
std::vector<Source> Sources()
{
    struct Shape {
        uint32_t w, h;
    };
    const Shape shapes[] = {{1, 1}, {1, 7}, {9, 1}, {5, 3}, {13, 9}, {16, 16}, {33, 20}};
    std::vector<Source> out;
    // 4 depths, 7 shapes and alpha on or off give 56 images; the special cases below bring the
    // total to 62.
    for (uint32_t bpp : {1u, 4u, 8u, 24u})
        for (const Shape& s : shapes)
            for (bool alpha : {false, true}) {
                // Varied here takes depth, width, height and whether to add alpha.
                Raster img = test::Varied(bpp, s.w, s.h, alpha);
                out.push_back({std::to_string(bpp) + " bpp " + std::to_string(s.w) + "x" + std::to_string(s.h) +
                                   (alpha ? " alpha" : ""),
                               img});
            }
    Raster keyed = test::Varied(24, 11, 6);
    keyed.SetTransIndex(0);
    keyed.SetTransColor(MakeRgb(1, 2, 3));
    out.push_back({"24 bpp keyed", keyed});
    Raster keyedIndex = test::Varied(8, 11, 6, false);
    keyedIndex.SetTransIndex(5);
    out.push_back({"8 bpp key index", keyedIndex});
    // A grey or black first pixel: the fill outside a rotated image is one
    // byte value, or the zeros a new image starts with.
    for (uint8_t v : {uint8_t{77}, uint8_t{0}}) {
        Raster corner = test::Varied(24, 10, 7);
        corner.SetPixelColor(0, 0, MakeRgb(v, v, v));
        out.push_back({"24 bpp corner " + std::to_string(v), corner});
    }
    // One colour: area sums are exact multiples of the area, the case where
    // a quotient estimated from below must still come out whole.
    out.push_back({"24 bpp solid", test::Solid(12, 10, MakeRgb(255, 128, 1))});
    Raster selected = test::Varied(24, 12, 10);
    // Selects the pixels with x > 2 and y < 6.
    test::Select(selected, [](uint32_t x, uint32_t y) { return x > 2 && y < 6; });
    out.push_back({"24 bpp selection", selected});
    return out;
}

// Each source is turned by eleven angles (zero, exact quarter and half turns, small, negative and
// past 180) and compared in full with ReferenceRotate.
TEST(GeometryReference, RotateGivesTheSameBytesAsPerPixelSampling)
{
    const float angles[] = {0.0f, 0.5f, 30.0f, 45.0f, 90.0f, 179.0f, 180.0f, 270.0f, -30.0f, 359.0f, 123.4f};
    for (const Source& s : Sources())
        for (float angle : angles) {
            Raster turned;
            // Rotate gets a copy, so s.img stays as it was for the reference whatever Rotate does
            // to its first argument.
            Raster sourceCopy(s.img);
            ASSERT_TRUE(Rotate(sourceCopy, angle, &turned)) << s.what << " at " << angle;
            const Stored have = StoredOf(turned), want = StoredOf(ReferenceRotate(s.img, angle));
            EXPECT_TRUE(have == want) << s.what << " at " << angle << ": have " << have.w << "x" << have.h
                                      << ", want " << want.w << "x" << want.h << " with the same bytes";
        }
}

TEST(GeometryReference, ResizeGivesTheSameBytesAsPerPixelSampling)
{
    // A named scale for width and height.
    struct Factor {
        const char* what;
        double fx, fy;
    };
    // Enlarging, shrinking (the area average at 24 bits), mixed, non-square
    // and down to one pixel; sizes are rounded and at least 1.
    const Factor factors[] = {{"x2", 2, 2},        {"x3.7", 3.7, 3.7},  {"half", 0.5, 0.5},   {"third", 0.34, 0.3},
                              {"wide", 2.5, 0.6},  {"tall", 0.45, 1.9}, {"tiny", 0.01, 0.01}, {"odd", 1.13, 0.77},
                              {"row", 1, 3}};
    const int methods[] = {ResizeMethod::NearestPixel, ResizeMethod::Bilinear, ResizeMethod::Bicubic};
    for (const Source& s : Sources())
        for (const Factor& f : factors) {
            // For a 5 x 3 source, 'third' gives lround(1.7) = 2 by lround(0.9) = 1.
            const auto nw = std::max<int32_t>(1, static_cast<int32_t>(std::lround(s.img.GetWidth() * f.fx)));
            const auto nh = std::max<int32_t>(1, static_cast<int32_t>(std::lround(s.img.GetHeight() * f.fy)));
            // Sizes equal to the source are skipped; a 1 x 1 source under 'tiny' rounds to 0, is
            // raised to 1 and so skipped.
            if (nw == int32_t(s.img.GetWidth()) && nh == int32_t(s.img.GetHeight())) continue;
            // Every method runs on every size; Bilinear on a 24-bit source shrunk both ways
            // exercises the area average.
            for (int method : methods) {
                Raster resized;
                Raster sourceCopy(s.img);
                ASSERT_TRUE(Resize(sourceCopy, nw, nh, method, &resized)) << s.what << " " << f.what;
                const Stored have = StoredOf(resized), want = StoredOf(ReferenceResize(s.img, nw, nh, method));
                EXPECT_TRUE(have == want) << s.what << " " << f.what << " method " << method << ": have " << have.w << "x"
                                          << have.h << ", want " << want.w << "x" << want.h << " with the same bytes";
            }
        }
}

// Sources of over a megabyte are turned a block of columns at a time; odd
// sizes so the bands and blocks end part-way, at each depth with alpha.
TEST(GeometryReference, RotateOfSourcesBeyondTheCacheGivesTheSameBytes)
{
    // 731 * 487 * 3 = 1067991 bytes, 1201 * 877 = 1053277, and 2113 * 1001 / 2 is about 1057557,
    // each just over 1048576.
    const Source big[] = {{"24 bpp", test::Varied(24, 731, 487)},
                          {"8 bpp", test::Varied(8, 1201, 877)},
                          {"4 bpp", test::Varied(4, 2113, 1001)}};
    for (const Source& s : big)
        for (float angle : {30.0f, -17.5f, 200.0f}) {
            Raster turned;
            Raster sourceCopy(s.img);
            ASSERT_TRUE(Rotate(sourceCopy, angle, &turned)) << s.what << " at " << angle;
            EXPECT_TRUE(StoredOf(turned) == StoredOf(ReferenceRotate(s.img, angle))) << s.what << " at " << angle;
        }
}

TEST(GeometryReference, LargerImagesGiveTheSameBytes)
{
    // Wide enough for row blocks and long runs of repeated rows and columns.
    Raster icon = test::Varied(24, 256, 256);
    Raster photo = test::Varied(24, 403, 299, false);
    // The same three angles as the large-source test, on a square image and on a wider one.
    for (float angle : {30.0f, -17.5f, 200.0f}) {
        Raster turned;
        Raster iconCopy(icon);
        ASSERT_TRUE(Rotate(iconCopy, angle, &turned));
        EXPECT_TRUE(StoredOf(turned) == StoredOf(ReferenceRotate(icon, angle))) << "icon at " << angle;
        Raster photoCopy(photo);
        ASSERT_TRUE(Rotate(photoCopy, angle, &turned));
        EXPECT_TRUE(StoredOf(turned) == StoredOf(ReferenceRotate(photo, angle))) << "photo at " << angle;
    }
    // The icon is doubled, so Bilinear interpolates; the photo shrinks about fourfold each way
    // (403 / 101 = 3.99, 299 / 75 = 3.99), so Bilinear takes the area average.
    for (int method : {ResizeMethod::NearestPixel, ResizeMethod::Bilinear, ResizeMethod::Bicubic}) {
        Raster resized;
        Raster iconCopy(icon);
        ASSERT_TRUE(Resize(iconCopy, 512, 512, method, &resized));
        EXPECT_TRUE(StoredOf(resized) == StoredOf(ReferenceResize(icon, 512, 512, method))) << "icon method " << method;
        Raster photoCopy(photo);
        ASSERT_TRUE(Resize(photoCopy, 101, 75, method, &resized));
        EXPECT_TRUE(StoredOf(resized) == StoredOf(ReferenceResize(photo, 101, 75, method))) << "photo method " << method;
    }
}

} // namespace
} // namespace vex
