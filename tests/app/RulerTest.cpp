// The rulers: tick positions at zoom and scroll, numbers only where they
// fit, hiding below zoom 1, the frame they measure and the marker line that
// follows the pointer.

#include <QApplication>
#include <QFontMetrics>

#include "editor/IconView.h"
#include "editor/RulerSplitter.h"
#include "editor/RulerView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Editor fixture with no extra state; each test builds its own ruler or ruler splitter.
class RulerTest : public AppTest {};

TEST_F(RulerTest, TicksOfA32PixelImageAtZoom8)
{
    CRulerView ruler;
    // Orientation 1 measures the image width against the horizontal scroll, as the next test shows
    // by contrast with orientation 0.
    ruler.SetOrientation(1);
    // No scroll, a 32 by 32 image and zoom 8, so one image pixel spans 8 ruler positions and the
    // image ends at 256.
    ruler.UpdateRuler(0, 0, 0, false, 0, 0, 32, 32, 8.0f);
    std::vector<int> labels, labelled, medium, small;
    // Ticks are sorted into three kinds: numbered ticks (label set, start 10), medium ticks (start
    // 12) and the rest.
    for (const CRulerView::Tick& t : ruler.Ticks()) {
        if (t.label >= 0) {
            labels.push_back(t.label);
            labelled.push_back(t.position);
            EXPECT_EQ(t.start, 10);
        } else if (t.start == 12) {
            medium.push_back(t.position);
        } else {
            small.push_back(t.position);
        }
    }
    // Labels 10, 20 and 30 stand at label times zoom: 80, 160 and 240. The origin gets no numbered
    // tick in this list.
    EXPECT_EQ(labels, (std::vector<int>{10, 20, 30}));
    EXPECT_EQ(labelled, (std::vector<int>{80, 160, 240}));
    // The medium ticks fall every 5 pixels, at 5, 10, ..., 30, which gives 6 ticks at 40, 80, ...,
    // 240. They share positions with the numbered ticks, so 80 appears in both lists.
    EXPECT_EQ(medium.size(), 6u);
    EXPECT_EQ(medium.front(), 40);
    EXPECT_EQ(medium[1], 80);
    // One small tick for each pixel from 1 to 32, at 8 through 32 x 8 = 256.
    ASSERT_EQ(small.size(), 32u);
    EXPECT_EQ(small[0], 8);
    EXPECT_EQ(small[31], 256);
    // Scrolled by 30: every tick moves left by 30.
    ruler.UpdateRuler(2, 30, 0, false, 0, 0, 32, 32, 8.0f);
    // The numbered ticks come first in Ticks(), so the front tick is the one for 10: 80 - 30 = 50.
    EXPECT_EQ(ruler.Ticks().front().position, 50);
}

TEST_F(RulerTest, VerticalRulerUsesHeightAndVerticalScroll)
{
    CRulerView ruler;
    ruler.SetOrientation(0);
    // The horizontal scroll of 99 and the width of 5 are ignored. The height of 20 at zoom 2 and
    // the vertical scroll of 4 set the positions.
    ruler.UpdateRuler(1, 99, 4, false, 0, 0, 5, 20, 2.0f);
    const auto ticks = ruler.Ticks();
    ASSERT_FALSE(ticks.empty());
    EXPECT_EQ(ticks.front().label, 10);
    // Label 10 at 10 x 2 = 20, shifted back by the scroll of 4; the last tick is the pixel 20 edge
    // at 20 x 2 = 40, also less 4.
    EXPECT_EQ(ticks.front().position, 20 - 4);
    EXPECT_EQ(ticks.back().position, 40 - 4);
}

