#pragma once
// Painting with alpha, as the drawing tools do (editing/FrameDraw.cpp).
// Colours are the drawing colours 0xTTBBGGRR (image/ColourRef.h); rows count
// from the bottom.

#include <cstdint>

#include "editing/EditableImage.h"
#include "editing/FrameImage.h"
#include "image/ColourRef.h"

namespace vex {

// One pixel: with an alpha plane its RGBA, written as is or blended over the
// pixel (source over); without one its colour, blended over the pixel as if
// opaque or written as is; on a palette the nearest entry other than the
// transparent one (under half opacity after blending: the transparent index).
void PaintPixel(CFrameImage& frame, int64_t x, int64_t row, uint32_t colour, bool blendOver);

// Whether the frame can show a transparent pixel: an alpha plane, a
// transparent index or a key colour.
inline bool CanBeTransparent(const Raster& frame) { return frame.AlphaIsValid() || frame.GetTransIndex() != -1; }

// One pixel made transparent: alpha 0 (transparent black) with an alpha
// plane, else the transparent index or the key colour. False, and nothing
// written, on a frame that cannot be transparent.
bool ClearPixel(CFrameImage& frame, int64_t x, int64_t row);

// The rectangle (top-down, right and bottom edges excluded) made transparent
// on a frame that can be, else filled with the colour.
bool ClearRectangle(CEditableImage& image, int32_t index, const RasterRect& rect, uint32_t colorRef);

// The palette entry a drawn colour takes: the nearest by RGB distance (the
// lowest of equals), never the transparent index unless it is the only entry.
uint8_t NearestOpaqueIndex(const Raster& frame, RgbQuad c);

// Source over of `over` on `under`, the alphas in the fourth bytes, rounded
// to the nearest.
RgbQuad BlendOver(RgbQuad under, RgbQuad over);

// While one lives (on this thread), the frame's drawing primitives paint as
// the tools do: on frames with an alpha plane with the colours' alpha,
// replaced or blended over. Other callers (templates, commands) keep opaque
// colours.
class ToolPaintScope {
public:
    explicit ToolPaintScope(bool blendOver);
    ~ToolPaintScope();
    ToolPaintScope(const ToolPaintScope&) = delete;
    ToolPaintScope& operator=(const ToolPaintScope&) = delete;

private:
    int previous_;
};

} // namespace vex
