// The move tool: drags the template under the pointer, or pans the view
// where there is none.

#include "editing/EditableImage.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

constexpr int kHandleTemplate = 16;

class MoveTool : public Tool {
public:
    MoveTool() : Tool(ToolMove) {}

    void Press(ToolContext&) override {}

    void Move(ToolContext& c) override
    {
        int32_t layer = c.CurrentTemplate();
        if (c.HandleInDrag() != kHandleTemplate || layer < 0) layer = c.TemplateAt(c.PointUnderCursor(true));
        if (layer < 0) {
            Pan(c);
            return;
        }
        c.SetCurrentTemplate(layer);
        c.SetHandleInDrag(kHandleTemplate);
        const QPoint delta = c.PointUnderCursor(true) - c.DragStartPoint();
        // Each step moves from where the last one ended.
        c.RestartDrag();
        if (delta.isNull()) return;
        if (!c.DragFlag()) {
            if (!c.BeginEdit("Move Template", false)) return;
            c.SetDragFlag(true);
        }
        CFrameImage* frame = c.EditCurrentFrame();
        if (!frame || layer >= frame->GetLayerCount()) return;
        const RasterRect r = frame->GetLayerRect(layer);
        frame->SetLayerRect(layer, r.left + delta.x(), r.top + delta.y(), r.right + delta.x(), r.bottom + delta.y());
        c.EditChanged();
    }

    void Release(ToolContext& c) override
    {
        if (c.DragFlag()) c.EndEdit();
    }

    void Cancel(ToolContext& c) override { Release(c); }

private:
    // Scrolls by the pointer's way since the press, within the scroll range.
    static void Pan(ToolContext& c)
    {
        const QPoint press = c.DragStartWindowPoint(), scroll = c.DragStartScroll(), now = c.WindowPoint();
        QPoint target = c.ScrollPosition();
        const int x = scroll.x() + press.x() - now.x(), y = scroll.y() + press.y() - now.y();
        if (c.Scrollable(Qt::Horizontal) && x > 0) target.setX(x);
        else target.setX(0);
        if (c.Scrollable(Qt::Vertical) && y > 0) target.setY(y);
        else target.setY(0);
        c.SetScrollPosition(target);
    }
};

} // namespace

std::unique_ptr<Tool> MakeMoveTool() { return std::make_unique<MoveTool>(); }

} // namespace vex
