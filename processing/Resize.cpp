// Resizing with nearest pixel, bilinear and B-spline (bicubic) sampling, and
// the integer area average used when a 24-bit image shrinks in both
// directions. The arithmetic (single precision, rounding to the nearest
// byte, weights that sum to one) is part of the result: two builds must give
// the same bytes, and a flat area keeps its exact colour.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "image/Limits.h"
#include "image/Raster.h"
#include "processing/ProcessingCommon.h"
#include "processing/Resize.h"
#include "processing/ResizeRows.h"

namespace vex {
using proc::FloatRows;
using proc::Lanes;
using proc::LanesToBytes;
using proc::LoadLanes;
using proc::Percent;
using proc::PutFourBytes;
using proc::PutFourPixels;

namespace {

// Area average with fixed accuracy 1000. Accumulators are 64-bit: a large
// shrink sums millions of weighted bytes per destination pixel.
//
// Along a row, result column u takes the whole of a run of source pixels and
// then part of the one where it ends ("split"), the rest of which starts
// column u + 1. Where those splits fall depends on x only, so it is worked
// out once; the integer sums of whole pixels are the same in any order.
struct AreaSplits {
    std::vector<int64_t> at;     // source column of each split, in order
    std::vector<int64_t> weight; // thousandths of it that go to the next column
};

AreaSplits SplitColumns(int64_t w, int64_t newW, float xScale, int64_t A)
{
    AreaSplits s;
    float endX = xScale - 1;
    // A split past the last destination column (float drift) is
    // accumulated into the last one instead of running off the row.
    for (int64_t x = 0; x < w; ++x) {
        if (static_cast<float>(x) < endX || static_cast<int64_t>(s.at.size()) >= newW) continue;
        s.at.push_back(x);
        s.weight.push_back(static_cast<int64_t>((static_cast<float>(x) - endX) * A));
        endX += xScale;
    }
    return s;
}

// The weight (in thousandths of a source pixel) each result column
// gathers from one source row, walking the row as the average does. Dividing
// by the weights a pixel really got, not by the nominal area, keeps a flat
// area exact whatever the thousandths lose.
std::vector<int64_t> ColumnWeights(const AreaSplits& s, int64_t w, int64_t newW, int64_t A)
{
    std::vector<int64_t> total(static_cast<size_t>(newW) + 2, 0);
    int64_t x = 0;
    const auto n = static_cast<int64_t>(s.at.size());
    for (int64_t u = 0; u < n; ++u) {
        total[u] += A * (s.at[u] - x) + (A - s.weight[u]);
        total[u + 1] += s.weight[u];
        x = s.at[u] + 1;
    }
    total[n] += A * (w - x);
    total.resize(static_cast<size_t>(newW));
    return total;
}

// Channel sums of source pixels [from, to) of one row.
inline void SumRun(const uint8_t* s, int64_t from, int64_t to, int64_t sum[3])
{
    uint32_t b = 0, g = 0, r = 0;
    for (const uint8_t* p = s + 3 * from; p < s + 3 * to; p += 3) b += p[0], g += p[1], r += p[2];
    sum[0] = b, sum[1] = g, sum[2] = r;
}

// A weighted sum times the inverse of its weight, rounded to a byte (a
// multiplication per result byte: a hardware division costs more than the
// rest of the average).
inline uint8_t RoundedByte(int64_t v, double inverse)
{
    const double q = static_cast<double>(v) * inverse + 0.5;
    return q <= 0 ? 0 : q >= 255 ? 255 : static_cast<uint8_t>(q);
}

bool ShrinkByArea(Raster& src, Raster& out, float xScale, float yScale)
{
    constexpr int64_t A = 1000;
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    const int64_t newW = out.GetWidth(), newH = out.GetHeight();
    const size_t slots = static_cast<size_t>(3 * newW + 6);
    std::vector<int64_t> rowA(slots, 0), rowB(slots, 0);
    int64_t* cur = rowA.data();
    int64_t* carry = rowB.data();
    const AreaSplits splits = SplitColumns(w, newW, xScale, A);
    const auto nSplits = static_cast<int64_t>(splits.at.size());
    const std::vector<int64_t> columnWeight = ColumnWeights(splits, w, newW, A);
    float endY = yScale - 1;
    int64_t outRow = 0;
    // The row weights (thousandths of a source row) of the result row being
    // summed and of the one its last source row starts.
    int64_t curRows = 0, carryRows = 0;
    auto emit = [&](int64_t count) {
        if (outRow >= newH) return;
        uint8_t* d = out.GetBits(static_cast<uint32_t>(outRow));
        const int64_t n = std::min(count, 3 * newW);
        for (int64_t u = 0; 3 * u < n; ++u) {
            // cur holds sums of weight columnWeight * curRows / A.
            const double weight = static_cast<double>(columnWeight[u]) * static_cast<double>(curRows);
            const double inverse = weight > 0 ? static_cast<double>(A) / weight : 0.0;
            for (int64_t k = 3 * u; k < std::min(n, 3 * u + 3); ++k) d[k] = RoundedByte(cur[k], inverse);
        }
    };

    for (int64_t y = 0; y < h; ++y) {
        src.SetProgress(Percent(y, h));
        if (src.GetEscape()) return false;
        const uint8_t* s = src.GetBits(static_cast<uint32_t>(y));
        int64_t sum[3];
        int64_t x = 0;
        if (static_cast<float>(y) < endY) {
            for (int64_t u = 0; u < nSplits; ++u) {
                SumRun(s, x, splits.at[u], sum);
                x = splits.at[u];
                const int64_t wX = splits.weight[u];
                for (int j = 0; j < 3; ++j) {
                    cur[3 * u + j] += A * sum[j] + (A - wX) * s[3 * x + j];
                    cur[3 * u + 3 + j] += wX * s[3 * x + j];
                }
                ++x;
            }
            SumRun(s, x, w, sum);
            for (int j = 0; j < 3; ++j) cur[3 * nSplits + j] += A * sum[j];
            curRows += A;
            continue;
        }
        // The last source row of a result row: its share below endY
        // finishes this result row, the rest starts the next (carry).
        const auto wY = static_cast<int64_t>((static_cast<float>(y) - endY) * A);
        for (int64_t u = 0; u < nSplits; ++u) {
            SumRun(s, x, splits.at[u], sum);
            x = splits.at[u];
            const int64_t wX = splits.weight[u];
            for (int j = 0; j < 3; ++j) {
                const int64_t p = s[3 * x + j];
                int64_t* c = cur + 3 * u + j;
                int64_t* n = carry + 3 * u + j;
                c[0] += (A - wY) * sum[j] + (A - wY) * (A - wX) * p / A;
                n[0] += wY * sum[j] + wY * (A - wX) * p / A;
                c[3] += (A - wY) * wX * p / A;
                n[3] = wY * wX * p / A;
            }
            ++x;
        }
        SumRun(s, x, w, sum);
        for (int j = 0; j < 3; ++j) {
            cur[3 * nSplits + j] += (A - wY) * sum[j];
            carry[3 * nSplits + j] += wY * sum[j];
        }
        curRows += A - wY;
        carryRows += wY;
        emit(3 * std::min(newW, nSplits + 1));
        std::swap(cur, carry);
        carry[0] = carry[1] = carry[2] = 0;
        curRows = std::exchange(carryRows, 0);
        ++outRow;
        endY += yScale;
    }
    emit(3 * newW);
    return true;
}

// The source column or row nearest-pixel sampling takes for each result one.
std::vector<int64_t> NearestTable(int64_t n, float scale)
{
    std::vector<int64_t> t(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) t[i] = static_cast<int64_t>(static_cast<float>(i) * scale);
    return t;
}

// Reads the source and writes the result of one resize: 24-bit rows
// directly, paletted images through their colours.
struct ResizePixels {
    Raster& src;
    Raster& out;
    bool paletted;

