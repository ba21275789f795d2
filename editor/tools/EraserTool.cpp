// The eraser: clears a square around the pointer, transparent on frames
// with transparency, else in the background colour; its size from the
// line-style page, one undo entry per stroke.

#include "editing/EditableImage.h"
#include "editing/FramePaint.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolSupport.h"
#include "editor/tools/ToolTable.h"

namespace vex {

// Half the side of the square the eraser clears (and its cursor shows).
int EraserHalfSide(int32_t eraserSize)
{
    switch (eraserSize) {
    case 1: return 3;
    case 2: return 4;
    case 3: return 5;
    default: return 2;
    }
}

namespace {

class EraserTool : public Tool {
public:
    EraserTool() : Tool(ToolEraser) {}

    void Press(ToolContext& c) override { Erase(c); }
    void Move(ToolContext& c) override { Erase(c); }

    void Release(ToolContext& c) override
    {
        if (c.DragFlag()) c.EndEdit();
    }

    void Cancel(ToolContext& c) override { Release(c); }

private:
    static void Erase(ToolContext& c)
    {
        const CFrameImage* read = c.ReadCurrentFrame();
        if (!read || !read->IsValid()) return;
        if (!c.DragFlag()) {
            if (!c.BeginEdit("Eraser", false)) return;
            c.SetDragFlag(true);
        }
        CFrameImage& frame = *c.EditCurrentFrame();
        const QPoint p = ToFrame(frame, c.PointUnderCursor(true));
        const int half = EraserHalfSide(c.EraserSize());
        const uint32_t back = c.BackgroundColour();
        // Right and bottom edges are excluded, as for every rectangle: the
        // square is 2 x half pixels wide, the side of the eraser's cursor.
        // Frames with transparency get transparent pixels, others the
        // background colour.
        if (CanBeTransparent(frame)) {
            for (int y = p.y() - half; y < p.y() + half; ++y)
                for (int x = p.x() - half; x < p.x() + half; ++x)
                    if (x >= 0 && y >= 0 && x < int64_t{frame.GetWidth()} && y < int64_t{frame.GetHeight()})
                        ClearPixel(frame, x, RowOf(frame, y));
        } else {
            frame.DrawRectangle(p.x() - half, p.y() - half, p.x() + half, p.y() + half, back, back, 1);
        }
        c.EditChanged(ToCanvas(frame, QRect(p.x() - half, p.y() - half, 2 * half, 2 * half)));
    }
};

} // namespace

std::unique_ptr<Tool> MakeEraserTool() { return std::make_unique<EraserTool>(); }

} // namespace vex
