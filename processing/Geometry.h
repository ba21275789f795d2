#pragma once
// Geometric transforms: any-angle rotation, crop, a larger canvas, placing
// one image over another, shear and borders. Each works on img in place;
// those with a destination put the result there and leave img's pixels.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

bool Rotate(Raster& img, float angle, Raster* destination = nullptr);
bool Crop(Raster& img, int32_t left, int32_t top, int32_t right, int32_t bottom, Raster* destination = nullptr);
bool ExpandCanvas(Raster& img, int32_t newWidth, int32_t newHeight, RgbQuad fill, uint8_t fillAlpha,
                  uint8_t fillIndex);
bool Mix(Raster& img, const Raster& source, int32_t offX, int32_t offY);
// Shear and border take the fill as it is stored.
bool Shear(Raster& img, int32_t vertical, int32_t horizontal, RgbQuad fill);
bool AddBorder(Raster& img, int32_t top, int32_t left, int32_t bottom, int32_t right, RgbQuad fill);

} // namespace vex
