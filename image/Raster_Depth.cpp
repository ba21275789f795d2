#include <algorithm>
#include <bit>
#include <cstring>
#include <vector>

#include "image/DepthChange.h"
#include "image/NearestIndex.h"
#include "image/Raster.h"

namespace vex {

namespace {

// One share of a pixel's error, truncated toward zero and clamped to a byte.
uint8_t AddError(uint8_t v, int err, int weight)
{
    return static_cast<uint8_t>(std::clamp(v + err * weight / 16, 0, 255));
}

// Blue, green and red of one pixel in the first three lanes, the same
// arithmetic as AddError lane by lane (every value fits 16 bits).
using Lanes = int16_t __attribute__((vector_size(8)));

Lanes AddErrors(Lanes v, Lanes err, int16_t weight)
{
    const Lanes sum = v + err * weight / 16;
    const Lanes zero = {}, top = zero + 255;
    const Lanes low = sum < zero ? zero : sum;
    return low > top ? top : low;
}

// Error diffusion over the rows of a 24 bpp source into the indices of out,
// the source left as it was. Rows go in bands, each row of a band two pixels
// behind the one before it: every byte still gets its shares in the order of
// a row-by-row walk (the row above is always done with a pixel's three upper
// neighbours before the pixel to its left passes its share on), while the
// rows' searches no longer wait on each other.
bool DiffuseRows(Raster& source, Raster& out, NearestIndex& nearest)
{
    constexpr uint32_t kBand = 4;
    const uint32_t w = source.GetWidth(), h = source.GetHeight();
    const RgbQuad* palette = out.GetPalette();
    const bool bytes = out.GetBpp() == 8;
    // The entries as lanes, ready to subtract.
    Lanes entry[256] = {};
    for (uint32_t i = 0; i < out.GetNumColors(); ++i) entry[i] = Lanes{palette[i].blue, palette[i].green, palette[i].red};
    // One buffer per row of the band and one for the row below it, with a
    // spare pixel at each end so the edges need no test.
    std::vector<std::vector<Lanes>> rows(kBand + 1, std::vector<Lanes>(size_t{w} + 2));
    auto load = [&source, w](uint32_t y, std::vector<Lanes>& into) {
        const uint8_t* s = source.GetBits(y);
        for (uint32_t x = 0; x < w; ++x, s += 3) into[x + 1] = Lanes{s[0], s[1], s[2]};
    };
    if (h) load(0, rows[0]);
    for (uint32_t top = 0; top < h; top += kBand) {
        const uint32_t band = std::min(kBand, h - top);
        for (uint32_t j = 0; j < band; ++j) {
            source.SetProgress(static_cast<int>(uint64_t{top + j} * 100 / h));
            if (source.GetEscape()) return false;
        }
        for (uint32_t j = 1; j <= band; ++j)
            if (top + j < h) load(top + j, rows[j]); // the last row spreads into a buffer nobody reads
        uint8_t* indices[kBand] = {};
        for (uint32_t j = 0; j < band && bytes; ++j) indices[j] = out.GetBits(top + j);
        Lanes* start[kBand + 1] = {};
        for (uint32_t j = 0; j <= band; ++j) start[j] = rows[j].data() + 1;
        for (uint32_t t = 0; t < w + 2 * (band - 1); ++t) {
            // The rows at work at step t: x = t - 2j lies in [0, w).
            const uint32_t firstRow = t >= w ? (t - w) / 2 + 1 : 0, lastRow = std::min(band - 1, t / 2);
            for (uint32_t j = firstRow; j <= lastRow; ++j) {
                const uint32_t x = t - 2 * j;
                Lanes* here = start[j] + x;
                Lanes* below = start[j + 1] + x;
                const Lanes c = *here;
#if defined(__SSE2__)
                const uint8_t index = nearest.FindLanes(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(here)));
#else
                const uint8_t index = nearest.Find(RgbQuad{uint8_t(c[0]), uint8_t(c[1]), uint8_t(c[2]), 0});
#endif
                if (bytes) indices[j][x] = index;
                else out.SetPixelIndex(x, top + j, index);
                const Lanes e = c - entry[index];
                here[1] = AddErrors(here[1], e, 7);
                below[-1] = AddErrors(below[-1], e, 2);
                below[0] = AddErrors(below[0], e, 4);
                below[1] = AddErrors(below[1], e, 1);
            }
        }
        rows[0].swap(rows[band]);
    }
    return true;
}

} // namespace

