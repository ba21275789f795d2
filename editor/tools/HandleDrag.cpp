/*
 * Handles the handles of the framed object: a press on handle codes 1 to 8 resizes the selected
 * template's rectangle, code 9 drags its arrow point, and on a floating selection a handle press
 * hands the drag to the selection tool. Press records the starting rectangle and anchor, Follow
 * applies each pointer position, and Release writes the result as one undo entry. Reset clears the
 * drag, and code_ of 0 marks no drag, so Move, Release and Cancel ignore events after it.
 */
#include "editor/tools/HandleDrag.h"

#include <algorithm>

#include "editing/EditableImage.h"
#include "editing/FrameImage.h"
#include "editing/templates/TemplateRender.h"
#include "editor/tools/Tool.h"

namespace vex {
namespace {

// The handle code that moves the template's arrow point rather than an edge.
constexpr int kArrowPoint = 9;

// Orders the edges and widens an empty span by one, e.g. {left 10, top 4, right 3, bottom 4}
// becomes {3, 4, 10, 5}.
RasterRect Normalised(RasterRect r)
{
    if (r.left > r.right) std::swap(r.left, r.right);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    // A template keeps at least one pixel.
    if (r.right == r.left) ++r.right;
    if (r.bottom == r.top) ++r.bottom;
    return r;
}

// The edges a handle names follow the point; the others stay.
RasterRect Reshaped(RasterRect r, int code, QPoint p)
{
    // Codes 1 to 3 name the top edge, 4 to 6 the bottom, 1, 4 and 7 the left, 3, 6 and 8 the
    // right; code 1 at (5, 7) sets left to 5 and top to 7.
    const bool left = code == 1 || code == 4 || code == 7, right = code == 3 || code == 6 || code == 8;
    const bool top = code >= 1 && code <= 3, bottom = code >= 4 && code <= 6;
    if (left) r.left = p.x();
    if (right) r.right = p.x();
    if (top) r.top = p.y();
    if (bottom) r.bottom = p.y();
    return r;
}

// A description with either path set counts as a picture.
bool IsPicture(const TemplateInfo& d) { return d.currentPath[0] != '\0' || d.originalPath[0] != '\0'; }

// The rectangle as a QRect of canvas cells, right and bottom excluded.
QRect Cells(const RasterRect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

} // namespace

void HandleDrag::Reset()
{
    code_ = 0;
    layer_ = -1;
}

bool HandleDrag::Press(ToolContext& c)
{
    Reset();
    const int code = c.HitCode();
    if (code == 0) return false;
    const int32_t selected = c.CurrentTemplate();
    const CFrameImage* frame = c.ReadCurrentFrame();
    // Selected indices that name no layer, such as -2, fall to the floating selection case.
    const CTemplateLayer* layer = frame ? frame->GetLayer(selected) : nullptr;
    if (!layer) {
        // The floating selection lets its pixels go; the selection tool then
        // reshapes the rectangle by this handle and lifts it again.
        if (selected != -2 || !c.Image().GetFloatingSelection() || code < 1 || code > 8) return false;
        c.SetHandleInDrag(code);
        c.CommitFloatingSelection();
        c.Repaint();
        return true;
    }
    if (code < 1 || code > kArrowPoint) return false;
    code_ = code;
    layer_ = selected;
    // Both copies start equal, so a release without movement makes no entry.
    startRect_ = rect_ = Normalised(frame->GetLayerRect(selected));
    startAnchor_ = anchor_ = QPoint(layer->description.x, layer->description.y);
    c.SetHandleInDrag(code);
    // Applying the press point at once shows the handle's effect before any move.
    Follow(c);
    return true;
}

void HandleDrag::Follow(ToolContext& c)
{
    const QPoint p = c.PointUnderCursor(true);
    if (code_ == kArrowPoint) {
        if (p == anchor_) return;
        anchor_ = p;
        // The point moves at once; the undo entry is made on release.
        CFrameImage* frame = c.EditCurrentFrame();
        if (CTemplateLayer* layer = frame ? frame->GetLayer(layer_) : nullptr) {
            layer->description.x = p.x();
            layer->description.y = p.y();
        }
        c.Repaint();
        return;
    }
    // rect_ is kept unnormalised, so dragging one edge past the opposite one flips the shown
    // rectangle instead of pinning it.
    const RasterRect before = rect_;
    rect_ = Reshaped(rect_, code_, p);
    const RasterRect shown = Normalised(rect_);
    c.SetDraggedRect(&shown);
    // The old and new rectangles are repainted together so the previous outline is erased.
    c.RepaintCells(Cells(Normalised(before)).united(Cells(shown)), true);
}

bool HandleDrag::Move(ToolContext& c)
{
    if (code_ == 0) return false;
    Follow(c);
    return true;
}

bool HandleDrag::Release(ToolContext& c)
{
    if (code_ == 0) return false;
    // The release position counts as the last move.
    Follow(c);
    c.SetDraggedRect(nullptr);
    const int code = code_;
    const int32_t index = layer_;
    // The drag is cleared before any early return, so no path below leaves it active.
    Reset();
    if (code == kArrowPoint) {
        if (anchor_ == startAnchor_) return true;
        // The entry must hold the point as it was before the drag.
        CFrameImage* frame = c.EditCurrentFrame();
        CTemplateLayer* layer = frame ? frame->GetLayer(index) : nullptr;
        if (!layer) return true;
        // The frame is put back to the start point before BeginEdit so the recorded state holds
        // the old point; if BeginEdit fails it simply stays there.
        layer->description.x = startAnchor_.x();
        layer->description.y = startAnchor_.y();
        if (!c.BeginEdit("Move Arrow Point", false)) {
            c.Repaint();
            return true;
        }
        // The layer is fetched again after BeginEdit instead of reusing the pointer taken before
        // it.
        layer = c.EditCurrentFrame()->GetLayer(index);
        layer->description.x = anchor_.x();
        layer->description.y = anchor_.y();
        c.EditChanged();
        c.EndEdit();
        return true;
    }
    const RasterRect r = Normalised(rect_);
    // An unchanged rectangle or a refused edit makes no entry; the repaint drops the dragged
    // outline.
    if (r == startRect_ || !c.BeginEdit("Resize Template", false)) {
        c.Repaint();
        return true;
    }
    CFrameImage* frame = c.EditCurrentFrame();
    CTemplateLayer* layer = frame ? frame->GetLayer(index) : nullptr;
    if (!layer) return true;
    // A card drawn from its description is drawn again at the new size; a
    // picture keeps its pixels and is shown stretched.
    if (!IsPicture(layer->description)) {
        TemplateInfo d = layer->description;
        d.width = r.right - r.left;
        d.height = r.bottom - r.top;
        RenderTemplate(d, *layer, true);
        layer->description.width = d.width;
        layer->description.height = d.height;
    }
    frame->SetLayerRect(index, r.left, r.top, r.right, r.bottom);
    c.EditChanged();
    c.EndEdit();
    return true;
}

void HandleDrag::Cancel(ToolContext& c)
{
    // The arrow point was moved live, so it is put back; a resize changed nothing yet.
    if (code_ == kArrowPoint) {
        if (CFrameImage* frame = c.EditCurrentFrame())
            if (CTemplateLayer* layer = frame->GetLayer(layer_)) {
                layer->description.x = startAnchor_.x();
                layer->description.y = startAnchor_.y();
            }
    }
    if (code_ == 0) return;
    c.SetDraggedRect(nullptr);
    Reset();
    c.Repaint();
}

} // namespace vex
