#pragma once
// Fast painting of a picture onto a 32-bit target: the same pixels as the
// image's own transparent drawing, with the source row and column mapping
// worked out once per target row and column instead of once per pixel.

#include <cstdint>
#include <functional>
#include <memory>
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

// Reduces `src` (premultiplied 0xAARRGGBB, top row first, `srcStride`
// pixels a row, srcWidth x srcHeight) as ReduceByArea does.
void ReducePremultiplied(const uint32_t* src, int64_t srcStride, int32_t srcWidth, int32_t srcHeight, int32_t width,
                         int32_t height, const RasterRect& area, uint32_t* out, int64_t stride);

// The shown frame reduced for a zoom below 1, kept in tiles made as they
// first come into view, so painting and scrolling only copy. A new frame,
// picture or size starts afresh; edits drop what they touched.
//
// A big picture would hold the window's thread for a long time whenever
// every visible tile is made from it anew (its first showing, an undo, a
// filter). Given a scheduler, the cache keeps such a picture also reduced
// once by a power of two (at most kPreviewSide a side), made a few rows at a
// time in Continue, and makes the tiles of every zoom that reduction covers
// from it: averages of averages, which differ from the picture's own only
// where a pattern finer than a reduced pixel meets a reduced pixel's edge.
// Until it is ready the picture is sampled, or shown from the reduction made
// before its pixels changed.
class ReducedFrameCache {
public:
    // Sources of at least this many pixels are reduced in steps.
    static constexpr int64_t kStepPixels = 4'000'000;
    static constexpr int64_t kPreviewSide = 2048;

    // `schedule` asks the owner to call Continue soon on this thread; without
    // one every tile is made while drawing.
    void SetScheduler(std::function<void()> schedule) { schedule_ = std::move(schedule); }
    // Draws `src` reduced to width x height at (x, y) of the target;
    // `backgrounds` as for DrawScaled (used where the picture is sampled).
    void Draw(const Raster& src, int32_t width, int32_t height, PaintTarget& target, int64_t x, int64_t y,
              const uint32_t* backgrounds = nullptr);
    // One step of the work left for `src` (the frame shown, null for none);
    // true when something new can be shown.
    bool Continue(const Raster* src);
    // Whether work is left for Continue.
    bool Busy() const { return building_.height > 0; }
    // The pixels changed: the tiles go and the reduction is made again,
    // what was shown staying in view meanwhile.
    void Clear();
    // Another picture: nothing is kept.
    void Reset();
    // Drops the tiles showing source pixels of `rect` (top row first).
    void Invalidate(const RasterRect& rect);
    size_t TileCount() const { return tiles_.size(); }

private:
    static constexpr int64_t kTile = 256;
    // Enough for a 2560 x 1600 view at the device pixel ratio of 2 and more.
    static constexpr size_t kMaxTiles = 160;
    // Source pixels from which the missing tiles are made on several cores.
    static constexpr int64_t kParallelPixels = 2'000'000;
    // Source pixels read in one step of Continue (a few milliseconds).
    static constexpr int64_t kStepBudget = 1'000'000;
    struct Key {
        const Raster* source = nullptr;
        const uint8_t* bits = nullptr;
        int64_t sourceWidth = 0, sourceHeight = 0;
        int32_t width = 0, height = 0;
        friend bool operator==(const Key&, const Key&) = default;
    };
    // The picture reduced by a power of two, premultiplied, top row first.
    struct Reduction {
        int64_t sourceWidth = 0, sourceHeight = 0;
        int32_t width = 0, height = 0;
        int32_t rowsMade = 0;
        // Left unset until made: clearing it first would cost a step of its own.
        std::unique_ptr<uint32_t[]> pixels;
    };
    bool Stepped(const Raster& src) const;
    // Follows a change of the picture drawn; false when nothing may be kept.
    void Follow(const Raster& src);
    void MakeTiles(const Raster& src, int32_t width, int32_t height, const std::vector<uint64_t>& ids);
    void StartReduction(const Raster& src);
    void RedoChanged(const Raster& src);
    void Ask();

    Key key_;
    // Row in the high half of the id, column in the low half.
    std::unordered_map<uint64_t, std::vector<uint32_t>> tiles_;
    std::function<void()> schedule_;
    bool asked_ = false;
    // The picture last drawn, for telling an edit from another picture.
    const Raster* drawn_ = nullptr;
    const uint8_t* drawnBits_ = nullptr;
    int64_t drawnWidth_ = 0, drawnHeight_ = 0;
    // An edit was reported since the last drawing.
    bool edited_ = false;
    // Ready, shown while `stale_` until the one being built replaces it.
    Reduction reduced_;
    bool stale_ = false;
    Reduction building_;
    // Source rectangles changed since they were reduced.
    std::vector<RasterRect> changed_;
};

} // namespace vex
