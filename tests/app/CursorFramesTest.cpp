// Cursors in the editor: the frame strip says each frame's size, hotspot and
// delay in milliseconds, and "Test Cursor" makes the pointer over its test
// area the edited cursor at its real size, with its hotspot, animated
// through the frames of that size with their own delays.

#include <functional>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>

#include "browser/MultiImageView.h"
#include "editor/views/CursorTestArea.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/views/TestCursorWindow.h"
#include "image/files/FrameWriter.h"
#include "image/ImageType.h"
#include "image/codecs/icon/XcursorFile.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Size, hotspot and delay of one frame; the delay is in jiffies, as the caption cases show, and 0
// is used for files without delays.
struct CursorFrame {
    uint32_t w, h, hotX, hotY, delay;
};

// The seed varies the pixels, and the delay is handed on to MakePicture.
Raster MakeCursorFrame(const CursorFrame& f, uint8_t seed)
{
    Raster r = MakePicture(f.w, f.h, seed, f.delay);
    r.SetHotspot(f.hotX, f.hotY);
    return r;
}

class CursorFramesTest : public AppTest {
protected:
    QString WriteCursor(const char* name, uint32_t type, const std::vector<CursorFrame>& frames)
    {
        std::vector<Raster> list;
        // Seeds 0, 50 and 100 give each frame different pixels; uint8_t(50 * i) would wrap from
        // the sixth frame on.
        for (size_t i = 0; i < frames.size(); ++i) list.push_back(MakeCursorFrame(frames[i], uint8_t(50 * i)));
        std::vector<Raster*> pointers;
        for (Raster& r : list) pointers.push_back(&r);
        std::string error;
        const QString path = Path(name);
        EXPECT_TRUE(WriteFrames(path.toStdString(), type, pointers, {}, error)) << error;
        return path;
    }

    // An X cursor file without extension: sizes 24 and 32, two frames each,
    // hotspot and delay per frame.
    QString WriteXcursor(const char* name)
    {
        XcursorFile file;
        const struct {
            uint32_t size, xhot, yhot, delay;
        } images[] = {{24, 1, 2, 40}, {24, 3, 4, 70}, {32, 5, 6, 40}, {32, 7, 8, 70}};
        for (const auto& i : images) {
            XcursorImage image;
            // Nominal size, width and height are the same number, so each image is square at its
            // own size.
            image.nominalSize = image.width = image.height = i.size;
            image.xhot = i.xhot;
            image.yhot = i.yhot;
            image.delayMs = i.delay;
            // The pixel count is computed in size_t, one value per pixel.
            image.pixels.assign(size_t(i.size) * i.size, 0xFF204080u);
            file.images.push_back(std::move(image));
        }
        const QString path = Path(name);
        std::string error;
        EXPECT_TRUE(WriteXcursorFile(path.toStdString(), file, error)) << error;
        return path;
    }

    // Runs "Test Cursor" on the frame's editor and returns its window.
    static CTestCursorWindow* RunTestCursor(CChildFrame& frame)
    {
        EXPECT_TRUE(frame.CommandRuleEnabled(kCmdTestCursor));
        EXPECT_TRUE(frame.OnCommand(kCmdTestCursor));
        const auto windows = frame.findChildren<CTestCursorWindow*>();
        // Takes the last window found, so that the newest one is returned if several are open;
        // null if none was opened.
        return windows.isEmpty() ? nullptr : windows.back();
    }
};

