#pragma once
// Pictures for tiles and thumbnails. They live with the image because the
// tile previews and the writers of formats with an alpha channel use them.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

// 24 bpp whose transparency (transparent index, key colour, palette
// alpha) is held in an alpha plane; no transparent index afterwards.
bool ToRgbAlpha(Raster& img);
// Shrinks so that the long side is `side`, keeping the shape, by area
// averaging with the colour weighted by alpha (the colour under
// transparent pixels does not bleed into the edges). Never enlarges.
// A shrunk picture is 24 bpp, with an alpha plane when it had transparency.
bool ShrinkTo(Raster& img, uint32_t side);
// The same averaging to exactly width x height (the shape may change). An
// axis that grows is covered by box filtering; ask a resampling method for
// a picture that grows both ways.
bool ShrinkToSize(Raster& img, uint32_t width, uint32_t height);

} // namespace vex
