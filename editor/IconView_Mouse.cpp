// The mouse on the canvas: the left button's press, drag and release go to
// the active tool through a narrow context; other moves only update the
// cursor and the rulers.

#include <cmath>

#include <QMouseEvent>
#include <QScrollBar>

#include "editor/IconView.h"
#include "editor/ToolSettings.h"
#include "editor/tools/Tool.h"
#include "processing/OperationTable.h"

namespace vex {

// What a tool sees of the canvas.
class CanvasToolContext : public ToolContext {
public:
    // The context keeps only a reference to the view and reads the view's fields whenever a method
    // is called. Each event handler below builds a fresh one on the stack, so a tool always sees
    // the current state and never holds the context beyond the call.
    explicit CanvasToolContext(CIconView& view) : v_(view) {}

    const CEditableImage& Image() const override { return v_.image_; }
    int32_t CurrentFrameIndex() const override { return v_.currentFrame_; }
    // std::as_const selects the const GetFrame overload, so reading goes through a different path
    // from EditCurrentFrame, which uses the non-const one.
    const CFrameImage* ReadCurrentFrame() const override { return std::as_const(v_.image_).GetFrame(v_.currentFrame_); }
    CFrameImage* EditCurrentFrame() override { return v_.image_.GetFrame(v_.currentFrame_); }

    // The tool pages' values, read at the moment of use.
    uint32_t ForegroundColour() const override { return v_.ForegroundColour(); }
    uint32_t BackgroundColour() const override { return v_.BackgroundColour(); }
    // When no settings page is attached, blending over is the answer.
    bool BlendOver() const override { return !v_.pageSettings_ || v_.pageSettings_->BlendOver(); }
    int32_t PenWidth() const override { return v_.PenWidth(); }
    int32_t FillMode() const override { return v_.FillMode(); }
    int32_t EraserSize() const override { return v_.eraserSetting_; }
    const TextToolSettings& TextSettings() const override { return v_.TextSettings(); }
    float Zoom() const override { return v_.zoom_; }

    QPoint PointUnderCursor(bool clamp) const override { return v_.ImagePointAt(v_.pointerWindow_, clamp); }
    // Example: the drag starts at window (10,10) with scroll (0,0), and the view then scrolls to
    // (20,0). The shift is (-20,0), the shifted window point is (-10,10), and adding the current
    // scroll inside ImagePointAt gives logical x 10 again, the spot where the drag began.
    QPoint DragStartPoint() const override
    {
        // The stored window point seen with the scroll position stored with it.
        const QPoint shift = v_.dragStartScroll_ - v_.ScrollPosition();
        return v_.ImagePointAt(v_.dragStartWindow_ + shift, true);
    }
    void RestartDrag() override
    {
        // The current pointer and scroll become the new origin together, which keeps the pair that
        // DragStartPoint relies on consistent.
        v_.dragStartWindow_ = v_.pointerWindow_;
        v_.dragStartScroll_ = v_.ScrollPosition();
    }
    QPoint WindowPoint() const override { return v_.pointerWindow_; }
    QPoint DragStartWindowPoint() const override { return v_.dragStartWindow_; }
    QPoint DragStartScroll() const override { return v_.dragStartScroll_; }
    bool Scrollable(Qt::Orientation o) const override
    {
        // A bar whose maximum is 0 cannot move, which means the canvas fits on that axis.
        return (o == Qt::Horizontal ? v_.horizontalScrollBar() : v_.verticalScrollBar())->maximum() > 0;
    }
    QPoint ScrollPosition() const override { return v_.ScrollPosition(); }
    void SetScrollPosition(QPoint p) override
    {
        // Each bar is set only when its value differs, so scrolling one axis leaves the other bar
        // alone.
        if (p.x() != v_.horizontalScrollBar()->value()) v_.horizontalScrollBar()->setValue(p.x());
        if (p.y() != v_.verticalScrollBar()->value()) v_.verticalScrollBar()->setValue(p.y());
    }

    bool DragFlag() const override { return v_.dragFlag_; }
    void SetDragFlag(bool on) override { v_.dragFlag_ = on; }
    int HandleInDrag() const override { return v_.handleInDrag_; }
    void SetHandleInDrag(int code) override { v_.handleInDrag_ = code; }

    int32_t CurrentTemplate() const override { return v_.currentTemplate_; }
    void SetCurrentTemplate(int32_t index) override
    {
        if (index != v_.currentTemplate_) v_.SetCurrentTemplate(index);
    }
    int32_t TemplateAt(QPoint imagePoint) const override { return v_.TemplateAt(imagePoint); }