bool Raster::IncreaseBpp(uint32_t bpp)
{
    if (!block_ || (bpp != 4 && bpp != 8 && bpp != 24)) return false;
    if (bpp == head_.bitCount) return true;
    if (head_.bitCount > bpp) return false;

    Raster tmp;
    tmp.CopyInfo(*this);
    tmp.head_.xPelsPerMeter = head_.xPelsPerMeter;
    tmp.head_.yPelsPerMeter = head_.yPelsPerMeter;
    if (!tmp.Create(GetWidth(), GetHeight(), bpp, info_.type)) {
        SetLastError(tmp.GetLastError());
        return false;
    }
    const uint32_t w = GetWidth(), h = GetHeight();
    if (bpp == 4 || bpp == 8) {
        tmp.SetPalette(GetPalette(), head_.clrUsed);
        tmp.SelectionCopy(*this);
        tmp.AlphaCopy(*this);
        for (uint32_t y = 0; y < h; ++y) {
            if (GetEscape()) return false;
            for (uint32_t x = 0; x < w; ++x) tmp.SetPixelIndex(x, y, GetPixelIndex(x, y));
        }
    } else {
        if (info_.transIndex >= 0) tmp.info_.transColor = GetPaletteColor(static_cast<uint8_t>(info_.transIndex));
        tmp.SelectionCopy(*this);
        tmp.AlphaCopy(*this);
        if (AlphaPaletteIsValid() && !tmp.AlphaIsValid()) tmp.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y) {
            if (GetEscape()) return false;
            for (uint32_t x = 0; x < w; ++x) tmp.SetPixelColor(x, y, GetPixelColor(x, y), true);
        }
    }
    Transfer(tmp);
    return true;
}

bool Raster::DecreaseBpp(uint32_t bpp, bool errorDiffusion, const RgbQuad* palette, uint32_t clrImportant)
{
    if (!block_) return false;
    if (head_.bitCount < bpp) return false;
    if (head_.bitCount == bpp &&
        (clrImportant == 0 || (head_.clrImportant != 0 && head_.clrImportant < clrImportant)))
        return true;
    if (bpp != 1 && bpp != 4 && bpp != 8) return false;

    const uint32_t w = GetWidth(), h = GetHeight();
    Raster tmp;
    tmp.CopyInfo(*this);
    tmp.head_.xPelsPerMeter = head_.xPelsPerMeter;
    tmp.head_.yPelsPerMeter = head_.yPelsPerMeter;
    if (!tmp.Create(w, h, bpp, info_.type)) {
        SetLastError(tmp.GetLastError());
        return false;
    }
    if (clrImportant) tmp.SetClrImportant(clrImportant);
    tmp.SelectionCopy(*this);
    tmp.AlphaCopy(*this);

    if (palette) {
        tmp.SetPalette(palette, tmp.head_.clrUsed);
    } else if (bpp == 1) {
        tmp.SetPaletteColor(0, 0, 0, 0);
        tmp.SetPaletteColor(1, 255, 255, 255);
    } else {
        tmp.SetStdPalette();
    }

    // The target palette is fixed from here on, so one search structure
    // answers every pixel exactly as the image's own nearest-index search would.
    const RgbQuad* tmpPalette = tmp.GetPalette();
    const uint32_t searched = std::min(tmp.GetClrImportant() ? tmp.GetClrImportant() : tmp.GetNumColors(),
                                       tmp.GetNumColors());
    NearestIndex nearest(tmpPalette, searched, uint64_t{w} * h);

    if (!errorDiffusion) {
        for (uint32_t y = 0; y < h; ++y) {
            SetProgress(static_cast<int>(uint64_t{y} * 100 / h));
            if (GetEscape()) return false;
            for (uint32_t x = 0; x < w; ++x) tmp.SetPixelIndex(x, y, nearest.Find(GetPixelColor(x, y)));
        }
    } else if (GetBpp() == 24) {
        if (!DiffuseRows(*this, tmp, nearest)) return false;
    } else {
        {
            // The error is spread in a working copy so the source stays as it
            // was if the loop is cancelled.
            Raster work(*this, true, false, true);
            if (!work.IsValid()) {
                SetLastError(work.GetLastError());
                return false;
            }
            auto spread = [&work](int64_t x, int64_t y, const int e[3], int weight) {
                if (!work.IsInside(x, y)) return;
                RgbQuad c = work.GetPixelColor(x, y);
                c.blue = AddError(c.blue, e[0], weight);
                c.green = AddError(c.green, e[1], weight);
                c.red = AddError(c.red, e[2], weight);
                work.SetPixelColor(x, y, c);
            };
            for (uint32_t y = 0; y < h; ++y) {
                SetProgress(static_cast<int>(uint64_t{y} * 100 / h));
                if (GetEscape()) return false;
                for (uint32_t x = 0; x < w; ++x) {
                    const RgbQuad c = work.GetPixelColor(x, y);
                    const uint8_t index = nearest.Find(c);
                    tmp.SetPixelIndex(x, y, index);
                    const RgbQuad q = tmpPalette[index];
                    const int e[3] = {c.blue - q.blue, c.green - q.green, c.red - q.red};
                    spread(int64_t{x} + 1, y, e, 7);
                    spread(int64_t{x} - 1, int64_t{y} + 1, e, 2);
                    spread(x, int64_t{y} + 1, e, 4);
                    spread(int64_t{x} + 1, int64_t{y} + 1, e, 1);
                }
            }
        }
    }
    if (head_.bitCount == 1) {
        tmp.SetPaletteColor(0, 0, 0, 0);
        tmp.SetPaletteColor(1, 255, 255, 255);
    }
    Transfer(tmp);
    return true;
}

