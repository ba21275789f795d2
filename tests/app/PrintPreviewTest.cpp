// The multi-page preview: its grid of 1 to 9 pages, the zoom levels, the
// first page kept in range, and the window's buttons and landscape switch.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QScrollBar>
#include <QTimer>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "printing/PrintPreviewWindow.h"
#include "printing/PrintScaleBox.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

// Pages shown of 1, 2, 3, 4, 6 and 9 each have their own grid. Any other count, such as 5 or 0,
// falls back to the two-page grid.
TEST(PrintPreviewGeometryTest, GridsForEachChoice)
{
    // Each case pairs a count of pages shown with the grid expected for it.
    const struct {
        int pages;
        PreviewGrid grid;
    } cases[] = {{1, {1, 1}}, {2, {2, 1}}, {3, {3, 1}}, {4, {2, 2}}, {6, {3, 2}}, {9, {3, 3}}, {5, {2, 1}}, {0, {2, 1}}};
    for (const auto& c : cases) {
        const PreviewGrid have = GridForPages(c.pages);
        EXPECT_EQ(have, c.grid) << c.pages << " pages: have " << have.columns << " x " << have.rows << ", want "
                                << c.grid.columns << " x " << c.grid.rows;
    }
}

// Level 0 is always the fit. The top three levels are always 1.5, 2.5 and 4, whatever the fit. The
// levels in between climb evenly from the fit to 1.5: a fit of 0.4 goes 0.4, 0.7, 1, and a fit of
// 1.2 goes 1.2, 1.3, 1.4.
TEST(PrintPreviewGeometryTest, ZoomLevelsGrowFromTheFit)
{
    // b < a: the page is larger than the room; b >= a: smaller.
    const struct {
        // The scale that fits the page to the room, as a numerator over a denominator.
        PreviewScale fit;
        // The scale expected at each level from 0 to kPreviewMaxZoom, so six entries.
        PreviewScale levels[6];
    } cases[] = {
        {{400, 1000}, {{400, 1000}, {700, 1000}, {1, 1}, {15, 10}, {25, 10}, {4, 1}}},
        {{1200, 1000}, {{1200, 1000}, {1300, 1000}, {1400, 1000}, {15, 10}, {25, 10}, {4, 1}}},
    };
    // Every level of both cases is checked against the table.
    for (const auto& c : cases)
        for (int level = 0; level <= kPreviewMaxZoom; ++level) {
            const PreviewScale have = ZoomScale(level, c.fit);
            EXPECT_EQ(have, c.levels[level]) << "fit " << c.fit.num << ":" << c.fit.den << ", level " << level
                                             << ": have " << have.num << ":" << have.den;
        }
    // The fit takes the side that limits the page.
    EXPECT_EQ(FitScale({500, 500}, {1000, 2000}), (PreviewScale{500, 2000}));
    // With 500 of room, a page 1000 wide and 200 high is limited by its width. That gives
    // 500/1000, not 500/200.
    EXPECT_EQ(FitScale({500, 500}, {1000, 200}), (PreviewScale{500, 1000}));
    // A page without area does not divide by zero.
    EXPECT_EQ(FitScale({500, 500}, {0, 0}), (PreviewScale{1, 1}));
    // Even no room and no page give a 1 x 1 page, never an empty one.
    EXPECT_EQ(ScaledPage({0, 0}, FitScale({0, 0}, {0, 0})), QSize(1, 1));
}

// The first page shown stays between 1 and count - shown + 1. With 12 pages and 9 shown, 5 is
// pulled back to 4 and anything below 1 goes up to 1. When the pages fit in the slots, or there
// are none, the first page is 1.
TEST(PrintPreviewGeometryTest, FirstPageStaysInRange)
{
    const struct {
        // first is the page asked for, count the pages in the document, shown the slots, and want
        // the clamped result.
        int first, count, shown, want;
    } cases[] = {
        {1, 12, 9, 1},  {0, 12, 9, 1},  {-4, 12, 9, 1}, {5, 12, 9, 4}, {4, 12, 9, 4},
        {12, 12, 1, 12}, {3, 3, 9, 1},  {1, 0, 2, 1},   {2, 0, 2, 1},
    };
    // Each case is checked on its own, and the message names its inputs.
    for (const auto& c : cases)
        EXPECT_EQ(ClampFirstPage(c.first, c.count, c.shown), c.want)
            << "first " << c.first << " of " << c.count << " with " << c.shown << " shown";
    // The step grows with the page count: 1 page steps by 1, 12 by 2, 101 by 10.
    EXPECT_EQ(PreviewPageStep(1), 1);
    EXPECT_EQ(PreviewPageStep(12), 2);
    EXPECT_EQ(PreviewPageStep(101), 10);
}