TEST_F(CursorFramesTest, StripCaptionsOfCursorsSaySizeHotspotAndDelay)
{
    struct Case {
        uint32_t type;
        CursorFrame frame;
        const char* want; // the third line
    };
    const Case cases[] = {
        {TypeCur, {32, 32, 5, 3, 0}, "32\u00d732 \u00b7 5,3"},
        {TypeCur, {48, 24, 47, 23, 0}, "48\u00d724 \u00b7 47,23"},
        // Jiffies to milliseconds, rounded: 6 -> 100, 1 -> 17, 3 -> 50.
        {TypeAni, {32, 32, 5, 3, 3}, "32\u00d732 \u00b7 5,3 \u00b7 50 ms"},
        {TypeAni, {24, 24, 0, 0, 1}, "24\u00d724 \u00b7 0,0 \u00b7 17 ms"},
        {TypeAni, {64, 64, 63, 1, 6}, "64\u00d764 \u00b7 63,1 \u00b7 100 ms"},
        // Other types keep their plain size line.
        {TypeIco, {32, 32, 5, 3, 0}, "32x32"},
        {TypeGif, {32, 32, 5, 3, 10}, "32x32"},
    };
    for (const Case& c : cases) {
        Raster r = MakeCursorFrame(c.frame, 1);
        r.SetType(c.type);
        // A caption has four lines; the third one (section 2) carries the size, the hotspot and,
        // for animated cursors, the delay.
        const QString caption = FrameCaption(r, 0, 2);
        EXPECT_EQ(caption.count(QLatin1Char('\n')), 3) << "type " << c.type << ": have " << caption.toStdString();
        EXPECT_EQ(caption.section(QLatin1Char('\n'), 2, 2).toStdString(), c.want)
            << "type " << c.type << ": have " << caption.toStdString();
    }
}

// Delays of 6, 1 and 30 jiffies are 100, 16.7 and 500 ms, which round to 100, 17 and 500.
TEST_F(CursorFramesTest, StripOfAnAnimatedCursorFileGivesEveryStepItsDelay)
{
    CChildFrame frame;
    const QString path =
        WriteCursor("steps.ani", TypeAni, {{32, 32, 4, 6, 6}, {32, 32, 4, 6, 1}, {32, 32, 4, 6, 30}});
    ASSERT_TRUE(frame.OpenImage(path, 0));
    CMultiImageView* strip = frame.FrameStrip();
    ASSERT_EQ(strip->FrameCount(), 3);
    const char* want[] = {"32\u00d732 \u00b7 4,6 \u00b7 100 ms", "32\u00d732 \u00b7 4,6 \u00b7 17 ms",
                          "32\u00d732 \u00b7 4,6 \u00b7 500 ms"};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(strip->Caption(i).section(QLatin1Char('\n'), 2, 2).toStdString(), want[i]) << "step " << i;
}

// X cursor delays are already in milliseconds, so 40 and 70 pass through unchanged, and the second
// line also reads "Delay - N ms".
TEST_F(CursorFramesTest, StripOfAnXCursorFileSaysEachSizeHotspotAndDelay)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteXcursor("left_ptr"), 0));
    CMultiImageView* strip = frame.FrameStrip();
    ASSERT_EQ(strip->FrameCount(), 4);
    const char* want[] = {"24\u00d724 \u00b7 1,2 \u00b7 40 ms", "24\u00d724 \u00b7 3,4 \u00b7 70 ms",
                          "32\u00d732 \u00b7 5,6 \u00b7 40 ms", "32\u00d732 \u00b7 7,8 \u00b7 70 ms"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(strip->Caption(i).section(QLatin1Char('\n'), 2, 2).toStdString(), want[i]) << "frame " << i;
        EXPECT_EQ(strip->Caption(i).section(QLatin1Char('\n'), 1, 1).toStdString(),
                  std::string("Delay - ") + (i % 2 ? "70" : "40") + " ms")
            << "frame " << i;
    }
}

