// A canvas smaller than the editor sits in its middle: the viewport is moved
// in by margins, so the viewport's coordinates stay the canvas's. The margins
// show the same background and overlays as the canvas and pass the mouse on
// to it, so the editor behaves as one surface.

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include "editor/IconView.h"

namespace vex {

QPoint CIconView::CanvasOrigin() const { return viewport()->pos() - ScrollPosition(); }

void CIconView::CentreViewport(QSize extent)
{
    // The room the viewport would have, less the bars a larger canvas needs.
    const QSize whole = size();
    const int barHeight = horizontalScrollBar()->sizeHint().height();
    const int barWidth = verticalScrollBar()->sizeHint().width();
    int roomW = whole.width(), roomH = whole.height();
    for (int pass = 0; pass < 2; ++pass) {
        const bool needH = extent.width() > roomW, needV = extent.height() > roomH;
        roomW = whole.width() - (needV ? barWidth : 0);
        roomH = whole.height() - (needH ? barHeight : 0);
    }
    const int left = std::max(0, (roomW - extent.width()) / 2);
    const int top = std::max(0, (roomH - extent.height()) / 2);
    const QMargins margins(left, top, 0, 0);
    if (margins == viewportMargins()) return;
    setViewportMargins(margins);
    update();
    NotifyRulers(3, QPoint(0, 0), true);
}

void CIconView::PaintMargins(const QRegion& region)
{
    const QRegion outside = region - QRegion(viewport()->geometry());
    if (outside.isEmpty()) return;
    QPainter window(this);
    // Editor coordinates to the canvas's logical ones.
    const QPoint toLogical = ScrollPosition() - viewport()->pos();
    for (const QRect& r : outside) {
        QImage buffer(r.size(), QImage::Format_RGB32);
        if (buffer.isNull()) continue;
        PaintCanvas(buffer, r.translated(toLogical));
        window.drawImage(r.topLeft(), buffer);
    }
}

bool CIconView::HandleMarginEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        // The viewport may keep its size while the editor's changes.
        if (autoFit_) UpdateScrollSizes();
        return false;
    case QEvent::Paint:
        PaintMargins(static_cast<QPaintEvent*>(event)->region());
        return false; // the scroll area still paints its corner
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove: {
        // A press beside the canvas reaches the tool as a point off the canvas.
        auto* mouse = static_cast<QMouseEvent*>(event);
        QMouseEvent moved(mouse->type(), mouse->position() - QPointF(viewport()->pos()), mouse->scenePosition(),
                          mouse->globalPosition(), mouse->button(), mouse->buttons(), mouse->modifiers());
        if (mouse->type() == QEvent::MouseButtonPress) mousePressEvent(&moved);
        else if (mouse->type() == QEvent::MouseButtonRelease) mouseReleaseEvent(&moved);
        else mouseMoveEvent(&moved);
        return true;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        QWheelEvent moved(wheel->position() - QPointF(viewport()->pos()), wheel->globalPosition(),
                          wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(), wheel->modifiers(),
                          wheel->phase(), wheel->inverted());
        wheelEvent(&moved);
        return moved.isAccepted();
    }
    default: return false;
    }
}

} // namespace vex
