#pragma once
// Tone: the luminance histogram and its corrections.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// Each table, when given, holds 256 counts. Returns the largest count.
int32_t Histogram(Raster& img, int32_t* red, int32_t* green = nullptr, int32_t* blue = nullptr,
                  int32_t* grey = nullptr, int32_t colourSpace = 0);
bool HistogramStretch(Raster& img);
bool HistogramEqualize(Raster& img);
bool HistogramNormalize(Raster& img);
bool HistogramLog(Raster& img);
bool HistogramRoot(Raster& img);

} // namespace vex
