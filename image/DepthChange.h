#pragma once
// A change of bit depth that keeps what is transparent transparent and what
// is opaque opaque. Depths are as a person chooses them: 1, 4 and 8 (a
// palette), 24 (no alpha; transparency by a key colour) and 32 (24 bits with
// an alpha plane).
//
// Into a palette, a key colour follows its colour: the transparent index is
// the new palette's entry nearest to it (with only an alpha plane, the entry
// the opaque pixels need least). Pixels under half opacity take that index;
// every other pixel takes the nearest of the other entries, so an opaque
// pixel never turns transparent. Into 32 bits the transparency becomes the
// alpha plane; into 24 bits the transparent pixels take a key colour.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// How opaque a pixel shows: 0 for a keyed or transparent-index pixel, else
// its alpha plane's value scaled by its palette entry's alpha when the
// palette carries alpha.
uint8_t PixelOpacity(const Raster& image, int64_t x, int64_t y);

// bits is 1, 4, 8, 24 or 32. False for another depth or when cancelled or out
// of memory, the image then as it was.
bool ChangeDepthKeepingTransparency(Raster& image, uint32_t bits, bool errorDiffusion);

} // namespace vex
