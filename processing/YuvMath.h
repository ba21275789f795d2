#pragma once
// The luminance conversions in exact integer arithmetic, inline so the tone
// corrections can run them per pixel without a call.

#include <algorithm>
#include <array>
#include <cstdint>

#include "image/Raster.h"
#include "processing/ProcessingCommon.h"

namespace vex::proc {

inline uint8_t ExactTrunc(int64_t numerator, int64_t scale)
{
    return Clamp255(numerator / scale); // division truncates toward zero
}

inline RgbQuad RgbToYuvExact(RgbQuad c)
{
    const int64_t r = c.red, g = c.green, b = c.blue;
    const int64_t y = (299 * r + 587 * g + 114 * b) / 1000;
    const uint8_t u = ExactTrunc((b - y) * 565 + 128000, 1000);
    const uint8_t v = ExactTrunc((r - y) * 713 + 128000, 1000);
    return RgbQuad{v, u, Clamp255(y), 0};
}

inline RgbQuad YuvToRgbExact(RgbQuad yuv)
{
    const int64_t y = yuv.red * int64_t{1000}, u = yuv.green - 128, v = yuv.blue - 128;
    return RgbQuad{ExactTrunc(y + 1770 * u, 1000), ExactTrunc(y - 344 * u - 714 * v, 1000),
                   ExactTrunc(y + 1403 * v, 1000), 0};
}

// A new luminance through a table, with the colour's own U and V: the same
// bytes as RgbToYuvExact, the table on Y, then YuvToRgbExact, from a few
// small tables built once per table on Y.
class LuminanceMap {
public:
    explicit LuminanceMap(const std::array<uint8_t, 256>& lut) : lut_(lut)
    {
        // Indexed by b - y and r - y: U and V, then what each adds to blue,
        // red and (before the division) green.
        for (int d = -255; d <= 255; ++d) {
            const int u = ExactTrunc(int64_t{d} * 565 + 128000, 1000) - 128;
            const int v = ExactTrunc(int64_t{d} * 713 + 128000, 1000) - 128;
            blue_[d + 255] = static_cast<int16_t>(FloorDiv(1770 * u));
            red_[d + 255] = static_cast<int16_t>(FloorDiv(1403 * v));
            greenU_[d + 255] = -344 * u;
            greenV_[d + 255] = -714 * v;
        }
        for (int i = 0; i < kClampSize; ++i) clamp_[i] = static_cast<uint8_t>(std::clamp(i - kClampBelow, 0, 255));
    }

    // Blue, green and red in place.
    void Map(uint8_t* p) const { Map(p, p); }

    // Blue, green and red from s into d (which may be s).
    void Map(const uint8_t* s, uint8_t* p) const
    {
        const int b = s[0], g = s[1], r = s[2];
        const int y = static_cast<int>((299u * r + 587u * g + 114u * b) / 1000u);
        const int ny = lut_[y];
        // (1000 ny + t) / 1000 truncated and clamped equals ny + floor(t / 1000)
        // clamped: both are negative together, and agree when not.
        const uint8_t* clamp = clamp_.data() + kClampBelow + ny;
        p[0] = clamp[blue_[b - y + 255]];
        p[1] = clamp[FloorDiv(greenU_[b - y + 255] + greenV_[r - y + 255])];
        p[2] = clamp[red_[r - y + 255]];
    }

private:
    // Floor of t / 1000 for |t| below 2^20, through an unsigned division.
    static int FloorDiv(int t) { return static_cast<int>((static_cast<uint32_t>(t + 1000 * 1024)) / 1000u) - 1024; }
    // What ny plus any of the three terms can reach: the largest, blue's,
    // lies within [-227, 224].
    static constexpr int kClampBelow = 232, kClampSize = 232 + 256 + 232;

    std::array<uint8_t, 256> lut_;
    std::array<int16_t, 511> blue_, red_;
    std::array<int32_t, 511> greenU_, greenV_;
    std::array<uint8_t, kClampSize> clamp_;
};

} // namespace vex::proc