    bool BeginEdit(const std::string& label, bool refreshFile) override
    {
        return v_.executor_.BeginEdit(label, refreshFile);
    }
    void EditChanged() override { v_.executor_.EditChanged(); }
    // Passing the current frame limits the end of the edit to that frame, while EndEditAllFrames
    // passes -1.
    void EndEdit() override { v_.executor_.EndEdit(v_.currentFrame_); }
    void Repaint() override { v_.viewport()->update(); }

    CEditableImage& EditImage() override { return v_.image_; }
    void EditChanged(const QRect& touched) override
    {
        // The view is marked modified only on the first change of an edit.
        if (!v_.IsModified()) v_.SetModified(true);
        // The reduction shown below zoom 1 is made again where the pixels changed.
        if (const CFrameImage* frame = std::as_const(v_.image_).GetFrame(v_.currentFrame_)) {
            const RasterRect place = frame->GetPlacement();
            // QRect's right() and bottom() are inclusive, so 1 is added to get exclusive edges
            // before shifting into frame coordinates. Example: touched left 10, right() 19, frame
            // placed at left 4 gives an invalidated span from 6 to 16.
            v_.reduced_.Invalidate(RasterRect{touched.left() - place.left, touched.top() - place.top,
                                              touched.right() + 1 - place.left, touched.bottom() + 1 - place.top});
        }
        v_.RepaintCells(touched, kGridMargin);
    }
    void EndEditAllFrames() override { v_.executor_.EndEdit(-1); }
    void RepaintCells(const QRect& canvasRect, bool withFrame) override
    {
        v_.RepaintCells(canvasRect, withFrame ? kFrameMargin : kGridMargin);
    }
    bool RunCommand(const EditCommand& command, std::span<const proc::ParamValue> args) override
    {
        return v_.executor_.Run(command, args);
    }

    int HitCode() const override { return v_.HitTestHandle(v_.pointerWindow_); }
    void SetSelectionRect(const RasterRect& r) override
    {
        // The size is read before the selection changes so that CanvasFollows can tell whether the
        // change resized the canvas.
        int32_t w = 0, h = 0;
        v_.GetCanvasSize(w, h);
        v_.image_.SetSelectionRect(r.left, r.top, r.right, r.bottom, false);
        CanvasFollows(w, h);
    }
    void ClearSelection() override
    {
        int32_t w = 0, h = 0;
        v_.GetCanvasSize(w, h);
        v_.image_.SetSelectionRect(-1, -1, -1, -1, true);
        // -2 is the index mousePressEvent chooses when the selection rectangle is the picked
        // object. Without a selection it falls back to -1, nothing picked.
        if (v_.currentTemplate_ == -2) v_.currentTemplate_ = -1;
        CanvasFollows(w, h);
    }
    void CommitFloatingSelection() override { v_.CommitFloatingSelection(); }
    bool LiftSelection() override { return v_.LiftSelection(); }
    void SetDraggedRect(const RasterRect* rect) override
    {
        // A null pointer ends the override, and PaintFrames then frames the template's own
        // rectangle again.
        if (rect) v_.draggedRect_ = *rect;
        else v_.draggedRect_.reset();
    }

private:
    // The grid's lines fall on the last device pixel before a cell; the
    // dotted frame's handles lie four pixels outside its rectangle.
    static constexpr int kGridMargin = 1, kFrameMargin = 6;

    // The scroll range follows the canvas when the selection changed its size.
    void CanvasFollows(int32_t oldWidth, int32_t oldHeight)
    {
        int32_t w = 0, h = 0;
        v_.GetCanvasSize(w, h);
        if (w != oldWidth || h != oldHeight) v_.UpdateScrollSizes();
    }

    CIconView& v_;
};

// Layers are searched from the last to the first, so where templates overlap, the one PaintFrames
// draws last, on top, wins. Rectangles exclude their right and bottom edges. The result is -1 when
// there is no frame or no hit.
int32_t CIconView::TemplateAt(QPoint p) const
{
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame) return -1;
    for (int32_t i = frame->GetLayerCount(); i-- > 0;) {
        const RasterRect r = frame->GetLayerRect(i);
        if (p.x() >= r.left && p.x() < r.right && p.y() >= r.top && p.y() < r.bottom) return i;
    }
    return -1;
}