// A preview of `frames` small frames, one page each, on a sheet of 850 x
// 1100 dots at 100 dots per inch with a printable area of 800 x 1050.
class PrintPreviewTest : public test::AppTest {
protected:
    // The view needs the application, which the fixture's set-up makes.
    void SetUp() override
    {
        // The fixture's set-up must come first, as the view cannot be made before it.
        AppTest::SetUp();
        // A fresh view for each test, so zoom and paging start from nothing.
        view_ = std::make_unique<CMultiPagePreviewView>();
    }
    // The teardown runs in the reverse order of the set-up.
    void TearDown() override
    {
        // The view goes while the application still exists.
        view_.reset();
        // Only then is the fixture torn down.
        AppTest::TearDown();
    }

    // Can be called again in one test. Each call replaces the document and gives the view the new
    // one with the same paper.
    void Open(int frames)
    {
        // One 32 x 32 picture per frame, each in a shade set by its index.
        std::vector<Raster> list;
        for (int i = 0; i < frames; ++i) list.push_back(test::MakePicture(32, 32, uint8_t(i * 20)));
        // Each small frame makes one page of the new document.
        document_ = std::make_unique<PrintDocument>(std::move(list));
        // The pages are laid on 800 x 1050 dots, the same size as the printable area given to the
        // view.
        document_->Lay(800, 1050);
        // The paper handed to the view describes the whole sheet, not only its printable area.
        PrinterPaper paper;
        // The whole sheet, 850 x 1100 dots.
        paper.paperDots = QSize(850, 1100);
        // The 25-dot offset sits between the sheet's 850 x 1100 and the printable 800 x 1050.
        paper.printableAt = QPoint(25, 25);
        paper.printableDots = QSize(800, 1050);
        // At 100 dots per inch.
        paper.dotsPerInch = 100;
        // The view is given a fixed size before the document arrives.
        view_->resize(900, 700);
        // It is also shown before the document arrives.
        view_->show();
        // The view keeps only a pointer to the document, which the fixture owns.
        view_->SetDocument(document_.get(), paper);
    }

    // Collects the rects of the used slots, in slot order. Nine slots cover the largest grid, and
    // an empty rect marks a slot with no page.
    std::vector<QRect> ShownRects() const
    {
        // Rects are gathered in slot order.
        std::vector<QRect> rects;
        // An empty rect means the slot holds no page.
        for (int slot = 0; slot < 9; ++slot)
            if (!view_->PageRect(slot).isEmpty()) rects.push_back(view_->PageRect(slot));
        // Only the used slots come back.
        return rects;
    }

    // Owns the pages that the view only points to. It is replaced by Open.
    std::unique_ptr<PrintDocument> document_;
    // The view is reset in TearDown, so it never outlives the application.
    std::unique_ptr<CMultiPagePreviewView> view_;
};

