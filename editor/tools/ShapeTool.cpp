/*
 * Runs the shared drag of the shape tools: Press starts a preview at the drag start, Move repaints
 * only the cells the old and new shape reach, Preview builds and caches a frame copy with the
 * shape drawn, and Release draws the same shape on the frame as one undo entry. Cancel ends the
 * preview and is also Release's first step. Subclasses supply Draw and Covers.
 */
#include "editor/tools/ShapeTool.h"

#include "editing/EditableImage.h"
#include "editing/FramePaint.h"
#include "editor/tools/ToolSupport.h"

namespace vex {

ShapeStyle ShapeTool::StyleOf(const ToolContext& c)
{
    const uint32_t fore = c.ForegroundColour();
    // The fill comes from the fill mode, the foreground and the background colours.
    return ShapeStyle{fore, FillColour(c.FillMode(), fore, c.BackgroundColour()), c.PenWidth()};
}

QRect ShapeTool::Reach(QPoint a, QPoint b, int32_t pen)
{
    // With a clamped pen of 1, a = (2, 3) and b = (0, 1) give the box (0, 1) to (2, 3) grown by
    // one to (-1, 0) to (3, 4).
    const int grow = std::max(1, int(ClampPen(pen)));
    return QRect(a, b).normalized().adjusted(-grow, -grow, grow, grow);
}

void ShapeTool::Press(ToolContext& c)
{
    // The preview starts.
    active_ = true;
    c.SetDragFlag(true);
    // Starting at the press point means the first Move repaints from a zero-size shape.
    shownEnd_ = c.DragStartPoint();
    preview_.reset();
}

void ShapeTool::Move(ToolContext& c)
{
    if (!active_) return;
    const QPoint start = c.DragStartPoint(), end = c.PointUnderCursor(true);
    if (end == shownEnd_) return;
    const int32_t pen = c.PenWidth();
    // Only the cells the old and the new shape cover are painted again.
    c.RepaintCells(Reach(start, shownEnd_, pen).united(Reach(start, end, pen)), false);
    shownEnd_ = end;
}

void ShapeTool::Release(ToolContext& c)
{
    if (!active_) return;
    // Cancel clears the preview and repaints its cells before the shape is drawn for good.
    Cancel(c);
    // A window point of (-1, -1) draws nothing.
    if (c.WindowPoint() == QPoint(-1, -1)) return;
    const QPoint start = c.DragStartPoint(), end = c.PointUnderCursor(true);
    const CFrameImage* read = c.ReadCurrentFrame();
    if (!read || !read->IsValid() || !Covers(start, end)) return;
    if (!c.BeginEdit(label_, true)) return;
    CFrameImage& frame = *c.EditCurrentFrame();
    const ShapeStyle style = StyleOf(c);
    // Drawing happens inside a paint scope set by the blend option, as in Preview, so both give
    // the same pixels.
    const ToolPaintScope paint(c.BlendOver());
    Draw(frame, ToFrame(frame, start), ToFrame(frame, end), style);
    c.EditChanged(Reach(start, end, style.pen));
    c.EndEdit();
}

void ShapeTool::Cancel(ToolContext& c)
{
    if (!active_) return;
    active_ = false;
    preview_.reset();
    key_ = Key{};
    c.RepaintCells(Reach(c.DragStartPoint(), shownEnd_, c.PenWidth()), false);
}

const CFrameImage* ShapeTool::Preview(const ToolContext& c)
{
    if (!active_) return nullptr;
    const CFrameImage* frame = c.ReadCurrentFrame();
    if (!frame || !frame->IsValid()) return nullptr;
    const ShapeStyle style = StyleOf(c);
    const Key key{frame, c.DragStartPoint(), shownEnd_, style.line, style.fill, style.pen};
    // The copy is rebuilt only when the frame, either end, the colours or the pen differ from what
    // built it.
    if (preview_ && key == key_) return preview_.get();
    // A copy of the frame, with its templates, with the shape drawn on it
    // exactly as the release will draw it.
    auto copy = std::make_unique<CFrameImage>(*frame);
    const ToolPaintScope paint(c.BlendOver());
    if (Covers(key.start, key.end)) Draw(*copy, ToFrame(*copy, key.start), ToFrame(*copy, key.end), style);
    preview_ = std::move(copy);
    key_ = key;
    return preview_.get();
}

} // namespace vex
