// The zoom a new image opens at (fitted to the editor unless a zoom is
// kept), Fit and Actual Size, centring a canvas smaller than the editor,
// Ctrl + wheel about the pointer and the zoom in the status texts.

#include <cmath>

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "resources/Commands.h"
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

TEST(FitZoom, PicturesFitTheRoomAtAWholeZoomOrShrunk)
{
    struct Case {
        QSize picture, room;
        float want;
    };
    const Case cases[] = {
        {{32, 32}, {400, 300}, 9.0f},       // 288 fits 300, 320 does not
        {{16, 16}, {400, 300}, 18.0f},      // whole zooms only
        {{8, 8}, {400, 300}, 32.0f},        // 37 would fit: 32 is the largest step
        {{1, 1}, {400, 300}, 32.0f},
        {{100, 50}, {400, 300}, 4.0f},      // the width decides
        {{50, 100}, {400, 300}, 3.0f},      // the height decides
        {{400, 300}, {400, 300}, 1.0f},     // exactly the room
        {{401, 300}, {400, 300}, 400.0f / 401},
        {{4000, 3000}, {400, 300}, 0.1f},
        {{3000, 4000}, {400, 300}, 0.075f}, // the height decides
        {{8000, 8000}, {1000, 900}, 0.1125f},
        {{40000, 10}, {400, 300}, 0.01f},   // exactly 1 %
        {{100000, 10}, {400, 300}, 0.01f},  // never below 1 %
        {{32, 32}, {0, 0}, 1.0f},           // no room yet
        {{32, 32}, {400, 0}, 1.0f},
        {{0, 0}, {400, 300}, 1.0f},         // no picture
    };
    for (const Case& c : cases) {
        const float zoom = FitZoom(c.picture, c.room);
        EXPECT_FLOAT_EQ(zoom, c.want) << c.picture.width() << "x" << c.picture.height() << " in " << c.room.width()
                                      << "x" << c.room.height();
        // A shrunk picture fits, to the pixel, as the canvas is laid out.
        if (zoom < 1.0f && zoom > 0.01f) {
            EXPECT_LE(int(std::trunc(float(c.picture.width()) * zoom)), c.room.width());
            EXPECT_LE(int(std::trunc(float(c.picture.height()) * zoom)), c.room.height());
        }
    }
    // The rulers standing aside below zoom 1 come back at 1 and take their
    // room: a picture that would only fit without them stays just below 1
    // rather than showing and hiding them by turns.
    struct Rulers {
        QSize picture, room;
        int roomAtOne;
        float want;
    };
    const Rulers rulers[] = {
        {{4000, 3000}, {400, 300}, 19, 0.1f},
        {{390, 200}, {400, 300}, 19, 389.0f / 390}, // fits 400 but not 381
        {{381, 200}, {400, 300}, 19, 1.0f},
        {{32, 32}, {400, 300}, 19, 8.0f},           // 281 / 32
        {{32, 32}, {400, 300}, 0, 9.0f},
        {{10, 10}, {15, 15}, 19, 0.9f},              // no room at all with the rulers
    };
    for (const Rulers& r : rulers)
        EXPECT_FLOAT_EQ(FitZoom(r.picture, r.room, r.roomAtOne), r.want) << r.picture.width() << " with " << r.roomAtOne;
}

TEST_F(ZoomTest, PicturesOpenFittedAndCentred)
{
    struct Case {
        QSize window;
        int w, h;
        float want;
    };
    const Case cases[] = {
        {{400, 300}, 32, 32, 9.0f},  // 288 fits 300, 320 does not
        {{400, 300}, 16, 16, 18.0f},
        {{400, 300}, 100, 50, 4.0f}, // the width decides
        {{400, 300}, 50, 100, 3.0f}, // the height decides
        {{400, 300}, 200, 150, 2.0f},
        {{400, 300}, 300, 200, 1.0f},
        {{400, 300}, 500, 100, 0.8f}, // larger than the editor: shrunk
        {{400, 300}, 4000, 3000, 0.1f},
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
        EXPECT_EQ(view.horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(view.verticalScrollBar()->maximum(), 0);
    }
}

TEST_F(ZoomTest, BelowTheStepsZoomOutGoesDownToWhatFitsAndBack)
{
    CIconView view;
    Open(view, QSize(400, 300), 8000, 6000);
    ASSERT_FLOAT_EQ(view.GetZoom(), 0.05f);
    EXPECT_FLOAT_EQ(view.SmallestZoom(), 0.05f);
    EXPECT_FALSE(view.CanZoomOutFurther());
    view.ZoomIn();
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.125f);
    view.ZoomOut();
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.05f);
    view.ZoomReset();
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
    EXPECT_GT(view.horizontalScrollBar()->maximum(), 0);
    // Ctrl + wheel goes the same way down.
    for (int i = 0; i < 12; ++i) Wheel(view, QPoint(200, 150), -120, Qt::ControlModifier);
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.05f);
    // Fit after a chosen zoom fits again and follows the editor's size.
    view.ZoomReset();
    view.FitToWindow();
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.05f);
    view.resize(800, 600);
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.1f);
    ExpectCentred(view);
}

