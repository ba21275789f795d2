/*
 * Paints the hatched square between the two rulers and hands any click or focus on it to the
 * enclosing pane set's editor.
 */
#include "editor/RulerCornerView.h"

#include <QPainter>

#include "editor/RulerTarget.h"

namespace vex {

CRulerCornerView::CRulerCornerView(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::ClickFocus); }

void CRulerCornerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setBrush(QBrush(QColor(221, 221, 221), Qt::DiagCrossPattern));
    p.setPen(QPen(Qt::black, 1));
    // Shrunk by one so the border's right and bottom lines stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void CRulerCornerView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ActivateRulerTarget(this);
}

void CRulerCornerView::mousePressEvent(QMouseEvent*) { ActivateRulerTarget(this); }

} // namespace vex