TEST_F(CursorFramesTest, TestCursorUsesTheFrameAtItsRealSizeWithItsHotspot)
{
    struct Case {
        const char* name;
        uint32_t type;
        std::vector<CursorFrame> frames;
        int show;          // the frame shown in the editor
        QSize wantSize;
        QPoint wantHot;
        int wantFrames;
    };
    const Case cases[] = {
        // The entries are stored by size: the 16 is frame 0.
        {"two.cur", TypeCur, {{32, 32, 5, 3, 0}, {16, 16, 2, 1, 0}}, 0, {16, 16}, {2, 1}, 1},
        {"two.cur", TypeCur, {{32, 32, 5, 3, 0}, {16, 16, 2, 1, 0}}, 1, {32, 32}, {5, 3}, 1},
        // An icon points with its centre.
        {"one.ico", TypeIco, {{32, 32, 0, 0, 0}}, 0, {32, 32}, {16, 16}, 1},
        {"wide.ico", TypeIco, {{48, 24, 0, 0, 0}}, 0, {48, 24}, {24, 12}, 1},
        // The frames of the X cursor's size shown, animated.
        {"hand2", TypeXcur, {}, 2, {32, 32}, {5, 6}, 2},
        // Every step of the animated cursor, each with its delay.
        {"three.ani", TypeAni, {{24, 24, 20, 2, 6}, {24, 24, 20, 2, 1}, {24, 24, 20, 2, 3}}, 0, {24, 24}, {20, 2}, 3},
    };
    for (const Case& c : cases) {
        CChildFrame frame;
        // For the X cursor, `frames` is unused: WriteXcursor writes its fixed four images, and
        // frame 2 is the first 32-pixel one.
        const QString path = c.type == TypeXcur ? WriteXcursor(c.name) : WriteCursor(c.name, c.type, c.frames);
        ASSERT_TRUE(frame.OpenImage(path, 0)) << c.name;
        CIconView* editor = frame.GetEditor();
        // The animation is stopped so that stepping frame by frame reaches the frame to show and
        // stays there.
        editor->StopAnimation();
        while (editor->GetCurrentFrame() != c.show) editor->StepFrame(1);
        CTestCursorWindow* window = RunTestCursor(frame);
        ASSERT_NE(window, nullptr) << c.name;
        const QCursor cursor = window->CurrentCursor();
        // The pixmap has the frame's own size, so the cursor is not scaled to the system's size.
        EXPECT_EQ(cursor.pixmap().size(), c.wantSize) << c.name << " frame " << c.show;
        EXPECT_EQ(cursor.hotSpot(), c.wantHot) << c.name << " frame " << c.show;
        EXPECT_EQ(window->FrameCount(), c.wantFrames) << c.name;
        EXPECT_EQ(window->Area()->cursor().hotSpot(), c.wantHot) << c.name << ": the area wears the cursor";
        // The window animates only when it has more than one frame to step through.
        EXPECT_EQ(window->IsAnimating(), c.wantFrames > 1) << c.name;
        // Closed before the next case, so that RunTestCursor does not find a stale window.
        window->close();
    }
}

// The window follows the document while it is open: an edit and its undo
// give it the cursor of the frame the editor then shows.
TEST_F(CursorFramesTest, TestCursorFollowsTheEditsOfTheDocument)
{
    CChildFrame frame;
    // The 16-pixel entry is frame 0, so the window starts with the 16 x 16 cursor.
    ASSERT_TRUE(frame.OpenImage(WriteCursor("two.cur", TypeCur, {{16, 16, 2, 1, 0}, {32, 32, 5, 3, 0}}), 0));
    CIconView* editor = frame.GetEditor();
    editor->StopAnimation();
    CTestCursorWindow* window = RunTestCursor(frame);
    ASSERT_NE(window, nullptr);
    struct Step {
        const char* what;
        std::function<void()> run;
        QSize wantSize;
        QPoint wantHot;
    };
    // The steps run in order on the same document: the undo brings back the frame that the removal
    // took away.
    const Step steps[] = {
        {"opened", [] {}, {16, 16}, {2, 1}},
        {"frame removed", [editor] { ASSERT_TRUE(editor->RemoveCurrentFrame()); }, {32, 32}, {5, 3}},
        {"removal undone", [editor] { editor->Undo(1); }, {16, 16}, {2, 1}},
    };
    for (const Step& step : steps) {
        step.run();
        EXPECT_EQ(window->FrameCount(), 1) << step.what;
        EXPECT_EQ(window->CurrentCursor().pixmap().size(), step.wantSize) << step.what;
        EXPECT_EQ(window->CurrentCursor().hotSpot(), step.wantHot) << step.what;
        EXPECT_EQ(window->Area()->cursor().hotSpot(), step.wantHot) << step.what;
    }
    window->close();
}

TEST_F(CursorFramesTest, TestCursorStepsThroughTheFramesWithTheirOwnDelays)
{
    CChildFrame frame;
    // Delays of 6, 1 and 3 jiffies become 100, 17 and 50 ms.
    const std::vector<CursorFrame> steps = {{24, 24, 1, 2, 6}, {24, 24, 3, 4, 1}, {24, 24, 5, 6, 3}};
    ASSERT_TRUE(frame.OpenImage(WriteCursor("run.ani", TypeAni, steps), 0));
    const std::vector<TestCursorFrame> frames =
        TestCursorFrames(frame.GetEditor()->GetImage(), 0, frame.GetEditor()->GetFileType());
    ASSERT_EQ(frames.size(), 3u);
    const int wantDelay[] = {100, 17, 50};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(frames[i].delayMs, wantDelay[i]) << "step " << i;
        EXPECT_EQ(frames[i].hotspot, QPoint(int(steps[i].hotX), int(steps[i].hotY))) << "step " << i;
    }
    // Built straight from the frame list, with no document behind it.
    CTestCursorWindow window(frames);
    // Each Step moves on one frame, and after the third frame it wraps back to frame 0.
    for (int want : {0, 1, 2, 0}) {
        EXPECT_EQ(window.CurrentFrame(), want);
        EXPECT_EQ(window.Area()->cursor().hotSpot(), frames[size_t(want)].hotspot) << "frame " << want;
        window.Step();
    }
}