TEST_F(ZoomTest, NoZoomCarriesOverUnlessKept)
{
    CIconView view;
    Open(view, QSize(400, 300), 4000, 3000);
    ASSERT_FLOAT_EQ(view.GetZoom(), 0.1f);
    view.ZoomIn();
    // The next picture is fitted whatever the last one showed at.
    const Raster icon = MakePicture(32, 32, 1);
    ASSERT_TRUE(view.SetImage(QString(), &icon, 0));
    EXPECT_FLOAT_EQ(view.GetZoom(), 9.0f);
    // Kept, the zoom shown carries over, a fitted one too.
    view.SetKeepZoom(true);
    EXPECT_TRUE(IsZoomKept());
    const Raster photo = MakePicture(4000, 3000, 2);
    ASSERT_TRUE(view.SetImage(QString(), &photo, 0));
    EXPECT_FLOAT_EQ(view.GetZoom(), 9.0f);
    view.ZoomReset();
    ASSERT_TRUE(view.SetImage(QString(), &icon, 0));
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
    // and to the next session, which the display style's default saves.
    {
        CIconView next;
        Open(next, QSize(400, 300), 32, 32);
        EXPECT_FLOAT_EQ(next.GetZoom(), 1.0f);
    }
    view.SetKeepZoom(false);
    ASSERT_TRUE(view.SetImage(QString(), &photo, 0));
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.1f);
    CIconView later;
    Open(later, QSize(400, 300), 32, 32);
    EXPECT_FLOAT_EQ(later.GetZoom(), 9.0f);
}

TEST_F(ZoomTest, FitActualSizeAndKeepZoomFromTheViewMenu)
{
    CChildFrame frame;
    frame.resize(700, 500);
    frame.show();
    QApplication::processEvents();
    const Raster photo = MakePicture(4000, 3000, 3);
    CIconView* view = frame.GetEditor();
    ASSERT_TRUE(view->SetImage(QString(), &photo, 0));
    QApplication::processEvents();
    // Shrunk until it fills the editor across or down, scroll bars not needed.
    auto expectFitted = [view](const char* when) {
        EXPECT_LT(view->GetZoom(), 1.0f) << when;
        const QSize extent = Extent(*view), room = view->size();
        EXPECT_LE(extent.width(), room.width()) << when;
        EXPECT_LE(extent.height(), room.height()) << when;
        EXPECT_TRUE(extent.width() >= room.width() - 1 || extent.height() >= room.height() - 1) << when;
        EXPECT_EQ(view->horizontalScrollBar()->maximum(), 0) << when;
    };
    expectFitted("opened");
    auto state = [&frame](int id) {
        CommandState s;
        EXPECT_TRUE(frame.OnUpdateCommand(id, s));
        return s;
    };
    EXPECT_TRUE(state(kCmdZoomFit).enabled);
    EXPECT_TRUE(state(kCmdZoomOne).enabled);
    EXPECT_TRUE(state(kCmdKeepZoom).enabled);
    EXPECT_FALSE(state(kCmdKeepZoom).checked);
    EXPECT_FALSE(state(kCmdZoomOut).enabled) << "the fitted zoom is the smallest";
    ASSERT_TRUE(frame.OnCommand(kCmdZoomOne));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view->GetZoom(), 1.0f);
    EXPECT_TRUE(state(kCmdZoomOut).enabled);
    // Fitted again once the rulers, back at 1, have stepped aside again.
    ASSERT_TRUE(frame.OnCommand(kCmdZoomFit));
    QApplication::processEvents();
    expectFitted("after Fit");
    ASSERT_TRUE(frame.OnCommand(kCmdKeepZoom));
    EXPECT_TRUE(state(kCmdKeepZoom).checked);
    EXPECT_TRUE(IsZoomKept());
    ASSERT_TRUE(frame.OnCommand(kCmdKeepZoom));
    EXPECT_FALSE(state(kCmdKeepZoom).checked);
    EXPECT_FALSE(IsZoomKept());
}

TEST_F(ZoomTest, ACanvasGrownByAnEditKeepsTheFittedZoom)
{
    CIconView view;
    Open(view, {400, 300}, 16, 16);
    ASSERT_FLOAT_EQ(view.GetZoom(), 18.0f);
    // A text card can make the canvas larger than the room at this zoom; the
    // user keeps drawing at the zoom they see.
    Raster card = MakePicture(60, 60, 4);
    card.SetFrameRect(RasterRect{0, 0, 60, 60});
    view.GetImage().GetFrame(0)->AddLayer(card);
    view.UpdateScrollSizes();
    EXPECT_FLOAT_EQ(view.GetZoom(), 18.0f);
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
    SetZoomKept(true);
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

TEST_F(ZoomTest, TheStoredZoomWinsOnlyWhileTheZoomIsKept)
{
    SetDisplayStyle(kStyleSaveView);
    SetSettingInt(kSectionDisplay, "Zoom", 300);
    {
        // Not kept: the stored value means nothing, the image is fitted.
        CIconView view;
        Open(view, QSize(400, 300), 16, 16);
        EXPECT_FLOAT_EQ(view.GetZoom(), 18.0f);
    }
    // A fitted zoom is not the user's choice: nothing is stored.
    uint32_t stored = 0;
    GetSettingInt(kSectionDisplay, "Zoom", stored);
    EXPECT_EQ(stored, 300u);
    SetZoomKept(true);
    CIconView view;
    Open(view, QSize(400, 300), 16, 16);
    EXPECT_FLOAT_EQ(view.GetZoom(), 3.0f);
}

TEST_F(ZoomTest, EachSizeOfAnIconIsFittedWhileTheFitIsWanted)
{
    std::vector<Raster> sizes{MakePicture(16, 16, 1), MakePicture(256, 256, 2)};
    const QString path = Path("two.ico");
    ASSERT_TRUE(test::WriteFrames(path, TypeIco, sizes));
    CIconView view;
    view.resize(300, 300);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.SetImage(path));
    QApplication::processEvents();
    EXPECT_FLOAT_EQ(view.GetZoom(), 18.0f);
    view.SelectFrame(1);
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
    ExpectCentred(view);
    // A chosen zoom stays from one size to the other.
    view.ZoomIn();
    view.SelectFrame(0);
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.5f);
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
    SetZoomKept(true);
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
    SetZoomKept(true);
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
    SetZoomKept(true);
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
