#pragma once
// The tool pages show stored colours (0x00BBGGRR words) on Qt widgets: as a
// QColor and as a small framed swatch for a button.

#include <cstdint>

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPixmap>

#include "image/ColourRef.h"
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
    pixmap.fill(Qt::white);
    QPainter p(&pixmap);
    // A see-through colour shows over a checkerboard.
    if (ColorRefAlpha(colour) < 255)
        for (int y = 0; y < 16; y += 4)
            for (int x = (y / 4 % 2) * 4; x < 16; x += 8) p.fillRect(x, y, 4, 4, QColor(204, 204, 204));
    QColor c = ToQColor(colour);
    c.setAlpha(ColorRefAlpha(colour));
    p.fillRect(0, 0, 16, 16, c);
    p.setPen(frame);
    p.drawRect(0, 0, 15, 15);
    return QIcon(pixmap);
}

} // namespace vex
