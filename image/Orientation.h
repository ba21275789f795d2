#pragma once
// Quarter turns and reversals. They live with the image because the JPEG,
// TIFF and Targa readers need them to turn what they read upright.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// With a destination the result goes there and img keeps its pixels.
bool RotateLeft(Raster& img, Raster* destination = nullptr);
bool RotateRight(Raster& img, Raster* destination = nullptr);
bool Mirror(Raster& img);
bool Flip(Raster& img);
// Turns a picture stored with a TIFF or Exif orientation (2-8) upright;
// any other value leaves it as it is. Orientations 3, 5 and 7 take two
// steps: a failure in the second leaves the first done.
bool ApplyOrientation(Raster& img, uint32_t orientation);

} // namespace vex
