// The multi-page preview view: pages at level 0 in a grid, one page above
// it at the level's scale, scrolled by pages or by pixels.

#include "printing/MultiPagePreviewView.h"

#include <algorithm>

#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace vex {
namespace {

// Pages rendered for the screen stay cached up to a few screens' worth.
constexpr size_t kCachedPages = 20;
// The scroll bar of pages hides when its range would not fit its counter.
constexpr int kLargestPageRange = 32767;

// The cursor is built once, on first use, from a 24×24 icon with its hotspot at (10, 10).
const QCursor& MagnifierCursor()
{
    static const QCursor cursor(QIcon(QStringLiteral(":/icons/zoom-in.svg")).pixmap(24, 24), 10, 10);
    return cursor;
}

} // namespace

// Mouse tracking delivers mouseMoveEvent with no button held, so the cursor can change over pages.
// A single step of 1 makes one arrow click move one page at level 0.
CMultiPagePreviewView::CMultiPagePreviewView(QWidget* parent) : QAbstractScrollArea(parent)
{
    viewport()->setMouseTracking(true);
    verticalScrollBar()->setSingleStep(1);
}

// The cache is cleared because its keys are page numbers of the previous document. Zoom and first
// page are reset before Changed so the bars are rebuilt for the new state.
void CMultiPagePreviewView::SetDocument(const PrintDocument* document, const PrinterPaper& paper)
{
    document_ = document;
    paper_ = paper;
    cache_.clear();
    zoom_ = 0;
    first_ = 1;
    Changed();
}

int CMultiPagePreviewView::PageCount() const { return document_ ? document_->PageCount() : 0; }

void CMultiPagePreviewView::SetPagesShown(int pages)
{
    // Showing more pages lowers the last valid first page, so first_ is clamped again.
    grid_ = GridForPages(pages);
    first_ = ClampFirstPage(first_, PageCount(), PagesOnScreen());
    Changed();
}

// Printer dots become screen pixels: 4960 dots at 600 dpi on a 96-dpi screen gives 4960 × 96 / 600
// = 793 pixels. The dpi floor of 1 avoids dividing by zero, the 64-bit product avoids overflow,
// and the clamp to 1..2^20 keeps the size from ever being empty.
QSize CMultiPagePreviewView::ScreenPageSize() const
{
    const int dpi = std::max(paper_.dotsPerInch, 1);
    const int64_t w = int64_t(paper_.paperDots.width()) * logicalDpiX() / dpi;
    const int64_t h = int64_t(paper_.paperDots.height()) * logicalDpiY() / dpi;
    return {int(std::clamp<int64_t>(w, 1, 1 << 20)), int(std::clamp<int64_t>(h, 1, 1 << 20))};
}

PreviewScale CMultiPagePreviewView::CurrentScale() const
{
    const QSize page = ScreenPageSize();
    // Level 0 fits the whole grid into the viewport.
    if (zoom_ == 0) return FitScale(PreviewCellRoom(viewport()->size(), grid_), page);
    // The zoom levels grow from the scale that fits one whole page on screen.
    return ZoomScale(zoom_, FitScale(PreviewCellRoom(viewport()->size(), GridForPages(1)), page));
}

void CMultiPagePreviewView::SetFirstPage(int page)
{
    const int clamped = ClampFirstPage(page, PageCount(), PagesOnScreen());
    // Returning early when clamping leaves the page unchanged means pressing Next on the last page
    // emits nothing.
    if (clamped == first_) return;
    first_ = clamped;
    Changed();
}

// The buttons zoom about the middle of the window: the spot of the first
// page shown there stays there.
void CMultiPagePreviewView::ZoomIn()
{
    if (CanZoomIn()) SetZoom(zoom_ + 1, viewport()->rect().center(), CentreFraction());
}

void CMultiPagePreviewView::ZoomOut()
{
    if (CanZoomOut()) SetZoom(zoom_ - 1, viewport()->rect().center(), CentreFraction());
}

