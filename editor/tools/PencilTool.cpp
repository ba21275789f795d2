// The pencil: paints a square brush of the pen width in the foreground
// colour wherever the pointer passes, one undo entry per stroke. A colour
// with alpha is written as is or blended over, by the tool options, once
// per pixel and stroke.

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "editing/EditableImage.h"
#include "editing/FramePaint.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolSupport.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

struct Brush {
    int lo;
    int hi;
};

// The square's columns and rows run from point + lo to point + hi.
Brush BrushOf(int32_t penWidth)
{
    switch (penWidth) {
    case 2: return {0, 1};
    case 3: return {-1, 1};
    case 4: return {-1, 2};
    case 5: return {-2, 2};
    default: return {0, 0};
    }
}

class PencilTool : public Tool {
public:
    PencilTool() : Tool(ToolPencil) {}

    void Press(ToolContext& c) override
    {
        last_ = QPoint(-1, -1);
        painted_.clear();
        Paint(c, c.PointUnderCursor(false));
    }

    void Move(ToolContext& c) override
    {
        const QPoint to = c.PointUnderCursor(false);
        if (to == QPoint(-1, -1)) {
            last_ = to;
            return;
        }
        if (last_ == QPoint(-1, -1) || to == last_) {
            Paint(c, to);
            return;
        }
        // Pointer events come far apart in a quick stroke: the squares
        // between the last point and this one close the gap.
        const QPoint from = last_;
        const int dx = std::abs(to.x() - from.x()), dy = -std::abs(to.y() - from.y());
        const int sx = from.x() < to.x() ? 1 : -1, sy = from.y() < to.y() ? 1 : -1;
        int err = dx + dy, x = from.x(), y = from.y();
        while (x != to.x() || y != to.y()) {
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x += sx;
            if (e2 <= dx) err += dx, y += sy;
            Paint(c, QPoint(x, y));
        }
    }

    void Release(ToolContext& c) override
    {
        if (c.DragFlag()) c.EndEdit();
        last_ = QPoint(-1, -1);
        painted_.clear();
    }

    void Cancel(ToolContext& c) override { Release(c); }

private:
    void Paint(ToolContext& c, QPoint at)
    {
        if (at == QPoint(-1, -1) || !c.ReadCurrentFrame() || !c.ReadCurrentFrame()->IsValid()) return;
        // The first pixel of the stroke records it.
        if (!c.DragFlag()) {
            if (!c.BeginEdit("Pencil", false)) return;
            c.SetDragFlag(true);
        }
        last_ = at;
        CFrameImage& frame = *c.EditCurrentFrame();
        const QPoint p = ToFrame(frame, at);
        const Brush b = BrushOf(c.PenWidth());
        const uint32_t colour = c.ForegroundColour();
        const bool blend = c.BlendOver();
        const int64_t w = frame.GetWidth(), h = frame.GetHeight();
        if (painted_.size() != size_t(w * h)) painted_.assign(size_t(w * h), false);
        for (int64_t y = int64_t{p.y()} + b.lo; y <= int64_t{p.y()} + b.hi; ++y) {
            if (y < 0 || y >= h) continue;
            for (int64_t x = int64_t{p.x()} + b.lo; x <= int64_t{p.x()} + b.hi; ++x) {
                // Columns left of the frame are written at its first column.
                const int64_t col = x < 0 ? 0 : x;
                if (col >= w) continue;
                // A stroke blends each pixel once, however often it passes.
                const size_t at = size_t(y * w + col);
                if (painted_[at]) continue;
                painted_[at] = true;
                PaintPixel(frame, col, RowOf(frame, y), colour, blend);
            }
        }
        QRect touched(p.x() + b.lo, p.y() + b.lo, b.hi - b.lo + 1, b.hi - b.lo + 1);
        if (touched.left() < 0) touched = QRect(0, touched.top(), std::max(1, touched.right() + 1), touched.height());
        c.EditChanged(ToCanvas(frame, touched));
    }

    QPoint last_{-1, -1};
    std::vector<bool> painted_; // the frame's pixels this stroke has painted, rows from the top
};

} // namespace

std::unique_ptr<Tool> MakePencilTool() { return std::make_unique<PencilTool>(); }

} // namespace vex
