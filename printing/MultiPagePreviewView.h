#pragma once
// The print preview's page view: 1, 2, 3, 4, 6 or 9 pages of a print
// document as they will come out of the printer, with six zoom levels.

#include <functional>
#include <map>
#include <memory>

#include <QAbstractScrollArea>

#include "printing/PrintDocument.h"
#include "printing/PrintPreviewGeometry.h"

class QAction;
class QCheckBox;
class QPrinter;
class QToolButton;

namespace vex {

class CMultiPagePreviewView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CMultiPagePreviewView(QWidget* parent = nullptr);

    // Starts over on a document laid out for `paper`: level 0, first page 1.
    void SetDocument(const PrintDocument* document, const PrinterPaper& paper);

    int PageCount() const;
    // 1, 2, 3, 4, 6 or 9; the grid follows and the first page stays in range.
    void SetPagesShown(int pages);
    int PagesShown() const { return grid_.Pages(); }
    PreviewGrid Grid() const { return grid_; }
    // Pages on screen at once: the grid at level 0, one page above it.
    int PagesOnScreen() const { return zoom_ == 0 ? grid_.Pages() : 1; }

    int ZoomLevel() const { return zoom_; }
    bool CanZoomIn() const { return zoom_ < kPreviewMaxZoom; }
    bool CanZoomOut() const { return zoom_ > 0; }
    void ZoomIn();
    void ZoomOut();
    // A click on a page: the next level (after the last, level 0), keeping
    // the clicked spot of the page under the pointer.
    void ZoomAt(QPoint viewportPos);
    // The scale of the current level, relative to the page's real size.
    PreviewScale CurrentScale() const;

    // 1-based first page shown, always within 1..max(1, N - shown + 1).
    int FirstPage() const { return first_; }
    void SetFirstPage(int page);
    bool CanShowFirst() const { return first_ != 1; }
    bool CanShowLast() const { return first_ != LastFirstPage(PageCount(), PagesOnScreen()); }
    void ShowFirst() { SetFirstPage(1); }
    void ShowLast() { SetFirstPage(LastFirstPage(PageCount(), PagesOnScreen())); }
    void NextPage() { SetFirstPage(first_ + 1); }
    void PreviousPage() { SetFirstPage(first_ - 1); }

    // The rectangle of screen slot `slot` (0-based) in the viewport; empty
    // when no page falls in that slot.
    QRect PageRect(int slot) const;
    // The page's size on screen at its real size.
    QSize ScreenPageSize() const;

signals:
    void StateChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void SetZoom(int level, QPoint anchor, QPointF pageFraction);
    void UpdateBars();
    int SlotAt(QPoint viewportPos) const;
    QPointF CentreFraction() const;
    const QImage& CachedPage(int page) const;
    void Changed();

    const PrintDocument* document_ = nullptr;
    PrinterPaper paper_;
    PreviewGrid grid_;
    int zoom_ = 0;
    int first_ = 1;
    bool settingBars_ = false;
    mutable std::map<int, QImage> cache_;
};

} // namespace vex