void CIconView::RepaintCells(const QRect& canvasRect, int margin)
{
    if (canvasRect.isEmpty()) return;
    const double z = zoom_;
    const QPoint s = ScrollPosition();
    // Left and top are floored and right and bottom ceiled in window pixels, then widened by the
    // margin. Example: zoom 2.5, rect left 3 and width 2, no scroll, margin 1 gives 6 to 14.
    const int64_t left = int64_t(std::floor(canvasRect.left() * z)) - s.x() - margin;
    const int64_t top = int64_t(std::floor(canvasRect.top() * z)) - s.y() - margin;
    // The sums are taken in 64 bits so that left plus width cannot overflow int.
    const int64_t right = int64_t(std::ceil((int64_t{canvasRect.left()} + canvasRect.width()) * z)) - s.x() + margin;
    const int64_t bottom = int64_t(std::ceil((int64_t{canvasRect.top()} + canvasRect.height()) * z)) - s.y() + margin;
    const QRect window = viewport()->rect();
    // Each edge is clamped to one pixel beyond the viewport before narrowing to int, so large
    // zoomed values still fit, and the intersection then trims the rectangle.
    const QRect cells(QPoint(int(std::clamp<int64_t>(left, window.left() - 1, window.right() + 1)),
                             int(std::clamp<int64_t>(top, window.top() - 1, window.bottom() + 1))),
                      QPoint(int(std::clamp<int64_t>(right, window.left() - 1, window.right() + 1)),
                             int(std::clamp<int64_t>(bottom, window.top() - 1, window.bottom() + 1))));
    const QRect visible = cells.intersected(window);
    if (!visible.isEmpty()) viewport()->update(visible);
}

const CFrameImage* CIconView::ToolPreview()
{
    // Outside a left-button drag no tool is asked, and the null result makes PaintFrames draw the
    // stored frame.
    if (!dragging_ || !activeTool_) return nullptr;
    CanvasToolContext context(*this);
    return activeTool_->Preview(context);
}

void CIconView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons, and any press on an image without frames, go to the base class.
    if (event->button() != Qt::LeftButton || !HasFrames()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The view keeps the pointer (Qt grabs it on press) until the release.
    pointerWindow_ = event->position().toPoint();
    dragging_ = true;
    // The start point and scroll are stored as a pair for DragStartPoint.
    dragStartWindow_ = pointerWindow_;
    dragStartScroll_ = ScrollPosition();
    CanvasToolContext context(*this);
    // The handles of the framed object come first.
    dragFlag_ = true;
    // When the handle drag takes the press, the template choice and the tool are skipped, and
    // dragFlag_ stays true until release or cancel.
    if (handleDrag_.Press(context)) return;
    // The object under the pointer becomes the selected one.
    int32_t selected = TemplateAt(ImagePointAt(pointerWindow_, true));
    // With no template under the pointer, an existing selection rectangle (-2) or nothing (-1)
    // becomes current.
    if (selected < 0) selected = image_.HasSelectionRect() ? -2 : -1;
    if (selected != currentTemplate_) SetCurrentTemplate(selected);
    dragFlag_ = false;
    activeTool_->Press(context);
}

void CIconView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    pointerWindow_ = p;
    // buttons() gives the buttons held during the move, and a drag begun elsewhere (dragging_
    // false) is ignored.
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        CanvasToolContext context(*this);
        // The handle drag takes the move first, and the tool gets it only when the handle drag
        // declines.
        if (!handleDrag_.Move(context)) activeTool_->Move(context);
    }
    UpdateCursor(p);
    NotifyRulers(3, p, false);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CIconView::mouseReleaseEvent(QMouseEvent* event)
{
    // A release with no press of ours behind it goes to the base class.
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    pointerWindow_ = event->position().toPoint();
    CanvasToolContext context(*this);
    // The handle drag and the tool are told before the flags are cleared, so both still see the
    // drag state. handleInDrag_ returns to 0 because HitTestHandle reports it for as long as it is
    // nonzero.
    if (!handleDrag_.Release(context)) activeTool_->Release(context);
    dragging_ = false;
    dragFlag_ = false;
    handleInDrag_ = 0;
    UpdateCursor(pointerWindow_);
}

void CIconView::CancelDrag()
{
    // Both the handle drag and the tool get Cancel. The flags are reset even when no drag was
    // under way.
    if (dragging_ && activeTool_) {
        CanvasToolContext context(*this);
        handleDrag_.Cancel(context);
        activeTool_->Cancel(context);
    }
    dragging_ = false;
    dragFlag_ = false;
    handleInDrag_ = 0;
}

} // namespace vex