uint64_t Raster::BitfieldRowBytes(uint32_t width, uint32_t bpp)
{
    if (bpp == 16) return (uint64_t{width} + 1) / 2 * 4;
    if (bpp == 32) return uint64_t{width} * 4;
    return 0;
}

namespace {

// One channel of a bit-field pixel scaled to 8 bits. The shift comes from the
// mask's own lowest set bit, so a hostile mask never gives a negative shift.
struct FieldDecoder {
    uint32_t mask = 0;
    int low = 0;
    int bits = 0;

    explicit FieldDecoder(uint32_t m) : mask(m)
    {
        if (m) {
            low = std::countr_zero(m);
            bits = std::min(32 - low, std::popcount(m));
        }
    }
    uint8_t operator()(uint32_t w) const
    {
        if (!mask) return 0;
        uint32_t v = (w & mask) >> low;
        if (bits > 8) v >>= (bits - 8);
        else v <<= (8 - bits);
        return static_cast<uint8_t>(v);
    }
};

} // namespace

void Raster::Bitfield2RGB(const uint8_t* src, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                          uint32_t bpp)
{
    if (!block_ || !src || head_.bitCount != 24 || (bpp != 16 && bpp != 32)) return;
    const uint32_t w = GetWidth(), h = GetHeight();
    const uint64_t srcStride = BitfieldRowBytes(w, bpp);
    if (bpp == 16) {
        redMask &= 0xFFFF;
        greenMask &= 0xFFFF;
        blueMask &= 0xFFFF;
    }
    const FieldDecoder red(redMask), green(greenMask), blue(blueMask);
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = src + uint64_t{y} * srcStride;
        uint8_t* d = info_.pixels + uint64_t{y} * info_.stride;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t v = bpp == 16 ? uint32_t(s[2 * x] | (s[2 * x + 1] << 8))
                                         : uint32_t(s[4 * x]) | uint32_t(s[4 * x + 1]) << 8 |
                                               uint32_t(s[4 * x + 2]) << 16 | uint32_t(s[4 * x + 3]) << 24;
            d[3 * x] = blue(v);
            d[3 * x + 1] = green(v);
            d[3 * x + 2] = red(v);
        }
    }
}

} // namespace vex

// ---- depth changes that keep transparency ----

