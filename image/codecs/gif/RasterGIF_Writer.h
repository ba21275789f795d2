#pragma once
// What the GIF writer does to a picture before it can be written: one
// transparent index instead of an alpha plane, 256 colours instead of true
// colour, and, for an animation of whole pictures, the area each frame
// changes.

#include <cstdint>
#include <memory>
#include <vector>

#include "image/Raster.h"

namespace vex {

// GIF keeps one transparent index and no alpha: a copy where pixels under
// half opacity are the transparent ones, through a palette entry no visible
// pixel uses or, in true colour, a key colour no visible pixel has. Null
// when memory runs out.
std::unique_ptr<Raster> GifWithoutAlpha(const Raster& src);

// At most `count` colours for the pixels of a true-colour picture, leaving
// out those of the key colour when `keyed`: boxes of the colour cube split
// where the split lowers the squared error most, then a few rounds of moving
// each colour to the mean of the pixels nearest to it.
std::vector<RgbQuad> GifPaletteFor(const Raster& src, uint32_t count, bool keyed, RgbQuad key);

// An 8 bpp copy of a true-colour picture: exact when it has at most 256
// colours (its key colour included), otherwise the colours of GifPaletteFor
// with the error diffused; the key colour, when the picture has one, gets an
// entry of its own that no visible pixel takes. Null when memory runs out or
// the work is cancelled.
std::unique_ptr<Raster> GifReduceTo8(const Raster& src);

// How one frame of an animation is written: the rectangle of the screen
// it covers and how it ends.
struct GifFrameArea {
    uint32_t left = 0, top = 0, right = 0, bottom = 0;
    uint8_t disposal = 1;
};

// For frames that all cover the same screen: each frame after the first is
// only the rectangle where it differs from the one before, which stays
// (disposal 1); where pixels turn transparent the one before is cleared
// instead (disposal 2) and the frame repaints that area too.
std::vector<GifFrameArea> GifChangedAreas(const std::vector<const Raster*>& frames);

// A palette entry no pixel of the area uses, or -1. A frame cleared so that
// transparency shows again carries one as its transparent index: some
// readers clear to the background colour unless the cleared frame has one.
int32_t GifFreeIndex(const Raster& frame, const GifFrameArea& area);

} // namespace vex