// Returns where the viewport centre falls on the first page, as fractions from 0 to 1. For
// example, a page with left -100, width 800 and centre x 300 gives 400 / 800 = 0.5. It returns the
// page middle at level 0 or when no page is shown.
QPointF CMultiPagePreviewView::CentreFraction() const
{
    const QRect r = PageRect(0);
    if (r.isEmpty() || zoom_ == 0) return {0.5, 0.5};
    const QPoint c = viewport()->rect().center();
    return {std::clamp(double(c.x() - r.left()) / r.width(), 0.0, 1.0),
            std::clamp(double(c.y() - r.top()) / r.height(), 0.0, 1.0)};
}

void CMultiPagePreviewView::ZoomAt(QPoint viewportPos)
{
    // A slot of -1 means the click missed every page, either in a gap or in an empty slot.
    const int slot = SlotAt(viewportPos);
    if (slot < 0) return;
    const QRect r = PageRect(slot);
    const QPointF fraction(double(viewportPos.x() - r.left()) / std::max(r.width(), 1),
                           double(viewportPos.y() - r.top()) / std::max(r.height(), 1));
    // The clicked page becomes the one shown when zooming in from the grid.
    if (zoom_ == 0) first_ = first_ + slot;
    // After the last level the click cycles back to the grid at level 0.
    SetZoom(zoom_ == kPreviewMaxZoom ? 0 : zoom_ + 1, viewportPos, fraction);
}

void CMultiPagePreviewView::SetZoom(int level, QPoint anchor, QPointF pageFraction)
{
    zoom_ = std::clamp(level, 0, kPreviewMaxZoom);
    first_ = ClampFirstPage(first_, PageCount(), PagesOnScreen());
    // Ranges are set before values because QScrollBar clamps setValue to its range. settingBars_
    // keeps scrollContentsBy from treating these changes as the user scrolling.
    UpdateBars();
    if (zoom_ > 0) {
        // The spot of the page that was under the anchor stays there.
        const QSize size = ScaledPage(ScreenPageSize(), CurrentScale());
        // The bar is set so that PageRect puts the spot back at the anchor. For example, with
        // fraction 0.5, a page 1600 wide and anchor x 300, the bar becomes gap + 500, and PageRect
        // then places the spot at -(gap + 500) + gap + 800 = 300.
        const int spotX = kPreviewGap + int(pageFraction.x() * size.width());
        const int spotY = kPreviewGap + int(pageFraction.y() * size.height());
        settingBars_ = true;
        horizontalScrollBar()->setValue(spotX - anchor.x());
        verticalScrollBar()->setValue(spotY - anchor.y());
        settingBars_ = false;
    }
    Changed();
}

void CMultiPagePreviewView::UpdateBars()
{
    settingBars_ = true;
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // At level 0 the vertical bar counts first pages from 1 to last. It is hidden when there is
    // only one position, or when last exceeds kLargestPageRange and the range collapses to 1.
    if (zoom_ == 0) {
        h->setRange(0, 0);
        const int last = LastFirstPage(PageCount(), PagesOnScreen());
        v->setRange(1, last > kLargestPageRange ? 1 : last);
        v->setPageStep(PreviewPageStep(PageCount()));
        v->setSingleStep(1);
        v->setValue(first_);
        setVerticalScrollBarPolicy(last > 1 && last <= kLargestPageRange ? Qt::ScrollBarAlwaysOn
                                                                          : Qt::ScrollBarAlwaysOff);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    } else {
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        // Above level 0 both bars count pixels, ranging over the content less the viewport, with
        // one viewport per page step.
        const QSize content = ZoomedContentSize(ScreenPageSize(), CurrentScale());
        const QSize shown = viewport()->size();
        h->setRange(0, std::max(0, content.width() - shown.width()));
        v->setRange(0, std::max(0, content.height() - shown.height()));
        h->setPageStep(shown.width());
        v->setPageStep(shown.height());
        h->setSingleStep(16);
        v->setSingleStep(16);
    }
    settingBars_ = false;
}

void CMultiPagePreviewView::scrollContentsBy(int, int)
{
    // The pixel deltas are ignored. When zoomed, PageRect reads the bar values directly, so a
    // repaint is enough.
    if (settingBars_) return;
    if (zoom_ == 0) {
        // The vertical bar counts pages at level 0.
        SetFirstPage(verticalScrollBar()->value());
        return;
    }
    viewport()->update();
}

