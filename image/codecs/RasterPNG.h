#pragma once
// PNG files through libpng: every colour type and bit depth read, with their
// transparency kept (palette alpha, a key index or colour, or an alpha plane);
// written as palette, RGB or RGBA. libpng's setjmp stays inside the adaptor.

#include "image/Raster.h"

namespace vex {

class RasterPNG : public Raster {
public:
    RasterPNG() : Raster(TypePng) {}

    bool DecodeStream(ByteStream* stream) override;
    bool EncodeStream(ByteStream* stream) override;

    // For previews: a picture stored row by row (not interlaced) with 8-bit
    // samples is kept as every n-th pixel of every n-th row, n the largest
    // whole step whose sides stay at least minSide pixels, so a big picture
    // is never held whole (0, the default: full size).
    void SetMinimumSide(uint32_t minSide) { minSide_ = minSide; }

private:
    uint32_t minSide_ = 0;
};

} // namespace vex
