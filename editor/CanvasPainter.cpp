#include "editor/CanvasPainter.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

namespace vex {
namespace {

struct Box {
    int64_t left, top, right, bottom;
};

Box ClipOf(const PaintTarget& t)
{
    Box whole{0, 0, t.width, t.height};
    const RasterRect& c = t.clip;
    if (c.right <= c.left || c.bottom <= c.top) return whole;
    return Box{std::max<int64_t>(0, c.left), std::max<int64_t>(0, c.top), std::min<int64_t>(t.width, c.right),
               std::min<int64_t>(t.height, c.bottom)};
}

// Columns from..to-excl of one source row as colours and coverage (0
// skipped, 255 copied, else mixed).
void DecodeRow(const Raster& src, int64_t sy, int64_t from, int64_t to, bool blend, uint32_t* rgb, uint8_t* cover)
{
    const bool keyed = src.GetTransIndex() != -1;
    const bool paletted = src.GetNumColors() != 0;
    const bool paletteAlpha = src.IsAlphaPaletteEnabled() && paletted;
    const bool alpha = src.AlphaIsValid();
    // Large photos are plain 24-bit rows: read straight from the bytes.
    if (!paletted && !keyed && src.GetBpp() == 24) {
        const uint8_t* p = src.GetBits(uint32_t(sy)) + from * 3;
        for (int64_t sx = from; sx < to; ++sx, p += 3) rgb[sx - from] = uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
        if (!blend || !alpha) {
            std::fill(cover, cover + (to - from), uint8_t(blend ? (255u * (src.GetAlphaMax() + 1u)) >> 8 : 255u));
            return;
        }
        const uint8_t* a = src.AlphaGetPointer() + sy * int64_t{src.GetWidth()} + from;
        const uint32_t scale = src.GetAlphaMax() + 1u;
        for (int64_t i = 0; i < to - from; ++i) cover[i] = uint8_t(std::min<uint32_t>((a[i] * scale) >> 8, 255));
        return;
    }
    const RgbQuad key = src.GetTransColor();
    for (int64_t sx = from; sx < to; ++sx) {
        const size_t i = size_t(sx - from);
        RgbQuad c = src.GetPixelColor(sx, sy);
        rgb[i] = PackRgb(c);
        if (!blend) {
            cover[i] = 255;
            continue;
        }
        uint32_t a = (alpha ? src.AlphaGet(sx, sy) : 255u) * (src.GetAlphaMax() + 1u) >> 8;
        if (paletteAlpha) a = a * (src.GetPaletteColor(src.GetPixelIndex(sx, sy)).reserved + 1u) >> 8;
        if (keyed) {
            bool isKey = false;
            if (paletted) {
                isKey = src.GetPixelIndex(sx, sy) == src.GetTransIndex();
            } else {
                c.reserved = 0;
                isKey = c == key;
            }
            if (isKey) a = 0;
        }
        cover[i] = uint8_t(std::min<uint32_t>(a, 255));
    }
}

bool Blends(const Raster& src)
{
    return src.GetTransIndex() != -1 || src.AlphaIsValid() || src.IsAlphaPaletteEnabled();
}

} // namespace

namespace {

inline uint32_t Mix(uint32_t s, uint32_t d, uint32_t a)
{
    // Red and blue share one multiply: each lane's sum stays below 65536.
    const uint32_t ia = 255 - a;
    const uint32_t rb = (((s & 0xFF00FFu) * a + (d & 0xFF00FFu) * ia) >> 8) & 0xFF00FFu;
    const uint32_t g = (((s & 0xFF00u) * a + (d & 0xFF00u) * ia) >> 8) & 0xFF00u;
    uint32_t out = rb | g;
    out = a == 255 ? s : out;
    out = a == 0 ? (d & 0xFFFFFFu) : out;
    return (d & 0xFF000000u) | out;
}

} // namespace

bool DrawScaled(const Raster& src, PaintTarget& target, int64_t x, int64_t y, int64_t width, int64_t height,
                const uint32_t* backgrounds)
{
    if (!src.IsValid() || !target.pixels || width == 0 || height == 0 || !src.IsEnabled()) return false;
    const int64_t W = src.GetWidth(), H = src.GetHeight();
    if (width < 0) width = W;
    if (height < 0) height = H;
    const Box clip = ClipOf(target);
    const Box vis{std::max(x, clip.left), std::max(y, clip.top), std::min(x + width, clip.right),
                  std::min(y + height, clip.bottom)};
    if (vis.right <= vis.left || vis.bottom <= vis.top) return true;

    const bool blend = Blends(src);
    const size_t n = size_t(vis.right - vis.left);
    std::vector<int32_t> column(n);
    for (int64_t X = vis.left; X < vis.right; ++X) column[size_t(X - vis.left)] = int32_t(DrawSourceColumn(X, x, W, width));
    // Only the source columns the visible part samples are decoded.
    const int64_t firstColumn = column.front(), endColumn = int64_t{column.back()} + 1;
    std::vector<uint32_t> rgb(static_cast<size_t>(endColumn - firstColumn));
    std::vector<uint8_t> cover(rgb.size());
    // The decoded source row spread over the target columns it covers, and
    // the finished pixels over each of the two expected backgrounds.
    std::vector<uint32_t> rowRgb(n), over0, over1;
    std::vector<uint8_t> rowCover(n);
    if (backgrounds) {
        over0.resize(n);
        over1.resize(n);
    }
    int64_t decoded = -1;
    for (int64_t Y = vis.top; Y < vis.bottom; ++Y) {
        const int64_t sy = DrawSourceRow(Y, y, H, height);
        if (sy != decoded) {
            DecodeRow(src, sy, firstColumn, endColumn, blend, rgb.data(), cover.data());
            for (size_t i = 0; i < n; ++i) {
                rowRgb[i] = rgb[size_t(column[i] - firstColumn)];
                rowCover[i] = cover[size_t(column[i] - firstColumn)];
            }
            if (backgrounds) {
                for (size_t i = 0; i < n; ++i) {
                    over0[i] = Mix(rowRgb[i], backgrounds[0], rowCover[i]);
                    over1[i] = Mix(rowRgb[i], backgrounds[1], rowCover[i]);
                }
            }
            decoded = sy;
        }
        uint32_t* row = target.pixels + Y * target.stride + vis.left;
        if (backgrounds) {
            const uint32_t b0 = backgrounds[0], b1 = backgrounds[1];
            // A row holding only the two colours takes a plain select (which
            // the compiler runs on vectors); any other row mixes pixel by pixel.
            uint32_t others = 0;
            for (size_t i = 0; i < n; ++i) others |= uint32_t(row[i] != b0 && row[i] != b1);
            if (others == 0) {
                const uint32_t* o0 = over0.data();
                const uint32_t* o1 = over1.data();
                for (size_t i = 0; i < n; ++i) row[i] = row[i] == b0 ? o0[i] : o1[i];
                continue;
            }
            for (size_t i = 0; i < n; ++i) {
                const uint32_t d = row[i];
                row[i] = d == b0 ? over0[i] : d == b1 ? over1[i] : Mix(rowRgb[i], d, rowCover[i]);
            }
            continue;
        }
        for (size_t i = 0; i < n; ++i) row[i] = Mix(rowRgb[i], row[i], rowCover[i]);
    }
    return true;
}

void FillHatch(PaintTarget& target, int64_t originX, int64_t originY, uint32_t hatch, uint32_t back)
{
    const Box clip = ClipOf(target);
    const int64_t w = clip.right - clip.left;
    if (w <= 0) return;
    // Eight pattern rows, each long enough to start at any phase.
    std::vector<uint32_t> rows(size_t(8 * (w + 8)));
    for (int py = 0; py < 8; ++py) {
        for (int64_t px = 0; px < w + 8; ++px) {
            const bool line = ((px - py) & 7) == 0 || ((px + py) & 7) == 7;
            rows[size_t(py * (w + 8) + px)] = 0xFF000000u | (line ? hatch : back);
        }
    }
    for (int64_t Y = clip.top; Y < clip.bottom; ++Y) {
        const int64_t py = ((Y + originY) % 8 + 8) % 8;
        const int64_t phase = ((clip.left + originX) % 8 + 8) % 8;
        std::copy_n(rows.data() + py * (w + 8) + phase, w, target.pixels + Y * target.stride + clip.left);
    }
}

void FillSolid(PaintTarget& target, uint32_t colour)
{
    const Box clip = ClipOf(target);
    for (int64_t Y = clip.top; Y < clip.bottom; ++Y)
        std::fill(target.pixels + Y * target.stride + clip.left, target.pixels + Y * target.stride + clip.right,
                  0xFF000000u | colour);
}

void FillChecker(PaintTarget& target, int64_t left, int64_t top, int64_t rightExcl, int64_t bottomExcl,
                 int64_t originX, int64_t originY, int cell, uint32_t light, uint32_t dark)
{
    const Box clip = ClipOf(target);
    const int64_t l = std::max(left, clip.left), t = std::max(top, clip.top);
    const int64_t r = std::min(rightExcl, clip.right), b = std::min(bottomExcl, clip.bottom);
    if (r <= l || b <= t || cell <= 0) return;
    const uint32_t colours[2] = {0xFF000000u | light, 0xFF000000u | dark};
    auto square = [cell](int64_t v, int64_t origin) {
        const int64_t d = v - origin;
        return d >= 0 ? d / cell : (d - cell + 1) / cell;
    };
    // Two pattern rows (starting light or dark), copied row by row.
    std::vector<uint32_t> rows[2];
    for (int phase = 0; phase < 2; ++phase) {
        rows[phase].resize(size_t(r - l));
        for (int64_t x = l; x < r; ++x) rows[phase][size_t(x - l)] = colours[(square(x, originX) + phase) & 1];
    }
    for (int64_t y = t; y < b; ++y)
        std::copy(rows[square(y, originY) & 1].begin(), rows[square(y, originY) & 1].end(),
                  target.pixels + y * target.stride + l);
}

namespace {

// How one source column (or row) spreads over the reduced ones: its area, in
// units of 1 / (source size) of a reduced pixel, goes to `first` and what
// is left to the one after. A reduced pixel gathers exactly `source size`
// units, so the weights of each sum to one after the division.
struct Spread {
    int64_t first;
    float toFirst, toNext;
};

// The spreads of source positions from..to-excl for a reduction of `source`
// to `reduced` positions.
std::vector<Spread> Spreads(int64_t from, int64_t to, int64_t source, int64_t reduced)
{
    std::vector<Spread> out;
    out.reserve(size_t(to - from));
    const float unit = 1.0f / float(source);
    for (int64_t s = from; s < to; ++s) {
        const int64_t start = s * reduced, end = start + reduced;
        const int64_t first = start / source;
        const int64_t firstEnd = std::min(end, (first + 1) * source);
        out.push_back({first, float(firstEnd - start) * unit, float(end - firstEnd) * unit});
    }
    return out;
}

// The source positions whose area meets reduced positions from..to-excl.
std::pair<int64_t, int64_t> SourceRange(int64_t from, int64_t to, int64_t source, int64_t reduced)
{
    return {from * source / reduced, std::min(source, (to * source + reduced - 1) / reduced)};
}

} // namespace

namespace {

// The area reduction of a srcWidth x srcHeight picture whose rows
// `readRow(sy, from, to, px)` gives top row first, columns from..to-excl, as
// four floats a pixel: blue, green, red premultiplied by the coverage
// (0..255), then the coverage.
template <typename ReadRow>
void ReduceRows(int64_t W, int64_t H, int32_t width, int32_t height, const RasterRect& area, uint32_t* out,
                int64_t stride, ReadRow&& readRow)
{
    if (W <= 0 || H <= 0 || width <= 0 || height <= 0 || width > W || height > H) return;
    const int64_t ax0 = std::max<int64_t>(0, area.left), ay0 = std::max<int64_t>(0, area.top);
    const int64_t ax1 = std::min<int64_t>(width, area.right), ay1 = std::min<int64_t>(height, area.bottom);
    if (ax1 <= ax0 || ay1 <= ay0) return;
    const auto [sx0, sx1] = SourceRange(ax0, ax1, W, width);
    const auto [sy0, sy1] = SourceRange(ay0, ay1, H, height);
    const std::vector<Spread> columns = Spreads(sx0, sx1, W, width);
    const std::vector<Spread> rows = Spreads(sy0, sy1, H, height);
    const size_t n = size_t(ax1 - ax0), span = size_t(sx1 - sx0);
    std::vector<float> px(4 * span);
    // One source row reduced across, and the reduced rows being gathered.
    std::vector<float> across(4 * n), gathered(4 * n * 2, 0.0f);
    int64_t gatheredRow = ay0;
    auto writeRow = [&](const float* g, int64_t y) {
        uint32_t* row = out + (y - ay0) * stride;
        for (size_t i = 0; i < n; ++i) {
            const float* p = g + 4 * i;
            auto byte = [](float v) { return uint32_t(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
            // Rounding must not leave a colour above its coverage.
            const uint32_t a = byte(p[3]);
            row[i] = a << 24 | std::min(byte(p[2]), a) << 16 | std::min(byte(p[1]), a) << 8 | std::min(byte(p[0]), a);
        }
    };
    for (int64_t sy = sy0; sy < sy1; ++sy) {
        readRow(sy, sx0, sx1, px.data());
        std::fill(across.begin(), across.end(), 0.0f);
        for (size_t k = 0; k < span; ++k) {
            const float* p = px.data() + 4 * k;
            const Spread& s = columns[k];
            const int64_t i = s.first - ax0;
            if (i >= 0 && i < int64_t(n))
                for (int ch = 0; ch < 4; ++ch) across[size_t(4 * i + ch)] += p[ch] * s.toFirst;
            if (s.toNext > 0.0f && i + 1 >= 0 && i + 1 < int64_t(n))
                for (int ch = 0; ch < 4; ++ch) across[size_t(4 * (i + 1) + ch)] += p[ch] * s.toNext;
        }
        const Spread& r = rows[size_t(sy - sy0)];
        // A reduced row is whole once no later source row reaches it.
        while (gatheredRow < r.first) {
            writeRow(gathered.data(), gatheredRow);
            std::copy(gathered.begin() + ptrdiff_t(4 * n), gathered.end(), gathered.begin());
            std::fill(gathered.begin() + ptrdiff_t(4 * n), gathered.end(), 0.0f);
            ++gatheredRow;
        }
        // Slot 0 gathers `gatheredRow`, slot 1 the row after it.
        for (const auto& [row, weight] : {std::pair{r.first, r.toFirst}, std::pair{r.first + 1, r.toNext}}) {
            if (row < ay0 || row >= ay1 || weight == 0.0f) continue;
            float* g = gathered.data() + 4 * n * size_t(row - gatheredRow);
            for (size_t j = 0; j < 4 * n; ++j) g[j] += across[j] * weight;
        }
    }
    for (; gatheredRow < ay1; ++gatheredRow) {
        writeRow(gathered.data(), gatheredRow);
        std::copy(gathered.begin() + ptrdiff_t(4 * n), gathered.end(), gathered.begin());
        std::fill(gathered.begin() + ptrdiff_t(4 * n), gathered.end(), 0.0f);
    }
}

} // namespace

void ReduceByArea(const Raster& src, int32_t width, int32_t height, const RasterRect& area, uint32_t* out,
                  int64_t stride)
{
    if (!src.IsValid()) return;
    const int64_t W = src.GetWidth(), H = src.GetHeight();
    const bool blend = Blends(src);
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> cover;
    ReduceRows(W, H, width, height, area, out, stride, [&](int64_t sy, int64_t from, int64_t to, float* px) {
        rgb.resize(size_t(to - from));
        cover.resize(size_t(to - from));
        // Rows counted from the top; the picture keeps its bottom row first.
        DecodeRow(src, H - 1 - sy, from, to, blend, rgb.data(), cover.data());
        for (size_t k = 0; k < size_t(to - from); ++k) {
            const uint32_t c = rgb[k];
            const float a = float(cover[k]);
            const float f = a * (1.0f / 255.0f);
            float* p = px + 4 * k;
            p[0] = float(c & 0xFF) * f;
            p[1] = float((c >> 8) & 0xFF) * f;
            p[2] = float((c >> 16) & 0xFF) * f;
            p[3] = a;
        }
    });
}

void ReducePremultiplied(const uint32_t* src, int64_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t width,
                         int32_t height, const RasterRect& area, uint32_t* out, int64_t stride)
{
    if (!src) return;
    ReduceRows(srcWidth, srcHeight, width, height, area, out, stride,
               [&](int64_t sy, int64_t from, int64_t to, float* px) {
                   const uint32_t* row = src + sy * srcStride;
                   for (int64_t x = from; x < to; ++x, px += 4) {
                       const uint32_t c = row[x];
                       px[0] = float(c & 0xFF);
                       px[1] = float((c >> 8) & 0xFF);
                       px[2] = float((c >> 16) & 0xFF);
                       px[3] = float(c >> 24);
                   }
               });
}

void DrawPremultiplied(const uint32_t* pixels, int64_t stride, int32_t width, int32_t height, PaintTarget& target,
                       int64_t x, int64_t y)
{
    if (!pixels || !target.pixels) return;
    const Box clip = ClipOf(target);
    const int64_t l = std::max(x, clip.left), t = std::max(y, clip.top);
    const int64_t r = std::min(x + width, clip.right), b = std::min(y + height, clip.bottom);
    for (int64_t Y = t; Y < b; ++Y) {
        const uint32_t* s = pixels + (Y - y) * stride + (l - x);
        uint32_t* d = target.pixels + Y * target.stride + l;
        for (int64_t i = 0; i < r - l; ++i) {
            const uint32_t p = s[i], a = p >> 24, under = d[i];
            if (a == 255) {
                d[i] = (under & 0xFF000000u) | (p & 0xFFFFFFu);
            } else if (a != 0 || (p & 0xFFFFFFu) != 0) {
                const uint32_t ia = 255 - a;
                const uint32_t rb = (((under & 0xFF00FFu) * ia + 0x800080u) >> 8) & 0xFF00FFu;
                const uint32_t g = (((under & 0xFF00u) * ia + 0x8000u) >> 8) & 0xFF00u;
                d[i] = (under & 0xFF000000u) | ((p & 0xFFFFFFu) + (rb | g));
            }
        }
    }
}

namespace {

// The reduction by the smallest power of two from 2 on that brings both
// sides to kPreviewSide or below.
void HalvedSize(int64_t W, int64_t H, int64_t side, int32_t& width, int32_t& height)
{
    int64_t k = 2;
    while (std::max(W, H) > k * side) k *= 2;
    width = int32_t((W + k - 1) / k);
    height = int32_t((H + k - 1) / k);
}

// Runs make(0) .. make(count - 1), side by side on the cores when
// `parallel` says the work is worth it.
template <typename Make>
void RunSplit(size_t count, bool parallel, Make&& make)
{
    const size_t cores = std::max(1u, std::thread::hardware_concurrency());
    const size_t workers = parallel ? std::min<size_t>({count, cores, 8}) : 1;
    if (workers <= 1) {
        for (size_t i = 0; i < count; ++i) make(i);
        return;
    }
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < count; i = next++) make(i);
    };
    std::vector<std::thread> threads;
    for (size_t i = 1; i < workers; ++i) threads.emplace_back(work);
    work();
    for (std::thread& t : threads) t.join();
}

} // namespace

bool ReducedFrameCache::Stepped(const Raster& src) const
{
    return schedule_ && int64_t{src.GetWidth()} * src.GetHeight() >= kStepPixels;
}

void ReducedFrameCache::Ask()
{
    if (!schedule_ || asked_) return;
    asked_ = true;
    schedule_();
}

void ReducedFrameCache::Clear()
{
    tiles_.clear();
    edited_ = true;
    // Rows reduced so far read the old pixels: the reduction starts again,
    // the last one staying in view until it is done.
    if (reduced_.height > 0) stale_ = true;
    building_ = Reduction{};
}

void ReducedFrameCache::Reset()
{
    tiles_.clear();
    key_ = Key{};
    drawn_ = nullptr;
    drawnBits_ = nullptr;
    drawnWidth_ = drawnHeight_ = 0;
    edited_ = false;
    reduced_ = Reduction{};
    building_ = Reduction{};
    stale_ = false;
    changed_.clear();
}

void ReducedFrameCache::Follow(const Raster& src)
{
    const int64_t W = src.GetWidth(), H = src.GetHeight();
    const bool same = &src == drawn_ && src.GetBits() == drawnBits_;
    const bool sameSize = W == drawnWidth_ && H == drawnHeight_;
    // Another frame, or pixels that moved with no edit reported (an edit
    // moves them when it takes its own copy of a frame an undo step
    // shares): nothing reduced belongs to what is drawn now.
    if (!sameSize || (!same && !edited_)) {
        reduced_ = Reduction{};
        building_ = Reduction{};
        stale_ = false;
        changed_.clear();
        tiles_.clear();
    }
    drawn_ = &src;
    drawnBits_ = src.GetBits();
    drawnWidth_ = W;
    drawnHeight_ = H;
    edited_ = false;
    if (!changed_.empty()) RedoChanged(src);
}

void ReducedFrameCache::RedoChanged(const Raster& src)
{
    const int64_t W = src.GetWidth(), H = src.GetHeight();
    for (const RasterRect& rect : changed_) {
        for (Reduction* r : {&reduced_, &building_}) {
            if (r->height <= 0 || r->sourceWidth != W || r->sourceHeight != H) continue;
            // The reduced pixels whose area meets the rectangle, one more
            // each side for the shares of its edge pixels.
            const int64_t l = std::max<int64_t>(0, int64_t{rect.left} * r->width / W - 1);
            const int64_t t = std::max<int64_t>(0, int64_t{rect.top} * r->height / H - 1);
            const int64_t rr = std::min<int64_t>(r->width, int64_t{rect.right} * r->width / W + 2);
            const int64_t b = std::min<int64_t>(r->rowsMade, int64_t{rect.bottom} * r->height / H + 2);
            if (rr <= l || b <= t) continue;
            ReduceByArea(src, r->width, r->height, RasterRect{int32_t(l), int32_t(t), int32_t(rr), int32_t(b)},
                         r->pixels.get() + t * r->width + l, r->width);
        }
    }
    changed_.clear();
}

void ReducedFrameCache::StartReduction(const Raster& src)
{
    Reduction r;
    r.sourceWidth = src.GetWidth();
    r.sourceHeight = src.GetHeight();
    HalvedSize(r.sourceWidth, r.sourceHeight, kPreviewSide, r.width, r.height);
    r.pixels.reset(new uint32_t[size_t(r.width) * size_t(r.height)]);
    building_ = std::move(r);
    Ask();
}

bool ReducedFrameCache::Continue(const Raster* shown)
{
    asked_ = false;
    if (building_.height <= 0) return false;
    if (!shown || !shown->IsValid()) {
        building_ = Reduction{};
        return false;
    }
    const Raster& src = *shown;
    Follow(src);
    Reduction& r = building_;
    if (r.height <= 0 || r.sourceWidth != src.GetWidth() || r.sourceHeight != src.GetHeight()) return false;
    // About kStepBudget source pixels a step, on this thread alone: on a
    // busy machine waiting for a helper to get a core could hold it longer
    // than the step itself.
    const int64_t perRow = std::max<int64_t>(1, r.sourceWidth * ((r.sourceHeight + r.height - 1) / r.height));
    const int32_t rows = int32_t(std::clamp<int64_t>(kStepBudget / perRow, 1, r.height - r.rowsMade));
    const int32_t first = r.rowsMade;
    ReduceByArea(src, r.width, r.height, RasterRect{0, first, r.width, first + rows},
                 r.pixels.get() + int64_t{first} * r.width, r.width);
    r.rowsMade = first + rows;
    if (r.rowsMade < r.height) {
        Ask();
        return false;
    }
    reduced_ = std::move(building_);
    building_ = Reduction{};
    stale_ = false;
    tiles_.clear();
    return true;
}

void ReducedFrameCache::Invalidate(const RasterRect& rect)
{
    edited_ = true;
    if (reduced_.height > 0 || building_.height > 0) changed_.push_back(rect);
    if (tiles_.empty() || key_.sourceWidth <= 0 || key_.sourceHeight <= 0) return;
    // The reduced pixels whose area meets the rectangle, one more each side
    // for the shares of its edge pixels.
    const int64_t l = int64_t{rect.left} * key_.width / key_.sourceWidth - 1;
    const int64_t t = int64_t{rect.top} * key_.height / key_.sourceHeight - 1;
    const int64_t r = int64_t{rect.right} * key_.width / key_.sourceWidth + 1;
    const int64_t b = int64_t{rect.bottom} * key_.height / key_.sourceHeight + 1;
    std::erase_if(tiles_, [&](const auto& entry) {
        const int64_t col = int64_t(entry.first & 0xFFFFFFFFu), row = int64_t(entry.first >> 32);
        return col * kTile < r && (col + 1) * kTile > l && row * kTile < b && (row + 1) * kTile > t;
    });
}

void ReducedFrameCache::Draw(const Raster& src, int32_t width, int32_t height, PaintTarget& target, int64_t x,
                             int64_t y, const uint32_t* backgrounds)
{
    if (!src.IsValid() || !src.IsEnabled() || width <= 0 || height <= 0) return;
    Follow(src);
    const Key key{&src, src.GetBits(), int64_t{src.GetWidth()}, int64_t{src.GetHeight()}, width, height};
    if (!(key == key_)) {
        tiles_.clear();
        key_ = key;
    }
    const Box clip = ClipOf(target);
    const int64_t l = std::max(x, clip.left) - x, t = std::max(y, clip.top) - y;
    const int64_t r = std::min(x + width, clip.right) - x, b = std::min(y + height, clip.bottom) - y;
    if (r <= l || b <= t) return;
    // A big picture at a zoom its halved reduction covers is reduced from
    // that; while there is none yet it shows sampled.
    bool fromReduction = false;
    if (Stepped(src)) {
        int32_t hw = 0, hh = 0;
        HalvedSize(key.sourceWidth, key.sourceHeight, kPreviewSide, hw, hh);
        fromReduction = width <= hw && height <= hh;
        if (fromReduction && (reduced_.height <= 0 || stale_) && building_.height <= 0) StartReduction(src);
        if (fromReduction && reduced_.height <= 0) {
            DrawScaled(src, target, x, y, width, height, backgrounds);
            return;
        }
    }
    const int64_t c0 = l / kTile, c1 = (r - 1) / kTile, r0 = t / kTile, r1 = (b - 1) / kTile;
    // Tiles out of sight go once the cache holds more than a large screen's.
    if (tiles_.size() > kMaxTiles) {
        std::erase_if(tiles_, [&](const auto& entry) {
            const int64_t col = int64_t(entry.first & 0xFFFFFFFFu), row = int64_t(entry.first >> 32);
            return col < c0 || col > c1 || row < r0 || row > r1;
        });
    }
    // The tiles not made yet are made first, side by side on the cores when
    // they read many pixels (a photo fitted to the window).
    struct Missing {
        uint64_t id;
        RasterRect area;
        std::vector<uint32_t> pixels;
    };
    std::vector<Missing> missing;
    const int64_t readWidth = fromReduction ? reduced_.width : key.sourceWidth;
    const int64_t readHeight = fromReduction ? reduced_.height : key.sourceHeight;
    int64_t readPixels = 0;
    for (int64_t row = r0; row <= r1; ++row) {
        for (int64_t col = c0; col <= c1; ++col) {
            const uint64_t id = uint64_t(row) << 32 | uint64_t(col);
            if (tiles_.count(id)) continue;
            const RasterRect area{int32_t(col * kTile), int32_t(row * kTile),
                                  int32_t(std::min<int64_t>((col + 1) * kTile, width)),
                                  int32_t(std::min<int64_t>((row + 1) * kTile, height))};
            missing.push_back({id, area, {}});
            readPixels += int64_t(area.right - area.left) * (area.bottom - area.top) * readWidth / width * readHeight /
                          height;
        }
    }
    const Reduction& from = reduced_;
    RunSplit(missing.size(), readPixels >= kParallelPixels, [&](size_t i) {
        Missing& m = missing[i];
        const int32_t tw = m.area.right - m.area.left, th = m.area.bottom - m.area.top;
        m.pixels.resize(size_t(tw) * size_t(th));
        if (fromReduction)
            ReducePremultiplied(from.pixels.get(), from.width, from.width, from.height, width, height, m.area,
                                m.pixels.data(), tw);
        else
            ReduceByArea(src, width, height, m.area, m.pixels.data(), tw);
    });
    for (Missing& m : missing) tiles_.emplace(m.id, std::move(m.pixels));
    for (int64_t row = r0; row <= r1; ++row) {
        for (int64_t col = c0; col <= c1; ++col) {
            const auto found = tiles_.find(uint64_t(row) << 32 | uint64_t(col));
            if (found == tiles_.end()) continue;
            const int32_t tw = int32_t(std::min<int64_t>(kTile, width - col * kTile));
            const int32_t th = int32_t(std::min<int64_t>(kTile, height - row * kTile));
            DrawPremultiplied(found->second.data(), tw, tw, th, target, x + col * kTile, y + row * kTile);
        }
    }
}

} // namespace vex