// In each grid the shadowed pages fit in the window, share one size and shape, and line up in rows
// and columns with a gap.
TEST_F(PrintPreviewTest, PagesSitInTheirGrid)
{
    // Twelve pages are enough to fill even the nine-page grid.
    Open(12);
    // The view's viewport is the room every page must fit in.
    const QRect client = view_->viewport()->rect();
    // One, four and nine pages are checked in turn.
    for (int pages : {1, 4, 9}) {
        // The chosen number of pages sets the grid.
        view_->SetPagesShown(pages);
        // The grid is read back from the view.
        const PreviewGrid grid = view_->Grid();
        // The pages actually placed are gathered.
        const std::vector<QRect> rects = ShownRects();
        // A rect for every page chosen, since 12 pages fill even nine slots.
        ASSERT_EQ(int(rects.size()), pages) << pages << " pages";
        // Each page is checked against the window and its neighbours.
        for (size_t i = 0; i < rects.size(); ++i) {
            // The rect of this slot.
            const QRect& r = rects[i];
            // The shadow is drawn right of and below the page, so it too must stay inside the
            // window.
            EXPECT_TRUE(client.contains(r.adjusted(0, 0, kPreviewShadow, kPreviewShadow)))
                << pages << " pages, slot " << i << " leaves the window";
            // Every slot has the same size as the first.
            EXPECT_EQ(r.size(), rects[0].size()) << pages << " pages, slot " << i;
            // The sheet keeps its shape: 850 x 1100.
            EXPECT_NEAR(double(r.width()) / r.height(), 850.0 / 1100.0, 0.02) << pages << " pages, slot " << i;
            // Slots fill rows left to right. In a 3 x 3 grid, slot 4 is column 1 of row 1.
            const size_t col = i % size_t(grid.columns), row = i / size_t(grid.columns);
            // Only a slot with a neighbour to its left is checked against it.
            if (col > 0) {
                // A slot shares the top edge of the slot to its left.
                EXPECT_EQ(r.top(), rects[i - 1].top()) << "slot " << i << " is not beside its neighbour";
                // The gap must clear the neighbour's shadow, not only its page.
                EXPECT_GT(r.left(), rects[i - 1].right() + kPreviewShadow) << "slot " << i << " overlaps";
            }
            // Only a slot with a row above it is checked against that row.
            if (row > 0) {
                // A slot shares the left edge of the slot above it.
                EXPECT_EQ(r.left(), rects[i - size_t(grid.columns)].left()) << "slot " << i;
                // Below a slot there must be a gap beyond its shadow.
                EXPECT_GT(r.top(), rects[i - size_t(grid.columns)].bottom() + kPreviewShadow) << "slot " << i;
            }
        }
        // The lone page is also checked for its place and its height.
        if (pages == 1) {
            // One page sits in the middle of the window.
            EXPECT_NEAR(rects[0].center().x(), client.center().x(), kPreviewGap) << "have " << rects[0].center().x();
            // The lone page is as tall as the window allows: a gap above, a gap below and the
            // shadow.
            EXPECT_EQ(rects[0].height(), client.height() - 2 * kPreviewGap - kPreviewShadow)
                << "have a page of height " << rects[0].height() << " in a window of " << client.height();
        }
    }
}

// Zooming from the grid shows one page at a time. Zoom out is refused at level 0, zoom in at the
// top level.
TEST_F(PrintPreviewTest, ZoomingShowsOnePageAndStopsAtTheEnds)
{
    // Twelve pages for the zoom test.
    Open(12);
    // The nine-page grid is the starting point.
    view_->SetPagesShown(9);
    // Level 0 is the lowest, so zoom out starts disabled.
    EXPECT_FALSE(view_->CanZoomOut()) << "zoom out is enabled at level 0";
    // The page size on screen is the base for every scale.
    const QSize page = view_->ScreenPageSize();
    // Zoom levels grow from the fit of one page in the whole window, not from the fit of a grid
    // cell.
    const PreviewScale fitOne = FitScale(PreviewCellRoom(view_->viewport()->size(), GridForPages(1)), page);
    // Each zoom in is checked up to the top level.
    for (int level = 1; level <= kPreviewMaxZoom; ++level) {
        // Zoom in stays allowed below the top level.
        ASSERT_TRUE(view_->CanZoomIn()) << "level " << view_->ZoomLevel();
        // One step in.
        view_->ZoomIn();
        // The level advances by one.
        EXPECT_EQ(view_->ZoomLevel(), level);
        // Any level above 0 shows a single page.
        EXPECT_EQ(view_->PagesOnScreen(), 1) << "level " << level;
        EXPECT_EQ(ShownRects().size(), 1u) << "level " << level;
        // The zoomed page has the size of the level's scale applied to the page.
        EXPECT_EQ(view_->PageRect(0).size(), ScaledPage(page, ZoomScale(level, fitOne))) << "level " << level;
    }
    // Zoom in is refused at the top level.
    EXPECT_FALSE(view_->CanZoomIn()) << "zoom in is enabled at level 5";
    // A zoom in past the top level changes nothing.
    view_->ZoomIn();
    // The level stays at the maximum.
    EXPECT_EQ(view_->ZoomLevel(), kPreviewMaxZoom);
    while (view_->CanZoomOut()) view_->ZoomOut();
    // Zooming out all the way returns to level 0.
    EXPECT_EQ(view_->ZoomLevel(), 0);
    // The full grid of nine comes back at level 0.
    EXPECT_EQ(ShownRects().size(), 9u) << "the grid comes back at level 0";
}

