// The tools that paint: pencil and eraser strokes, the four shapes with their
// live preview, and flood fill, driven with the mouse at zoom 1, 3 and 10.
// Each checks the pixels, the one undo entry of the drag with its label and
// refresh flag, the modified mark, and that undo gives the picture back.

#include <QPaintEvent>

#include "tests/app/ToolTestSupport.h"

namespace vex {
namespace {

using test::kGreen;
using test::kRed;
using test::MakePicture;
using test::Pixel;
using test::SameColour;
using PixelSet = std::set<std::pair<int, int>>;

// Zoom factors the looped tests repeat at, so each pointer position is mapped from window to
// picture pixels both one to one and at two magnifications.
constexpr int kZooms[] = {1, 3, 10};

// Fixture for the painting tools. ExpectStroke bundles the checks that every single-drag test
// shares, and it ends by undoing the drag.
class ToolDrawTest : public test::ToolRig {
protected:
    // After one drag: exactly `want` changed, to `colour`; one entry.
    void ExpectStroke(const Raster& before, const PixelSet& want, uint32_t colour, const char* label,
                      bool refresh, const std::string& what)
    {
        // Changed lists every pixel that differs from the starting picture. Comparing the whole
        // set catches stray pixels as well as missing ones.
        const PixelSet changed = Changed(before, Frame());
        EXPECT_EQ(changed, want) << what;
        // The colour is given as a colour reference value and converted with ColorRefToRgb before
        // it is compared with the frame's pixel.
        for (const auto& [x, y] : changed)
            EXPECT_TRUE(SameColour(Pixel(Frame(), x, y), ColorRefToRgb(colour))) << what << " at " << x << "," << y;
        // A whole drag, however many moves it has, must record exactly one undo entry with exactly
        // this label.
        EXPECT_EQ(Labels(), std::vector<std::string>{label}) << what;
        // Pencil, eraser and fill pass false, so they must leave the rig's refresh counter at
        // zero.
        EXPECT_EQ(refreshes_, refresh ? 1 : 0) << what << ": have refresh count " << refreshes_;
        EXPECT_TRUE(view_->IsModified()) << what;
        // The window title carries " *" while the picture differs from its saved state.
        EXPECT_TRUE(view_->GetTitle().endsWith(QStringLiteral(" *"))) << what << ": have title "
                                                                      << view_->GetTitle().toStdString();
        // Undoing the single entry must restore every pixel and clear the modified mark, so the
        // drag changed nothing outside its entry.
        view_->Undo(1);
        EXPECT_TRUE(SamePixels(before, Frame())) << what << ": undo gives the picture back";
        EXPECT_FALSE(view_->IsModified()) << what;
    }
};

// Squares take inclusive corners. The cases give the brush around the pointer: width 2 covers
// 0..+1, 3 covers -1..+1, 4 covers -1..+2 and 5 covers -2..+2, each clipped at the picture's
// edges; width 9 paints a single pixel.
TEST_F(ToolDrawTest, PencilPaintsTheBrushSquareOfThePenWidth)
{
    // path holds the pointer's picture pixels: the first is pressed, the middle ones are moves,
    // and the last is where the button is released.
    struct Case {
        const char* what;
        int pen;
        std::vector<QPoint> path;
        PixelSet want;
    };
    // In the first case the move jumps from (2, 3) to (5, 3), so (3, 3) and (4, 3) between them
    // are expected too. At (31, 31), width 5 would reach 33 and is cut at 31.
    const Case cases[] = {
        {"pen 1, a stroke whose gap is closed", 1, {{2, 2}, {2, 3}, {5, 3}}, {{2, 2}, {2, 3}, {3, 3}, {4, 3}, {5, 3}}},
        {"pen 2", 2, {{4, 4}}, Square(4, 4, 5, 5)},
        {"pen 3", 3, {{4, 4}}, Square(3, 3, 5, 5)},
        {"pen 4 at the origin: column -1 written at 0, row -1 off", 4, {{0, 0}}, Square(0, 0, 2, 2)},
        {"pen 5 at (1, 1)", 5, {{1, 1}}, Square(0, 0, 3, 3)},
        {"pen 5 at the far corner", 5, {{31, 31}}, Square(29, 29, 31, 31)},
        {"pen 9 paints one pixel", 9, {{4, 4}}, {{4, 4}}},
    };
    for (int zoom : kZooms)
        for (const Case& c : cases) {
            const std::string what = std::string(c.what) + " at zoom " + std::to_string(zoom);
            // Each case rebuilds the rig between explicit SetUp and TearDown calls, so labels,
            // refreshes and the view start fresh.
            SetUp();
            const Raster before = MakePicture(32, 32, 9);
            Show(before, zoom);
            view_->SelectTool(ToolPencil);
            settings_.penWidth = c.pen;
            Press(c.path.front());
            // Only the middle points become moves; a one-point path is a press and a release at
            // the same pixel.
            for (size_t i = 1; i < c.path.size(); ++i) MoveTo(c.path[i]);
            Release(c.path.back());
            // Red is the colour the stroke is expected to paint.
            ExpectStroke(before, c.want, kRed, "Pencil", false, what);
            TearDown();
        }
}

// On an 8-bit palette frame the pencil writes an index, and that index is expected to be the one
// GetNearestIndex picks for red.
TEST_F(ToolDrawTest, PencilOnAPaletteTakesTheNearestEntry)
{
    Raster grey = MakePicture(16, 16, 9);
    ASSERT_TRUE(grey.DecreaseBpp(8, false));
    Show(grey, 3);
    view_->SelectTool(ToolPencil);
    Click({5, 5});
    CFrameImage& frame = *view_->GetImage().GetFrame(0);
    const uint8_t nearest = frame.GetNearestIndex(ColorRefToRgb(kRed));
    // Index rows run bottom-up: picture row 5 of a 16-high frame is stored in row 16 - 1 - 5 = 10.
    EXPECT_EQ(frame.GetPixelIndex(5, 10), nearest);
    EXPECT_EQ(Labels(), std::vector<std::string>{"Pencil"});
}

// Worked case: for size 1 at zoom 3, h is 3, so the cursor is 18 window pixels wide and the press
// at (10, 10) clears rows and columns 7..12.
TEST_F(ToolDrawTest, EraserClearsItsSquareInTheBackgroundColour)
{
    // Half sides 3, 4, 5 for sizes 1, 2, 3, else 2; right and bottom edges
    // excluded, the square of the eraser's cursor.
    const int halves[] = {2, 3, 4, 5};
    for (int zoom : kZooms)
        for (int size = 0; size <= 3; ++size) {
            const std::string what = "size " + std::to_string(size) + " at zoom " + std::to_string(zoom);
            SetUp();
            const Raster before = MakePicture(32, 32, 9);
            Show(before, zoom);
            view_->SelectTool(ToolEraser);
            view_->SetEraserSize(size);
            EXPECT_EQ(view_->EraserCursorSize(), QSize(2 * halves[size] * zoom, 2 * halves[size] * zoom)) << what;
            // The drag ends two pixels to the right, so the cleared set is the union of the
            // squares at both ends. The squares overlap, so pixels passed between them add
            // nothing.
            Drag({{10, 10}, {12, 10}});
            const int h = halves[size];
            PixelSet want = Square(10 - h, 10 - h, 10 + h - 1, 10 + h - 1);
            want.merge(Square(12 - h, 10 - h, 12 + h - 1, 10 + h - 1));
            // Green is the background colour the eraser is expected to leave.
            ExpectStroke(before, want, kGreen, "Eraser", false, what);
            TearDown();
        }
}

// Window point (600, 600) lies beyond the 48 by 48 window pixels that a 16 by 16 picture covers at
// zoom 3, so no tool may record an entry.
TEST_F(ToolDrawTest, PressesOffTheCanvasChangeNothing)
{
    for (uint32_t tool : {ToolPencil, ToolFill, ToolHotspot}) {
        SetUp();
        Show(MakePicture(16, 16, 9), 3);
        view_->SelectTool(tool);
        Send(QEvent::MouseButtonPress, QPoint(600, 600), Qt::LeftButton);
        Send(QEvent::MouseButtonRelease, QPoint(600, 600), Qt::NoButton);
        EXPECT_TRUE(Labels().empty()) << "tool " << tool;
        EXPECT_FALSE(view_->IsModified()) << "tool " << tool;
        TearDown();
    }
}

// The shape as the editing layer's primitive draws it on a copy of the picture.
Raster Reference(const Raster& picture, uint32_t tool, QPoint a, QPoint b, const CIconView::ToolSettings& s)
{
    // The reference is drawn on a fresh frame placed over the picture at the origin, so the view's
    // result can be compared pixel for pixel.
    CFrameImage ref;
    ref.Place(picture, 0, 0);
    // The corners are ordered so that a drag in any direction gives the same box; only the line
    // keeps its raw end points.
    const int l = std::min(a.x(), b.x()), t = std::min(a.y(), b.y()), r = std::max(a.x(), b.x()), bt = std::max(a.y(), b.y());
    // Fill mode 1 fills with the background, 2 fills with the foreground, and any other value
    // leaves the shape unfilled.
    std::optional<uint32_t> fill;
    if (s.fillMode == 1) fill = s.background;
    if (s.fillMode == 2) fill = s.foreground;
    switch (tool) {
    case ToolLine: ref.DrawLine(a.x(), a.y(), b.x(), b.y(), s.foreground, s.penWidth); break;
    case ToolRectangle: ref.DrawRectangle(l, t, r, bt, s.foreground, fill, s.penWidth); break;
    // Round rectangles use a corner size of 10 by 10, the size the view is expected to draw with.
    case ToolRoundRect: ref.DrawRoundRect(l, t, r, bt, 10, 10, s.foreground, fill, s.penWidth); break;
    // Any other tool falls through to the ellipse primitive.
    default: ref.DrawEllipse(l, t, r, bt, s.foreground, fill, s.penWidth); break;
    }
    return ref;
}

// Each shape is compared whole against Reference rather than sampled, across both drag directions,
// several pen widths and fill modes 0, 1 and 2.
TEST_F(ToolDrawTest, ShapesDrawFromPressToReleaseAsOneEntry)
{
    struct Case {
        uint32_t tool;
        const char* label;
        QPoint from, to;
        int pen, fill;
    };
    const Case cases[] = {
        {ToolLine, "Line", {2, 2}, {20, 9}, 1, 0},
        {ToolLine, "Line", {20, 20}, {3, 25}, 3, 2},
        {ToolRectangle, "Rectangle", {2, 2}, {8, 6}, 1, 0},
        {ToolRectangle, "Rectangle", {20, 18}, {4, 3}, 2, 1},
        {ToolRectangle, "Rectangle", {3, 3}, {25, 28}, 5, 2},
        {ToolRoundRect, "Round Rectangle", {2, 2}, {24, 22}, 1, 1},
        {ToolRoundRect, "Round Rectangle", {30, 30}, {1, 4}, 4, 0},
        {ToolEllipse, "Ellipse", {2, 2}, {14, 12}, 1, 2},
        {ToolEllipse, "Ellipse", {28, 3}, {3, 29}, 2, 0},
    };
    for (int zoom : kZooms)
        for (const Case& c : cases) {
            const std::string what = std::string(c.label) + " pen " + std::to_string(c.pen) + " fill " +
                                     std::to_string(c.fill) + " at zoom " + std::to_string(zoom);
            SetUp();
            const Raster before = MakePicture(32, 32, 9);
            Show(before, zoom);
            view_->SelectTool(c.tool);
            settings_.penWidth = c.pen;
            settings_.fillMode = c.fill;
            // The drag passes through the midpoint, so at least one move, and with it the preview,
            // happens before the release.
            Drag({c.from, (c.from + c.to) / 2, c.to});
            const Raster want = Reference(before, c.tool, c.from, c.to, settings_);
            // Guards the comparison: if the primitive drew nothing, a matching frame would prove
            // nothing.
            EXPECT_FALSE(Changed(before, want).empty()) << what;
            EXPECT_TRUE(SamePixels(want, Frame())) << what << ": have " << Changed(want, Frame()).size()
                                                   << " pixels unlike the primitive's";
            EXPECT_EQ(Labels(), std::vector<std::string>{c.label}) << what;
            // Unlike the pencil, a finished shape is expected to request exactly one refresh.
            EXPECT_EQ(refreshes_, 1) << what;
            EXPECT_TRUE(view_->IsModified()) << what;
            view_->Undo(1);
            EXPECT_TRUE(SamePixels(before, Frame())) << what;
            TearDown();
        }
}

// The samples spell out the shape rules. A rectangle from (2, 2) to (8, 6) draws columns 2..7 and
// rows 2..5 in either drag direction. Fill 1 paints green inside, fill 2 paints red, and fill 7
// paints nothing. A line includes its end pixel (8, 2). A round rectangle leaves its corner pixel
// (2, 2).
TEST_F(ToolDrawTest, ShapePixelsByFillModeAndDirection)
{
    const Raster before = MakePicture(32, 32, 9);
    struct Case {
        uint32_t tool;
        QPoint from, to;
        int fill;
        std::vector<std::pair<QPoint, uint32_t>> want; // colour; 1: unchanged
    };
    const Case cases[] = {
        // The box's right and bottom edges lie outside, in either direction.
        {ToolRectangle, {2, 2}, {8, 6}, 0, {{{2, 2}, kRed}, {{7, 2}, kRed}, {{7, 5}, kRed}, {{4, 4}, 1}, {{8, 6}, 1}}},
        {ToolRectangle, {8, 6}, {2, 2}, 0, {{{2, 2}, kRed}, {{7, 5}, kRed}, {{1, 1}, 1}, {{8, 6}, 1}}},
        {ToolRectangle, {2, 2}, {8, 6}, 1, {{{4, 4}, kGreen}, {{2, 2}, kRed}}},
        {ToolRectangle, {2, 2}, {8, 6}, 2, {{{4, 4}, kRed}}},
        {ToolRectangle, {2, 2}, {8, 6}, 7, {{{4, 4}, 1}}},
        {ToolLine, {2, 2}, {8, 2}, 0, {{{2, 2}, kRed}, {{5, 2}, kRed}, {{8, 2}, kRed}, {{5, 3}, 1}}},
        {ToolEllipse, {2, 2}, {13, 13}, 2, {{{7, 7}, kRed}, {{2, 2}, 1}, {{7, 2}, kRed}}},
        {ToolRoundRect, {2, 2}, {22, 22}, 0, {{{2, 2}, 1}, {{12, 2}, kRed}, {{12, 12}, 1}}},
    };
    for (const Case& c : cases) {
        SetUp();
        Show(before, 3);
        view_->SelectTool(c.tool);
        settings_.fillMode = c.fill;
        Drag({c.from, c.to});
        for (const auto& [p, colour] : c.want) {
            // The sentinel 1 takes the expected colour from the untouched picture at that point.
            const RgbQuad want = colour == 1 ? Pixel(before, p.x(), p.y()) : ColorRefToRgb(colour);
            EXPECT_TRUE(SameColour(Pixel(Frame(), p.x(), p.y()), want))
                << "tool " << c.tool << " fill " << c.fill << " at " << p.x() << "," << p.y();
        }
        TearDown();
    }
}

// During a drag the view only paints an overlay; the frame and the undo stack change only on
// release.
TEST_F(ToolDrawTest, ShapesShowALivePreviewAndTouchTheFrameOnlyOnRelease)
{
    const Raster before = MakePicture(32, 32, 9);
    Show(before, 3);
    view_->SelectTool(ToolRectangle);
    Press({2, 2});
    MoveTo({8, 6});
    // shown lets pending paints run, grabs what the viewport shows, and checks that the window
    // point At maps the picture pixel to is pure red.
    auto shown = [this](QPoint pixel) {
        QCoreApplication::processEvents();
        const QImage grab = view_->viewport()->grab().toImage();
        return QColor(grab.pixel(At(pixel))) == QColor(255, 0, 0);
    };
    EXPECT_TRUE(shown({7, 2})) << "the preview shows the top edge to the pointer";
    EXPECT_TRUE(Changed(before, Frame()).empty()) << "the frame waits for the release";
    EXPECT_TRUE(Labels().empty());
    // Moving back to (5, 5) shrinks the box to columns 2..4, so (7, 2) must lose the preview while
    // (4, 2) keeps it.
    MoveTo({5, 5});
    EXPECT_FALSE(shown({7, 2})) << "the preview follows the pointer";
    EXPECT_TRUE(shown({4, 2}));
    Release({5, 5});
    EXPECT_EQ(Labels(), std::vector<std::string>{"Rectangle"});
    EXPECT_TRUE(SameColour(Pixel(Frame(), 4, 2), ColorRefToRgb(kRed)));
    // After the release the overlay is gone and the drawn box ends at column 4, so (7, 2) is not
    // red.
    EXPECT_FALSE(shown({7, 2}));
}

// At zoom 1 the release at window (300, 300) lies past the 32 by 32 picture. It is expected to
// clamp to (32, 32), the exclusive corner, so the box's last column and row, 31, are painted.
TEST_F(ToolDrawTest, AShapeReleasedOffTheCanvasEndsAtTheClampedBorder)
{
    const Raster before = MakePicture(32, 32, 9);
    Show(before, 1);
    view_->SelectTool(ToolRectangle);
    Press({2, 2});
    Send(QEvent::MouseMove, QPoint(300, 300), Qt::LeftButton);
    Send(QEvent::MouseButtonRelease, QPoint(300, 300), Qt::NoButton);
    EXPECT_TRUE(SamePixels(Reference(before, ToolRectangle, {2, 2}, {32, 32}, settings_), Frame()));
    EXPECT_TRUE(SameColour(Pixel(Frame(), 31, 31), ColorRefToRgb(kRed)));
}

TEST_F(ToolDrawTest, AClickWithAShapeToolDrawsNothing)
{
    for (uint32_t tool : {ToolLine, ToolRectangle, ToolRoundRect, ToolEllipse}) {
        SetUp();
        Show(MakePicture(16, 16, 9), 3);
        view_->SelectTool(tool);
        Click({5, 5});
        // A drag with no height is a degenerate box: the figure tools draw nothing, while the line
        // draws a horizontal segment.
        Drag({{5, 5}, {9, 5}}); // no height: no figure, but a line
        // The click before the drag adds no entry for any tool, so only the line's drag counts.
        EXPECT_EQ(Labels().size(), tool == ToolLine ? 1u : 0u) << "tool " << tool;
        TearDown();
    }
}

TEST_F(ToolDrawTest, FloodFillFillsTheRegionAroundThePress)
{
    for (int zoom : kZooms) {
        SetUp();
        Raster before = test::Plain(16, 16, MakeRgb(255, 255, 255));
        for (int y = 0; y < 16; ++y) before.SetPixelColor(8, y, MakeRgb(0, 0, 0));
        Show(before, zoom);
        view_->SelectTool(ToolFill);
        Click({2, 5});
        ExpectStroke(before, Square(0, 0, 7, 15), kRed, "FloodFill", false, "zoom " + std::to_string(zoom));
        TearDown();
    }
}

// Collects what the canvas paints.
class PaintSpy : public QObject {
public:
    // Union of every region painted since the test last reset it.
    QRegion painted;
    // Returns false so the paint still reaches the viewport; the filter only watches.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint) painted += static_cast<QPaintEvent*>(e)->region();
        return false;
    }
};

// Measures the region painted by the press alone and bounds it by the cells that the tool's pixels
// cover.
TEST_F(ToolDrawTest, DrawingRepaintsOnlyTheTouchedCells)
{
    Show(MakePicture(64, 64, 9), 10);
    PaintSpy spy;
    view_->viewport()->installEventFilter(&spy);
    // Flushes the first full paint so it does not count against the tools.
    QCoreApplication::processEvents();
    struct Case {
        uint32_t tool;
        QRect cells; // what may be painted, window pixels
    };
    // A pencil pixel at (20, 20) is the cell 200..209, with a pixel of
    // margin for the grid lines; an eraser of half side 2 covers four cells
    // each way.
    const Case cases[] = {
        {ToolPencil, QRect(199, 199, 13, 13)},
        {ToolEraser, QRect(179, 179, 43, 43)},
    };
    for (const Case& c : cases) {
        view_->SelectTool(c.tool);
        // Paints caused by choosing the tool are flushed before the region is reset, so only the
        // press is measured.
        QCoreApplication::processEvents();
        spy.painted = QRegion();
        Press({20, 20});
        QCoreApplication::processEvents();
        EXPECT_FALSE(spy.painted.isEmpty()) << "tool " << c.tool;
        EXPECT_TRUE(c.cells.contains(spy.painted.boundingRect()))
            << "tool " << c.tool << ": have painted " << spy.painted.boundingRect().x() << ","
            << spy.painted.boundingRect().y() << " " << spy.painted.boundingRect().width() << "x"
            << spy.painted.boundingRect().height();
        // The release ends the stroke before the next tool is chosen; what it paints is not
        // checked.
        Release({20, 20});
    }
}

} // namespace
} // namespace vex
