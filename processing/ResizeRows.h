#pragma once
// Row helpers of resizing: source rows as floats with the channels summed
// side by side, and gathered pixels written a word at a time.

#include <cstdint>
#include <cstring>
#include <vector>

#include "image/Raster.h"

namespace vex::proc {

// Rounds to the nearest byte (halves up) and clamps; NaN gives 0. Rounding,
// not truncation: a flat area sums to its colour give or take a rounding
// error of the weights, which truncation turned into one step darker.
inline uint8_t FloatToByte(float v)
{
    if (!(v > 0)) return 0;
    return v >= 254.5f ? 255 : static_cast<uint8_t>(v + 0.5f);
}

// Blue, green, red and one spare lane of a pixel, summed side by side with
// the same single-precision steps each channel would take alone.
#if defined(__GNUC__)
using Lanes = float __attribute__((vector_size(16)));
#else
struct Lanes {
    float v[4];
    float operator[](int i) const { return v[i]; }
    Lanes& operator+=(const Lanes& o)
    {
        for (int i = 0; i < 4; ++i) v[i] += o.v[i];
        return *this;
    }
    friend Lanes operator+(Lanes a, const Lanes& b) { return a += b; }
    friend Lanes operator*(float k, Lanes a)
    {
        for (float& f : a.v) f = k * f;
        return a;
    }
    friend Lanes operator*(Lanes a, const Lanes& b)
    {
        for (int i = 0; i < 4; ++i) a.v[i] *= b.v[i];
        return a;
    }
};
#endif

// The blue, green and red lanes as bytes, each as FloatToByte gives it.
inline void LanesToBytes(const Lanes& v, uint8_t& b, uint8_t& g, uint8_t& r)
{
#if defined(__GNUC__)
    using Ints = int32_t __attribute__((vector_size(16)));
    const Lanes zero = {0, 0, 0, 0}, top = {255, 255, 255, 255}, half = {0.5f, 0.5f, 0.5f, 0.5f};
    Lanes c = v > zero ? v + half : zero; // NaN fails the test and gives 0
    c = c < top ? c : top;
    const Ints i = __builtin_convertvector(c, Ints);
    b = static_cast<uint8_t>(i[0]), g = static_cast<uint8_t>(i[1]), r = static_cast<uint8_t>(i[2]);
#else
    b = FloatToByte(v[0]), g = FloatToByte(v[1]), r = FloatToByte(v[2]);
#endif
}

// Pixel x of a row of floats three to a pixel; the spare lane reads the next
// pixel's blue (or the row's padding), which no result uses.
inline Lanes LoadLanes(const float* row, int64_t x)
{
    Lanes v;
    std::memcpy(&v, row + 3 * x, sizeof v);
    return v;
}

// Source rows as floats (blue, green, red), converted when first asked for
// and kept in four slots by row number, enough for the rows one result row
// reads: up to four consecutive rows always land in different slots.
class FloatRows {
public:
    FloatRows(Raster& src, bool paletted) : src_(src), paletted_(paletted)
    {
        const size_t floats = 3 * size_t{src.GetWidth()} + 1;
        for (auto& s : slots_) s.assign(floats, 0.0f);
    }
    const float* Row(int64_t y)
    {
        const size_t k = static_cast<size_t>(y) & 3;
        float* f = slots_[k].data();
        if (rowOf_[k] == y) return f;
        rowOf_[k] = y;
        const int64_t w = src_.GetWidth();
        if (paletted_) {
            for (int64_t x = 0; x < w; ++x, f += 3) {
                const RgbQuad c = src_.GetPixelColor(x, y);
                f[0] = c.blue, f[1] = c.green, f[2] = c.red;
            }
        } else {
            const uint8_t* s = src_.GetBits(static_cast<uint32_t>(y));
            for (int64_t i = 0; i < 3 * w; ++i) f[i] = s[i];
        }
        return slots_[k].data();
    }

private:
    Raster& src_;
    bool paletted_;
    std::vector<float> slots_[4];
    int64_t rowOf_[4] = {-1, -1, -1, -1};
};

// Four 3-byte pixels, each read as a 4-byte word, written with two 8-byte
// stores (bytes 0-11 and two more the caller's next pixels overwrite); on a
// little-endian machine, where a word's first byte is its lowest.
inline void PutFourPixels(uint8_t* d, const uint8_t* p0, const uint8_t* p1, const uint8_t* p2, const uint8_t* p3)
{
    uint32_t w0, w1, w2, w3;
    std::memcpy(&w0, p0, 4);
    std::memcpy(&w1, p1, 4);
    std::memcpy(&w2, p2, 4);
    std::memcpy(&w3, p3, 4);
    const uint64_t lo = (w0 & 0xFFFFFFu) | (uint64_t{w1} << 24);
    const uint64_t hi = (w2 & 0xFFFFFFu) | (uint64_t{w3} << 24);
    std::memcpy(d, &lo, 8);
    std::memcpy(d + 6, &hi, 8);
}

// Four bytes with one store, in the same little-endian order.
inline void PutFourBytes(uint8_t* d, uint8_t a0, uint8_t a1, uint8_t a2, uint8_t a3)
{
    const uint32_t v = a0 | (a1 << 8) | (a2 << 16) | (uint32_t{a3} << 24);
    std::memcpy(d, &v, 4);
}

} // namespace vex::proc
