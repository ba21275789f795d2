// The zoom a new image opens at, centring a canvas smaller than the editor,
// Ctrl + wheel about the pointer and the zoom in the status texts.

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "window/ChildFrame.h"
#include "editor/views/EditorStatus.h"
#include "editor/IconView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

class ZoomTest : public AppTest {
protected:
    // A shown editor of `size` holding one w x h picture.
    static void Open(CIconView& view, QSize size, int w, int h)
    {
        view.resize(size);
        view.show();
        QApplication::processEvents();
        const Raster pic = MakePicture(uint32_t(w), uint32_t(h), 4);
        ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
        QApplication::processEvents();
    }
    static QSize Extent(const CIconView& view)
    {
        int32_t w = 0, h = 0;
        view.GetCanvasSize(w, h);
        return QSize(int(w * view.GetZoom()), int(h * view.GetZoom()));
    }
    // Each axis where the canvas is smaller than the room the editor gives
    // it has equal margins on both sides (to a pixel); a larger one starts
    // at the editor's edge.
    static void ExpectCentred(const CIconView& view)
    {
        const QSize extent = Extent(view);
        const QPoint origin = view.CanvasOrigin();
        const QRect room(QPoint(0, 0), view.viewport()->geometry().bottomRight());
        const std::string what = "canvas " + std::to_string(extent.width()) + "x" + std::to_string(extent.height()) +
                                 " in " + std::to_string(view.width()) + "x" + std::to_string(view.height());
        if (extent.width() < room.width()) EXPECT_LE(std::abs(2 * origin.x() + extent.width() - room.width()), 1) << what;
        else EXPECT_EQ(origin.x(), 0) << what;
        if (extent.height() < room.height())
            EXPECT_LE(std::abs(2 * origin.y() + extent.height() - room.height()), 1) << what;
        else EXPECT_EQ(origin.y(), 0) << what;
    }
    static void Wheel(CIconView& view, QPoint at, int delta, Qt::KeyboardModifiers modifiers)
    {
        QWheelEvent event(QPointF(at), view.viewport()->mapToGlobal(QPointF(at)), QPoint(), QPoint(0, delta),
                          Qt::NoButton, modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &event);
    }
};

TEST_F(ZoomTest, SmallImagesOpenAtTheLargestStepThatFitsAndCentred)
{
    struct Case {
        QSize window;
        int w, h;
        float want;
    };
    const Case cases[] = {
        {{400, 300}, 32, 32, 9.0f},  // 288 fits 300, 320 does not
        {{400, 300}, 16, 16, 10.0f}, // 10 is the largest step
        {{400, 300}, 100, 50, 4.0f}, // the width decides
        {{400, 300}, 50, 100, 3.0f}, // the height decides
        {{400, 300}, 200, 150, 2.0f},
        {{400, 300}, 300, 200, 1.0f},
        {{400, 300}, 500, 100, 1.0f}, // larger than the editor: zoom 1, no shrinking
        {{200, 500}, 16, 48, 10.0f},
    };
    for (const Case& c : cases) {
        CIconView view;
        Open(view, c.window, c.w, c.h);
        EXPECT_FLOAT_EQ(view.GetZoom(), c.want) << c.w << "x" << c.h << " in " << c.window.width() << "x"
                                                << c.window.height();
        ExpectCentred(view);
        // Window points still map to the canvas through the viewport.
        EXPECT_EQ(view.ImagePointAt(QPoint(0, 0), false), QPoint(0, 0));
    }
}

TEST_F(ZoomTest, ACanvasGrownByAnEditKeepsTheFittedZoom)
{
    CIconView view;
    Open(view, {400, 300}, 16, 16);
    ASSERT_FLOAT_EQ(view.GetZoom(), 10.0f);
    // A text card can make the canvas larger than the room at this zoom; the
    // user keeps drawing at the zoom they see.
    Raster card = MakePicture(60, 60, 4);
    card.SetFrameRect(RasterRect{0, 0, 60, 60});
    view.GetImage().GetFrame(0)->AddLayer(card);
    view.UpdateScrollSizes();
    EXPECT_FLOAT_EQ(view.GetZoom(), 10.0f);
    // A new editor size still fits the grown canvas.
    view.resize(410, 310);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 5.0f);
}

