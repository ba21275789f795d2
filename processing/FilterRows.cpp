/*
 * Fast paths for a square convolution and a square median on whole 24-bit images without palette
 * or selection. Each sets handled to tell whether it took the image on: false means it returned
 * before touching anything, while true with a false result means the working copy failed or escape
 * was pressed. Both read sources through Rows, compute interior runs in bulk and border pixels one
 * by one, and write into a working copy that replaces the image only at the end.
 */
#include "processing/FilterRows.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "processing/ProcessingCommon.h"

namespace vex::proc {
namespace {

// Window offsets from lo to hiIncl around each pixel.
struct Span {
    int32_t lo, hiIncl;
    // For k = 3 the window runs from -1 to 1; for an even k = 4 it runs from -2 to 1, one more
    // before the pixel than after.
    explicit Span(int32_t k) : lo(-(k / 2)), hiIncl(k - k / 2 - 1) {}
};

// Source colours by position: the row bytes inside, GetPixelColor's constant
// colour outside.
class Rows {
public:
    explicit Rows(const Raster& img) : img_(img), w_(img.GetWidth()), h_(img.GetHeight())
    {
        outside_ = img.GetPixelColor(-1, -1);
    }
    const uint8_t* At(int64_t x, int64_t y) const
    {
        // The stored outside colour's bytes from blue onward stand in for a pixel beyond any edge.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return &outside_.blue;
        return img_.GetBits(static_cast<uint32_t>(y)) + 3 * x;
    }

private:
    const Raster& img_;
    int64_t w_, h_;
    RgbQuad outside_;
};

bool Eligible(const Raster& img)
{
    return img.IsValid() && img.GetBpp() == 24 && !img.GetNumColors() && !img.SelectionIsValid();
}

} // namespace

bool KernelRows(Raster& img, const int32_t* kernel, int32_t size, int32_t divisor, int32_t offset, bool& handled)
{
    handled = false;
    if (!Eligible(img)) return false;
    // The smallest and largest sum the weights can give, and whether every
    // weight times a byte fits 16 bits.
    int64_t sumMin = 0, sumMax = 0;
    bool narrow = true;
    // Example: a 3x3 kernel of -1 around a centre 8 gives sumMin -2040 and sumMax 2040; every
    // weight lies in [-128, 128], so each product stays within ±32640 and fits an int16.
    for (int32_t i = 0; i < size * size; ++i) {
        (kernel[i] < 0 ? sumMin : sumMax) += int64_t{kernel[i]} * 255;
        narrow = narrow && kernel[i] >= -128 && kernel[i] <= 128;
    }
    // Sums beyond int32 are refused before handled is set, which keeps the int32 accumulators
    // below from overflowing.
    if (sumMin <= INT32_MIN || sumMax >= INT32_MAX) return false;
    handled = true;

    Raster work;
    if (!WorkingCopy(img, work)) return false;
    const Rows src(img);
    const Span win(size);
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    // Integer sums: any order of the weights gives the same total; the
    // integer division truncates toward zero, as the weights intend.
    auto finish = [divisor, offset](int64_t sum) { return Clamp255((divisor ? sum / divisor : sum) + offset); };
    // Each possible sum's byte, when the range is short enough to tabulate.
    std::vector<uint8_t> table;
    // The example above needs a table of 4081 entries.
    if (sumMax - sumMin < (int64_t{1} << 18)) {
        table.resize(static_cast<size_t>(sumMax - sumMin + 1));
        for (int64_t v = sumMin; v <= sumMax; ++v) table[static_cast<size_t>(v - sumMin)] = finish(v);
    }
    auto onePixel = [&](int64_t x, int64_t y, uint8_t* out) {
        int64_t b = 0, g = 0, r = 0;
        for (int32_t dy = win.lo; dy <= win.hiIncl; ++dy)
            for (int32_t dx = win.lo; dx <= win.hiIncl; ++dx) {
                const int64_t k = kernel[size * (dy - win.lo) + (dx - win.lo)];
                const uint8_t* c = src.At(x + dx, y + dy);
                b += k * c[0], g += k * c[1], r += k * c[2];
            }
        out[0] = finish(b), out[1] = finish(g), out[2] = finish(r);
    };
    // Columns whose whole window lies inside.
    const int64_t x0 = std::min<int64_t>(-win.lo, w), x1Excl = std::max<int64_t>(x0, w - win.hiIncl);
    std::vector<int32_t> acc(static_cast<size_t>(3 * w));
    for (int64_t y = 0; y < h; ++y) {
        img.SetProgress(Percent(y, h));
        if (img.GetEscape()) return false;
        uint8_t* out = work.GetBits(static_cast<uint32_t>(y));
        const bool rowInside = y + win.lo >= 0 && y + win.hiIncl < h;
        // Rows whose window crosses the top or bottom, and images narrower than the window, take
        // the slow path for every pixel.
        if (!rowInside || x0 >= x1Excl) {
            for (int64_t x = 0; x < w; ++x) onePixel(x, y, out + 3 * x);
            continue;
        }
        // Interior run: each nonzero weight adds its shifted slice of a source row to the
        // accumulators, one slot per byte, so blue, green and red stay apart.
        int32_t* a = acc.data() + 3 * x0;
        const int64_t n = 3 * (x1Excl - x0);
        std::fill(a, a + n, 0);
        for (int32_t dy = win.lo; dy <= win.hiIncl; ++dy) {
            // Starting at column x0 = -lo keeps row + 3 * dx at or past the row's first byte.
            const uint8_t* row = img.GetBits(static_cast<uint32_t>(y + dy)) + 3 * x0;
            for (int32_t dx = win.lo; dx <= win.hiIncl; ++dx) {
                const int32_t k = kernel[size * (dy - win.lo) + (dx - win.lo)];
                if (k == 0) continue;
                const uint8_t* s = row + 3 * dx;
                // The narrow form multiplies in 16 bits, exact because each product fits.
                if (narrow) {
                    const int16_t k16 = static_cast<int16_t>(k);
                    for (int64_t i = 0; i < n; ++i) a[i] += static_cast<int16_t>(k16 * s[i]);
                } else {
                    for (int64_t i = 0; i < n; ++i) a[i] += k * s[i];
                }
            }
        }
        uint8_t* o = out + 3 * x0;
        if (!table.empty()) {
            // Offset so the signed sum itself indexes the table.
            const uint8_t* t = table.data() - sumMin;
            for (int64_t i = 0; i < n; ++i) o[i] = t[a[i]];
        } else {
            for (int64_t i = 0; i < n; ++i) o[i] = finish(a[i]);
        }
        // Left and right border columns, whose windows leave the image.
        for (int64_t x = 0; x < x0; ++x) onePixel(x, y, out + 3 * x);
        for (int64_t x = x1Excl; x < w; ++x) onePixel(x, y, out + 3 * x);
    }
    img.Transfer(work);
    return true;
}

namespace {

// Eight pixels' keys side by side: grey above the window position.
using Keys = int16_t __attribute__((vector_size(16)));
constexpr int kLanes = 8;
constexpr int32_t kNetworkLargest = 5; // windows of up to 32 positions

// The compare-exchanges of Batcher's odd-even merge sort over 32 places,
// keeping only those that can move the value ending at place rank.
std::vector<std::pair<uint8_t, uint8_t>> MedianNetwork(int rank)
{
    constexpr int n = 32;
    std::vector<std::pair<uint8_t, uint8_t>> all;
    for (int p = 1; p < n; p <<= 1)
        for (int k = p; k >= 1; k >>= 1)
            for (int j = k % p; j + k < n; j += 2 * k)
                for (int i = 0; i < std::min(k, n - j - k); ++i)
                    if ((i + j) / (2 * p) == (i + j + k) / (2 * p))
                        all.emplace_back(static_cast<uint8_t>(i + j), static_cast<uint8_t>(i + j + k));
    std::vector<bool> live(n, false);
    live[static_cast<size_t>(rank)] = true;
    std::vector<std::pair<uint8_t, uint8_t>> kept;
    // Walking backward from place rank, a comparator is kept when it touches a place that can
    // still reach rank, and then both its places can.
    for (auto it = all.rbegin(); it != all.rend(); ++it)
        if (live[it->first] || live[it->second]) {
            live[it->first] = live[it->second] = true;
            kept.push_back(*it);
        }
    std::reverse(kept.begin(), kept.end());
    return kept;
}

} // namespace

bool MedianRows(Raster& img, int32_t size, bool& handled)
{
    handled = false;
    // More than five would need over 32 places: 6 x 6 is 36.
    if (!Eligible(img) || size < 1 || size > kNetworkLargest) return false;
    handled = true;
    Raster work;
    if (!WorkingCopy(img, work)) return false;
    const Rows src(img);
    const Span win(size);
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    // For size 5, count is 25 and rank 12, the middle of the sorted window.
    const int32_t count = size * size, rank = count / 2;

    // Ties in grey are broken by gathering order (columns, then rows in a
    // column), so the result never depends on the selection's own choices.
    auto onePixel = [&](int64_t x, int64_t y, uint8_t* out) {
        uint32_t keys[kNetworkLargest * kNetworkLargest];
        const uint8_t* colours[kNetworkLargest * kNetworkLargest];
        uint32_t i = 0;
        for (int32_t dx = win.lo; dx <= win.hiIncl; ++dx)
            for (int32_t dy = win.lo; dy <= win.hiIncl; ++dy, ++i) {
                const uint8_t* c = src.At(x + dx, y + dy);
                colours[i] = c;
                // The gathering index in the low bits makes every key distinct, so ties resolve as
                // in the vector path, which orders the same way.
                keys[i] = uint32_t{Grey(RgbQuad{c[0], c[1], c[2], 0})} << 16 | i;
            }
        std::nth_element(keys, keys + rank, keys + count);
        const uint8_t* c = colours[keys[rank] & 0xFFFF];
        out[0] = c[0], out[1] = c[1], out[2] = c[2];
    };

    // Grey of every pixel computed once, then read by the vector path for each of its windows.
    std::vector<uint8_t> grey(static_cast<size_t>(w * h));
    for (int64_t y = 0; y < h; ++y) {
        const uint8_t* s = img.GetBits(static_cast<uint32_t>(y));
        uint8_t* g = grey.data() + y * w;
        for (int64_t x = 0; x < w; ++x, s += 3) g[x] = Grey(RgbQuad{s[0], s[1], s[2], 0});
    }
    const auto network = MedianNetwork(rank);
    const int64_t x0 = std::min<int64_t>(-win.lo, w), x1Excl = std::max<int64_t>(x0, w - win.hiIncl);
    Keys keys[32];
    for (int64_t y = 0; y < h; ++y) {
        img.SetProgress(Percent(y, h));
        if (img.GetEscape()) return false;
        uint8_t* out = work.GetBits(static_cast<uint32_t>(y));
        int64_t x = 0;
        // Rows touching the top or bottom skip this block and go wholly through the loop at the
        // end.
        if (y + win.lo >= 0 && y + win.hiIncl < h) {
            for (; x < x0; ++x) onePixel(x, y, out + 3 * x);
            // Eight interior columns at a time, one per lane; leftover columns finish one by one
            // below.
            for (; x + kLanes <= x1Excl; x += kLanes) {
                int i = 0;
                for (int32_t dx = win.lo; dx <= win.hiIncl; ++dx)
                    for (int32_t dy = win.lo; dy <= win.hiIncl; ++dy, ++i) {
                        const uint8_t* g = grey.data() + (y + dy) * w + x + dx;
                        // Key = grey << 5 | i: at most 255 << 5 | 24 = 8184, within int16, and i
                        // stays below 32 because count is at most 25.
                        for (int lane = 0; lane < kLanes; ++lane) keys[i][lane] = static_cast<int16_t>(g[lane] << 5 | i);
                    }
                for (; i < 32; ++i) keys[i] = Keys{} + INT16_MAX; // past every real key
                for (const auto& [a, b] : network) {
                    // Lane-wise minimum into a and maximum into b, one compare-exchange for all
                    // eight windows.
                    const Keys lo = keys[a] < keys[b] ? keys[a] : keys[b];
                    keys[b] = keys[a] < keys[b] ? keys[b] : keys[a];
                    keys[a] = lo;
                }
                for (int lane = 0; lane < kLanes; ++lane) {
                    // Since gathering ran columns first, at / size recovers dx - lo and at % size
                    // dy - lo: for size 3, at 5 means dx 0 and dy 1.
                    const int at = keys[rank][lane] & 31;
                    const uint8_t* c = src.At(x + lane + at / size + win.lo, y + at % size + win.lo);
                    uint8_t* o = out + 3 * (x + lane);
                    o[0] = c[0], o[1] = c[1], o[2] = c[2];
                }
            }
        }
        // Right border columns, leftovers from the groups of eight, and every column of edge rows.
        for (; x < w; ++x) onePixel(x, y, out + 3 * x);
    }
    img.Transfer(work);
    return true;
}

} // namespace vex::proc
