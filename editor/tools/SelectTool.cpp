// The rectangle selection: a drag outside the selection draws a new
// rectangle whose pixels float on release; a drag inside moves the floating
// pixels (one "Move Selection" entry); the handles of a floating selection
// reshape the rectangle, which floats again on release.

#include <algorithm>

#include "editing/EditableImage.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

constexpr int kHandleSelection = 17;

bool Inside(const RasterRect& r, QPoint p)
{
    return p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom;
}

QRect Cells(const RasterRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

RasterRect Spanned(QPoint a, QPoint b)
{
    return RasterRect{std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::max(a.x(), b.x()), std::max(a.y(), b.y())};
}

// The edges a handle names follow the point; the others stay.
RasterRect Reshaped(RasterRect r, int code, QPoint p)
{
    if (code == 1 || code == 4 || code == 7) r.left = p.x();
    if (code == 3 || code == 6 || code == 8) r.right = p.x();
    if (code >= 1 && code <= 3) r.top = p.y();
    if (code >= 4 && code <= 6) r.bottom = p.y();
    return RasterRect{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                      std::max(r.top, r.bottom)};
}

class SelectTool : public Tool {
public:
    SelectTool() : Tool(ToolSelect) {}

    void Press(ToolContext& c) override
    {
        moved_ = false;
        const QPoint p = c.PointUnderCursor(true);
        if (c.Image().HasSelectionRect() && Inside(c.Image().GetSelectionRect(true), p)) {
            mode_ = Mode::Move;
            return;
        }
        // A press outside lets the floating pixels go and starts a new rectangle.
        c.CommitFloatingSelection();
        c.ClearSelection();
        c.SetDragFlag(true);
        StartBand(c, p);
    }

    void Move(ToolContext& c) override
    {
        const QPoint p = c.PointUnderCursor(true);
        const int handle = c.HandleInDrag();
        if (handle >= 1 && handle <= 8) {
            if (c.Image().HasSelectionRect()) Show(c, Reshaped(c.Image().GetSelectionRect(true), handle, p));
            return;
        }
        if (mode_ == Mode::Move) {
            const RasterRect sel = c.Image().GetSelectionRect(true);
            const bool first = !moved_;
            moved_ = true;
            if (first && !Inside(sel, p)) {
                // Left the rectangle at once: a new rectangle from the press.
                c.CommitFloatingSelection();
                c.ClearSelection();
                c.RepaintCells(Cells(sel), true);
                StartBand(c, c.DragStartPoint());
            } else {
                MoveSelection(c, sel, p);
                return;
            }
        }
        if (mode_ == Mode::Band) Show(c, Spanned(anchor_, p));
    }

    void Release(ToolContext& c) override
    {
        if (mode_ == Mode::Move && c.DragFlag()) c.EndEdit();
        mode_ = Mode::None;
        if (c.Image().GetFloatingSelection() || !c.Image().HasSelectionRect()) return;
        const RasterRect sel = c.Image().GetSelectionRect(true);
        if (sel.right == sel.left || sel.bottom == sel.top) {
            c.ClearSelection();
            c.RepaintCells(Cells(sel), true);
            return;
        }
        // The selection becomes the selected object, so its handles answer.
        if (c.LiftSelection()) c.SetCurrentTemplate(-2);
    }

    void Cancel(ToolContext& c) override
    {
        if (mode_ == Mode::Move && c.DragFlag()) c.EndEdit();
        mode_ = Mode::None;
    }

private:
    enum class Mode { None, Band, Move };

    void StartBand(ToolContext& c, QPoint at)
    {
        mode_ = Mode::Band;
        anchor_ = at;
        Show(c, RasterRect{at.x(), at.y(), at.x(), at.y()});
    }

    static void Show(ToolContext& c, const RasterRect& rect)
    {
        const bool had = c.Image().HasSelectionRect();
        const QRect before = had ? Cells(c.Image().GetSelectionRect(true)) : QRect();
        c.SetSelectionRect(rect);
        c.RepaintCells(before.united(Cells(rect)), true);
    }

    // Moves the rectangle (and the floating pixels shown in it) by the
    // pointer's way since the last step; the canvas keeps it at or right of
    // and below its origin.
    void MoveSelection(ToolContext& c, const RasterRect& sel, QPoint p)
    {
        QPoint delta = p - c.DragStartPoint();
        c.RestartDrag();
        delta.setX(std::max(delta.x(), -sel.left));
        delta.setY(std::max(delta.y(), -sel.top));
        if (delta.isNull()) return;
        if (!c.DragFlag()) {
            if (!c.BeginEdit("Move Selection", true)) return;
            c.SetDragFlag(true);
        }
        c.SetHandleInDrag(kHandleSelection);
        const RasterRect moved{sel.left + delta.x(), sel.top + delta.y(), sel.right + delta.x(), sel.bottom + delta.y()};
        c.SetSelectionRect(moved);
        c.EditChanged(Cells(sel).united(Cells(moved)));
        c.RepaintCells(Cells(sel).united(Cells(moved)), true);
    }

    Mode mode_ = Mode::None;
    bool moved_ = false;
    QPoint anchor_;
};

} // namespace

std::unique_ptr<Tool> MakeSelectTool() { return std::make_unique<SelectTool>(); }

} // namespace vex