// The sizes of an icon are pictures of their own: the canvas is the shown
// frame's, so a small size shows centred, not in a corner of the largest.
TEST_F(ZoomTest, EachSizeOfAnIconIsACanvasOfItsOwn)
{
    SetSettingInt(kSectionDisplay, "Zoom", 600);
    SetDisplayStyle(kStyleSaveView);
    std::vector<Raster> sizes{MakePicture(16, 16, 1), MakePicture(256, 256, 2)};
    const QString path = Path("two.ico");
    ASSERT_TRUE(test::WriteFrames(path, TypeIco, sizes));
    CIconView view;
    ASSERT_TRUE(view.SetImage(path));
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    view.SelectFrame(1);
    ASSERT_GT(view.horizontalScrollBar()->maximum(), 0);
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    view.SelectFrame(0);
    QApplication::processEvents();
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0) << "96 x 96 fits the editor";
    EXPECT_EQ(view.ScrollPosition(), QPoint(0, 0));
    ExpectCentred(view);
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixel(view.CanvasOrigin() + QPoint(3, 3)) & 0xFFFFFFu,
              sizes[0].GetPixelColor(0, 15).red * 0x10000u + sizes[0].GetPixelColor(0, 15).green * 0x100u +
                  sizes[0].GetPixelColor(0, 15).blue)
        << "the small size's top-left pixel";
}

TEST_F(ZoomTest, TheStoredZoomWinsWhileTheDisplayStyleKeepsIt)
{
    SetDisplayStyle(kStyleSaveView);
    SetSettingInt(kSectionDisplay, "Zoom", 300);
    {
        CIconView view;
        Open(view, QSize(400, 300), 16, 16);
        EXPECT_FLOAT_EQ(view.GetZoom(), 3.0f);
    }
    // Without the bit the stored value means nothing: the image is fitted.
    SetDisplayStyle(31 & ~kStyleSaveView);
    CIconView view;
    Open(view, QSize(400, 300), 16, 16);
    EXPECT_FLOAT_EQ(view.GetZoom(), 10.0f);
    // A fitted zoom is not the user's choice: nothing is stored.
    uint32_t stored = 0;
    GetSettingInt(kSectionDisplay, "Zoom", stored);
    EXPECT_EQ(stored, 300u);
}

TEST_F(ZoomTest, AHiddenEditorFitsWhenShownAndFollowsItsSizeUntilAZoomIsChosen)
{
    CIconView view;
    view.resize(400, 300);
    const Raster pic = MakePicture(32, 32, 1);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f) << "no size to fit to yet";
    view.show();
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 9.0f);
    view.resize(200, 200);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 6.0f);
    ExpectCentred(view);
    view.ZoomOut();
    EXPECT_FLOAT_EQ(view.GetZoom(), 4.0f);
    ExpectCentred(view);
    view.resize(400, 400);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 4.0f) << "a chosen zoom stays";
    ExpectCentred(view);
}