TEST_F(CursorFramesTest, TestAreaShowsWhereTheHotspotLands)
{
    CTestCursorWindow window({{QImage(16, 16, QImage::Format_ARGB32), QPoint(3, 4), 0}});
    // Sized and shown so that the area has a real size before it is grabbed.
    window.resize(400, 320);
    window.show();
    CCursorTestArea* area = window.Area();
    // There is no position until the pointer has moved over the area.
    EXPECT_FALSE(area->PointerPos().has_value());
    const QPoint at(37, 52);
    // A synthetic move with both the local point and its global counterpart, sent straight to the
    // area.
    QMouseEvent move(QEvent::MouseMove, QPointF(at), area->mapToGlobal(QPointF(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(area, &move);
    ASSERT_TRUE(area->PointerPos().has_value());
    EXPECT_EQ(*area->PointerPos(), at);
    EXPECT_EQ(area->PositionText(), QStringLiteral("37, 52"));
    // The crosshair runs through the pointer's row and column.
    const QImage shot = area->grab().toImage();
    const QRgb line = qRgb(0xD0, 0x20, 0x20);
    EXPECT_EQ(shot.pixel(5, at.y()), line) << "row of the hotspot";
    // The point near the bottom edge lies in the pointer's column but far from its row, so only
    // the vertical line can colour it.
    EXPECT_EQ(shot.pixel(at.x(), area->height() - 3), line) << "column of the hotspot";
    // Two rows below the pointer, away from its column, nothing is drawn in the line colour.
    EXPECT_NE(shot.pixel(5, at.y() + 2), line) << "nowhere else";
}

TEST_F(CursorFramesTest, TestCursorNeedsFrames)
{
    CChildFrame frame;
    // A frame with no image open has nothing to test, so the command is disabled.
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdTestCursor));
}

TEST_F(CursorFramesTest, XCursorPlaysTheFramesOfTheShownSizeOnly)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteXcursor("wait"), 0));
    CIconView& view = *frame.GetEditor();
    ASSERT_TRUE(view.IsAnimated()) << "two frames of one size are an animation";
    // Frames 0, 1 are 24 x 24; 2, 3 are 32 x 32.
    const struct {
        int from, want;
    } steps[] = {{0, 1}, {1, 0}, {2, 3}, {3, 2}};
    for (const auto& s : steps) {
        view.SelectFrame(s.from);
        // One tick moves to the other frame of the same size, never into the other size.
        view.OnAnimationTick();
        EXPECT_EQ(view.GetCurrentFrame(), s.want) << "from frame " << s.from;
        // The timer is set to the delay of the frame now shown: 70 ms for frames 1 and 3, 40 ms
        // for frames 0 and 2.
        EXPECT_EQ(view.TimerInterval(), s.want % 2 ? 70 : 40) << "from frame " << s.from;
    }
}

TEST_F(CursorFramesTest, XCursorWithOneFramePerSizeIsNotAnAnimation)
{
    XcursorFile file;
    for (uint32_t size : {24u, 32u, 48u}) {
        XcursorImage image;
        image.nominalSize = image.width = image.height = size;
        // Each size has a single image, so the delay has no frame to lead on to.
        image.delayMs = 50;
        image.pixels.assign(size_t(size) * size, 0xFF000000u);
        file.images.push_back(std::move(image));
    }
    std::string error;
    const QString path = Path("sizes");
    ASSERT_TRUE(WriteXcursorFile(path.toStdString(), file, error)) << error;
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(path, 0));
    EXPECT_FALSE(frame.GetEditor()->IsAnimated()) << "stepping would only change the size";
}

} // namespace
} // namespace vex
