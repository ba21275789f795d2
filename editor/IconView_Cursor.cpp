// The cursor over the canvas: size cursors over the handles, the tool's own
// cursor over the canvas, the arrow elsewhere.

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

#include <QPainter>
#include <QPixmap>

#include "editor/IconView.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolTable.h"
#include "image/Bridge.h"

namespace vex {
namespace {

// Where a drawing tool's cursor points: the pixel under the hot spot is the
// one the tool writes.
constexpr int kSide = 32;
constexpr QPoint kCrossHot(10, 10);

// Draws every stroke twice, a wide white band under a black line, so the
// cursor shows on any colour; coordinates are logical pixels of a 32 x 32
// cursor, crisp at any device pixel ratio.
template <class Draw>
void TwoTone(QPainter& p, Draw draw)
{
    QPen outline(Qt::white, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    QPen ink(Qt::black, 1, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin);
    p.setBrush(Qt::NoBrush);
    p.setPen(outline);
    draw();
    p.setPen(ink);
    draw();
}

// Four arms pointing at the hot pixel, which itself stays clear so its
// colour shows through.
void Crosshair(QPainter& p, QPoint hot)
{
    const int x = hot.x(), y = hot.y();
    p.drawLine(x - 8, y, x - 3, y);
    p.drawLine(x + 3, y, x + 8, y);
    p.drawLine(x, y - 8, x, y - 3);
    p.drawLine(x, y + 3, x, y + 8);
}

void FourWayArrow(QPainter& p, bool overObject)
{
    p.drawLine(15, 3, 15, 27);
    p.drawLine(3, 15, 27, 15);
    p.drawLine(15, 3, 12, 6), p.drawLine(15, 3, 18, 6);
    p.drawLine(15, 27, 12, 24), p.drawLine(15, 27, 18, 24);
    p.drawLine(3, 15, 6, 12), p.drawLine(3, 15, 6, 18);
    p.drawLine(27, 15, 24, 12), p.drawLine(27, 15, 24, 18);
    if (overObject) p.drawRect(10, 10, 10, 10);
}

// The tool's sign beside the crosshair, clear of the hot pixel.
void Sign(QPainter& p, int id)
{
    switch (id) {
    case kCursorPencil:
        p.drawLine(19, 29, 21, 23), p.drawLine(19, 29, 25, 27);
        p.drawLine(21, 23, 28, 16), p.drawLine(25, 27, 31, 21), p.drawLine(28, 16, 31, 19);
        break;
    case kCursorLine: p.drawLine(19, 29, 29, 19); break;
    case kCursorText: p.drawLine(19, 19, 29, 19), p.drawLine(24, 19, 24, 29); break;
    case kCursorFill: p.drawRect(19, 21, 8, 8), p.drawLine(27, 21, 29, 27); break;
    case kCursorEllipse: p.drawEllipse(19, 19, 11, 11); break;
    case kCursorRectangle: p.drawRect(19, 19, 11, 11); break;
    case kCursorHotspot: p.drawEllipse(20, 20, 9, 9), p.drawPoint(24, 24); break;
    default: break;
    }
}

const QCursor& CachedToolCursor(int id, qreal dpr)
{
    static std::map<std::pair<int, int>, QCursor> cache;
    const std::pair<int, int> key(id, int(std::lround(dpr * 100)));
    auto it = cache.find(key);
    if (it == cache.end()) it = cache.emplace(key, MakeToolCursor(id, dpr)).first;
    return it->second;
}

} // namespace

QCursor MakeToolCursor(int id, qreal dpr)
{
    dpr = std::clamp<qreal>(dpr, 1, 4);
    QPixmap pm(int(std::ceil(kSide * dpr)), int(std::ceil(kSide * dpr)));
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing, false);
    QPoint hot = kCrossHot;
    if (id == kCursorMove || id == kCursorMoveObject) {
        hot = QPoint(15, 15);
        TwoTone(p, [&] { FourWayArrow(p, id == kCursorMoveObject); });
    } else {
        TwoTone(p, [&] {
            Crosshair(p, hot);
            Sign(p, id);
        });
    }
    p.end();
    // The hot spot is given in logical pixels of the cursor.
    return QCursor(pm, hot.x(), hot.y());
}

void CIconView::RebuildEraserCursor()
{
    const float side = zoom_ * float(2 * EraserHalfSide(eraserSetting_));
    const int s = std::max(1, int(uint16_t(std::trunc(side))));
    Raster square;
    if (!square.Create(uint32_t(s), uint32_t(s), 24)) return;
    for (int y = 0; y < s; ++y)
        for (int x = 0; x < s; ++x) {
            const bool border = x == 0 || y == 0 || x == s - 1 || y == s - 1;
            square.SetPixelColor(x, y, border ? MakeRgb(0, 0, 0) : MakeRgb(255, 255, 255));
        }
    square.SetHotspot(uint32_t(s / 2), uint32_t(s / 2));
    IconPlanes planes;
    if (!square.MakeCursor(planes)) return;
    QImage img(int(planes.width), int(planes.height), QImage::Format_ARGB32);
    for (uint32_t y = 0; y < planes.height; ++y)
        for (uint32_t x = 0; x < planes.width; ++x) {
            const uint64_t at = uint64_t{y} * planes.width + x;
            img.setPixel(int(x), int(y), planes.mask[at] ? 0u : planes.color[at]);
        }
    // On a dense screen each cursor pixel becomes a square of device pixels.
    const qreal dpr = std::clamp<qreal>(viewport()->devicePixelRatioF(), 1, 4);
    QPixmap pm = QPixmap::fromImage(
        img.scaled(int(std::lround(img.width() * dpr)), int(std::lround(img.height() * dpr)), Qt::IgnoreAspectRatio,
                   Qt::FastTransformation));
    pm.setDevicePixelRatio(dpr);
    eraserCursor_ = QCursor(pm, planes.hotspotX, planes.hotspotY);
    eraserSize_ = QSize(s, s);
}

int CIconView::CursorIdAt(QPoint windowPoint) const
{
    if (!HasFrames()) return 0;
    const int code = HitTestHandle(windowPoint);
    if (code >= 1 && code <= 8) return kCursorHandle;
    if (code == 9) return kCursorMoveObject;
    if (ImagePointAt(windowPoint, false) == QPoint(-1, -1)) return 0;
    return activeTool_->Cursor(code);
}

Qt::CursorShape CIconView::CursorShapeAt(QPoint windowPoint) const
{
    const int id = CursorIdAt(windowPoint);
    if (id == 0) return Qt::ArrowCursor;
    if (id != kCursorHandle) return Qt::BitmapCursor;
    switch (HitTestHandle(windowPoint)) {
    case 1:
    case 6: return Qt::SizeFDiagCursor;
    case 2:
    case 5: return Qt::SizeVerCursor;
    case 3:
    case 4: return Qt::SizeBDiagCursor;
    default: return Qt::SizeHorCursor;
    }
}

void CIconView::UpdateCursor(QPoint windowPoint)
{
    const int id = CursorIdAt(windowPoint);
    if (id == kCursorEraser) viewport()->setCursor(eraserCursor_);
    else if (id > 0) viewport()->setCursor(CachedToolCursor(id, viewport()->devicePixelRatioF()));
    else viewport()->setCursor(QCursor(CursorShapeAt(windowPoint)));
}

} // namespace vex
