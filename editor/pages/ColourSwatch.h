#pragma once
// The tool pages show stored colours (0x00BBGGRR words) on Qt widgets: as a
// QColor and as a small framed swatch for a button.

#include <cstdint>

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "processing/HsbColour.h"

namespace vex {

inline QColor ToQColor(uint32_t colour)
{
    const Rgb8 c = RgbFromColorRef(colour);
    return QColor(c.red, c.green, c.blue);
}

inline QIcon SwatchIcon(uint32_t colour, const QColor& frame)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(ToQColor(colour));
    QPainter p(&pixmap);
    p.setPen(frame);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace vex