namespace vex {

namespace {

bool PaletteCarriesAlpha(const Raster& image)
{
    return image.GetNumColors() && image.IsAlphaPaletteEnabled() && image.AlphaPaletteIsValid();
}

uint8_t OpacityOf(const Raster& image, int64_t x, int64_t y, bool paletteAlpha)
{
    if (image.IsTransparent(x, y)) return 0;
    uint32_t a = image.AlphaIsValid() ? image.AlphaGet(x, y) : 255;
    if (paletteAlpha) a = a * image.GetPaletteColor(image.GetPixelIndex(x, y)).reserved / 255;
    return static_cast<uint8_t>(a);
}

uint8_t NearestOf(const RgbQuad* palette, uint32_t count, RgbQuad c)
{
    int64_t best = INT64_MAX;
    uint8_t index = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const int dr = palette[i].red - c.red, dg = palette[i].green - c.green, db = palette[i].blue - c.blue;
        const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        if (d < best) best = d, index = static_cast<uint8_t>(i);
    }
    return index;
}

// A colour no opaque pixel has, for a 24-bit key: magenta unless taken.
RgbQuad UnusedColour(const Raster& image, const std::vector<uint8_t>& opacity)
{
    std::vector<bool> used(size_t{1} << 15);
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            if (opacity[size_t{y} * w + x] < 128) continue;
            const RgbQuad c = image.GetPixelColor(x, y);
            used[size_t{c.red} >> 3 << 10 | size_t{c.green} >> 3 << 5 | c.blue >> 3] = true;
        }
    for (uint32_t i = 0; i < used.size(); ++i) {
        // From magenta on, so the usual choice comes first.
        const uint32_t cell = (i + (31u << 10 | 31u)) % uint32_t(used.size());
        if (!used[cell]) return MakeRgb(uint8_t(cell >> 10 << 3), uint8_t((cell >> 5 & 31) << 3), uint8_t((cell & 31) << 3));
    }
    return MakeRgb(255, 0, 255);
}

bool ToTrueColour(Raster& image, uint32_t bits, const std::vector<uint8_t>& opacity, bool anyClear)
{
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    Raster out;
    out.CopyInfo(image);
    if (!out.Create(w, h, 24, image.GetType())) {
        image.SetLastError(out.GetLastError());
        return false;
    }
    out.SelectionCopy(image);
    out.AlphaPaletteEnable(false);
    RgbQuad key{};
    const bool keyed = bits == 24 && (anyClear || image.GetTransIndex() != -1);
    if (keyed) key = image.GetTransIndex() != -1 ? image.GetTransColor() : UnusedColour(image, opacity);
    if (bits == 32 && !out.AlphaCreate()) return false;
    for (uint32_t y = 0; y < h; ++y) {
        image.SetProgress(static_cast<int>(uint64_t{y} * 100 / h));
        if (image.GetEscape()) return false;
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t a = opacity[size_t{y} * w + x];
            out.SetPixelColor(x, y, keyed && a < 128 ? key : image.GetPixelColor(x, y));
            if (bits == 32) out.AlphaSet(int64_t{x}, int64_t{y}, a);
        }
    }
    if (keyed) {
        out.SetTransIndex(image.GetTransIndex() != -1 ? image.GetTransIndex() : 0);
        out.SetTransColor(RgbQuad{key.blue, key.green, key.red, 0});
    } else {
        out.SetTransIndex(-1);
    }
    image.Transfer(out);
    return true;
}

