#pragma once
// Making a cursor at the sizes a theme should offer: a size the source has is
// taken as it is; a missing size is shrunk by area averaging from the nearest
// larger source image, or, when the source has nothing larger, enlarged by
// nearest pixel from the nearest smaller one. Every size keeps the steps and
// their times.
//
// Colours are averaged weighted by alpha (the same as averaging premultiplied
// pixels), so the colour under transparent pixels never bleeds into edges;
// enlarging copies pixels and mixes nothing.

#include <cstdint>
#include <string>
#include <vector>

#include "theme/CursorImages.h"

namespace vex {

// A hotspot coordinate `h` of an image of nominal size `from` at nominal size
// `to`: floor(h * to / from + 0.5), then kept inside a side of `side` pixels.
uint32_t ScaleHotspot(uint32_t h, uint32_t to, uint32_t from, uint32_t side);

// The image a size is made from: the one of that nominal size, else the
// smallest larger one, else the largest smaller one; -1 for none.
int PickSourceImage(const std::vector<XcursorImage>& images, uint32_t size);

// `source` brought to nominal size `size` (sides and hotspot scaled by
// size / source.nominalSize).
bool ScaleImage(const XcursorImage& source, uint32_t size, XcursorImage& out, std::string& error);

// The cursor with every step holding exactly `sizes`, in that order.
bool SizeCursor(const ThemeCursor& cursor, const std::vector<uint32_t>& sizes, ThemeCursor& out, std::string& error);

} // namespace vex
