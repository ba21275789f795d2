#include "editing/FrameHistogram.h"

#include "image/Raster.h"
#include "processing/Tone.h"

namespace vex {

HistogramCounts CountHistogram(const Raster& frame)
{
    HistogramCounts counts;
    if (!frame.IsValid()) return counts;
    // Histogram's parameter is not const, but it only reads the pixels.
    auto& pixels = const_cast<Raster&>(frame);
    const int32_t max = Histogram(pixels, counts.tables[kChannelRed].data(), counts.tables[kChannelGreen].data(),
                                  counts.tables[kChannelBlue].data(), counts.tables[kChannelLuminance].data(), 0);
    counts.max = max > 0 ? uint32_t(max) : 0;
    return counts;
}

} // namespace vex