// A click zooms one level into the page under it and keeps that spot under the pointer.
TEST_F(PrintPreviewTest, ClickZoomsIntoTheClickedPageAtTheClickedSpot)
{
    // Twelve pages for the click test.
    Open(12);
    // The click starts from the nine-page grid.
    view_->SetPagesShown(9);
    // Slot 4 holds the fifth page, as the grid starts at page 1.
    const QRect target = view_->PageRect(4);
    // The click falls a quarter across and a third down that page.
    const QPoint click = target.topLeft() + QPoint(target.width() / 4, target.height() / 3);
    // One click zooms one level at that point.
    view_->ZoomAt(click);
    // A click from the grid goes to level 1.
    EXPECT_EQ(view_->ZoomLevel(), 1);
    EXPECT_EQ(view_->FirstPage(), 5) << "the clicked fifth page is shown";
    // The same spot of the page is under the pointer after the zoom (when
    // the page is large enough to scroll).
    const QRect zoomed = view_->PageRect(0);
    // The spot can only stay under the pointer when the page is wider than the window and can
    // scroll. Otherwise the check is skipped.
    if (zoomed.width() > view_->viewport()->width()) {
        EXPECT_NEAR(click.x() - zoomed.left(), zoomed.width() / 4, 2) << "have " << click.x() - zoomed.left();
    }
    // Further clicks climb from level 2 to the maximum.
    for (int level = 2; level <= kPreviewMaxZoom; ++level) view_->ZoomAt(view_->PageRect(0).center());
    // The clicks reach the top level.
    EXPECT_EQ(view_->ZoomLevel(), kPreviewMaxZoom);
    // A click at the top level returns to level 0.
    view_->ZoomAt(view_->PageRect(0).center());
    EXPECT_EQ(view_->ZoomLevel(), 0) << "a click at the last level returns to the whole pages";
    // At level 0 page 5 must be clamped for nine slots: 12 - 9 + 1 = 4.
    EXPECT_EQ(view_->FirstPage(), 4) << "the fifth page stays on screen, within range for nine";
}

// Paging and changing the grid both keep the first page in range.
TEST_F(PrintPreviewTest, FirstPageIsClampedWhenPagingAndRegridding)
{
    // Twelve pages for the paging test.
    Open(12);
    // Nine pages shown.
    view_->SetPagesShown(9);
    // With 12 pages and 9 slots, the last screen starts at page 4.
    view_->ShowLast();
    EXPECT_EQ(view_->FirstPage(), 4);
    // The last screen is already shown.
    EXPECT_FALSE(view_->CanShowLast());
    // Next page cannot go past the last screen.
    view_->NextPage();
    EXPECT_EQ(view_->FirstPage(), 4);
    // A first page below 1 is raised to 1.
    view_->SetFirstPage(-3);
    EXPECT_EQ(view_->FirstPage(), 1);
    // Page 1 is already first.
    EXPECT_FALSE(view_->CanShowFirst());
    // One page shown.
    view_->SetPagesShown(1);
    // With one slot, the last page can come first.
    view_->ShowLast();
    EXPECT_EQ(view_->FirstPage(), 12);
    // Going back to nine slots re-clamps 12 to 4.
    view_->SetPagesShown(9);
    EXPECT_EQ(view_->FirstPage(), 4) << "choosing more pages pulls the first page back";

    // Fewer pages than slots: page 1 first, nothing to page through.
    Open(3);
    // Nine slots for only three pages.
    view_->SetPagesShown(9);
    EXPECT_EQ(view_->FirstPage(), 1);
    EXPECT_FALSE(view_->CanShowLast());
    // Only three of the nine slots hold a page.
    EXPECT_EQ(ShownRects().size(), 3u);
    // Showing the last changes nothing when all pages fit.
    view_->ShowLast();
    EXPECT_EQ(view_->FirstPage(), 1);
}

