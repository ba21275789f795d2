/*
 * Draws shapes onto a frame by painting them in marker colours on a temporary Qt surface that
 * covers only the shape, then copying each marked pixel into the frame with its rows flipped,
 * because frames count rows from the bottom. Each public shape method checks the frame and its
 * coordinates, builds a path through pixel centres and hands DrawMasked a lambda that paints that
 * path. A thread-local flag, set by ToolPaintScope, sends the pixel writes through PaintPixel,
 * which blends or replaces using the colour's alpha and maps colours to palette entries. The same
 * file holds the helpers that clear pixels and fill or clear rectangles.
 */
#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QPointF>
#include <QRectF>

#include "editing/EditableImage.h"
#include "editing/FrameImage.h"
#include "editing/FramePaint.h"
#include "image/DepthChange.h"

namespace vex {
namespace {

// -1 outside every ToolPaintScope, else 1 blend over, 0 replace.
thread_local int g_toolPaint = -1;

// Which channel of the temporary surface marks the outline; green marks the
// interior.
enum class Marker { Blue, Red };

// Inclusive extent in the frame's top-down pixels.
struct Extent {
    int64_t left = 0;
    int64_t top = 0;
    int64_t right = 0;
    int64_t bottom = 0;
};

// Needs count >= 1, since points[0] is read before the loop. For example, (3,7) and (1,9) give
// left 1, top 7, right 3 and bottom 9.
Extent ExtentOf(const DrawPoint* points, int32_t count)
{
    Extent e{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i) {
        e.left = std::min<int64_t>(e.left, points[i].x);
        e.right = std::max<int64_t>(e.right, points[i].x);
        e.top = std::min<int64_t>(e.top, points[i].y);
        e.bottom = std::max<int64_t>(e.bottom, points[i].y);
    }
    return e;
}

// True only when every value passes CoordInRange; an empty list yields true.
bool InRange(std::initializer_list<int64_t> values)
{
    return std::all_of(values.begin(), values.end(), [](int64_t v) { return CoordInRange(v); });
}

// Draws the shape with marker colours on a black surface covering its extent
// grown by the pen (cut to the frame, so a stray coordinate cannot ask for a
// huge surface), then moves every marked pixel into the frame: outline pixels
// take the line colour, interior pixels the fill colour when there is one.
// Returns true when the shape lies wholly outside the frame: nothing to do.
template <class Paint>
bool DrawMasked(CFrameImage& frame, Extent e, int32_t pen, Marker marker, uint32_t lineColor,
                std::optional<uint32_t> fillColor, Paint&& paint)
{
    const int64_t w = frame.GetWidth(), h = frame.GetHeight();
    // The cut leaves a margin around the frame so that the rasteriser never
    // clips the shape where it crosses the frame's edge.
    const int64_t margin = int64_t{pen} + 2;
    // Example: a frame 100 wide with pen 3 has margin 5. A left edge of -1000 becomes max(-1003,
    // -5) = -5, and a right edge of 40 becomes min(43, 104) = 43.
    const Extent box{std::max(e.left - pen, -margin), std::max(e.top - pen, -margin),
                     std::min(e.right + pen, w - 1 + margin), std::min(e.bottom + pen, h - 1 + margin)};
    // A shape wholly outside the frame gives an empty box. For example, with left 200 in a
    // 100-wide frame and pen 3, box.left is 197 and box.right is 104. That counts as success, not
    // failure.
    if (box.left > box.right || box.top > box.bottom) return true;
    const int64_t boxWidth = box.right - box.left + 1, boxHeight = box.bottom - box.top + 1;

    // Format_RGB32 stores each pixel as 0xffRRGGBB. After the black fill, a zero channel means the
    // pixel is unmarked.
    QImage surface(int(boxWidth), int(boxHeight), QImage::Format_RGB32);
    if (surface.isNull()) return false;
    surface.fill(QColor(0, 0, 0));
    {
        QPainter painter(&surface);
        // The painter lives in this inner block so that it has finished painting before the scan
        // lines are read below.
        if (!painter.isActive()) return false;
        painter.setRenderHint(QPainter::Antialiasing, false);
        // Maps frame coordinates onto the surface, so box.left lands on column 0 and box.top on
        // row 0.
        painter.translate(-double(box.left), -double(box.top));
        const QColor outline = marker == Marker::Blue ? QColor(0, 0, 255) : QColor(255, 0, 0);
        painter.setPen(outline); // its colour only: outlines are filled as bands
        // The green brush is set only when a fill is wanted. PaintPath fills the interior with it
        // only for closed paths.
        if (fillColor) painter.setBrush(QColor(0, 255, 0));
        else painter.setBrush(Qt::NoBrush);
        paint(painter);
    }

    // In 0xffRRGGBB, blue is the low byte (shift 0), red sits at shift 16 and green at shift 8.
    const int outlineShift = marker == Marker::Blue ? 0 : 16;
    const bool alpha = frame.AlphaIsValid();
    const RgbQuad line = ColorRefToRgb(lineColor);
    const RgbQuad fill = ColorRefToRgb(fillColor.value_or(0));
    // Progress is reported once per column. For example, with boxWidth 200, column 50 reports 25.
    for (int64_t i = 0; i < boxWidth; ++i) {
        frame.SetProgress(int(100 * i / boxWidth));
        // Escape stops the copy and returns false; columns already written stay changed.
        if (frame.GetEscape()) return false;
        const int64_t x = box.left + i;
        // Columns in the margin outside the frame are skipped.
        if (x < 0 || x >= w) continue;
        for (int64_t j = 0; j < boxHeight; ++j) {
            const uint32_t px = reinterpret_cast<const uint32_t*>(surface.constScanLine(int(j)))[i];
            const bool onOutline = ((px >> outlineShift) & 0xFF) != 0;
            const bool inside = ((px >> 8) & 0xFF) != 0;
            if (!onOutline && !inside) continue;
            // Surface row j is top-down, while frame rows count from the bottom. With h = 50 and
            // box.top = -5, j = 0 is y -5, row 54, and is skipped; j = 5 is y 0, row 49.
            const int64_t row = h - 1 - (box.top + j);
            if (row < 0 || row >= h) continue;
            // Tool painting is used only on frames with an alpha plane or a palette. Other frames
            // fall through to the plain colour writes.
            if (g_toolPaint >= 0 && (alpha || frame.GetNumColors())) {
                // The fill is written last where both cover a pixel; on a
                // palette a drawn colour never takes the transparent index.
                PaintPixel(frame, x, row, inside && fillColor ? *fillColor : lineColor, g_toolPaint == 1);
                continue;
            }
            if (alpha) frame.AlphaSet(x, row, 255);
            else frame.SetPixelIndex(x, row, 255);
            // The outline is written first and the fill second, so the fill wins where both cover
            // a pixel.
            if (onOutline) frame.SetPixelColor(x, row, line);
            if (inside && fillColor) frame.SetPixelColor(x, row, fill);
        }
    }
    return true;
}

// Paths run through pixel centres, so an outline one pen wide covers exactly
// the pixels its points name.
QPointF Centre(DrawPoint p)
{
    // For example, point (3,4) becomes (3.5,4.5), the centre of that pixel.
    return QPointF(p.x + 0.5, p.y + 0.5);
}

// Needs count >= 1. Closing the path adds the segment from the last point back to the first.
QPainterPath PathThrough(const DrawPoint* points, int32_t count, bool closed)
{
    QPainterPath path(Centre(points[0]));
    for (int32_t i = 1; i < count; ++i) path.lineTo(Centre(points[i]));
    if (closed) path.closeSubpath();
    return path;
}

// Shapes are filled as areas: the interior with the brush, then the pen's
// band around the outline. The rasteriser's own aliased strokes drop corner
// pixels where it clips a polyline and leave holes in wide curves.
void PaintPath(QPainter& p, const QPainterPath& path, int32_t pen, bool closed)
{
    // Only closed shapes get an interior. It is painted first, and the outline band is painted
    // over it.
    if (closed && p.brush().style() != Qt::NoBrush) p.fillPath(path, p.brush());
    QPainterPathStroker stroker;
    stroker.setWidth(pen);
    // Open paths use square caps, which reach half a pen past each end, so the end pixels are
    // covered. Closed outlines have no ends.
    stroker.setCapStyle(closed ? Qt::FlatCap : Qt::SquareCap);
    stroker.setJoinStyle(Qt::SvgMiterJoin);
    p.fillPath(stroker.createStroke(path), p.pen().color());
}

} // namespace

bool CFrameImage::DrawPolygon(const DrawPoint* points, int32_t count, uint32_t lineColor,
                              std::optional<uint32_t> fillColor, int32_t penWidth)
{
    // Every point is checked before anything is drawn, so a single bad point leaves the frame
    // untouched.
    if (!IsValid() || !points || count < 1) return false;
    for (int32_t i = 0; i < count; ++i)
        if (!InRange({points[i].x, points[i].y})) return false;
    // Two points make a line, drawn from end to end.
    const bool closed = count > 2;
    const QPainterPath path = PathThrough(points, count, closed);
    const int32_t pen = ClampPen(penWidth);
    return DrawMasked(*this, ExtentOf(points, count), pen, Marker::Blue, lineColor, fillColor,
                      [&](QPainter& p) { PaintPath(p, path, pen, closed); });
}

// A line is a two-point open polygon with no fill.
bool CFrameImage::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t color, int32_t penWidth)
{
    const DrawPoint points[2] = {{x1, y1}, {x2, y2}};
    return DrawPolygon(points, 2, color, std::nullopt, penWidth);
}

