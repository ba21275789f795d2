/*
 * Follows the pointer with mouse tracking and remembers the last press. Each move, press or leave
 * only updates these two optional points and schedules a repaint, and the repaint draws the
 * centred target, a red crosshair through the pointer and its coordinates.
 */
#include "editor/views/CursorTestArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QSize>

namespace vex {
namespace {

constexpr QSize kAreaSize(360, 260);

} // namespace

CCursorTestArea::CCursorTestArea(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(kAreaSize);
    // paintEvent fills the whole rectangle first, so Qt need not clear the background before it
    // paints.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CCursorTestArea::PositionText() const
{
    return pointer_ ? QStringLiteral("%1, %2").arg(pointer_->x()).arg(pointer_->y()) : QString();
}

void CCursorTestArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    // A target to aim at: rings round one dark pixel in the middle.
    const QPoint c = rect().center();
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    // Squares of half-side 24, 12 and 4 around the middle pixel.
    for (int r : {24, 12, 4}) p.drawRect(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.fillRect(c.x(), c.y(), 1, 1, Qt::black);
    if (clicked_) {
        p.setPen(QColor(0x20, 0x80, 0x20));
        p.drawEllipse(*clicked_, 3, 3);
    }
    if (!pointer_) {
        p.setPen(Qt::darkGray);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Move the pointer here"));
        return;
    }
    // The crosshair crosses where the hotspot lands, one pixel wide.
    p.setPen(QColor(0xD0, 0x20, 0x20));
    p.drawLine(0, pointer_->y(), width() - 1, pointer_->y());
    p.drawLine(pointer_->x(), 0, pointer_->x(), height() - 1);
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, PositionText());
}

void CCursorTestArea::mouseMoveEvent(QMouseEvent* e)
{
    pointer_ = e->position().toPoint();
    update();
}

void CCursorTestArea::mousePressEvent(QMouseEvent* e)
{
    clicked_ = e->position().toPoint();
    // A press also sets the pointer, so the crosshair shows before any move.
    pointer_ = clicked_;
    update();
}

void CCursorTestArea::leaveEvent(QEvent*)
{
    // Only the pointer goes: the hint text returns, while the green circle of the last press
    // stays.
    pointer_.reset();
    update();
}

} // namespace vex
