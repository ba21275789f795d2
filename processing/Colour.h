#pragma once
// Colour operations: grey, negative, brightness and contrast, gamma,
// threshold, colourising and colour replacement.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

bool GrayScale(Raster& img);
bool Negative(Raster& img);
bool Light(Raster& img, int32_t brightness, int32_t contrast);
bool Gamma(Raster& img, float gamma);
bool Threshold(Raster& img, uint8_t level);
bool Colorize(Raster& img, uint8_t hue, uint8_t saturation);
bool ColorizeRGB(Raster& img, int32_t red, int32_t green, int32_t blue);
void PseudoColors(Raster& img, float correction);
// colours holds count values: from, to, from, to, ...
void ReplaceColors(Raster& img, const RgbQuad* colours, int32_t count);

} // namespace vex
