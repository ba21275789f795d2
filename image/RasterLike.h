#pragma once
// New images shaped after another one, the first step of every operation
// that builds its result beside the source.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// A new image of the given size with the source's depth, type, info record
// and palette, and a cleared alpha plane when asked and the source has one.
bool MakeLike(const Raster& src, Raster& out, uint32_t width, uint32_t height, bool withAlpha);

// A working copy of the whole image (pixels, selection, alpha).
bool WorkingCopy(const Raster& src, Raster& out);

} // namespace vex
