/*
 * Draws the colour map with its brightness bar and turns mouse input into calls on the host page.
 * The constructor copies the map to ARGB and makes every key-coloured pixel transparent.
 * paintEvent draws that copy, then the bar shaded for the edited colour, then black-and-white
 * markers at its hue, saturation and brightness. Presses choose the edited colour by button, and
 * moves with a button held keep passing the pointer to the host, which makes every colour change;
 * the view keeps no colour of its own and reads it from the host on each paint.
 */
#include "editor/pages/ColourMapView.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "editor/pages/ColourMapHost.h"

namespace vex {
namespace {

// Bar width and the gap between map and bar, in pixels.
constexpr int kBarWidth = 20, kBarGap = 6;

} // namespace

CColourMapView::CColourMapView(ColourMapHost& page, const QImage& map, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("colourMap"));
    // The map's border shows the page through it.
    shown_ = map.convertToFormat(QImage::Format_ARGB32);
    // Every pixel equal to kMapKey becomes 0, which is fully transparent.
    for (int y = 0; y < shown_.height(); ++y)
        for (int x = 0; x < shown_.width(); ++x)
            if (shown_.pixel(x, y) == kMapKey) shown_.setPixel(x, y, 0);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setCursor(Qt::CrossCursor);
}

// Map width plus gap and bar, at the map's height; the page's 182 x 98 map gives 208 x 98.
QSize CColourMapView::sizeHint() const { return QSize(shown_.width() + kBarGap + kBarWidth, shown_.height()); }

QRect CColourMapView::MapRect() const { return QRect(QPoint(0, 0), shown_.size()); }

QRect CColourMapView::BarRect() const { return QRect(shown_.width() + kBarGap, 0, kBarWidth, shown_.height()); }

void CColourMapView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, shown_);
    const int which = page_.EditedColour();
    const Hsb hsb = page_.ColourHsb(which);

    // The bar: the edited colour's hue and saturation from dark (top) to
    // full brightness (bottom), as the pointer's y sets it.
    const QRect bar = BarRect();
    for (int y = 0; y < bar.height(); ++y) {
        // The same formula as SetBrightnessFromBar, so each row shows the brightness a click there
        // sets; on a 98-pixel bar, row 49 gives 127.
        const int v = std::clamp(int(255.0 / bar.height() * y), 0, 255);
        const Rgb8 c = HsbToRgb(Hsb{hsb.hue, hsb.saturation, v});
        p.setPen(QColor(c.red, c.green, c.blue));
        p.drawLine(bar.left(), bar.top() + y, bar.right(), bar.top() + y);
    }
    p.setPen(palette().color(QPalette::WindowText));
    p.setBrush(Qt::NoBrush);
    // Shrunk by one pixel so the outline lies inside the bar's rectangle.
    p.drawRect(bar.adjusted(0, 0, -1, -1));

    // Markers: the edited colour's place on the map and on the bar, drawn
    // black and white so they show on any colour.
    const int mx = 1 + std::clamp(hsb.hue, 0, 359) / 2;
    const int my = 1 + (255 - std::clamp(hsb.saturation, 0, 255)) * (kMapRows - 1) / 255;
    // Brightness 255 reaches the bar's last row.
    const int by = bar.top() + std::clamp(hsb.brightness, 0, 255) * (bar.height() - 1) / 255;
    // Black first and one pixel larger, then white, so each marker is a white ring inside a black
    // one.
    for (const auto& [colour, grow] : {std::pair{QColor(Qt::black), 1}, std::pair{QColor(Qt::white), 0}}) {
        p.setPen(QPen(colour, 1));
        p.drawEllipse(QPoint(mx, my), 3 + grow, 3 + grow);
        p.drawRect(bar.left() - 2 - grow, by - 1 - grow, bar.width() + 3 + 2 * grow, 2 + 2 * grow);
    }
}

void CColourMapView::mousePressEvent(QMouseEvent* event)
{
    // Left edits the foreground, right the background, and other buttons are ignored. The choice
    // is made before the pick, so the press itself already changes that colour.
    if (event->button() == Qt::LeftButton) page_.SetEditedColour(ColourMapHost::kForeground);
    else if (event->button() == Qt::RightButton) page_.SetEditedColour(ColourMapHost::kBackground);
    else return;
    PointerAt(event->position().toPoint());
}

void CColourMapView::mouseMoveEvent(QMouseEvent* event)
{
    // Drags with either button keep picking for the colour that the press chose.
    if (event->buttons() & (Qt::LeftButton | Qt::RightButton)) PointerAt(event->position().toPoint());
}

void CColourMapView::PointerAt(QPoint p)
{
    // Points in the gap, or below the map or bar, do nothing. The map starts at 0,0, so the point
    // passes on unchanged as map coordinates.
    if (MapRect().contains(p)) {
        page_.PickFromMap(p - MapRect().topLeft());
    } else if (BarRect().contains(p)) {
        // The y position is taken from the bar's top, as the host's 255 / height × y expects.
        page_.SetBrightnessFromBar(p.y() - BarRect().top(), BarRect().height());
    }
}

} // namespace vex