    // Progress of row y of rows; false when the user asked to stop.
    bool Continue(int64_t y, int64_t rows) const
    {
        src.SetProgress(Percent(y, rows));
        return !src.GetEscape();
    }
    uint8_t* OutRow(int64_t y) const { return out.GetBits(static_cast<uint32_t>(y)); }
    // A result row computed from the same source row as the one before it
    // is a byte copy of it.
    bool RepeatRow(int64_t y, const std::vector<int64_t>& rows) const
    {
        if (y == 0 || rows[y] != rows[y - 1]) return false;
        std::memcpy(OutRow(y), OutRow(y - 1), out.GetEffWidth());
        return true;
    }
    // Stores the blue, green and red lanes of one result pixel.
    void Store(uint8_t* row, int64_t x, int64_t y, const Lanes& v) const
    {
        uint8_t b, g, r;
        LanesToBytes(v, b, g, r);
        if (paletted) return out.SetPixelColor(x, y, MakeRgb(r, g, b));
        row[3 * x] = b, row[3 * x + 1] = g, row[3 * x + 2] = r;
    }
};

// Colours and alpha together: both follow the same source pixel.
bool ResizeNearest(const ResizePixels& px, float xScale, float yScale)
{
    const int64_t w = px.src.GetWidth(), newW = px.out.GetWidth(), newH = px.out.GetHeight();
    const std::vector<int64_t> sx = NearestTable(newW, xScale), sy = NearestTable(newH, yScale);
    // Pixels move as 4-byte words whose last byte the next pixel
    // overwrites, while the words stay inside both rows: source columns only
    // grow along the row, so that holds for a stretch from the left.
    const int64_t stride = px.src.GetEffWidth();
    int64_t byWord = 0;
    while (byWord + 1 < newW && 3 * sx[byWord] + 4 <= stride) ++byWord;
    const uint8_t* srcAlpha = px.src.AlphaGetPointer();
    uint8_t* outAlpha = px.out.AlphaGetPointer();
    for (int64_t y = 0; y < newH; ++y) {
        if (!px.Continue(y, newH)) return false;
        uint8_t* da = outAlpha ? outAlpha + y * newW : nullptr;
        if (px.RepeatRow(y, sy)) {
            if (da) std::memcpy(da, da - newW, static_cast<size_t>(newW));
            continue;
        }
        const uint8_t* sa = srcAlpha ? srcAlpha + sy[y] * w : nullptr;
        int64_t x = 0;
        if (px.paletted) {
            for (; x < newW; ++x) px.out.SetPixelColor(x, y, px.src.GetPixelColor(sx[x], sy[y]));
            x = 0;
        } else {
            const uint8_t* s = px.src.GetBits(static_cast<uint32_t>(sy[y]));
            uint8_t* d = px.OutRow(y);
            if constexpr (std::endian::native == std::endian::little)
                for (; x + 5 <= byWord; x += 4) {
                    const int64_t c[4] = {sx[x], sx[x + 1], sx[x + 2], sx[x + 3]};
                    PutFourPixels(d + 3 * x, s + 3 * c[0], s + 3 * c[1], s + 3 * c[2], s + 3 * c[3]);
                    if (da) PutFourBytes(da + x, sa[c[0]], sa[c[1]], sa[c[2]], sa[c[3]]);
                }
            for (; x < byWord; ++x) {
                std::memcpy(d + 3 * x, s + 3 * sx[x], 4);
                if (da) da[x] = sa[sx[x]];
            }
            for (int64_t k = x; k < newW; ++k) std::memcpy(d + 3 * k, s + 3 * sx[k], 3);
        }
        if (da)
            for (; x < newW; ++x) da[x] = sa[sx[x]];
    }
    return true;
}

// The four B-spline weights of a sample scaled to sum to one: in single
// precision they miss it by a few units in the last place.
void NormaliseWeights(float w[4])
{
    const float sum = (w[0] + w[1]) + (w[2] + w[3]);
    if (sum > 0)
        for (int i = 0; i < 4; ++i) w[i] /= sum;
}

bool ResizeBicubic(const ResizePixels& px, float xScale, float yScale)
{
    const int64_t w = px.src.GetWidth(), h = px.src.GetHeight();
    const int64_t newW = px.out.GetWidth(), newH = px.out.GetHeight();
    struct Column {
        Lanes w;        // the four column weights
        int64_t sx[4];
    };
    std::vector<Column> cols(static_cast<size_t>(newW));
    for (int64_t x = 0; x < newW; ++x) {
        const float fx = static_cast<float>(x) * xScale - 0.5f;
        const auto ix = static_cast<int64_t>(std::floor(fx));
        const float b = fx - std::floor(fx);
        float wn[4];
        for (int n = -1; n <= 2; ++n) {
            cols[x].sx[n + 1] = std::clamp<int64_t>(ix + n, 0, w - 1);
            wn[n + 1] = BSplineWeight(b - static_cast<float>(n));
        }
        NormaliseWeights(wn);
        std::memcpy(&cols[x].w, wn, sizeof wn);
    }
    FloatRows rows(px.src, px.paletted);
    for (int64_t y = 0; y < newH; ++y) {
        if (!px.Continue(y, newH)) return false;
        const float fy = static_cast<float>(y) * yScale - 0.5f;
        const auto iy = static_cast<int64_t>(std::floor(fy));
        const float a = fy - std::floor(fy);
        float wm[4];
        const float* src[4];
        for (int m = -1; m <= 2; ++m) {
            wm[m + 1] = BSplineWeight(static_cast<float>(m) - a);
            src[m + 1] = rows.Row(std::clamp<int64_t>(iy + m, 0, h - 1));
        }
        NormaliseWeights(wm);
        uint8_t* d = px.OutRow(y);
        // Per channel, the sixteen products summed row by row, each weight
        // the product of the row's and the column's (four of them in one
        // vector product, lane by lane the same values). Four result pixels
        // go side by side so their sums do not wait on each other.
        auto addRow = [](Lanes& sum, const Lanes& k, const float* row, const Column& col) {
            sum += Lanes{k[0], k[0], k[0], k[0]} * LoadLanes(row, col.sx[0]);
            sum += Lanes{k[1], k[1], k[1], k[1]} * LoadLanes(row, col.sx[1]);
            sum += Lanes{k[2], k[2], k[2], k[2]} * LoadLanes(row, col.sx[2]);
            sum += Lanes{k[3], k[3], k[3], k[3]} * LoadLanes(row, col.sx[3]);
        };
        int64_t x = 0;
        for (; x + 4 <= newW; x += 4) {
            const Column* c = &cols[x];
            Lanes s0 = {}, s1 = {}, s2 = {}, s3 = {};
            for (int m = 0; m < 4; ++m) {
                addRow(s0, wm[m] * c[0].w, src[m], c[0]);
                addRow(s1, wm[m] * c[1].w, src[m], c[1]);
                addRow(s2, wm[m] * c[2].w, src[m], c[2]);
                addRow(s3, wm[m] * c[3].w, src[m], c[3]);
            }
            px.Store(d, x, y, s0);
            px.Store(d, x + 1, y, s1);
            px.Store(d, x + 2, y, s2);
            px.Store(d, x + 3, y, s3);
        }
        for (; x < newW; ++x) {
            Lanes sum = {};
            for (int m = 0; m < 4; ++m) addRow(sum, wm[m] * cols[x].w, src[m], cols[x]);
            px.Store(d, x, y, sum);
        }
    }
    return true;
}

bool ResizeBilinear(const ResizePixels& px, float xScale, float yScale)
{
    const int64_t w = px.src.GetWidth(), h = px.src.GetHeight();
    const int64_t newW = px.out.GetWidth(), newH = px.out.GetHeight();
    struct Column {
        int64_t ix, ix1;
        float dx, rest;
    };
    std::vector<Column> cols(static_cast<size_t>(newW));
    for (int64_t x = 0; x < newW; ++x) {
        const float fX = static_cast<float>(x) * xScale;
        const auto ix = static_cast<int64_t>(fX);
        const float dx = fX - static_cast<float>(ix);
        cols[x] = Column{ix, std::min(w - 1, ix + 1), dx, 1 - dx};
    }
    FloatRows rows(px.src, px.paletted);
    for (int64_t y = 0; y < newH; ++y) {
        if (!px.Continue(y, newH)) return false;
        const float fY = static_cast<float>(y) * yScale;
        const auto iy = static_cast<int64_t>(fY);
        const float dy = fY - static_cast<float>(iy), restY = 1 - dy;
        const float* row0 = rows.Row(iy);
        const float* row1 = rows.Row(std::min(h - 1, iy + 1));
        uint8_t* d = px.OutRow(y);
        for (int64_t x = 0; x < newW; ++x) {
            const Column& c = cols[x];
            const Lanes left = restY * LoadLanes(row0, c.ix) + dy * LoadLanes(row1, c.ix);
            const Lanes right = restY * LoadLanes(row0, c.ix1) + dy * LoadLanes(row1, c.ix1);
            px.Store(d, x, y, c.rest * left + c.dx * right);
        }
    }
    return true;
}

// The alpha plane follows the nearest source pixel whatever the method
// (nearest-pixel resizing moves it with the colours).
void ResizeAlpha(const Raster& src, Raster& out, float xScale, float yScale)
{
    const int64_t w = src.GetWidth(), newW = out.GetWidth(), newH = out.GetHeight();
    const std::vector<int64_t> sx = NearestTable(newW, xScale), sy = NearestTable(newH, yScale);
    const uint8_t* s = src.AlphaGetPointer();
    uint8_t* d = out.AlphaGetPointer();
    for (int64_t y = 0; y < newH; ++y, d += newW) {
        if (y > 0 && sy[y] == sy[y - 1]) {
            std::memcpy(d, d - newW, static_cast<size_t>(newW));
            continue;
        }
        const uint8_t* row = s + sy[y] * w;
        for (int64_t x = 0; x < newW; ++x) d[x] = row[sx[x]];
    }
}

} // namespace

float BSplineWeight(float x)
{
    auto p = [](float t) { return t > 0 ? t * t * t : 0.0f; };
    return 0.16666667f * (p(x + 2) - 4 * p(x + 1) + 6 * p(x) - 4 * p(x - 1));
}

bool Resize(Raster& img, int32_t newWidth, int32_t newHeight, int method, Raster* destination)
{
    if (!img.IsValid() || newWidth <= 0 || newHeight <= 0) return false;
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    if (newWidth == w && newHeight == h) {
        if (destination) destination->Copy(img);
        return true;
    }
    if (!SideInRange(newWidth) || !SideInRange(newHeight)) return false;
    const float xScale = static_cast<float>(w) / static_cast<float>(newWidth);
    const float yScale = static_cast<float>(h) / static_cast<float>(newHeight);

    Raster out;
    if (!proc::MakeLike(img, out, static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), true))
        return false;
    const ResizePixels px{img, out, img.GetNumColors() != 0};
    bool done = false;
    if (method == ResizeMethod::NearestPixel) done = ResizeNearest(px, xScale, yScale);
    else if (method == ResizeMethod::Bicubic) done = ResizeBicubic(px, xScale, yScale);
    else if (newWidth < w && newHeight < h && !px.paletted) done = ShrinkByArea(img, out, xScale, yScale);
    else done = ResizeBilinear(px, xScale, yScale);
    if (!done) return false;
    if (img.AlphaIsValid() && method != ResizeMethod::NearestPixel) ResizeAlpha(img, out, xScale, yScale);
    (destination ? *destination : img).Transfer(out);
    return true;
}

} // namespace vex