bool ToPalette(Raster& image, uint32_t bits, bool errorDiffusion, const std::vector<uint8_t>& opacity, bool anyClear)
{
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    Raster out;
    out.CopyInfo(image);
    if (!out.Create(w, h, bits, image.GetType())) {
        image.SetLastError(out.GetLastError());
        return false;
    }
    out.SelectionCopy(image);
    out.AlphaPaletteEnable(false);
    if (bits == 1) {
        out.SetPaletteColor(0, 0, 0, 0);
        out.SetPaletteColor(1, 255, 255, 255);
    } else {
        out.SetStdPalette();
    }
    const RgbQuad* palette = out.GetPalette();
    const uint32_t count = out.GetNumColors();

    int32_t trans = -1;
    if (image.GetTransIndex() != -1) {
        // The key colour follows its colour into the new palette.
        trans = NearestOf(palette, count, image.GetTransColor());
    } else if (anyClear) {
        // Alpha alone: the entry the opaque pixels need least (the last of equals).
        std::vector<uint64_t> uses(count);
        NearestIndex all(palette, count, uint64_t{w} * h);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (opacity[size_t{y} * w + x] >= 128) ++uses[all.Find(image.GetPixelColor(x, y))];
        trans = int32_t(count) - 1;
        for (int32_t i = trans; i >= 0; --i)
            if (uses[size_t(i)] < uses[size_t(trans)]) trans = i;
    }
    // Opaque pixels search every entry but the transparent one.
    std::vector<RgbQuad> opaque;
    std::vector<uint8_t> indexOf;
    for (uint32_t i = 0; i < count; ++i)
        if (int32_t(i) != trans) opaque.push_back(palette[i]), indexOf.push_back(uint8_t(i));
    NearestIndex nearest(opaque.data(), uint32_t(opaque.size()), uint64_t{w} * h);

    // Error rows for diffusion: this row and the next, a spare pixel at each end.
    std::vector<int32_t> errHere(3 * (size_t{w} + 2)), errNext(3 * (size_t{w} + 2));
    for (uint32_t y = 0; y < h; ++y) {
        image.SetProgress(static_cast<int>(uint64_t{y} * 100 / h));
        if (image.GetEscape()) return false;
        std::fill(errNext.begin(), errNext.end(), 0);
        for (uint32_t x = 0; x < w; ++x) {
            if (opacity[size_t{y} * w + x] < 128) {
                out.SetPixelIndex(x, y, uint8_t(trans));
                continue;
            }
            RgbQuad c = image.GetPixelColor(x, y);
            int32_t* e = &errHere[3 * (size_t{x} + 1)];
            if (errorDiffusion) {
                c.blue = uint8_t(std::clamp(c.blue + e[0], 0, 255));
                c.green = uint8_t(std::clamp(c.green + e[1], 0, 255));
                c.red = uint8_t(std::clamp(c.red + e[2], 0, 255));
            }
            const uint8_t found = nearest.Find(c);
            out.SetPixelIndex(x, y, indexOf[found]);
            if (!errorDiffusion) continue;
            const RgbQuad q = opaque[found];
            const int32_t d[3] = {c.blue - q.blue, c.green - q.green, c.red - q.red};
            int32_t* below = &errNext[3 * (size_t{x} + 1)];
            for (int k = 0; k < 3; ++k) {
                e[3 + k] += d[k] * 7 / 16;
                below[k - 3] += d[k] * 3 / 16;
                below[k] += d[k] * 5 / 16;
                below[k + 3] += d[k] / 16;
            }
        }
        errHere.swap(errNext);
    }
    out.SetTransIndex(trans);
    if (trans >= 0) out.SetTransColor(palette[trans]);
    image.Transfer(out);
    return true;
}

} // namespace

uint8_t PixelOpacity(const Raster& image, int64_t x, int64_t y)
{
    return OpacityOf(image, x, y, PaletteCarriesAlpha(image));
}

bool ChangeDepthKeepingTransparency(Raster& image, uint32_t bits, bool errorDiffusion)
{
    if (!image.IsValid() || (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) return false;
    const uint32_t shown = image.GetBpp() == 24 && image.AlphaIsValid() ? 32 : image.GetBpp();
    if (shown == bits) return true;
    const uint32_t w = image.GetWidth(), h = image.GetHeight();
    const bool paletteAlpha = PaletteCarriesAlpha(image);
    std::vector<uint8_t> opacity(size_t{w} * h);
    bool anyClear = false;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t a = OpacityOf(image, x, y, paletteAlpha);
            opacity[size_t{y} * w + x] = a;
            anyClear = anyClear || a < 128;
        }
    if (bits >= 24) return ToTrueColour(image, bits, opacity, anyClear);
    // A paletted picture going to more entries keeps its indices as they are.
    if (image.GetNumColors() && bits > image.GetBpp()) return image.IncreaseBpp(bits);
    return ToPalette(image, bits, errorDiffusion, opacity, anyClear);
}

} // namespace vex
