#pragma once
// The palette page's grid of 16 x 16 cells, and where its cells lie.

#include <cstdint>

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QWidget>

class QMouseEvent;
class QPaintEvent;

namespace vex {

class PaletteGridHost;

// Where the cells lie: 16 columns and 16 rows with a gap of one pixel, 14
// pixels in from the left and top. The cell size follows the grid's size
// and is never below one pixel.
struct PaletteGridGeometry {
    static constexpr int kColumns = 16, kRows = 16, kMargin = 14, kGap = 1;
    int cellWidth = 1;
    int cellHeight = 1;

    static PaletteGridGeometry ForGrid(QSize gridSize);
    QRect CellRect(int index) const;
    // The index of the cell under `p`, or -1 when there is none or its index
    // is not below `count`. A gap belongs to the cell before it.
    int HitTest(QPoint p, int count) const;
};

// Every cell of the grid; the page keeps at most this many entries.
inline constexpr int kCellCount = PaletteGridGeometry::kColumns * PaletteGridGeometry::kRows;
// An entry's fourth byte shown as a grey.
inline QColor GreyOf(uint8_t v) { return QColor(v, v, v); }

// The grid control with the margin above and to the left of it.
class CPaletteGrid : public QWidget {
    Q_OBJECT
public:
    CPaletteGrid(PaletteGridHost& page, QWidget* parent);
    // Cells of 11 x 11 pixels.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The grid's own size: the widget less the margin.
    QSize GridSize() const;
    PaletteGridGeometry Geometry() const { return PaletteGridGeometry::ForGrid(GridSize()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    PaletteGridHost& page_;
};

} // namespace vex
