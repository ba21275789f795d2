#pragma once
// Flood fill.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// Fills the 4-connected region of pixels equal to `old` (all four bytes)
// around (x, y), rows counted from the bottom. True when the region was
// filled or already had the fill colour.
bool FloodFill(Raster& img, int64_t x, int64_t y, RgbQuad fill, RgbQuad old);

} // namespace vex
