#pragma once
// The handles of the framed object, offered every press, move and release
// before the active tool: reshaping the rectangle of a floating selection,
// resizing the selected template and moving its arrow point. A template
// changes once, on release, with its own undo entry.

#include <cstdint>

#include <QPoint>

#include "image/Raster.h"

namespace vex {

class ToolContext;

class HandleDrag {
public:
    // Each returns true when the handle drag took the event; the tool then
    // does not see it.
    bool Press(ToolContext& c);
    bool Move(ToolContext& c);
    bool Release(ToolContext& c);
    // The drag ends without its release: the template keeps its old shape.
    void Cancel(ToolContext& c);

private:
    // Applies the pointer to the dragged rectangle or arrow point.
    void Follow(ToolContext& c);
    void Reset();

    int code_ = 0;
    int32_t layer_ = -1;
    RasterRect rect_{};      // the template's rectangle as dragged, canvas pixels
    QPoint anchor_;          // the arrow point as dragged
    RasterRect startRect_{}; // both as they were at the press
    QPoint startAnchor_;
};

} // namespace vex
