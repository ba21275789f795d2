// The preview's page arrangement and zoom arithmetic.

#include "printing/PrintPreviewGeometry.h"

#include <algorithm>

namespace vex {

PreviewGrid GridForPages(int pages)
{
    switch (pages) {
    case 1: return {1, 1};
    case 2: return {2, 1};
    case 3: return {3, 1};
    case 4: return {2, 2};
    case 6: return {3, 2};
    case 9: return {3, 3};
    default: return {2, 1};
    }
}

namespace {

// A cell's width: a single column uses the whole width, so one page is
// centred on screen; two columns split it in halves, more in equal parts.
int CellWidth(int clientWidth, int columns)
{
    const int usable = clientWidth - kPreviewGap;
    return columns == 1 ? usable : usable / std::max(columns, 2);
}

// The distance from one row of pages to the next.
int RowPitch(int clientHeight, int rows)
{
    if (rows < 2) return clientHeight;
    return (clientHeight - kPreviewGap * rows + kPreviewGap) / rows + kPreviewGap;
}

} // namespace

QSize PreviewCellRoom(QSize client, PreviewGrid grid)
{
    const int columns = std::max(grid.columns, 1), rows = std::max(grid.rows, 1);
    const int width = CellWidth(client.width(), columns) - kPreviewGap - kPreviewShadow;
    const int height = rows < 2 ? client.height() - 2 * kPreviewGap - kPreviewShadow
                                : RowPitch(client.height(), rows) - 2 * kPreviewGap - kPreviewShadow;
    return {std::max(width, 1), std::max(height, 1)};
}

PreviewScale FitScale(QSize room, QSize page)
{
    if (page.width() < 1 || page.height() < 1) return {1, 1};
    const int64_t rw = std::max(room.width(), 1), rh = std::max(room.height(), 1);
    // rw / pw against rh / ph without dividing.
    if (rw * page.height() <= rh * page.width()) return {rw, page.width()};
    return {rh, page.height()};
}

PreviewScale ZoomScale(int level, PreviewScale fit)
{
    const int64_t b = fit.num, a = fit.den;
    switch (std::clamp(level, 0, kPreviewMaxZoom)) {
    case 0: return fit;
    case 1: return b < a ? PreviewScale{(a + b) / 2, a} : PreviewScale{(3 * b - a) / 2, a};
    case 2: return b < a ? PreviewScale{1, 1} : PreviewScale{2 * b - a, a};
    case 3: return {15, 10};
    case 4: return {25, 10};
    default: return {4, 1};
    }
}

QSize ScaledPage(QSize page, PreviewScale scale)
{
    const int64_t den = std::max<int64_t>(scale.den, 1);
    const int64_t w = int64_t(page.width()) * scale.num / den, h = int64_t(page.height()) * scale.num / den;
    // Widget sizes are ints; the largest zoom of a large page stays within them.
    const int64_t cap = 1 << 24;
    return {int(std::clamp<int64_t>(w, 1, cap)), int(std::clamp<int64_t>(h, 1, cap))};
}

QRect GridPageRect(int index, QSize client, PreviewGrid grid, QSize page)
{
    const int columns = std::max(grid.columns, 1), rows = std::max(grid.rows, 1);
    const QSize room = PreviewCellRoom(client, grid);
    const QSize size = ScaledPage(page, FitScale(room, page));
    const int x = kPreviewGap + (room.width() - size.width()) / 2 + (index % columns) * CellWidth(client.width(), columns);
    const int y = kPreviewGap + (room.height() - size.height()) / 2 + (index / columns) * RowPitch(client.height(), rows);
    return {x, y, size.width(), size.height()};
}

QSize ZoomedContentSize(QSize page, PreviewScale scale)
{
    const QSize size = ScaledPage(page, scale);
    return {size.width() + 2 * kPreviewGap + kPreviewShadow, size.height() + 2 * kPreviewGap + kPreviewShadow};
}

int LastFirstPage(int pageCount, int pagesShown) { return std::max(1, pageCount - pagesShown + 1); }

int ClampFirstPage(int first, int pageCount, int pagesShown)
{
    return std::clamp(first, 1, LastFirstPage(pageCount, pagesShown));
}

int PreviewPageStep(int pageCount) { return std::max(1, (pageCount - 1 + 9) / 10); }

} // namespace vex
