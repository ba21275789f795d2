// Selected swatches take the palette's highlight; lines and squares are
// drawn in the window's text colour so they stay visible on dark themes too.

#include "editor/pages/StyleSwatch.h"

#include <QPainter>

#include "editor/pages/ColourSwatch.h"
#include "editor/ToolSettings.h"

namespace vex {

CStyleSwatch::CStyleSwatch(Kind kind, int value, const CToolSettings& settings, QWidget* parent)
    : QAbstractButton(parent), kind_(kind), value_(value), settings_(settings)
{
    setCheckable(true);
    setAutoExclusive(true);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize CStyleSwatch::sizeHint() const { return kind_ == Kind::Pen ? QSize(44, 22) : QSize(26, 26); }

void CStyleSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    const bool selected = isChecked();
    if (selected) p.fillRect(r, palette().color(QPalette::Highlight));
    const QColor ink = palette().color(selected ? QPalette::HighlightedText : QPalette::WindowText);
    const QPoint mid = r.center();
    switch (kind_) {
    case Kind::Pen: {
        // A line from 5 pixels inside the left edge to 5 inside the right,
        // at mid-height, in the swatch's pen width.
        p.setPen(QPen(ink, value_, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(r.left() + 5, mid.y() + 0.5), QPointF(r.right() + 1 - 5, mid.y() + 0.5));
        break;
    }
    case Kind::Eraser: {
        const int half = value_ + 2;
        p.fillRect(QRect(mid.x() - half + 1, mid.y() - half + 1, 2 * half, 2 * half), ink);
        break;
    }
    case Kind::Fill: {
        const QRect box = r.adjusted(5, 5, -6, -6);
        if (value_ == 1) p.fillRect(box, ToQColor(settings_.Background()));
        else if (value_ == 2) p.fillRect(box, ToQColor(settings_.Foreground()));
        p.setPen(QPen(ink, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(box);
        break;
    }
    }
    if (hasFocus()) {
        p.setPen(QPen(ink, 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -2, -2));
    }
}

} // namespace vex
