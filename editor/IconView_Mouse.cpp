// The mouse on the canvas: the left button's press, drag and release go to
// the active tool through a narrow context; other moves only update the
// cursor and the rulers.

#include <QMouseEvent>
#include <QScrollBar>

#include "editor/IconView.h"
#include "editor/tools/Tool.h"

namespace vex {

// What a tool sees of the canvas.
class CanvasToolContext : public ToolContext {
public:
    explicit CanvasToolContext(CIconView& view) : v_(view) {}

    const CEditableImage& Image() const override { return v_.image_; }
    int32_t CurrentFrameIndex() const override { return v_.currentFrame_; }
    const CFrameImage* ReadCurrentFrame() const override { return std::as_const(v_.image_).GetFrame(v_.currentFrame_); }
    CFrameImage* EditCurrentFrame() override { return v_.image_.GetFrame(v_.currentFrame_); }

    // The colour and style pages come with the drawing tools; until then
    // their defaults apply.
    uint32_t ForegroundColour() const override { return 0x00C88032; } // RGB(50, 128, 200)
    uint32_t BackgroundColour() const override { return v_.BackgroundColour(); }
    int32_t PenWidth() const override { return 1; }
    int32_t FillMode() const override { return 0; }
    int32_t EraserSize() const override { return v_.eraserSetting_; }

    QPoint PointUnderCursor(bool clamp) const override { return v_.ImagePointAt(v_.pointerWindow_, clamp); }
    QPoint DragStartPoint() const override
    {
        // The stored window point seen with the scroll position stored with it.
        const QPoint shift = v_.dragStartScroll_ - v_.ScrollPosition();
        return v_.ImagePointAt(v_.dragStartWindow_ + shift, true);
    }
    void RestartDrag() override
    {
        v_.dragStartWindow_ = v_.pointerWindow_;
        v_.dragStartScroll_ = v_.ScrollPosition();
    }
    QPoint WindowPoint() const override { return v_.pointerWindow_; }
    QPoint DragStartWindowPoint() const override { return v_.dragStartWindow_; }
    QPoint DragStartScroll() const override { return v_.dragStartScroll_; }
    bool Scrollable(Qt::Orientation o) const override
    {
        return (o == Qt::Horizontal ? v_.horizontalScrollBar() : v_.verticalScrollBar())->maximum() > 0;
    }
    QPoint ScrollPosition() const override { return v_.ScrollPosition(); }
    void SetScrollPosition(QPoint p) override
    {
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
    void EndEdit() override { v_.executor_.EndEdit(v_.currentFrame_); }
    void Repaint() override { v_.viewport()->update(); }

private:
    CIconView& v_;
};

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

void CIconView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !HasFrames()) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    // The view keeps the pointer (Qt grabs it on press) until the release.
    pointerWindow_ = event->position().toPoint();
    dragging_ = true;
    // The object under the pointer becomes the selected one.
    int32_t selected = TemplateAt(ImagePointAt(pointerWindow_, true));
    if (selected < 0) selected = image_.HasSelectionRect() ? -2 : -1;
    if (selected != currentTemplate_) SetCurrentTemplate(selected);
    dragFlag_ = false;
    dragStartWindow_ = pointerWindow_;
    dragStartScroll_ = ScrollPosition();
    CanvasToolContext context(*this);
    activeTool_->Press(context);
}

void CIconView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    pointerWindow_ = p;
    if (dragging_ && (event->buttons() & Qt::LeftButton)) {
        CanvasToolContext context(*this);
        activeTool_->Move(context);
    }
    UpdateCursor(p);
    NotifyRulers(3, p, false);
    QAbstractScrollArea::mouseMoveEvent(event);
}

void CIconView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        QAbstractScrollArea::mouseReleaseEvent(event);
        return;
    }
    pointerWindow_ = event->position().toPoint();
    CanvasToolContext context(*this);
    activeTool_->Release(context);
    dragging_ = false;
    dragFlag_ = false;
    handleInDrag_ = 0;
    UpdateCursor(pointerWindow_);
}

void CIconView::CancelDrag()
{
    if (dragging_ && activeTool_) {
        CanvasToolContext context(*this);
        activeTool_->Cancel(context);
    }
    dragging_ = false;
    dragFlag_ = false;
    handleInDrag_ = 0;
}

} // namespace vex