// At the top zoom the rendered page matches the frame's pixels and the white margin.
TEST_F(PrintPreviewTest, PagesShowThePrintedPicture)
{
    // Two frames give two pages.
    Open(2);
    // One page at a time.
    view_->SetPagesShown(1);
    // Zoomed to four times, the corner of the sheet is on screen.
    for (int i = 0; i < kPreviewMaxZoom; ++i) view_->ZoomIn();
    // Scrolled to the left edge, so the sheet's top-left is in view.
    view_->horizontalScrollBar()->setValue(0);
    // Scrolled to the top edge as well.
    view_->verticalScrollBar()->setValue(0);
    // A capture of what the viewport shows.
    const QImage shot = view_->viewport()->grab().toImage();
    // Where the zoomed page sits on screen.
    const QRect r = view_->PageRect(0);
    // Screen pixels per paper dot, from the page's width against the 850-dot sheet.
    const double perDot = double(r.width()) / 850.0;
    // Image pixel (3, 5) of the first frame: colour (48, 80, 0).
    const QPoint inside = r.topLeft() + QPoint(int((25 + 3.5) * perDot), int((25 + 5.5) * perDot));
    // The colour on screen at that point.
    const QRgb have = shot.pixel(inside);
    // Only the colour is compared, not the alpha.
    EXPECT_EQ(have & 0xFFFFFF, qRgb(48, 80, 0) & 0xFFFFFF) << std::hex << "have " << (have & 0xFFFFFF);
    // Dot (10, 10) lies inside the 25-dot margin.
    const QPoint paper = r.topLeft() + QPoint(int(10 * perDot), int(10 * perDot));
    // The margin shows as plain white.
    EXPECT_EQ(shot.pixel(paper) & 0xFFFFFF, 0xFFFFFFu) << "the margin is white paper";
}

// Checks the preview window's controls: page-count menu, zoom actions, the landscape box and the
// print button.
TEST_F(PrintPreviewTest, WindowButtonsPagesMenuAndLandscape)
{
    // Two small frames for the window.
    std::vector<Raster> frames;
    frames.push_back(test::MakePicture(16, 16, 1));
    frames.push_back(test::MakePicture(16, 16, 2));
    // A PDF printer at 100 dpi on A4 paper, set up here without a dialog.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(100);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    auto document = std::make_unique<PrintDocument>(std::move(frames));
    // The document is laid on the printer's printable size before the window gets it.
    document->Lay(printer.width(), printer.height());
    // The window takes the document and uses the printer passed in.
    CPrintPreviewWindow window(std::move(document), printer);
    // The window's preview view.
    CMultiPagePreviewView* view = window.View();
    EXPECT_EQ(view->PagesShown(), 2) << "two pages by default";
    // The landscape box starts unchecked on a portrait printer.
    EXPECT_FALSE(window.LandscapeBox()->isChecked());
    // At level 0 zoom out is disabled.
    EXPECT_FALSE(window.Action(CPrintPreviewWindow::ZoomOut)->isEnabled());
    // Zoom in is enabled.
    EXPECT_TRUE(window.Action(CPrintPreviewWindow::ZoomIn)->isEnabled());

    // "9 pages" from the menu: a 3 x 3 grid, remembered for the next preview.
    QAction* nine = nullptr;
    // The menu entry is found by its visible text.
    for (QAction* a : window.PageChoices())
        if (a->text() == QStringLiteral("9 pages")) nine = a;
    // The nine-page entry must exist.
    ASSERT_NE(nine, nullptr);
    nine->trigger();
    EXPECT_EQ(view->Grid(), (PreviewGrid{3, 3}));
    // The choice is kept in a static store, so a later preview starts with it.
    EXPECT_EQ(CPrintPreviewWindow::StoredPagesShown(), 9);
    // Zooming in from the grid shows one page.
    window.Action(CPrintPreviewWindow::ZoomIn)->trigger();
    EXPECT_EQ(view->PagesOnScreen(), 1);
    // Once zoomed in, zoom out becomes enabled.
    EXPECT_TRUE(window.Action(CPrintPreviewWindow::ZoomOut)->isEnabled());
    // The one-page action sets the count shown, not only the zoom.
    window.Action(CPrintPreviewWindow::OnePage)->trigger();
    EXPECT_EQ(view->PagesShown(), 1);

    // Landscape turns the printer's paper and starts the preview over.
    const QSize portrait = view->ScreenPageSize();
    // The box changes the orientation of the very printer passed to the window, resets the zoom,
    // and turns the page on screen.
    window.LandscapeBox()->setChecked(true);
    // The printer itself has turned to landscape.
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Landscape);
    // Changing orientation resets the zoom to level 0.
    EXPECT_EQ(view->ZoomLevel(), 0);
    // The page size on screen after turning.
    const QSize landscape = view->ScreenPageSize();
    EXPECT_EQ(landscape, portrait.transposed()) << "have " << landscape.width() << " x " << landscape.height();
    // Unchecking the box turns the printer back.
    window.LandscapeBox()->setChecked(false);
    EXPECT_EQ(printer.pageLayout().orientation(), QPageLayout::Portrait);

    // The print action only flags the request. The test checks no printing happens here.
    window.Action(CPrintPreviewWindow::Print)->trigger();
    EXPECT_TRUE(window.PrintRequested());
}

