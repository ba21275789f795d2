#pragma once
// What several tools share: the way between canvas points (top-down, over
// every frame) and the current frame's own pixels, and how a tool marks a
// pixel it is about to write.

#include <cstdint>
#include <optional>

#include <QPoint>
#include <QRect>

#include "editing/FrameImage.h"

namespace vex {

// The frame's own top-down pixel of a canvas point.
inline QPoint ToFrame(const CFrameImage& frame, QPoint canvas)
{
    const RasterRect place = frame.GetPlacement();
    return canvas - QPoint(place.left, place.top);
}

// The canvas cells of a rectangle of the frame's own pixels.
inline QRect ToCanvas(const CFrameImage& frame, const QRect& cells)
{
    const RasterRect place = frame.GetPlacement();
    return cells.translated(place.left, place.top);
}

// Whether a canvas point lies on the frame's pixels.
inline bool OnFrame(const CFrameImage& frame, QPoint canvas)
{
    const QPoint p = ToFrame(frame, canvas);
    return p.x() >= 0 && p.y() >= 0 && int64_t{p.x()} < frame.GetWidth() && int64_t{p.y()} < frame.GetHeight();
}

// The bottom-up row of a top-down one.
inline int64_t RowOf(const CFrameImage& frame, int64_t y) { return int64_t{frame.GetHeight()} - 1 - y; }

// A pixel about to take a colour becomes opaque first: full alpha with an
// alpha plane, else index 255 so that the colour written next is its own.
inline void MakeOpaque(CFrameImage& frame, int64_t x, int64_t row)
{
    if (frame.AlphaIsValid()) frame.AlphaSet(x, row, 255);
    else frame.SetPixelIndex(x, row, 255);
}

// The fill of a shape by the line-style page's fill mode: 1 the background
// colour, 2 the foreground colour, otherwise none.
inline std::optional<uint32_t> FillColour(int32_t mode, uint32_t foreground, uint32_t background)
{
    if (mode == 1) return background;
    if (mode == 2) return foreground;
    return std::nullopt;
}

} // namespace vex
