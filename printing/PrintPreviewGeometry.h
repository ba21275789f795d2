#pragma once
// Where the print preview puts its pages: the grid of 1 to 9 pages, the
// scale that fits a page on screen, the six zoom levels, and the range of
// the first page shown. Pure arithmetic, shared by the preview and its tests.

#include <cstdint>

#include <QRect>
#include <QSize>

namespace vex {

// A ratio num : den applied to the page's size on screen at its real size.
struct PreviewScale {
    int64_t num = 1;
    int64_t den = 1;
    friend bool operator==(const PreviewScale&, const PreviewScale&) = default;
};

struct PreviewGrid {
    int columns = 2;
    int rows = 1;
    int Pages() const { return columns * rows; }
    friend bool operator==(const PreviewGrid&, const PreviewGrid&) = default;
};

inline constexpr int kPreviewMaxZoom = 5;
// The gap around pages and the shadow below and right of each page, in pixels.
inline constexpr int kPreviewGap = 8;
inline constexpr int kPreviewShadow = 3;

// The grid for 1, 2, 3, 4, 6 or 9 pages (1 x 1, 2 x 1, 3 x 1, 2 x 2, 3 x 2,
// 3 x 3); any other count gives the default two pages side by side.
PreviewGrid GridForPages(int pages);

// The room one page (and its shadow) has in a cell of the grid.
QSize PreviewCellRoom(QSize client, PreviewGrid grid);
// The ratio b : a at which a page of `page` pixels fits `room`, taken on
// the side that limits it (b the room, a the page). A page without area
// scales 1 : 1, so nothing divides by zero.
PreviewScale FitScale(QSize room, QSize page);
// The scale of zoom level 0..5 given the fit.
PreviewScale ZoomScale(int level, PreviewScale fit);
// The page's size at a scale, at least 1 x 1.
QSize ScaledPage(QSize page, PreviewScale scale);

// Level 0: the rectangle of page slot `index` (0-based) in a client area.
QRect GridPageRect(int index, QSize client, PreviewGrid grid, QSize page);
// Above level 0 one page is shown at `scale`; the size of the scrolled area
// holding it with its gaps and shadow.
QSize ZoomedContentSize(QSize page, PreviewScale scale);

// The last first page that still fills the screen, at least 1.
int LastFirstPage(int pageCount, int pagesShown);
// The first page kept within 1..LastFirstPage.
int ClampFirstPage(int first, int pageCount, int pagesShown);
// Pages a page-up or page-down of the scroll bar moves: (N - 1 + 9) / 10.
int PreviewPageStep(int pageCount);

} // namespace vex