TEST_F(RulerTest, AtZoomOneAndAHalfThePixelStepIsOne)
{
    CRulerView ruler;
    ruler.UpdateRuler(0, 0, 0, false, 0, 0, 4, 4, 1.5f);
    std::vector<int> small;
    for (const auto& t : ruler.Ticks())
        if (t.start == 15) small.push_back(t.position);
    // At zoom 1.5 the expected positions step by one, for a 4-pixel image.
    EXPECT_EQ(small, (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(RulerTest, MarkerFollowsThePointerWithinTheCanvas)
{
    CRulerView ruler;
    ruler.SetOrientation(1);
    // Pointer at (100, 7). A horizontal ruler takes the x value, and 100 lies within 32 x 8 = 256.
    ruler.UpdateRuler(3, 0, 0, false, 100, 7, 32, 32, 8.0f);
    EXPECT_EQ(ruler.MarkerPosition(), 100);
    // Beyond 32 x 8 = 256 the previous marker stays.
    ruler.UpdateRuler(3, 0, 0, false, 300, 7, 32, 32, 8.0f);
    EXPECT_EQ(ruler.MarkerPosition(), 100);
    // 256, the canvas's far edge, still counts as inside.
    ruler.UpdateRuler(3, 0, 0, false, 256, 7, 32, 32, 8.0f);
    EXPECT_EQ(ruler.MarkerPosition(), 256);
    // A repaint forgets it.
    ruler.UpdateRuler(0, 0, 0, true, 0, 0, 32, 32, 8.0f);
    EXPECT_EQ(ruler.MarkerPosition(), -1);
}

TEST_F(RulerTest, MarkerIsPaintedByThePaintHandler)
{
    // Grab renders through the paint handler: the marker column is the
    // inverse of what the ruler shows beside it.
    CRulerView ruler;
    ruler.SetOrientation(1);
    // The widget needs a size for grab() to produce pixels to sample.
    ruler.resize(300, 16);
    ruler.UpdateRuler(3, 0, 0, false, 21, 3, 32, 32, 8.0f);
    const QImage img = ruler.grab().toImage();
    // Both pixels are on row 2: column 21 is the marker, column 23 is plain ruler beside it. A
    // white background inverted under the marker reads black.
    const QRgb marker = img.pixel(21, 2), beside = img.pixel(23, 2);
    EXPECT_EQ(beside & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(marker & 0xFFFFFF, 0x000000u);
}

TEST_F(RulerTest, RulersHideBelowZoomOneAndReturn)
{
    // The splitter joins an editor with two rulers; with no image loaded, the rulers start hidden.
    CRulerSplitter rulers;
    CIconView* e = rulers.Editor();
    EXPECT_FALSE(rulers.RulersShown());
    const Raster pic = MakePicture(32, 32, 1);
    ASSERT_TRUE(e->SetImage(QString(), &pic, 0));
    EXPECT_TRUE(rulers.RulersShown());
    EXPECT_TRUE(rulers.RulersWanted());
    // Zooming out from 1 gives 2/3, which is below 1. That hides the rulers, but RulersWanted
    // stays true, so ZoomIn brings them back.
    e->ZoomOut();
    EXPECT_FLOAT_EQ(e->GetZoom(), 2.0f / 3);
    EXPECT_FALSE(rulers.RulersShown());
    EXPECT_TRUE(rulers.RulersWanted());
    e->ZoomIn();
    EXPECT_TRUE(rulers.RulersShown());
    // An image without frames hides them for good.
    e->SetImage(QString());
    EXPECT_FALSE(rulers.RulersShown());
    EXPECT_FALSE(rulers.RulersWanted());
}

TEST_F(RulerTest, NumbersNeverOverlapAtAnyZoom)
{
    // The zooms include fractional ones, the extents run from 9 to 30000 pixels, and the scrolls
    // include a negative one, covering label widths from one digit to five.
    const float zooms[] = {1.0f, 1.25f, 1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 7.0f, 8.0f, 10.0f, 10.5f};
    const int extents[] = {9, 16, 32, 48, 100, 256, 1000, 4096, 30000};
    for (int orientation : {1, 0}) {
        CRulerView ruler;
        ruler.SetOrientation(orientation);
        for (float zoom : zooms) {
            for (int extent : extents) {
                for (int scroll : {0, 37, -60}) {
                    // The same scroll is passed for both axes, so either orientation sees it.
                    ruler.UpdateRuler(0, scroll, scroll, false, 0, 0, extent, extent, zoom);
                    const auto labels = ruler.Labels();
                    ASSERT_FALSE(labels.empty());
                    // The origin is always numbered, just past its place.
                    EXPECT_EQ(labels.front().value, 0);
                    const QRect o = labels.front().rect;
                    // The origin sits at -scroll, and its number starts 2 past it. For example, a
                    // scroll of 37 puts the left edge at -35.
                    EXPECT_EQ(orientation == 1 ? o.left() : o.top(), -scroll + 2);
                    for (size_t i = 1; i < labels.size(); ++i) {
                        // Each label's rectangle must clear the previous one, and the values must
                        // rise along the ruler.
                        EXPECT_FALSE(labels[i].rect.intersects(labels[i - 1].rect))
                            << "orientation " << orientation << " zoom " << zoom << " extent " << extent << ": have "
                            << labels[i - 1].value << " and " << labels[i].value << " overlapping";
                        EXPECT_GT(labels[i].value, labels[i - 1].value);
                    }
                    // The interval is a 1-2-5 step, and numbers stand at its multiples.
                    const int every = ruler.LabelInterval();
                    // Trailing zeros are stripped before the check, e.g. 50 becomes 5 and 200
                    // becomes 2, so any power of ten times 1, 2 or 5 passes.
                    int m = every;
                    while (m % 10 == 0) m /= 10;
                    EXPECT_TRUE(m == 1 || m == 2 || m == 5) << every;
                    for (const auto& l : labels) EXPECT_EQ(l.value % every, 0);
                }
            }
        }
    }
}

TEST_F(RulerTest, NumbersGetDenserAsTheZoomGrows)
{
    CRulerView ruler;
    ruler.SetOrientation(1);
    // Zero marks the first pass, which has no earlier interval to compare with.
    int previous = 0;
    // Zoom falls from 10 to 1, so the label interval may only stay the same or grow.
    for (float zoom = 10.0f; zoom >= 1.0f; zoom -= 1.0f) {
        ruler.UpdateRuler(0, 0, 0, false, 0, 0, 256, 256, zoom);
        const int every = ruler.LabelInterval();
        if (previous) {
            EXPECT_GE(every, previous) << "zoom " << zoom;
        }
        previous = every;
        // At the interval below the chosen one the numbers would not fit.
        const QFontMetrics fm(ruler.LabelFont());
        // At the chosen interval, the distance between numbers (interval times zoom) must be at
        // least the width of "256", the widest number on a 256-pixel ruler.
        EXPECT_GE(int(every * zoom), fm.horizontalAdvance(QStringLiteral("256"))) << "zoom " << zoom;
    }
    ruler.UpdateRuler(0, 0, 0, false, 0, 0, 256, 256, 8.0f);
    // At zoom 8, every 10 pixels is 80 positions, enough room for the numbers.
    EXPECT_EQ(ruler.LabelInterval(), 10);
    // previous now holds the interval chosen at zoom 1, the last pass of the loop.
    EXPECT_GT(previous, 10) << "at zoom 1 not every 10 pixels";
}

TEST_F(RulerTest, RulersFollowTheFrameShown)
{
    CRulerSplitter rulers;
    CIconView* e = rulers.Editor();
    std::vector<Raster> frames;
    frames.push_back(MakePicture(20, 30, 1));
    frames.push_back(MakePicture(60, 50, 2));
    // Two frames of different sizes, 20 by 30 and 60 by 50, so each ruler's extent shows which
    // frame it measures.
    ASSERT_TRUE(e->SetUntitledImage(std::move(frames)));
    // The numbered pass has a tick every 10 pixels of the frame.
    auto tens = [](const CRulerView* ruler) {
        int n = 0;
        // Ticks with start 10 are the numbered ones, one per 10 pixels. The 20-wide first frame
        // gives 2 and its height of 30 gives 3.
        for (const auto& t : ruler->Ticks()) n += t.start == 10;
        return n;
    };
    EXPECT_EQ(tens(rulers.HorizontalRuler()), 2);
    EXPECT_EQ(tens(rulers.VerticalRuler()), 3);
    // The second frame, 60 by 50, gives 6 numbered ticks across and 5 down.
    e->StepFrame(1);
    EXPECT_EQ(tens(rulers.HorizontalRuler()), 6);
    EXPECT_EQ(tens(rulers.VerticalRuler()), 5);
    e->SelectFrame(0);
    EXPECT_EQ(tens(rulers.HorizontalRuler()), 2);
}

TEST_F(RulerTest, RulersStartWhereTheCentredCanvasStarts)
{
    // A stored zoom of 400 with zoom kept opens the image at zoom 4, as the expected tick at 10 x
    // 4 = 40 bears out.
    SetSettingInt(kSectionDisplay, "Zoom", 400);
    SetZoomKept(true);
    CRulerSplitter rulers;
    rulers.resize(400, 400);
    // The splitter is shown and its events processed, so the layout has sized the editor before
    // the image is centred in it.
    rulers.show();
    QApplication::processEvents();
    CIconView* e = rulers.Editor();
    const Raster pic = MakePicture(20, 20, 1);
    ASSERT_TRUE(e->SetImage(QString(), &pic, 0));
    QApplication::processEvents();
    const QPoint origin = e->CanvasOrigin();
    // A 20-pixel image at zoom 4 is 80 wide in a 400-wide view, so the canvas starts well right of
    // 0.
    ASSERT_GT(origin.x(), 0);
    // The origin's number sits at the canvas's left edge, the tick of 10 at
    // 40 device pixels from it, both in the editor's coordinates, which the
    // rulers share along their length.
    const auto labels = rulers.HorizontalRuler()->Labels();
    EXPECT_EQ(labels.front().rect.left(), origin.x() + 2);
    EXPECT_EQ(rulers.HorizontalRuler()->Ticks().front().position, origin.x() + 40);
    EXPECT_EQ(rulers.VerticalRuler()->Ticks().front().position, origin.y() + 40);
    // The horizontal ruler and the editor begin at the same x in the splitter, so positions in
    // editor coordinates line up with the ruler.
    EXPECT_EQ(rulers.HorizontalRuler()->mapTo(&rulers, QPoint(0, 0)).x(), e->mapTo(&rulers, QPoint(0, 0)).x());
}

} // namespace
} // namespace vex