QRect CMultiPagePreviewView::PageRect(int slot) const
{
    // The rectangle is empty past the screen's slots or past the last page. For example, a 9-page
    // grid on a 20-page document with first page 19 leaves slots 2 to 8 empty.
    if (slot < 0 || slot >= PagesOnScreen() || first_ + slot > PageCount()) return {};
    const QSize page = ScreenPageSize();
    if (zoom_ == 0) return GridPageRect(slot, viewport()->size(), grid_, page);
    const QSize size = ScaledPage(page, CurrentScale());
    const QSize content = ZoomedContentSize(page, CurrentScale());
    const QSize shown = viewport()->size();
    // A page smaller than the window sits in its middle.
    const int x = content.width() < shown.width() ? (shown.width() - content.width()) / 2
                                                  : -horizontalScrollBar()->value();
    const int y = content.height() < shown.height() ? (shown.height() - content.height()) / 2
                                                    : -verticalScrollBar()->value();
    return {x + kPreviewGap, y + kPreviewGap, size.width(), size.height()};
}

int CMultiPagePreviewView::SlotAt(QPoint viewportPos) const
{
    // Returns the first slot whose rectangle holds the point.
    for (int slot = 0; slot < PagesOnScreen(); ++slot)
        if (PageRect(slot).contains(viewportPos)) return slot;
    return -1;
}

const QImage& CMultiPagePreviewView::CachedPage(int page) const
{
    // `page` is 1-based, while PageImage takes a 0-based index.
    auto found = cache_.find(page);
    if (found != cache_.end()) return found->second;
    // Once 20 pages are cached, the whole cache is dropped. A returned reference therefore lasts
    // only until a later call clears the cache, and paintEvent finishes with each picture before
    // fetching the next.
    if (cache_.size() >= kCachedPages) cache_.clear();
    return cache_[page] = document_ ? document_->PageImage(page - 1) : QImage();
}

void CMultiPagePreviewView::paintEvent(QPaintEvent*)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    const QSize paperDots = paper_.paperDots;
    // With no paper size the background alone is drawn.
    if (paperDots.isEmpty()) return;
    for (int slot = 0; slot < PagesOnScreen(); ++slot) {
        const QRect r = PageRect(slot);
        if (r.isEmpty()) continue;
        // The shadow is drawn first, offset down and right, so the white page covers all but its
        // edge.
        painter.fillRect(r.translated(kPreviewShadow, kPreviewShadow), Qt::black);
        painter.fillRect(r, Qt::white);
        const QImage& picture = CachedPage(first_ + slot);
        if (picture.isNull()) continue;
        painter.save();
        painter.setClipRect(r);
        painter.translate(r.topLeft());
        // Printer dots to screen pixels; the picture sits on the printable
        // area at its printed size, its pixels sharp squares as on paper.
        painter.scale(double(r.width()) / paperDots.width(), double(r.height()) / paperDots.height());
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        const QRect printed = document_ ? document_->PrintedRect(first_ + slot - 1) : QRect();
        // A picture with no printed rectangle, or already at its printed size, is drawn as it is
        // at the printable area's origin. Otherwise it is stretched into the printed rectangle,
        // moved by that origin.
        if (printed.isEmpty() || printed.size() == picture.size())
            painter.drawImage(paper_.printableAt, picture);
        else
            painter.drawImage(printed.translated(paper_.printableAt), picture);
        painter.restore();
    }
}

void CMultiPagePreviewView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // The bar ranges depend on the viewport's size, so they are rebuilt after every resize.
    UpdateBars();
}

void CMultiPagePreviewView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) ZoomAt(event->position().toPoint());
}

void CMultiPagePreviewView::mouseMoveEvent(QMouseEvent* event)
{
    const bool onPage = SlotAt(event->position().toPoint()) >= 0;
    // The magnifier appears only over a page while a further zoom level remains.
    viewport()->setCursor(onPage && zoom_ < kPreviewMaxZoom ? MagnifierCursor() : QCursor(Qt::ArrowCursor));
}

void CMultiPagePreviewView::Changed()
{
    // Every state change passes through here: the bars, a repaint, and StateChanged so owners can
    // refresh whatever depends on the page and zoom.
    UpdateBars();
    viewport()->update();
    emit StateChanged();
}

} // namespace vex
