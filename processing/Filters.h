#pragma once
// Neighbourhood filters: square kernels, median, erosion and dilation,
// contour, jitter and noise.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// kernel holds size * size weights, row dy = -size/2 first.
bool KernelFilter(Raster& img, const int32_t* kernel, int32_t size, int32_t divisor, int32_t offset);
bool Median(Raster& img, int32_t size);
bool Erode(Raster& img, int32_t size);
bool Dilate(Raster& img, int32_t size);
bool Contour(Raster& img);
bool Jitter(Raster& img, int32_t radius);
bool Noise(Raster& img, int32_t level);

} // namespace vex