TEST_F(PrintPreviewTest, PreviewCommandOpensOnTheEditorsFrames)
{
    // A child frame hosts the editor.
    CChildFrame frame;
    // A three-frame icon is written and opened.
    ASSERT_TRUE(frame.OpenImage(WriteIcon("three.ico", 3), 0));
    // The command state is filled in by the frame.
    CommandState state;
    // The preview command is known to the frame.
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdFilePrintPreview, state));
    // It is enabled once an image is open.
    EXPECT_TRUE(state.enabled);
    // The print command is known too.
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdFilePrint, state));
    // It is enabled too.
    EXPECT_TRUE(state.enabled);
    // Stays -1 if no preview window was found.
    int pages = -1;
    // The zero-delay timer runs inside the modal window's event loop. It reads the page count and
    // rejects the window, so OnCommand can return.
    QTimer::singleShot(0, [&pages] {
        // The modal window that the command opened.
        auto* window = qobject_cast<CPrintPreviewWindow*>(QApplication::activeModalWidget());
        // Without a preview window, pages stays -1.
        if (!window) return;
        // One page is expected per frame.
        pages = window->View()->PageCount();
        // Rejecting the window ends its event loop.
        window->reject();
    });
    // Opens the preview modally and blocks until the timer closes it.
    frame.OnCommand(kCmdFilePrintPreview);
    EXPECT_EQ(pages, 3) << "have " << pages << " pages for a 3-frame icon";
}

