// The table-driven luminance change against the plain round trip through
// YUV, over every colour and a few tables on Y.

#include <array>

#include <gtest/gtest.h>

#include "processing/YuvMath.h"

namespace vex {
namespace {

TEST(LuminanceMap, EveryColourMapsAsTheRoundTripThroughYuv)
{
    std::array<std::array<uint8_t, 256>, 4> tables{};
    uint32_t state = 99;
    for (int v = 0; v < 256; ++v) {
        tables[0][v] = static_cast<uint8_t>(v);       // identity
        tables[1][v] = static_cast<uint8_t>(255 - v); // reversed
        tables[2][v] = v < 128 ? 0 : 255;             // two levels, the extremes of clamping
        state = state * 1664525u + 1013904223u;
        tables[3][v] = static_cast<uint8_t>(state >> 24);
    }
    for (size_t t = 0; t < tables.size(); ++t) {
        const proc::LuminanceMap map(tables[t]);
        int failures = 0;
        for (uint32_t rgb = 0; rgb < (1u << 24) && failures < 5; ++rgb) {
            const RgbQuad c{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
            RgbQuad yuv = proc::RgbToYuvExact(c);
            yuv.red = tables[t][yuv.red];
            const RgbQuad want = proc::YuvToRgbExact(yuv);
            uint8_t have[3] = {c.blue, c.green, c.red};
            map.Map(have);
            if (have[0] != want.blue || have[1] != want.green || have[2] != want.red) {
                ++failures;
                ADD_FAILURE() << "table " << t << " colour " << std::hex << rgb << ": have " << int(have[2]) << ","
                              << int(have[1]) << "," << int(have[0]) << " want " << int(want.red) << ","
                              << int(want.green) << "," << int(want.blue);
            }
        }
    }
}

} // namespace
} // namespace vex
