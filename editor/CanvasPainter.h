#pragma once
// Fast painting of a picture onto a 32-bit target: the same pixels as the
// image's own transparent drawing, with the source row and column mapping
// worked out once per target row and column instead of once per pixel.

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "image/Bridge.h"

namespace vex {

// Draws `src` scaled to width x height at (x, y) of `target`, limited to the
// target's clip box; negative sizes mean the picture's own size. When most
// target pixels hold one of two colours (a hatch), `backgrounds` names them
// and each mixed pixel is worked out once per source pixel for both.
bool DrawScaled(const Raster& src, PaintTarget& target, int64_t x, int64_t y, int64_t width = -1, int64_t height = -1,
                const uint32_t* backgrounds = nullptr);

// Fills the target's clip box with the diagonal cross hatch (lines in
// `hatch` on `back`), aligned to the target's origin shifted by (originX,
// originY) so the pattern stays put while the target moves.
void FillHatch(PaintTarget& target, int64_t originX, int64_t originY, uint32_t hatch, uint32_t back);
void FillSolid(PaintTarget& target, uint32_t colour);
// Fills the part of the rectangle left..right-excl, top..bottom-excl inside
// the target's clip box with squares of `cell` pixels, `light` where the
// square's column and row counted from (originX, originY) have equal parity
// and `dark` elsewhere.
void FillChecker(PaintTarget& target, int64_t left, int64_t top, int64_t rightExcl, int64_t bottomExcl,
                 int64_t originX, int64_t originY, int cell, uint32_t light, uint32_t dark);

// Reduces `src` to width x height (each no larger than the source's) by
// area averaging: every reduced pixel is the mean of the source pixels under
// it, each weighted by the part of its area the reduced pixel covers, with
// colours weighted by their coverage, so a photo shrunk to a tenth looks like
// the photo, not like every tenth pixel of it. Only the reduced pixels inside
// `area` (reduced coordinates, top row first) are written, into `out` from
// the area's top-left corner on, `stride` pixels a row, as premultiplied
// 0xAARRGGBB.
void ReduceByArea(const Raster& src, int32_t width, int32_t height, const RasterRect& area, uint32_t* out,
                  int64_t stride);
// Lays width x height premultiplied pixels over the target at (x, y),
// within its clip box.
void DrawPremultiplied(const uint32_t* pixels, int64_t stride, int32_t width, int32_t height, PaintTarget& target,
                       int64_t x, int64_t y);

// The shown frame reduced for a zoom below 1, kept in tiles made as they
// first come into view, so painting and scrolling only copy. A new frame,
// picture or size starts afresh; edits drop what they touched.
class ReducedFrameCache {
public:
    // Draws `src` reduced to width x height at (x, y) of the target.
    void Draw(const Raster& src, int32_t width, int32_t height, PaintTarget& target, int64_t x, int64_t y);
    void Clear();
    // Drops the tiles showing source pixels of `rect` (top row first).
    void Invalidate(const RasterRect& rect);
    size_t TileCount() const { return tiles_.size(); }

private:
    static constexpr int64_t kTile = 256;
    // Enough for a 2560 x 1600 view at the device pixel ratio of 2 and more.
    static constexpr size_t kMaxTiles = 160;
    // Source pixels from which the missing tiles are made on several cores.
    static constexpr int64_t kParallelPixels = 2'000'000;
    struct Key {
        const Raster* source = nullptr;
        const uint8_t* bits = nullptr;
        int64_t sourceWidth = 0, sourceHeight = 0;
        int32_t width = 0, height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    Key key_;
    // Row in the high half of the id, column in the low half.
    std::unordered_map<uint64_t, std::vector<uint32_t>> tiles_;
};

} // namespace vex
