#pragma once
// The square kernels and the median over the rows of a 24-bit image without
// a selection, read and written in place of the pixel-by-pixel window walk.
// Same bytes; each returns false with the target untouched on escape or when
// the image is not of that kind (the caller then takes the general path).

#include <cstdint>

#include "image/Raster.h"

namespace vex::proc {

// Not taken (false, handled = false) when the weights could overflow 32-bit sums.
bool KernelRows(Raster& img, const int32_t* kernel, int32_t size, int32_t divisor, int32_t offset, bool& handled);

bool MedianRows(Raster& img, int32_t size, bool& handled);

} // namespace vex::proc
