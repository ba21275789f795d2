#pragma once
// The red, green, blue and luminance counts of one frame, as the histogram
// bar draws them. The document counts a frame once per change and keeps the
// counts until the frame changes again.

#include <array>
#include <cstdint>

namespace vex {

class Raster;

// The tables in this order; the histogram bar's check boxes carry their ids.
enum HistogramChannel : int {
    kChannelRed = 0,
    kChannelGreen = 1,
    kChannelBlue = 2,
    kChannelLuminance = 3,
    kChannelCount = 4,
};

struct HistogramCounts {
    std::array<std::array<int32_t, 256>, kChannelCount> tables{};
    uint32_t max = 0; // the largest count of any table; 0: nothing to draw
};

// Counts `frame`'s pixels; only reads them, so a frame shared with the undo
// records stays shared.
HistogramCounts CountHistogram(const Raster& frame);

} // namespace vex