bool CFrameImage::DrawRectangle(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t lineColor,
                                std::optional<uint32_t> fillColor, int32_t penWidth)
{
    if (!IsValid() || !InRange({x1, y1, x2, y2})) return false;
    // The corners are checked here. DrawPolygon checks the points RectanglePoints derives from
    // them again.
    const std::vector<DrawPoint> points = RectanglePoints(x1, y1, x2, y2, penWidth);
    return DrawPolygon(points.data(), int32_t(points.size()), lineColor, fillColor, penWidth);
}

// The box's right and bottom edges lie outside the shape, as for the
// platform's rectangle-based figures. The outline runs through pixel centres.
static QRectF FigureBox(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    // Example: x1 = 10 and x2 = 2 give a box starting at 2.5, 7 wide, so the outline runs through
    // the centres of pixels 2 to 9. Equal coordinates give width 0.
    const int32_t left = std::min(x1, x2), right = std::max(x1, x2);
    const int32_t top = std::min(y1, y2), bottom = std::max(y1, y2);
    return QRectF(left + 0.5, top + 0.5, std::max(right - left - 1, 0), std::max(bottom - top - 1, 0));
}


bool CFrameImage::DrawRoundRect(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t cornerWidth,
                                int32_t cornerHeight, uint32_t lineColor, std::optional<uint32_t> fillColor,
                                int32_t penWidth)
{
    if (!IsValid() || !InRange({x1, y1, x2, y2, cornerWidth, cornerHeight})) return false;
    const QRectF r = FigureBox(x1, y1, x2, y2);
    // The corner is an ellipse of cornerWidth x cornerHeight: half of each is the radius.
    const double rx = std::abs(cornerWidth) / 2.0, ry = std::abs(cornerHeight) / 2.0;
    // The extent uses the raw corners; DrawMasked grows it by the pen.
    const Extent e{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return DrawMasked(*this, e, ClampPen(penWidth), Marker::Blue, lineColor, fillColor,
                      [&](QPainter& p) {
                          QPainterPath path;
                          path.addRoundedRect(r, rx, ry, Qt::AbsoluteSize);
                          PaintPath(p, path, ClampPen(penWidth), true);
                      });
}

bool CFrameImage::DrawEllipse(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t lineColor,
                              std::optional<uint32_t> fillColor, int32_t penWidth)
{
    if (!IsValid() || !InRange({x1, y1, x2, y2})) return false;
    const QRectF r = FigureBox(x1, y1, x2, y2);
    const Extent e{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
    return DrawMasked(*this, e, ClampPen(penWidth), Marker::Blue, lineColor, fillColor,
                      [&](QPainter& p) {
                          QPainterPath path;
                          path.addEllipse(r);
                          PaintPath(p, path, ClampPen(penWidth), true);
                      });
}

// Only the frame is checked here; DrawPolygon checks every generated star point. An empty point
// list returns false.
bool CFrameImage::DrawStar(int32_t boxWidth, int32_t boxHeight, int32_t cx, int32_t cy, int32_t tips,
                           int32_t innerDivisor, uint32_t lineColor, std::optional<uint32_t> fillColor,
                           int32_t penWidth)
{
    if (!IsValid()) return false;
    const std::vector<DrawPoint> points = StarPoints(boxWidth, boxHeight, cx, cy, tips, innerDivisor);
    if (points.empty()) return false;
    return DrawPolygon(points.data(), int32_t(points.size()), lineColor, fillColor, penWidth);
}

std::optional<DrawPoint> CFrameImage::DrawArrow(int32_t startX, int32_t startY, int32_t tipX, int32_t tipY,
                                                const ArrowParams& arrow)
{
    if (!IsValid() || !InRange({startX, startY, tipX, tipY})) return std::nullopt;
    const DrawPoint s{startX, startY}, t{tipX, tipY};
    const std::optional<ArrowHead> head = ArrowHeadPoints(s, t, arrow.width, arrow.angle);
    std::vector<DrawPoint> all{s, t};
    // The head's points are added to the extent so the surface cuts neither wing.
    if (head) all.insert(all.end(), {head->base, head->wing1, head->wing2});
    std::optional<uint32_t> fill;
    if (arrow.filled) fill = arrow.fillColor;
    const int32_t pen = ClampPen(arrow.pen);
    const bool ok = DrawMasked(*this, ExtentOf(all.data(), int32_t(all.size())), pen, Marker::Red,
                               arrow.color, fill, [&](QPainter& p) {
                                   const DrawPoint line[2] = {s, t};
                                   // A filled arrow gets its shaft from start to tip, plus a
                                   // closed, green-filled triangle of tip and wings. An unfilled
                                   // arrow with a head is one open path,
                                   // start→base→wing1→tip→wing2→base, that outlines the head and
                                   // carries the shaft to the base.
                                   if (!head || arrow.filled) PaintPath(p, PathThrough(line, 2, false), pen, false);
                                   if (!head) return;
                                   if (arrow.filled) {
                                       const DrawPoint tri[3] = {t, head->wing1, head->wing2};
                                       PaintPath(p, PathThrough(tri, 3, true), pen, true);
                                   } else {
                                       const DrawPoint path[6] = {s, head->base, head->wing1, t, head->wing2, head->base};
                                       PaintPath(p, PathThrough(path, 6, false), pen, false);
                                   }
                               });
    if (!ok) return std::nullopt;
    // A shape wholly outside the frame still returns its point, because DrawMasked reports that
    // case as true.
    return head ? head->base : t;
}

// The previous value is saved so nested scopes restore the outer mode. Because the flag is
// thread_local, other threads keep opaque drawing.
ToolPaintScope::ToolPaintScope(bool blendOver) : previous_(g_toolPaint) { g_toolPaint = blendOver ? 1 : 0; }
ToolPaintScope::~ToolPaintScope() { g_toolPaint = previous_; }

// Example: over red 255 with alpha 128 on opaque red 0 gives under255 = 255·127 = 32385 and
// outA255 = 65025. Alpha is (65025+127)/255 = 255, and red is (255·128·255 + 32512)/65025 = 128.
RgbQuad BlendOver(RgbQuad under, RgbQuad over)
{
    const uint32_t sa = over.reserved, da = under.reserved;
    // Alpha and colour of source over, rounded to the nearest.
    const uint32_t under255 = da * (255 - sa); // the under colour's weight, times 255
    const uint32_t outA255 = sa * 255 + under255;
    // When both alphas are 0 the result is transparent and keeps over's colour; this also avoids
    // dividing by zero.
    if (outA255 == 0) return RgbQuad{over.blue, over.green, over.red, 0};
    const auto mix = [&](uint8_t s, uint8_t d) {
        return uint8_t((uint64_t{s} * sa * 255 + uint64_t{d} * under255 + outA255 / 2) / outA255);
    };
    return RgbQuad{mix(over.blue, under.blue), mix(over.green, under.green), mix(over.red, under.red),
                   uint8_t((outA255 + 127) / 255)};
}

// Uses squared RGB distance, and the strict < keeps the lowest of equal indices. For example, c =
// (10,10,10) is 300 from both (0,0,0) at 0 and (20,20,20) at 1, and gets 0. With no palette
// entries the result is 0.
uint8_t NearestOpaqueIndex(const Raster& frame, RgbQuad c)
{
    const uint32_t n = frame.GetNumColors();
    const int32_t trans = frame.GetTransIndex();
    int64_t best = INT64_MAX;
    uint8_t index = 0;
    for (uint32_t i = 0; i < n; ++i) {
        if (int32_t(i) == trans && n > 1) continue;
        const RgbQuad e = frame.GetPaletteColor(uint8_t(i));
        const int dr = e.red - c.red, dg = e.green - c.green, db = e.blue - c.blue;
        const int64_t d = int64_t{dr} * dr + int64_t{dg} * dg + int64_t{db} * db;
        if (d < best) best = d, index = uint8_t(i);
    }
    return index;
}

// Points outside the frame are ignored. The colour's alpha comes from its 0xTT byte via
// ColorRefAlpha.
void PaintPixel(CFrameImage& frame, int64_t x, int64_t row, uint32_t colour, bool blendOver)
{
    if (!frame.IsInside(x, row)) return;
    RgbQuad src = ColorRefToRgb(colour);
    src.reserved = ColorRefAlpha(colour);
    RgbQuad under = frame.GetPixelColor(x, row);
    if (frame.GetNumColors()) {
        under.reserved = PixelOpacity(frame, x, row);
        // On a palette, only translucent colours are blended. Example: alpha 100 over a
        // transparent pixel gives outA255 = 25500 and alpha 100. That is under 128, so with a
        // transparent index the pixel takes that index.
        const RgbQuad c = blendOver && src.reserved < 255 ? BlendOver(under, src) : src;
        const bool clear = c.reserved < 128 && frame.GetTransIndex() != -1;
        frame.SetPixelIndex(x, row, clear ? uint8_t(frame.GetTransIndex()) : NearestOpaqueIndex(frame, c));
        // A palette frame's alpha plane is kept in step with the chosen index: 0 for transparent,
        // else 255.
        if (frame.AlphaIsValid()) frame.AlphaSet(x, row, clear ? 0 : 255);
        return;
    }
    if (frame.AlphaIsValid()) {
        under.reserved = frame.AlphaGet(x, row);
        // With an alpha plane, replace mode writes the colour's own alpha. Blend mode with an
        // opaque colour gives the same result as replacing.
        const RgbQuad c = blendOver ? BlendOver(under, src) : src;
        frame.SetPixelColor(x, row, c);
        frame.AlphaSet(x, row, c.reserved);
        return;
    }
    // Without alpha, the pixel underneath is treated as opaque.
    under.reserved = 255;
    frame.SetPixelColor(x, row, blendOver && src.reserved < 255 ? BlendOver(under, src) : src);
}

bool ClearPixel(CFrameImage& frame, int64_t x, int64_t row)
{
    // Returns false, writing nothing, when the frame cannot be transparent. A point outside the
    // frame still returns true.
    if (!CanBeTransparent(frame)) return false;
    if (!frame.IsInside(x, row)) return true;
    const bool paletted = frame.GetNumColors() != 0;
    if (frame.AlphaIsValid()) {
        // A truecolour pixel becomes black with alpha 0. A palette pixel takes the transparent
        // index only when one exists; only its alpha is cleared otherwise.
        if (!paletted) frame.SetPixelColor(x, row, RgbQuad{});
        else if (frame.GetTransIndex() != -1) frame.SetPixelIndex(x, row, uint8_t(frame.GetTransIndex()));
        frame.AlphaSet(x, row, 0);
    } else if (paletted) {
        frame.SetPixelIndex(x, row, uint8_t(frame.GetTransIndex()));
    } else {
        frame.SetPixelColor(x, row, frame.GetTransColor());
    }
    return true;
}

bool ClearRectangle(CEditableImage& image, int32_t index, const RasterRect& rect, uint32_t colorRef)
{
    CFrameImage* f = image.GetFrame(index);
    if (!f) return false;
    if (!CanBeTransparent(*f)) return image.FillRectangle(index, rect, colorRef);
    const int64_t w = f->GetWidth(), h = f->GetHeight();
    // The rectangle is top-down, with right and bottom excluded, and is clipped to the frame. For
    // example, {2,3,5,4} in a frame 10 high clears x 2 to 4 on row 6.
    for (int64_t y = std::max<int64_t>(rect.top, 0); y < std::min<int64_t>(rect.bottom, h); ++y)
        for (int64_t x = std::max<int64_t>(rect.left, 0); x < std::min<int64_t>(rect.right, w); ++x)
            ClearPixel(*f, x, h - 1 - y);
    // Recomputes the placement from the current size, keeping its left and top.
    f->UpdatePlacement();
    return true;
}

bool CEditableImage::FillRectangle(int32_t index, const RasterRect& rect, uint32_t colorRef)
{
    CFrameImage* f = GetFrame(index);
    if (!f) return false;
    // The line and fill both use colorRef with a pen of 1, so the whole rectangle takes one
    // colour.
    const bool drawn = f->DrawRectangle(rect.left, rect.top, rect.right, rect.bottom, colorRef, colorRef, 1);
    f->UpdatePlacement();
    return drawn;
}

} // namespace vex
