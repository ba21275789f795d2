#pragma once
// Conversions of one colour between RGB and HSL, YUV, YIQ and XYZ, each
// channel held in a byte of the quad.

#include "image/Raster.h"

namespace vex {

RgbQuad RgbToHsl(RgbQuad c);
RgbQuad HslToRgb(RgbQuad hsl);
RgbQuad RgbToYuv(RgbQuad c);
RgbQuad YuvToRgb(RgbQuad yuv);
RgbQuad YiqToRgb(RgbQuad yiq);
RgbQuad XyzToRgb(RgbQuad xyz);
float HueToRgb(float low, float high, float hue);

} // namespace vex