// The preview shows what the printer gets: fitted to the page, a 32-pixel
// icon fills the page's width with sharp squares; the choice of scale is
// stored and lays the pages out again.
TEST_F(PrintPreviewTest, FittedIconFillsThePageAndTheScaleIsStored)
{
    // The same red and blue checkerboard as the PDF test, built inline here.
    Raster checker;
    // 32 x 32 pixels of 24-bit colour.
    checker.Create(32, 32, 24);
    // Red and blue alternate pixel by pixel.
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 0; x < 32; ++x)
            checker.SetPixelColor(x, y, (x + y) % 2 ? MakeRgb(220, 0, 0) : MakeRgb(0, 0, 220));
    // A single frame.
    std::vector<Raster> frames{checker};
    // A4 at 300 dpi with 10 mm margins, the same setup as the PDF fit test.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    // Fit to page is the default of a fresh store.
    EXPECT_EQ(StoredPrintScale().scaling, PrintScaling::FitToPage) << "fit to page is the default";
    // The document takes the stored scale.
    auto document = std::make_unique<PrintDocument>(std::move(frames), StoredPrintScale());
    // Unlike in Open, the resolution is passed too, so the millimetre and actual-pixel scales can
    // be turned into dots.
    document->Lay(printer.width(), printer.height(), printer.resolution());
    // The window takes the document and the printer.
    CPrintPreviewWindow window(std::move(document), printer);
    // The window needs a real size to draw into.
    window.resize(900, 1000);
    // Shown so the viewport can be captured.
    window.show();
    // One page fills the view.
    window.Action(CPrintPreviewWindow::OnePage)->trigger();
    // The preview view of the window.
    CMultiPagePreviewView* view = window.View();
    // The scale box opens on the stored choice.
    ASSERT_EQ(window.ScaleBox()->Scale().scaling, PrintScaling::FitToPage);

    // Scans the row a quarter down the page on screen. It returns the page width, the span from
    // the first to the last non-white pixel, and how many of those pixels are exactly the frame's
    // red or blue.
    const auto measure = [view](int& covered, int& sharp) {
        // A capture of the viewport in 32-bit colour.
        const QImage shot = view->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The page's place on screen.
        const QRect r = view->PageRect(0);
        // A quarter of the way down the page.
        const int y = r.top() + r.height() / 4;
        // No picture pixel is found yet.
        int first = -1, last = -1;
        // The count starts from zero on each call.
        sharp = 0;
        // Only columns within the page are scanned.
        for (int x = r.left(); x <= r.right(); ++x) {
            const QRgb c = shot.pixel(x, y);
            // Near-white pixels are paper and are skipped.
            if (qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240) continue;
            // The first pixel of the picture.
            if (first < 0) first = x;
            // The last pixel of the picture seen so far.
            last = x;
            // Exact colours: on screen any blend, however small, counts as unsharp, unlike the
            // tolerance of the PDF test.
            if (c == qRgb(220, 0, 0) || c == qRgb(0, 0, 220)) ++sharp;
        }
        // A row with no picture covers nothing.
        covered = first < 0 ? 0 : last - first + 1;
        // The page width is returned for scale.
        return r.width();
    };
    // Filled in by the measure.
    int covered = 0, sharp = 0;
    // Measured at fit to page.
    const int pageWidth = measure(covered, sharp);
    // 190 of 210 mm is about 90%, so over 85% must be covered.
    EXPECT_GT(covered, pageWidth * 85 / 100) << "the icon covers " << covered << " of " << pageWidth << " pixels";
    // Every covered pixel must be pure.
    EXPECT_EQ(sharp, covered) << "the enlarged pixels are blended";

    // Actual pixels: 32 dots of 300 dpi, a speck at the corner; stored.
    window.ScaleBox()->Choices()->setCurrentIndex(window.ScaleBox()->Choices()->findText(QStringLiteral("Actual pixels")));
    // The new choice is stored at once.
    EXPECT_EQ(StoredPrintScale().scaling, PrintScaling::ActualPixels);
    // Measured again after the scale change.
    measure(covered, sharp);
    // 32 dots at 300 dpi is about 2.7 mm of the 210 mm page, far under a tenth.
    EXPECT_LT(covered, pageWidth / 10) << "have " << covered;
    // The size box is disabled for actual pixels.
    EXPECT_FALSE(window.ScaleBox()->PixelSize()->isEnabled());

    // Two millimetres a pixel: 64 mm of the 210 mm page, stored with its size.
    window.ScaleBox()->Choices()->setCurrentIndex(window.ScaleBox()->Choices()->findText(QStringLiteral("Pixel size")));
    // The millimetre box is enabled only for the pixel-size choice.
    EXPECT_TRUE(window.ScaleBox()->PixelSize()->isEnabled());
    // Two millimetres a pixel.
    window.ScaleBox()->PixelSize()->setValue(2.0);
    // The choice is stored.
    EXPECT_EQ(StoredPrintScale().scaling, PrintScaling::PixelSize);
    // The size is stored with it.
    EXPECT_DOUBLE_EQ(StoredPrintScale().pixelMillimetres, 2.0);
    // Measured at two millimetres a pixel.
    measure(covered, sharp);
    // 32 pixels of 2 mm is 64 mm, about 0.305 of the page's width.
    EXPECT_NEAR(double(covered) / pageWidth, 64.0 / 210.0, 0.02) << "have " << covered << " of " << pageWidth;
    // Enlarged pixels stay pure at this scale too.
    EXPECT_EQ(sharp, covered);
}

} // namespace
} // namespace vex
