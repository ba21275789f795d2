// Rotation by any angle, cropping, canvas expansion, placing one image on
// another, shearing and borders. Each builds its result beside the source and
// moves it in only when complete, so escape or a failed allocation leaves the
// image as it was.

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/Limits.h"
#include "image/Raster.h"
#include "processing/Geometry.h"
#include "processing/ProcessingCommon.h"

namespace vex {
using proc::MakeLike;
using proc::Percent;

namespace {

// How rotation moves one pixel from the source to the result: 24-bit colours
// and 8-bit indexes by their bytes, other depths through the pixel calls.
enum class RotateKind { Bytes3, Bytes1, Calls };

// First index in [0, n] where a predicate that is false and then true over
// [0, n) turns true, searched from a guess: neighbouring rows have their
// edges close together, so each row costs a few evaluations.
template <class Pred>
int64_t Turn(int64_t guess, int64_t n, Pred pred)
{
    int64_t i = std::clamp<int64_t>(guess, 0, n);
    if (i == n || pred(i)) {
        while (i > 0 && pred(i - 1)) --i;
    } else {
        while (i < n && !pred(i)) ++i;
    }
    return i;
}

// Source position of each result pixel: x * cosA + y * sinA - 0.5 and
// y * cosA - x * sinA - 0.5 truncated, each product computed once per column
// or row and summed in the same order, so positions match pixel by pixel.
// Both are monotonic along a row (rounding keeps the order of exact values),
// so the pixels inside the source form one run between two edges.
//
// A result row reads the source along a slanted line crossing thousands of
// source rows, each on its own memory page; the next result row reads beside
// it. So the runs of a band of result rows are copied a block of columns at a
// time: the source they read stays in the cache and the address translations
// in their buffer.
template <RotateKind kind, bool withAlpha>
bool RotateRows(Raster& src, Raster& out, int64_t minX, int64_t minY, double cosA, double sinA)
{
    constexpr int64_t kBand = 32;
    const int64_t newW = out.GetWidth(), newH = out.GetHeight();
    const int64_t w = src.GetWidth(), h = src.GetHeight();
    // A source that stays in the cache anyway is read a whole row at a time.
    const int64_t block = int64_t{src.GetEffWidth()} * h > (int64_t{1} << 20) ? 128 : newW;
    std::vector<double> colCos(static_cast<size_t>(newW)), colSin(static_cast<size_t>(newW));
    for (int64_t i = 0; i < newW; ++i) {
        colCos[i] = static_cast<double>(minX + i) * cosA;
        colSin[i] = static_cast<double>(minX + i) * sinA;
    }
    // What the pixel calls give outside the source: a constant.
    const uint8_t outsideIndex = src.GetPixelIndex(-1, -1);
    const RgbQuad outside = src.GetPixelColor(-1, -1);
    const uint8_t* srcAlpha = src.AlphaGetPointer();
    uint8_t* outAlpha = out.AlphaGetPointer();
    const uint8_t* bits = src.GetBits();
    const int64_t stride = src.GetEffWidth();
    const bool paletted = src.GetNumColors() != 0;
    const bool sxRises = cosA >= 0, syRises = sinA <= 0;
    int64_t edge[4] = {0, newW, 0, newW};
    // Per row of the band: its run and its two row products.
    int64_t runFirst[kBand], runEnd[kBand];
    double bandSin[kBand], bandCos[kBand];
    for (int64_t top = 0; top < newH; top += kBand) {
        const int64_t rows = std::min(kBand, newH - top);
        for (int64_t r = 0; r < rows; ++r) {
            const int64_t dy = top + r;
            src.SetProgress(Percent(dy, newH));
            if (src.GetEscape()) return false;
            const auto y = static_cast<double>(minY + dy);
            const double rowSin = y * sinA, rowCos = y * cosA;
            auto sxAt = [&](int64_t i) { return static_cast<int64_t>(colCos[i] + rowSin - 0.5); };
            auto syAt = [&](int64_t i) { return static_cast<int64_t>(rowCos - colSin[i] - 0.5); };
            // Where each coordinate enters and leaves [0, side).
            edge[0] = Turn(edge[0], newW, [&](int64_t i) { return sxRises ? sxAt(i) >= 0 : sxAt(i) < w; });
            edge[1] = Turn(edge[1], newW, [&](int64_t i) { return sxRises ? sxAt(i) >= w : sxAt(i) < 0; });
            edge[2] = Turn(edge[2], newW, [&](int64_t i) { return syRises ? syAt(i) >= 0 : syAt(i) < h; });
            edge[3] = Turn(edge[3], newW, [&](int64_t i) { return syRises ? syAt(i) >= h : syAt(i) < 0; });
            const int64_t first = std::max(edge[0], edge[2]);
            const int64_t end = std::max(first, std::min(edge[1], edge[3]));
            runFirst[r] = first, runEnd[r] = end;
            bandSin[r] = rowSin, bandCos[r] = rowCos;

            uint8_t* d = out.GetBits(static_cast<uint32_t>(dy));
            // Outside the run: the constant outside value. A new image starts
            // cleared, so zero bytes and the alpha plane (outside gives 0) are
            // already in place.
            auto fill = [&](int64_t from, int64_t to) {
                if (kind == RotateKind::Bytes3 && outside.blue == outside.green && outside.blue == outside.red) {
                    if (outside.blue != 0)
                        std::memset(d + 3 * from, outside.blue, static_cast<size_t>(3 * (to - from)));
                    return;
                }
                for (int64_t i = from; i < to; ++i) {
                    if constexpr (kind == RotateKind::Bytes3) {
                        d[3 * i] = outside.blue, d[3 * i + 1] = outside.green, d[3 * i + 2] = outside.red;
                    } else if constexpr (kind == RotateKind::Bytes1) {
                        d[i] = outsideIndex;
                    } else if (paletted) {
                        out.SetPixelIndex(i, dy, outsideIndex);
                    } else {
                        out.SetPixelColor(i, dy, outside);
                    }
                }
            };
            fill(0, first);
            fill(end, newW);
        }
        int64_t bandFirst = newW, bandEnd = 0;
        for (int64_t r = 0; r < rows; ++r)
            if (runFirst[r] < runEnd[r]) bandFirst = std::min(bandFirst, runFirst[r]), bandEnd = std::max(bandEnd, runEnd[r]);
        for (int64_t left = bandFirst; left < bandEnd; left += block)
            for (int64_t r = 0; r < rows; ++r) {
                const int64_t from = std::max(left, runFirst[r]), to = std::min(left + block, runEnd[r]);
                if (from >= to) continue;
                const int64_t dy = top + r;
                const double rowSin = bandSin[r], rowCos = bandCos[r];
                uint8_t* d = out.GetBits(static_cast<uint32_t>(dy));
                auto copy = [&](int64_t i) {
                    const auto sx = static_cast<int64_t>(colCos[i] + rowSin - 0.5);
                    const auto sy = static_cast<int64_t>(rowCos - colSin[i] - 0.5);
                    if constexpr (kind == RotateKind::Bytes3) {
                        const uint8_t* p = bits + sy * stride + 3 * sx;
                        std::memcpy(d + 3 * i, p, 2);
                        d[3 * i + 2] = p[2];
                    } else if constexpr (kind == RotateKind::Bytes1) {
                        d[i] = bits[sy * stride + sx];
                    } else if (paletted) {
                        out.SetPixelIndex(i, dy, src.GetPixelIndex(sx, sy));
                    } else {
                        out.SetPixelColor(i, dy, src.GetPixelColor(sx, sy));
                    }
                    if constexpr (withAlpha) outAlpha[dy * newW + i] = srcAlpha[sy * w + sx];
                };
                // Four pixels a step: less loop work per pixel.
                int64_t i = from;
                for (; i + 4 <= to; i += 4) copy(i), copy(i + 1), copy(i + 2), copy(i + 3);
                for (; i < to; ++i) copy(i);
            }
    }
    return true;
}

// A turned picture's blank corners keep the zeros a new block reads as. In
// small pages, those no run reaches are never touched, costing neither time
// nor memory; the large pages a big block asks for would be touched whole.
// Blocks under 8 MiB ask for none.
void KeepSmallPages(const uint8_t* block, uint64_t bytes)
{
    constexpr uintptr_t kPage = 4096;
    if (bytes < (uint64_t{8} << 20)) return;
    const auto start = reinterpret_cast<uintptr_t>(block);
    const uintptr_t begin = (start + kPage - 1) & ~(kPage - 1), end = (start + bytes) & ~(kPage - 1);
    if (block && end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_NOHUGEPAGE);
}

} // namespace

bool Rotate(Raster& img, float angle, Raster* destination)
{
    if (!img.IsValid() || !std::isfinite(angle)) return false;
    const double a = -static_cast<double>(angle) * std::acos(0.0) / 90;
    const double cosA = std::cos(a), sinA = std::sin(a);
    const double w = img.GetWidth(), h = img.GetHeight();

    // Corners (0,0), (W,0), (0,H) and (W-1,H); the first maps to itself.
    const double px[3] = {w, 0, w - 1}, py[3] = {0, h, h};
    int64_t minX = 0, maxX = 0, minY = 0, maxY = 0;
    for (int i = 0; i < 3; ++i) {
        const auto x = static_cast<int64_t>(std::floor(px[i] * cosA - py[i] * sinA));
        const auto y = static_cast<int64_t>(std::floor(px[i] * sinA + py[i] * cosA));
        minX = std::min(minX, x), maxX = std::max(maxX, x);
        minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const int64_t newW = maxX + 2 - minX, newH = maxY + 2 - minY;
    if (!SideInRange(newW) || !SideInRange(newH)) return false;

    Raster out;
    if (!MakeLike(img, out, static_cast<uint32_t>(newW), static_cast<uint32_t>(newH), true)) return false;
    KeepSmallPages(out.GetDIB(), out.GetSize());
    KeepSmallPages(out.AlphaGetPointer(), uint64_t{out.GetWidth()} * out.GetHeight());
    const bool paletted = img.GetNumColors() != 0;
    const bool alpha = img.AlphaIsValid();
    bool done = false;
    if (!paletted && img.GetBpp() == 24)
        done = alpha ? RotateRows<RotateKind::Bytes3, true>(img, out, minX, minY, cosA, sinA)
                     : RotateRows<RotateKind::Bytes3, false>(img, out, minX, minY, cosA, sinA);
    else if (paletted && img.GetBpp() == 8)
        done = alpha ? RotateRows<RotateKind::Bytes1, true>(img, out, minX, minY, cosA, sinA)
                     : RotateRows<RotateKind::Bytes1, false>(img, out, minX, minY, cosA, sinA);
    else
        done = alpha ? RotateRows<RotateKind::Calls, true>(img, out, minX, minY, cosA, sinA)
                     : RotateRows<RotateKind::Calls, false>(img, out, minX, minY, cosA, sinA);
    if (!done) return false;
    (destination ? *destination : img).Transfer(out);
    return true;
}

bool Crop(Raster& img, int32_t left, int32_t top, int32_t right, int32_t bottom, Raster* destination)
{
    if (!img.IsValid()) return false;
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    int64_t startX = std::clamp<int64_t>(left, 0, w), endX = std::clamp<int64_t>(right, 0, w);
    // top and bottom count from the top edge; stored rows from the bottom.
    int64_t startY = h - std::clamp<int64_t>(top, 0, h), endY = h - std::clamp<int64_t>(bottom, 0, h);
    if (startX == endX || startY == endY) return false;
    if (startX > endX) std::swap(startX, endX);
    if (startY > endY) std::swap(startY, endY);

    Raster out(img.GetType());
    if (!out.Create(static_cast<uint32_t>(endX - startX), static_cast<uint32_t>(endY - startY), img.GetBpp(),
                    img.GetType()))
        return false;
    if (img.GetNumColors()) out.SetPalette(img.GetPalette(), img.GetNumColors());
    out.SetClrImportant(img.GetClrImportant());
    out.SetTransIndex(img.GetTransIndex());
    out.SetTransColor(img.GetStoredTransColor());
    if (img.AlphaIsValid() && !out.AlphaCreate()) return false;

    const uint32_t bpp = img.GetBpp();
    for (int64_t y = startY; y < endY; ++y) {
        img.SetProgress(Percent(y, endY));
        if (img.GetEscape()) return false;
        const int64_t oy = y - startY;
        if (bpp == 8 || bpp == 24) {
            const uint32_t bytes = bpp / 8;
            std::memcpy(out.GetBits(static_cast<uint32_t>(oy)), img.GetBits(static_cast<uint32_t>(y)) + startX * bytes,
                        static_cast<size_t>((endX - startX) * bytes));
        } else {
            for (int64_t x = startX; x < endX; ++x) out.SetPixelIndex(x - startX, oy, img.GetPixelIndex(x, y));
        }
        if (img.AlphaIsValid())
            for (int64_t x = startX; x < endX; ++x) out.AlphaSet(x - startX, oy, img.AlphaGet(x, y));
    }
    (destination ? *destination : img).Transfer(out);
    return true;
}

bool ExpandCanvas(Raster& img, int32_t newWidth, int32_t newHeight, RgbQuad fill, uint8_t fillAlpha, uint8_t fillIndex)
{
    if (!img.IsValid()) return false;
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    if (newWidth == w && newHeight == h) return true;
    if (newWidth < w || newHeight < h || !SideInRange(newWidth) || !SideInRange(newHeight)) return false;

    Raster out;
    if (!MakeLike(img, out, static_cast<uint32_t>(newWidth), static_cast<uint32_t>(newHeight), true)) return false;
    const int64_t dx = (newWidth - w) / 2, dy = (newHeight - h) / 2;
    const bool paletted = img.GetNumColors() != 0;
    const int64_t total = int64_t{newWidth} * newHeight;
    for (int64_t g = 0; g < newHeight; ++g) {
        img.SetProgress(Percent(g * newWidth, total));
        if (img.GetEscape()) return false;
        for (int64_t f = 0; f < newWidth; ++f) {
            const int64_t sx = f - dx, sy = g - dy;
            if (sx < 0 || sy < 0 || sx >= w || sy >= h) {
                if (paletted) out.SetPixelIndex(f, g, fillIndex);
                else out.SetPixelColor(f, g, fill);
                out.AlphaSet(f, g, fillAlpha);
            } else {
                if (paletted) out.SetPixelIndex(f, g, img.GetPixelIndex(sx, sy));
                else out.SetPixelColor(f, g, img.GetPixelColor(sx, sy));
                out.AlphaSet(f, g, img.AlphaGet(sx, sy));
            }
        }
    }
    img.Transfer(out);
    return true;
}

bool Mix(Raster& img, const Raster& source, int32_t offX, int32_t offY)
{
    if (!img.IsValid() || !source.IsValid()) return false;
    Raster work;
    if (!proc::WorkingCopy(img, work)) return false;
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    const int64_t colsExcl = std::min<int64_t>(w, int64_t{source.GetWidth()} - offX);
    const int64_t rowsExcl = std::min<int64_t>(h, int64_t{source.GetHeight()} - offY);
    const bool keyed = img.GetTransIndex() != -1;
    const RgbQuad key = img.GetTransColor();
    for (int64_t y = 0; y < rowsExcl; ++y) {
        img.SetProgress(Percent(y, h));
        if (img.GetEscape()) return false;
        for (int64_t x = 0; x < colsExcl; ++x) {
            if (!img.SelectionIsInside(x, y) || !source.SelectionIsInside(x + offX, y + offY)) continue;
            const RgbQuad mine = img.GetPixelColor(x, y);
            const RgbQuad theirs =
                source.IsTransparent(x + offX, y + offY) ? mine : source.GetPixelColor(x + offX, y + offY);
            work.SetPixelColor(x, y, keyed && theirs == key ? mine : theirs);
        }
    }
    img.Transfer(work);
    return true;
}

bool Shear(Raster& img, int32_t vertical, int32_t horizontal, RgbQuad fill)
{
    if (!img.IsValid()) return false;
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    const int64_t n = w + std::abs(int64_t{horizontal});
    const int64_t m = h + std::abs(int64_t{vertical});
    if (!SideInRange(n) || !SideInRange(m)) return false;
    Raster work;
    work.CopyInfo(img);
    if (!work.Create(static_cast<uint32_t>(n), static_cast<uint32_t>(m), img.GetBpp(), img.GetType())) return false;
    if (img.GetNumColors()) work.SetPalette(img.GetPalette(), img.GetNumColors());
    // The alpha of the source travels with its pixels; the fill is opaque.
    const bool alpha = img.AlphaIsValid();
    if (alpha && !work.AlphaCreate()) return false;
    for (int64_t j = 0; j < m; ++j)
        for (int64_t i = 0; i < n; ++i) work.SetPixelColor(i, j, fill);
    if (alpha) work.AlphaSet(uint8_t{255});
    for (int64_t i = 0; i < n; ++i) {
        img.SetProgress(Percent(i, n));
        if (img.GetEscape()) return false;
        double dv = 0.0;
        if (vertical > 0) dv = double(i) * vertical / double(n);
        else if (vertical < 0) dv = double(n - i) * -double(vertical) / double(n);
        for (int64_t j = 0; j < m; ++j) {
            double dh = 0.0;
            if (horizontal < 0) dh = -double(horizontal) * double(j) / double(m);
            else if (horizontal > 0) dh = double(m - j) * horizontal / double(m);
            const auto sx = static_cast<int64_t>(std::trunc(double(i) - dh));
            if (sx < 0 || sx >= w) continue;
            const auto sy = static_cast<int64_t>(std::trunc(double(j) - dv));
            if (sy < 0 || sy >= h) continue;
            work.SetPixelColor(n - 1 - i, j, img.GetPixelColor(w - 1 - sx, sy));
            if (alpha) work.AlphaSet(n - 1 - i, j, img.AlphaGet(w - 1 - sx, sy));
        }
    }
    img.Transfer(work);
    return true;
}

bool AddBorder(Raster& img, int32_t top, int32_t left, int32_t bottom, int32_t right, RgbQuad fill)
{
    if (!img.IsValid() || top < 0 || left < 0 || bottom < 0 || right < 0) return false;
    const uint32_t bpp = img.GetBpp();
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    const int64_t nw = w + left + right, nh = h + top + bottom;
    if (!SideInRange(nw) || !SideInRange(nh)) return false;
    Raster work;
    work.CopyInfo(img);
    if (!work.Create(static_cast<uint32_t>(nw), static_cast<uint32_t>(nh), 24, img.GetType())) return false;
    for (int64_t y = 0; y < nh; ++y)
        for (int64_t x = 0; x < nw; ++x) work.SetPixelColor(x, y, fill);
    // This image decides what is transparent: its key colour, not the new
    // image's, so opaque pixels that happen to match some stale key stay.
    const bool keyed = img.GetTransIndex() != -1;
    const RgbQuad key = img.GetTransColor();
    auto sameRgb = [](RgbQuad a, RgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
    for (int64_t y = 0; y < h; ++y) {
        img.SetProgress(Percent(y, h));
        if (img.GetEscape()) return false;
        for (int64_t x = 0; x < w; ++x) {
            if (img.IsTransparent(x, y)) continue;
            const RgbQuad c = img.GetPixelColor(x, y);
            if (keyed && sameRgb(c, key)) continue;
            work.SetPixelColor(x + left, y + bottom, c);
        }
    }
    if (bpp < 24) {
        if (!work.DecreaseBpp(bpp, false)) return false;
        if (!work.AlphaPaletteIsValid()) work.AlphaPaletteEnable(false);
        // The key moves to the entry nearest its colour in the new palette.
        if (keyed) work.SetTransIndex(work.GetNearestIndex(key));
    }
    img.Transfer(work);
    return true;
}

} // namespace vex
