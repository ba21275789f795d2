// Painting the canvas: hatch, frame, floating selection, template layers,
// the framed rectangle with its handles and the grid, double-buffered and
// limited to the clip.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include <QPaintEvent>
#include <QPainter>

#include "editor/CanvasPainter.h"
#include "editor/IconView.h"
#include "editor/LayerArrow.h"
#include "image/FormatTable.h"

namespace vex {
namespace {

// The colours are 0xRRGGBB. 0xFF000000 is added where they are written as full pixels, as for the
// grid and the checker under the frame.
constexpr uint32_t kHatchColour = 0xDDDDDD;
constexpr uint32_t kHatchBack = 0xFFFFFF;
constexpr uint32_t kEmptyColour = 0xF1F1F1;
constexpr uint32_t kGridColour = 0x808080;
// Transparent pixels show a checkerboard inside the frame, so they never look
// like the hatched space around the image.
constexpr uint32_t kCheckerLight = 0xF4F4F4;
constexpr uint32_t kCheckerDark = 0xCBCBCB;
constexpr int kCheckerCell = 8;
const QColor kFrameColour(60, 30, 230);

// The stride is counted in 32-bit pixels, the buffer's bytes per line divided by the four bytes of
// a Format_RGB32 pixel, so rows are addressed as y * stride.
PaintTarget TargetOf(QImage& buffer)
{
    PaintTarget t;
    t.pixels = reinterpret_cast<uint32_t*>(buffer.bits());
    t.width = buffer.width();
    t.height = buffer.height();
    t.stride = buffer.bytesPerLine() / 4;
    return t;
}

// The value is truncated toward zero. For example, 7 at zoom 1.5 gives 10, and -3 gives -4.
int64_t Zoomed(int64_t v, float zoom) { return int64_t(std::trunc(double(v) * double(zoom))); }

// The width is the zoomed span, not zoomed right minus zoomed left. For left 1 and right 2 at zoom
// 1.5 it is 1, although the zoomed edges are 1 and 3.
QRect ZoomedRect(const RasterRect& r, float zoom)
{
    const int64_t l = Zoomed(r.left, zoom), t = Zoomed(r.top, zoom);
    return QRect(int(l), int(t), int(Zoomed(int64_t{r.right} - r.left, zoom)),
                 int(Zoomed(int64_t{r.bottom} - r.top, zoom)));
}

} // namespace

void CIconView::paintEvent(QPaintEvent* event)
{
    const QRect clip = event->rect();
    if (clip.isEmpty()) return;
    // The clip is in viewport coordinates, and adding the scroll gives the logical canvas
    // coordinates that PaintCanvas expects.
    const QRect logical = clip.translated(ScrollPosition());
    QPainter window(viewport());
    QImage buffer(clip.size(), QImage::Format_RGB32);
    if (!buffer.isNull()) {
        PaintCanvas(buffer, logical);
        window.drawImage(clip.topLeft(), buffer);
        return;
    }
    // No memory for the whole clip: paint it in bands.
    for (int top = 0; top < clip.height(); top += 64) {
        const QRect band(clip.left(), clip.top() + top, clip.width(), std::min(64, clip.height() - top));
        QImage strip(band.size(), QImage::Format_RGB32);
        if (strip.isNull()) return;
        PaintCanvas(strip, band.translated(ScrollPosition()));
        window.drawImage(band.topLeft(), strip);
    }
}

void CIconView::PaintCanvas(QImage& buffer, const QRect& clip)
{
    PaintTarget target = TargetOf(buffer);
    // The hatch is aligned to the editor, so the margins around a centred
    // canvas and the canvas itself show one pattern.
    const QPoint origin = CanvasOrigin();
    if (hatched_) FillHatch(target, clip.left() + origin.x(), clip.top() + origin.y(), kHatchColour, kHatchBack);
    else FillSolid(target, kEmptyColour);
    // An out-of-range frame index is reset to 0 here, before any frame is read.
    if (currentFrame_ < 0 || currentFrame_ >= image_.GetFrameCount()) currentFrame_ = 0;
    if (!HasFrames()) return;
    // The clip's corner is the origin that turns logical coordinates into buffer coordinates.
    PaintFrames(buffer, clip, clip.left(), clip.top());
    PaintFramedRect(buffer, clip);
    if (zoom_ >= 5.0f && (drawStyle_ & StyleGrid)) PaintGrid(buffer, clip);
    // The hotspot is painted last, over the frame, the dotted rectangle and the grid.
    PaintHotspot(buffer, clip);
}

// A cursor frame shows where its hotspot is: the pixel outlined, with a
// cross reaching past it, black over white so it shows on any colour.
void CIconView::PaintHotspot(QImage& buffer, const QRect& clip)
{
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    // The mark shows when either the file's type or the frame's own type has hotspots.
    if (!frame || !(HasHotspots(GetFileType()) || HasHotspots(frame->GetType()))) return;
    if (frame->GetWidth() == 0 || frame->GetHeight() == 0) return;
    // A hotspot past the frame is clamped to the last pixel, so with width 32 a hotspot x of 40
    // outlines x 31.
    const int64_t hx = std::min<int64_t>(frame->GetHotspotX(), int64_t{frame->GetWidth()} - 1);
    const int64_t hy = std::min<int64_t>(frame->GetHotspotY(), int64_t{frame->GetHeight()} - 1);
    const RasterRect place = frame->GetPlacement();
    const QRect pixel = ZoomedRect(RasterRect{int32_t(place.left + hx), int32_t(place.top + hy),
                                              int32_t(place.left + hx + 1), int32_t(place.top + hy + 1)},
                                   zoom_)
                            .translated(-clip.topLeft());
    const QPointF c = QRectF(pixel).center();
    // The cross reaches at least 6 pixels from the centre. At zoom 8 the pixel is 8 wide and the
    // reach is 4 + 5 = 9.
    const double reach = std::max(6.0, double(pixel.width()) / 2 + 5);
    QPainter p(&buffer);
    p.setRenderHint(QPainter::Antialiasing, false);
    // The 3-pixel white pass goes first and the 1-pixel black pass over it, which leaves black
    // with a white edge.
    for (const auto& [colour, width] : {std::pair{QColor(Qt::white), 3}, std::pair{QColor(Qt::black), 1}}) {
        p.setPen(QPen(colour, width));
        // Each arm stops one pixel short of the pixel, so the hotspot pixel itself stays visible.
        p.drawLine(QPointF(c.x() - reach, c.y()), QPointF(c.x() - pixel.width() / 2.0 - 1, c.y()));
        p.drawLine(QPointF(c.x() + pixel.width() / 2.0 + 1, c.y()), QPointF(c.x() + reach, c.y()));
        p.drawLine(QPointF(c.x(), c.y() - reach), QPointF(c.x(), c.y() - pixel.height() / 2.0 - 1));
        p.drawLine(QPointF(c.x(), c.y() + pixel.height() / 2.0 + 1), QPointF(c.x(), c.y() + reach));
        // The pixel is outlined only when it is at least 4 device pixels wide.
        if (pixel.width() >= 4) p.drawRect(pixel.adjusted(-1, -1, 0, 0));
    }
}

void CIconView::PaintFrames(QImage& buffer, const QRect& clip, int64_t originX, int64_t originY)
{
    (void)clip;
    PaintTarget target = TargetOf(buffer);
    // A shape being dragged shows on a copy of the frame.
    const CFrameImage* preview = ToolPreview();
    // During a drag the tool's preview replaces the frame for this paint.
    const CFrameImage* frame = preview ? preview : std::as_const(image_).GetFrame(currentFrame_);
    // At zoom 1 the frame keeps its own size at the canvas's corner.
    QRect framed = zoom_ == 1.0f ? QRect(0, 0, int(frame->GetWidth()), int(frame->GetHeight()))
                                 : ZoomedRect(frame->GetPlacement(), zoom_);
    // The frame lands on a checkerboard that moves with it.
    const int64_t left = framed.left() - originX, top = framed.top() - originY;
    FillChecker(target, left, top, left + framed.width(), top + framed.height(), left, top, kCheckerCell,
                kCheckerLight, kCheckerDark);
    // The two checker colours, made opaque, are handed to the drawing calls as what lies under the
    // frame.
    const uint32_t under[2] = {0xFF000000u | kCheckerLight, 0xFF000000u | kCheckerDark};
    // Below zoom 1 the frame shows averaged, from the reduction kept for it;
    // a drag's passing copy is sampled.
    if (zoom_ < 1.0f && !preview) {
        // Another frame is another picture.
        if (reducedFrame_ != currentFrame_) {
            // The cached reduction belongs to one frame and is dropped when the shown frame
            // changes.
            reduced_.Reset();
            reducedFrame_ = currentFrame_;
        }
        reduced_.Draw(*frame, framed.width(), framed.height(), target, left, top, under);
    } else {
        DrawScaled(*frame, target, left, top, framed.width(), framed.height(), under);
    }
    if (image_.HasSelectionRect()) {
        const QRect sel = ZoomedRect(image_.GetSelectionRect(true), zoom_);
        if (const Raster* floating = std::as_const(image_).GetFloatingSelection())
            DrawScaled(*floating, target, sel.left() - originX, sel.top() - originY, sel.width(), sel.height());
        // A selection, floating or not, becomes the framed rectangle unless the current template
        // takes its place below.
        framed = sel;
    }
    // Layers are drawn in index order, so later ones cover earlier ones, matching TemplateAt's
    // backward search.
    for (int32_t i = 0; i < frame->GetLayerCount(); ++i) {
        const CTemplateLayer* layer = frame->GetLayer(i);
        const QRect r = ZoomedRect(layer->picture.GetPlacement(), zoom_);
        DrawScaled(layer->picture, target, r.left() - originX, r.top() - originY, r.width(), r.height());
        if (!(layer->description.arrowStyle & kArrowHidden)) {
            QPainter p(&buffer);
            // The painter is shifted so that the arrow can be drawn in logical coordinates.
            p.translate(double(-originX), double(-originY));
            PaintLayerArrow(p, *layer, zoom_);
        }
        // A rectangle being dragged is framed instead of the template's stored place.
        if (i == currentTemplate_) framed = draggedRect_ ? ZoomedRect(*draggedRect_, zoom_) : r;
    }
    // framedRect_ is kept in logical coordinates from this paint, and PaintFramedRect and
    // HitTestHandle read it.
    framedRect_ = framed;
}

void CIconView::PaintFramedRect(QImage& buffer, const QRect& clip)
{
    const QRect r = framedRect_.normalized();
    QPainter p(&buffer);
    p.translate(-clip.topLeft());
    QPen pen(kFrameColour, 1, Qt::DotLine);
    pen.setCosmetic(true);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // One pixel is taken off the width and height because drawRect with a one-pixel pen covers one
    // pixel past the given size.
    p.drawRect(QRect(r.left(), r.top(), r.width() - 1, r.height() - 1));
    const int l = r.left(), t = r.top(), rr = r.left() + r.width(), b = r.top() + r.height();
    const int mx = l + (rr - l) / 2, my = t + (b - t) / 2;
    // These are 4×4 squares. The corners sit outside the rectangle and the middles are centred on
    // their edge, in the order of HitTestHandle's codes 1 to 8.
    const QRect handles[8] = {{l - 4, t - 4, 4, 4}, {mx - 2, t - 4, 4, 4}, {rr, t - 4, 4, 4}, {l - 4, b, 4, 4},
                              {mx - 2, b, 4, 4},    {rr, b, 4, 4},         {l - 4, my - 2, 4, 4}, {rr, my - 2, 4, 4}};
    for (const QRect& h : handles) p.fillRect(h, kFrameColour);
}

void CIconView::PaintGrid(QImage& buffer, const QRect& clip)
{
    int32_t cw = 0, ch = 0;
    GetCanvasSize(cw, ch);
    const int64_t step = int64_t(std::ceil(zoom_));
    // The box is widened by one cell step each way, so lines lying just outside the clip are still
    // found, and it is limited to the zoomed canvas.
    const int64_t boxLeft = std::max<int64_t>(0, clip.left() - step);
    const int64_t boxTop = std::max<int64_t>(0, clip.top() - step);
    const int64_t boxRight = std::min<int64_t>(Zoomed(cw, zoom_), int64_t{clip.left()} + clip.width() + step);
    const int64_t boxBottom = std::min<int64_t>(Zoomed(ch, zoom_), int64_t{clip.top()} + clip.height() + step);
    if (boxRight <= boxLeft || boxBottom <= boxTop) return;
    PaintTarget t = TargetOf(buffer);
    const uint32_t colour = 0xFF000000u | kGridColour;
    // Cells whose area meets the box: first and one-past-last column and row.
    const int64_t firstCol = int64_t(std::floor(double(boxLeft) / zoom_));
    const int64_t endCol = int64_t(std::ceil(double(boxRight) / zoom_));
    const int64_t firstRow = int64_t(std::floor(double(boxTop) / zoom_));
    const int64_t endRow = int64_t(std::ceil(double(boxBottom) / zoom_));
    // The lines run across the box, clipped to the buffer.
    const int64_t x0 = std::max<int64_t>(boxLeft - clip.left(), 0), x1 = std::min<int64_t>(boxRight - clip.left(), t.width);
    const int64_t y0 = std::max<int64_t>(boxTop - clip.top(), 0), y1 = std::min<int64_t>(boxBottom - clip.top(), t.height);
    for (int64_t row = firstRow; row < endRow; ++row) {
        // A line sits on the last device pixel before its cell, so the line of row 0 falls at -1
        // and is skipped.
        const int64_t y = Zoomed(row, zoom_) - 1 - clip.top();
        if (y < 0 || y >= t.height || x1 <= x0) continue;
        std::fill(t.pixels + y * t.stride + x0, t.pixels + y * t.stride + x1, colour);
    }
    // Vertical lines row by row, so the writes run along memory.
    std::vector<int64_t> columns;
    for (int64_t col = firstCol; col < endCol; ++col) {
        const int64_t x = Zoomed(col, zoom_) - 1 - clip.left();
        if (x >= 0 && x < t.width) columns.push_back(x);
    }
    for (int64_t y = y0; y < y1; ++y) {
        uint32_t* row = t.pixels + y * t.stride;
        for (int64_t x : columns) row[x] = colour;
    }
}

QPoint CIconView::ImagePointAt(QPoint w, bool clamp) const
{
    // (-1,-1) marks no point and is passed through unchanged.
    if (w == QPoint(-1, -1)) return w;
    const QPoint s = ScrollPosition();
    // The division truncates toward zero. At zoom 4, window x 10 with scroll 6 gives 16 / 4 = 4,
    // and a point less than one cell left of the canvas also gives 0.
    const int64_t x = int64_t(std::trunc(double(w.x() + s.x()) / zoom_));
    const int64_t y = int64_t(std::trunc(double(w.y() + s.y()) / zoom_));
    int32_t cw = 0, ch = 0;
    GetCanvasSize(cw, ch);
    if (!clamp) {
        if (x < 0 || y < 0 || x >= cw || y >= ch) return QPoint(-1, -1);
        return QPoint(int(x), int(y));
    }
    // Clamping allows cw and ch themselves, one past the last pixel, so a drag can reach the far
    // edge.
    return QPoint(int(std::clamp<int64_t>(x, 0, cw)), int(std::clamp<int64_t>(y, 0, ch)));
}

QPoint CIconView::ImagePointUnderCursor(bool clamp) const
{
    const QPoint w = viewport()->mapFromGlobal(QCursor::pos());
    return ImagePointAt(w, clamp);
}

int CIconView::HitTestHandle(QPoint windowPoint) const
{
    // While a handle is being dragged, its code is returned whatever lies under the pointer.
    if (handleInDrag_) return handleInDrag_;
    const QPoint image = ImagePointAt(windowPoint, true);
    // The image point is zoomed back, so a hit is measured from the corner of the cell under the
    // pointer, within 5 logical pixels.
    const int64_t px = Zoomed(image.x(), zoom_), py = Zoomed(image.y(), zoom_);
    const QRect n = framedRect_.normalized();
    const int64_t l = n.left(), t = n.top(), r = int64_t{n.left()} + n.width(), b = int64_t{n.top()} + n.height();
    const int64_t mx = l + (r - l) / 2, my = t + (b - t) / 2;
    constexpr int64_t T = 5;
    auto near = [](int64_t a, int64_t b) { return std::abs(a - b) <= T; };
    // The handles (1 to 8) are tested first. After them come the arrow anchor of the current
    // template (9), any template (16), the selection (17), and otherwise 0.
    if (!framedRect_.isNull()) {
        if (near(px, l) && near(py, t)) return 1;
        if (near(px, mx) && near(py, t)) return 2;
        if (near(px, r) && near(py, t)) return 3;
        if (near(px, l) && near(py, b)) return 4;
        if (near(px, mx) && near(py, b)) return 5;
        if (near(px, r) && near(py, b)) return 6;
        if (near(px, l) && near(py, my)) return 7;
        if (near(px, r) && near(py, my)) return 8;
    }
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame) return 0;
    if (const CTemplateLayer* layer = frame->GetLayer(currentTemplate_)) {
        // The arrow's point is the anchor the layer's description holds.
        if (LayerHasArrow(*layer) && near(px, Zoomed(layer->description.x, zoom_)) && near(py, Zoomed(layer->description.y, zoom_)))
            return 9;
    }
    if (TemplateAt(image) >= 0) return 16;
    if (image_.HasSelectionRect()) {
        const RasterRect s = image_.GetSelectionRect(true);
        if (image.x() >= s.left && image.x() < s.right && image.y() >= s.top && image.y() < s.bottom) return 17;
    }
    return 0;
}

} // namespace vex
