// Pictures for tiles and thumbnails: transparency turned into alpha, and
// shrinking by area averaging. Both build the result beside the image and
// move it in only when complete; shrinking reads the picture a row at a
// time, so it never holds a second full-size copy.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/Shrink.h"

namespace vex {
namespace {

int Percent(int64_t done, int64_t total)
{
    return total > 0 ? static_cast<int>(done * 100 / total) : 0;
}

// How the source pixels of one axis fall into the output pixels: output i
// covers the source span [i * scale, (i + 1) * scale); weight[k] is how much
// of source pixel first[i] + k lies inside it.
struct AxisCover {
    std::vector<uint32_t> first;
    std::vector<uint32_t> start; // index of the output's first weight
    std::vector<double> weight;
    double span = 1; // the sum of each output's weights

    AxisCover(uint32_t from, uint32_t to)
    {
        span = static_cast<double>(from) / to;
        first.resize(to);
        start.resize(size_t{to} + 1);
        for (uint32_t i = 0; i < to; ++i) {
            const double lo = i * span, hi = i + 1 == to ? from : (i + 1) * span;
            const auto a = static_cast<uint32_t>(lo);
            const auto b = std::min<uint32_t>(from, static_cast<uint32_t>(std::ceil(hi)));
            first[i] = a;
            start[i] = static_cast<uint32_t>(weight.size());
            for (uint32_t s = a; s < b; ++s)
                weight.push_back(std::min<double>(s + 1, hi) - std::max<double>(s, lo));
        }
        start[to] = static_cast<uint32_t>(weight.size());
    }
};

// One source row reduced along x: per output pixel the alpha-weighted sums
// of blue, green and red, and the weighted alpha.
void ReduceRow(const uint8_t* bgr, const uint8_t* alpha, const AxisCover& cx, std::vector<double>& out)
{
    const size_t n = cx.first.size();
    const double* weight = cx.weight.data();
    double* o = out.data();
    for (size_t i = 0; i < n; ++i) {
        double b = 0, g = 0, r = 0, a = 0;
        const uint8_t* p = bgr + 3 * size_t{cx.first[i]};
        const double* w = weight + cx.start[i];
        const double* const end = weight + cx.start[i + 1];
        // The test for an alpha plane stays out of the loop over the pixels.
        if (alpha) {
            for (const uint8_t* q = alpha + cx.first[i]; w != end; ++w, p += 3, ++q) {
                const double v = *w * *q;
                b += v * p[0];
                g += v * p[1];
                r += v * p[2];
                a += v;
            }
        } else {
            for (; w != end; ++w, p += 3) {
                const double v = *w * 255;
                b += v * p[0];
                g += v * p[1];
                r += v * p[2];
                a += v;
            }
        }
        o[4 * i] = b;
        o[4 * i + 1] = g;
        o[4 * i + 2] = r;
        o[4 * i + 3] = a;
    }
}

uint8_t Rounded(double v)
{
    return static_cast<uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

// The rows of a picture as blue-green-red and alpha, exactly as ToRgbAlpha
// would make them, one row at a time. A 24 bpp row with no key colour is
// the picture's own.
class RgbaRows {
public:
    explicit RgbaRows(const Raster& img)
        : img_(img), width_(img.GetWidth()), colours_(img.GetNumColors()), trans_(img.GetTransIndex()),
          plane_(img.AlphaIsValid() ? img.AlphaGetPointer() : nullptr)
    {
        const bool palAlpha = colours_ != 0 && img.IsAlphaPaletteEnabled();
        // Without an alpha plane, a transparent index, the palette's alpha or
        // a key colour make one.
        if (!plane_ && (trans_ >= 0 || palAlpha)) alpha_.resize(width_);
        if (colours_ == 0) {
            if (trans_ >= 0) key_ = img.GetTransColor();
            return;
        }
        bgr_.resize(size_t{3} * width_);
        // Every index's colour and alpha, looked up once: indexes past the
        // palette are black, as the conversion makes them.
        const RgbQuad* palette = img.GetPalette();
        for (uint32_t index = 0; index < 256; ++index) {
            const RgbQuad c = palette && index < colours_ ? palette[index] : RgbQuad{};
            RgbQuad& entry = lookup_[index];
            entry = c;
            entry.reserved = trans_ >= 0 && int32_t(index) == trans_ ? 0 : palAlpha ? c.reserved : 255;
        }
    }

    bool HasAlpha() const { return plane_ || !alpha_.empty(); }

    // The colours of row y; alpha is set to its alpha, or null when opaque.
    const uint8_t* Row(uint32_t y, const uint8_t*& alpha)
    {
        const uint8_t* bits = img_.GetBits(y);
        alpha = plane_ ? plane_ + uint64_t{y} * width_ : alpha_.empty() ? nullptr : alpha_.data();
        if (colours_ == 0) {
            if (!alpha_.empty())
                for (uint32_t x = 0; x < width_; ++x) {
                    const uint8_t* p = bits + 3 * size_t{x};
                    alpha_[x] = p[0] == key_.blue && p[1] == key_.green && p[2] == key_.red ? 0 : 255;
                }
            return bits;
        }
        // The depth's unpacking and whether alpha is made are chosen once a
        // row, not a pixel.
        switch (img_.GetBpp()) {
        case 8: Unpack(bits, [](const uint8_t* b, uint32_t x) { return b[x]; }); break;
        case 4:
            Unpack(bits, [](const uint8_t* b, uint32_t x) {
                return uint8_t((x & 1) ? b[x >> 1] & 0x0F : b[x >> 1] >> 4);
            });
            break;
        default:
            Unpack(bits, [](const uint8_t* b, uint32_t x) { return uint8_t((b[x >> 3] >> (7 - (x & 7))) & 1); });
            break;
        }
        return bgr_.data();
    }

private:
    template <typename IndexOf>
    void Unpack(const uint8_t* bits, IndexOf indexOf)
    {
        uint8_t* p = bgr_.data();
        if (alpha_.empty()) {
            for (uint32_t x = 0; x < width_; ++x, p += 3) {
                const RgbQuad& c = lookup_[indexOf(bits, x)];
                p[0] = c.blue;
                p[1] = c.green;
                p[2] = c.red;
            }
            return;
        }
        uint8_t* a = alpha_.data();
        for (uint32_t x = 0; x < width_; ++x, p += 3) {
            const RgbQuad& c = lookup_[indexOf(bits, x)];
            p[0] = c.blue;
            p[1] = c.green;
            p[2] = c.red;
            a[x] = c.reserved;
        }
    }

    const Raster& img_;
    const uint32_t width_;
    const uint32_t colours_;
    const int32_t trans_;
    const uint8_t* plane_;
    RgbQuad key_{};
    RgbQuad lookup_[256]{};
    std::vector<uint8_t> bgr_;
    std::vector<uint8_t> alpha_;
};

} // namespace

bool ToRgbAlpha(Raster& img)
{
    if (!img.IsValid()) return false;
    const int32_t trans = img.GetTransIndex();
    const bool paletted = img.GetNumColors() != 0;
    if (!paletted && img.GetBpp() == 24 && trans < 0) return true;
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    Raster out(img);
    if (!out.IsValid() || (img.AlphaIsValid() && !out.AlphaIsValid())) return false;
    if (paletted) {
        const bool palAlpha = img.IsAlphaPaletteEnabled();
        if (!out.AlphaIsValid() && (trans >= 0 || palAlpha)) {
            if (!out.AlphaCreate()) return false;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    const uint8_t index = img.GetPixelIndex(x, y);
                    uint8_t a = palAlpha ? img.GetPaletteColor(index).reserved : 255;
                    if (trans >= 0 && index == trans) a = 0;
                    out.AlphaSet(x, y, a);
                }
        }
        out.AlphaPaletteEnable(false);
    }
    if (out.GetBpp() != 24 && !out.IncreaseBpp(24)) {
        img.SetLastError(out.GetLastError());
        return false;
    }
    if (!paletted && trans >= 0 && !out.AlphaIsValid()) {
        // A key colour: every pixel of that colour becomes transparent.
        const RgbQuad key = img.GetTransColor();
        if (!out.AlphaCreate()) return false;
        for (uint32_t y = 0; y < h; ++y) {
            const uint8_t* p = out.GetBits(y);
            for (uint32_t x = 0; x < w; ++x, p += 3)
                out.AlphaSet(x, y, p[0] == key.blue && p[1] == key.green && p[2] == key.red ? 0 : 255);
        }
    }
    out.SetTransIndex(-1);
    img.Transfer(out);
    return true;
}

bool ShrinkTo(Raster& img, uint32_t side)
{
    if (!img.IsValid() || side == 0) return false;
    const uint64_t w = img.GetWidth(), h = img.GetHeight(), longSide = std::max(w, h);
    if (longSide <= side) return true;
    const auto nw = static_cast<uint32_t>(std::max<uint64_t>(1, (w * side + longSide / 2) / longSide));
    const auto nh = static_cast<uint32_t>(std::max<uint64_t>(1, (h * side + longSide / 2) / longSide));
    return ShrinkToSize(img, nw, nh);
}

bool ShrinkToSize(Raster& img, uint32_t nw, uint32_t nh)
{
    if (!img.IsValid() || nw == 0 || nh == 0) return false;
    const uint64_t w = img.GetWidth(), h = img.GetHeight();
    if (w == nw && h == nh) return true;

    // Area averaging needs colours, not indexes: rows are turned into
    // colours one at a time, so a big paletted picture is never copied whole.
    RgbaRows src(img);
    const bool alpha = src.HasAlpha();
    Raster out;
    out.CopyInfo(img);
    if (!out.Create(nw, nh, 24, img.GetType()) || (alpha && !out.AlphaCreate())) {
        img.SetLastError(out.GetLastError());
        return false;
    }
    if (img.AlphaIsValid()) out.SetAlphaMax(img.GetAlphaMax());
    out.SetTransIndex(-1);
    out.AlphaPaletteEnable(false);

    const AxisCover cx(static_cast<uint32_t>(w), nw), cy(static_cast<uint32_t>(h), nh);
    const double area = cx.span * cy.span;
    std::vector<double> reduced(size_t{4} * nw), sum(size_t{4} * nw);
    uint32_t reducedRow = UINT32_MAX;
    uint8_t* outAlpha = out.AlphaGetPointer();
    for (uint32_t oy = 0; oy < nh; ++oy) {
        img.SetProgress(Percent(oy, nh));
        if (img.GetEscape()) return false;
        std::fill(sum.begin(), sum.end(), 0.0);
        uint32_t sy = cy.first[oy];
        for (uint32_t k = cy.start[oy]; k < cy.start[oy + 1]; ++k, ++sy) {
            // A row on the border of two output rows is reduced once.
            if (sy != reducedRow) {
                const uint8_t* rowAlpha = nullptr;
                const uint8_t* rowColour = src.Row(sy, rowAlpha);
                ReduceRow(rowColour, rowAlpha, cx, reduced);
                reducedRow = sy;
            }
            const double wy = cy.weight[k];
            for (size_t i = 0; i < sum.size(); ++i) sum[i] += wy * reduced[i];
        }
        uint8_t* row = out.GetBits(oy);
        for (uint32_t x = 0; x < nw; ++x) {
            const double a = sum[4 * x + 3];
            for (int c = 0; c < 3; ++c) row[3 * x + c] = a > 0 ? Rounded(sum[4 * x + c] / a) : 0;
            if (outAlpha) outAlpha[uint64_t{oy} * nw + x] = Rounded(a / area);
        }
    }
    img.Transfer(out);
    return true;
}

} // namespace vex