TEST_F(ZoomTest, ControlWheelZoomsAboutThePointer)
{
    SetSettingInt(kSectionDisplay, "Zoom", 500);
    CIconView view;
    Open(view, QSize(300, 300), 64, 64); // 320 x 320 at zoom 5: scrolls
    ASSERT_FLOAT_EQ(view.GetZoom(), 5.0f);
    view.horizontalScrollBar()->setValue(10);
    view.verticalScrollBar()->setValue(7);
    struct Step {
        QPoint at;
        int delta;
        float want;
    };
    const Step steps[] = {{{150, 120}, 120, 6.0f}, {{40, 200}, 120, 8.0f}, {{150, 150}, -120, 6.0f},
                          {{20, 80}, 120, 8.0f}};
    for (const Step& s : steps) {
        // Where the pointer is on the image, to a fraction of a pixel.
        const QPoint scroll = view.ScrollPosition();
        const double beforeX = (s.at.x() + scroll.x()) / double(view.GetZoom());
        const double beforeY = (s.at.y() + scroll.y()) / double(view.GetZoom());
        Wheel(view, s.at, s.delta, Qt::ControlModifier);
        ASSERT_FLOAT_EQ(view.GetZoom(), s.want);
        const QPoint now = view.ScrollPosition();
        const double afterX = (s.at.x() + now.x()) / double(view.GetZoom());
        const double afterY = (s.at.y() + now.y()) / double(view.GetZoom());
        EXPECT_NEAR(afterX, beforeX, 0.5 / view.GetZoom()) << "at " << s.at.x() << "," << s.at.y();
        EXPECT_NEAR(afterY, beforeY, 0.5 / view.GetZoom()) << "at " << s.at.x() << "," << s.at.y();
    }
    // The wheel alone scrolls and leaves the zoom.
    Wheel(view, QPoint(100, 100), -120, Qt::NoModifier);
    EXPECT_FLOAT_EQ(view.GetZoom(), 8.0f);
}

TEST_F(ZoomTest, ControlWheelStopsAtTheZoomLimitsAndTheStatusFollows)
{
    SetSettingInt(kSectionDisplay, "Zoom", 2400);
    CIconView view;
    CEditorStatus status;
    status.Watch(&view);
    Open(view, QSize(300, 300), 8, 8);
    ASSERT_FLOAT_EQ(view.GetZoom(), 24.0f);
    Wheel(view, QPoint(40, 40), 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.GetZoom(), 32.0f);
    Wheel(view, QPoint(40, 40), 120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.GetZoom(), 32.0f);
    QApplication::processEvents();
    EXPECT_EQ(status.ZoomText(), QStringLiteral("Zoom 3200%"));
    for (int i = 0; i < 20; ++i) Wheel(view, QPoint(40, 40), -120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.125f);
    QApplication::processEvents();
    EXPECT_EQ(status.ZoomText(), QStringLiteral("Zoom 13%"));
}

TEST_F(ZoomTest, TheSpaceAroundACentredCanvasIsPaintedAndTakesTheMouse)
{
    SetSettingInt(kSectionDisplay, "Zoom", 200);
    CIconView view;
    Open(view, QSize(300, 300), 20, 20); // 40 x 40 in the middle
    const QPoint origin = view.CanvasOrigin();
    ASSERT_GT(origin.x(), 100);
    const QImage shot = view.grab().toImage();
    // The margin shows the hatch, the canvas the picture's pixel (0, 0).
    for (QPoint p : {QPoint(3, 3), QPoint(origin.x() - 20, origin.y() + 10), QPoint(290, 290)}) {
        const uint32_t c = shot.pixel(p) & 0xFFFFFF;
        EXPECT_TRUE(c == 0xDDDDDD || c == 0xFFFFFF) << "at " << p.x() << "," << p.y() << " have " << std::hex << c;
    }
    EXPECT_EQ(shot.pixel(origin + QPoint(1, 1)) & 0xFFFFFF, 0x000004u);
    // A press beside the canvas reaches the editor as a point off the canvas.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &press);
    EXPECT_TRUE(view.IsDragging());
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), view.mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &release);
    EXPECT_FALSE(view.IsDragging());
}

TEST_F(ZoomTest, TheCanvasStaysFittedAndCentredAsTheWindowGrows)
{
    CChildFrame frame;
    frame.resize(500, 400);
    frame.show();
    QApplication::processEvents();
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    QApplication::processEvents();
    CIconView* view = frame.GetEditor();
    const float small = view->GetZoom();
    ExpectCentred(*view);
    frame.resize(1200, 1000);
    QApplication::processEvents();
    EXPECT_GT(view->GetZoom(), small);
    ExpectCentred(*view);
}

} // namespace
} // namespace vex
