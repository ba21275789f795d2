#pragma once
// The colour page's hue and saturation map with its brightness bar.

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRgb>
#include <QSize>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace vex {

class ColourMapHost;

// The map's inside: hue 0..358 in steps of 2 across, saturation 255..0 down.
inline constexpr int kMapHues = 180, kMapRows = 96;
// The border's colour, never produced at full brightness.
inline constexpr QRgb kMapKey = 0xFF000000;

// The map with the brightness bar to its right. Presses and moves with a
// button down go to the page: over the map they pick, over the bar they set
// the brightness; the left button edits the foreground, the right one the
// background.
class CColourMapView : public QWidget {
    Q_OBJECT
public:
    // `map` is the page's colour map (hue across, saturation down, inside a
    // border of kMapKey).
    CColourMapView(ColourMapHost& page, const QImage& map, QWidget* parent);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
    // Where the map and the bar lie in the widget.
    QRect MapRect() const;
    QRect BarRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void PointerAt(QPoint p);

    ColourMapHost& page_;
    QImage shown_;
};

} // namespace vex
