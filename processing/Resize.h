#pragma once
// A new size by nearest pixel, bilinear or bicubic sampling (shrinking a
// 24-bit image bilinearly averages areas instead).

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// The resize methods, as the operation table and the dialogs number them.
struct ResizeMethod {
    static constexpr int Bilinear = 0;
    static constexpr int NearestPixel = 1;
    static constexpr int Bicubic = 2;
};

bool Resize(Raster& img, int32_t newWidth, int32_t newHeight, int method = ResizeMethod::Bilinear,
            Raster* destination = nullptr);
// The cubic B-spline weight the bicubic method samples with.
float BSplineWeight(float x);

} // namespace vex
