/*
 * Lays out the palette cells, paints them and turns mouse positions into cell indices. The widget
 * holds no palette state: every paint and mouse event rebuilds PaletteGridGeometry from the
 * current widget size through Geometry(), so the cells follow each resize. The widget reads the
 * entries, the selection and the alpha mode from its PaletteGridHost. Hover, click and double
 * click are reported back to that host as cell indices.
 */
#include "editor/pages/PaletteGrid.h"

#include <algorithm>

#include <QMouseEvent>
#include <QPainter>

#include "editor/pages/PaletteGridHost.h"

namespace vex {
namespace {

constexpr int kInitialCell = 11;

} // namespace

// ---- geometry ----

PaletteGridGeometry PaletteGridGeometry::ForGrid(QSize gridSize)
{
    PaletteGridGeometry g;
    // For a grid 192 pixels wide: 192 / 16 = 12, less the gap gives 11-pixel cells on a 12-pixel
    // stride. The max keeps cells one pixel wide even when the widget is tiny.
    g.cellWidth = std::max(1, gridSize.width() / kColumns - kGap);
    g.cellHeight = std::max(1, gridSize.height() / kRows - kGap);
    return g;
}

QRect PaletteGridGeometry::CellRect(int index) const
{
    const int column = index % kColumns, row = index / kColumns;
    // For index 17 (column 1, row 1) with 11-pixel cells, the cell's top-left is at (14 + 12, 14 +
    // 12) = (26, 26).
    return QRect(kMargin + column * (cellWidth + kGap), kMargin + row * (cellHeight + kGap), cellWidth, cellHeight);
}

int PaletteGridGeometry::HitTest(QPoint p, int count) const
{
    // Without this check, a point just inside the margin would divide to column or row 0, because
    // integer division truncates toward zero.
    if (p.x() < kMargin || p.y() < kMargin) return -1;
    const int column = (p.x() - kMargin) / (cellWidth + kGap);
    const int row = (p.y() - kMargin) / (cellHeight + kGap);
    // Past the last column the index would name a cell of the next row.
    if (column >= kColumns || row >= kRows) return -1;
    const int index = column + kColumns * row;
    // Only the first `count` cells can be hit. With a 16-colour palette, only the top row answers.
    return index < count ? index : -1;
}

// ---- the grid ----

CPaletteGrid::CPaletteGrid(PaletteGridHost& page, QWidget* parent) : QWidget(parent), page_(page)
{
    setObjectName(QStringLiteral("paletteGrid"));
    setMouseTracking(true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

QSize CPaletteGrid::sizeHint() const
{
    // 14 + (11 + 1) * 16 = 206. GridSize() then gives 192, and ForGrid turns that back into
    // 11-pixel cells.
    const int side = PaletteGridGeometry::kMargin + (kInitialCell + PaletteGridGeometry::kGap) * PaletteGridGeometry::kColumns;
    return QSize(side, side);
}

QSize CPaletteGrid::minimumSizeHint() const
{
    // 14 + 64 = 78, which leaves a 64-pixel grid and so 3-pixel cells.
    const int side = PaletteGridGeometry::kMargin + 4 * PaletteGridGeometry::kColumns;
    return QSize(side, side);
}

QSize CPaletteGrid::GridSize() const
{
    // Clamped at zero, so a widget smaller than the margin gives a zero grid and hence one-pixel
    // cells.
    return QSize(std::max(0, width() - PaletteGridGeometry::kMargin), std::max(0, height() - PaletteGridGeometry::kMargin));
}

void CPaletteGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const PaletteGridGeometry g = Geometry();
    const QPalette& colours = palette();
    for (int i = 0; i < kCellCount; ++i) {
        const QRect cell = g.CellRect(i);
        // All 256 cells are drawn. Cells past the host's Count keep the window colour.
        QColor fill = colours.color(QPalette::Window);
        if (i < page_.Count()) {
            const RgbQuad e = page_.Entry(i);
            fill = page_.EditsAlpha() ? GreyOf(e.reserved) : QColor(e.red, e.green, e.blue);
        }
        p.fillRect(cell, fill);
        const bool selected = i == page_.Selected();
        p.setPen(QPen(colours.color(selected ? QPalette::Shadow : QPalette::Dark), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        // The selected cell's outline is two pixels wide, drawn inward.
        if (selected && cell.width() > 2 && cell.height() > 2) p.drawRect(cell.adjusted(1, 1, -2, -2));
    }
}

void CPaletteGrid::mouseMoveEvent(QMouseEvent* event)
{
    // Hovering alone changes the selection. The host's Select ignores -1, so the margin and empty
    // cells keep the last selection.
    page_.Select(Geometry().HitTest(event->position().toPoint(), page_.Count()));
}

void CPaletteGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) page_.Select(Geometry().HitTest(event->position().toPoint(), page_.Count()));
}

void CPaletteGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) return;
    const int index = Geometry().HitTest(event->position().toPoint(), page_.Count());
    if (index >= 0) page_.EditEntry(index);
}

} // namespace vex
