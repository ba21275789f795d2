// The editor canvas: loading, zoom steps and their storage, playback
// intervals, titles and the tool rules.

#include <algorithm>
#include <cmath>

#include "editor/IconView.h"
#include "image/codecs/icon/RasterCUR.h"
#include "image/Limits.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/MemoryStream.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Adds no members, so each test below runs with the setup and helpers that AppTest gives.
class IconViewTest : public AppTest {};

TEST_F(IconViewTest, ZoomWalksGeometricSteps)
{
    CIconView view;
    // A frame must be loaded first, because an empty view ignores zoom commands (see
    // ZoomDoesNothingWithoutFrames).
    ASSERT_TRUE(view.SetImage(WriteIcon("one.ico", 1)));
    // Down from 1 to the smallest step, where zooming out stops.
    const float down[] = {2.0f / 3, 0.5f, 1.0f / 3, 0.25f, 1.0f / 6, 0.125f, 0.125f};
    for (float want : down) {
        view.ZoomOut();
        EXPECT_FLOAT_EQ(view.GetZoom(), want);
    }
    // With no lower bound given, CanZoomOut treats the smallest step, 1/8, as the floor.
    EXPECT_FALSE(CanZoomOut(view.GetZoom()));
    // The view goes back to 100 % so the walk up starts from 1, not from 1/8.
    view.ZoomReset();
    // Up from 1 to the largest step, where zooming in stops.
    const float up[] = {1.5f, 2.0f, 3.0f, 4.0f, 6.0f, 8.0f, 12.0f, 16.0f, 24.0f, 32.0f, 32.0f};
    for (float want : up) {
        view.ZoomIn();
        EXPECT_FLOAT_EQ(view.GetZoom(), want) << "have " << view.GetZoom() << " want " << want;
    }
    EXPECT_FALSE(CanZoomIn(view.GetZoom()));
    view.ZoomReset();
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
}

TEST_F(IconViewTest, ZoomStepFunctionsGoToTheNeighbouringStep)
{
    // A starting zoom, the zoom one press in should give, and the zoom one press out should give.
    struct Case {
        float from, in, out;
    };
    // Between steps (a fitted or stored zoom) the next press reaches the
    // neighbour on that side; a whole percentage of a step counts as the step.
    const Case cases[] = {{1.0f, 1.5f, 2.0f / 3}, {0.125f, 1.0f / 6, 0.125f}, {32.0f, 32.0f, 24.0f},
                          {10.0f, 12.0f, 8.0f},   {0.33f, 0.5f, 0.25f},       {0.67f, 1.0f, 0.5f},
                          {5.0f, 6.0f, 4.0f},     {0.05f, 0.125f, 0.05f},     {0.2133f, 0.25f, 1.0f / 6}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(ZoomInStep(c.from), c.in) << "from " << c.from;
        EXPECT_FLOAT_EQ(ZoomOutStep(c.from), c.out) << "from " << c.from;
    }
    // Below the smallest step the zoom goes on down to what fits the picture.
    struct Below {
        // A starting zoom, the least zoom that still fits the picture, the expected zoom after one
        // press out, and whether zooming out is still allowed.
        float from, least, out;
        bool can;
    };
    // Rows: from 1/8 with a least of 0.05, out drops straight to 0.05 and further zooming stays
    // allowed. From 0.2, out still gives the step 1/6. A least of 0.001 is held at 0.01, the 1 %
    // floor. The last row shows a least of 0.109 against 0.11 giving no step out.
    const Below below[] = {{0.125f, 0.05f, 0.05f, true},  {0.05f, 0.05f, 0.05f, false}, {0.2f, 0.05f, 1.0f / 6, true},
                           {0.125f, 0.125f, 0.125f, false}, {0.125f, 0.001f, 0.01f, true}, {0.01f, 0.001f, 0.01f, false},
                           {0.11f, 0.109f, 0.11f, false}};
    for (const Below& b : below) {
        EXPECT_FLOAT_EQ(ZoomOutStep(b.from, b.least), b.out) << "from " << b.from << " down to " << b.least;
        // ZoomOutStep gets the raw least value and must clamp it itself, as the 0.001 row shows.
        // CanZoomOut is given the least already raised to 0.01.
        EXPECT_EQ(CanZoomOut(b.from, std::max(b.least, 0.01f)), b.can) << "from " << b.from << " down to " << b.least;
    }
}

// The zoom is kept as a whole percentage under "Zoom" in the display section. This happens only
// while Keep Zoom is on and the display style has kStyleSaveView.
TEST_F(IconViewTest, TheZoomIsStoredAndReadOnlyWhileKeptWithTheSaveViewBit)
{
    SetDisplayStyle(kStyleSaveView);
    SetZoomKept(true);
    const QString icon = WriteIcon("one.ico", 1);
    {
        CIconView view;
        ASSERT_TRUE(view.SetImage(icon));
        for (int i = 0; i < 3; ++i) view.ZoomOut();
        // Three presses out from 1 give 1/3, which is stored as 33 in whole percent.
        EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f / 3);
        uint32_t stored = 0;
        ASSERT_TRUE(GetSettingInt(kSectionDisplay, "Zoom", stored));
        EXPECT_EQ(stored, 33u);
        // Twenty presses are more than enough to reach the 32 ceiling, and 32 × 100 is stored as
        // 3200.
        for (int i = 0; i < 20; ++i) view.ZoomIn();
        ASSERT_TRUE(GetSettingInt(kSectionDisplay, "Zoom", stored));
        EXPECT_EQ(stored, 3200u);
    }
    // 33 stands for a third: the next step in is a half, not a third again.
    SetSettingInt(kSectionDisplay, "Zoom", 33);
    CIconView view;
    ASSERT_TRUE(view.SetImage(icon));
    // The stored percent is read back as 0.33, not 1/3. The ZoomIn that follows treats it as the
    // third step and goes to the next step, 0.5.
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.33f);
    view.ZoomIn();
    EXPECT_FLOAT_EQ(view.GetZoom(), 0.5f);
    // Values outside 1 % to 3200 % are ignored.
    for (uint32_t bad : {0u, 3201u}) {
        SetSettingInt(kSectionDisplay, "Zoom", bad);
        CIconView other;
        ASSERT_TRUE(other.SetImage(icon));
        EXPECT_FLOAT_EQ(other.GetZoom(), 1.0f) << "stored " << bad;
    }
    // Without Keep Zoom, or without the bit, nothing is read or written.
    for (bool kept : {false, true}) {
        SetZoomKept(kept);
        SetDisplayStyle(kept ? 31 & ~kStyleSaveView : 31);
        // 300 is preset so that any read would change the zoom and any write would replace it. The
        // checks expect 1.0 and an unchanged 300.
        SetSettingInt(kSectionDisplay, "Zoom", 300);
        CIconView plain;
        ASSERT_TRUE(plain.SetImage(icon));
        EXPECT_FLOAT_EQ(plain.GetZoom(), 1.0f) << "kept " << kept;
        plain.ZoomIn();
        uint32_t stored = 0;
        // The return value is ignored because the 300 written above is what is checked.
        GetSettingInt(kSectionDisplay, "Zoom", stored);
        EXPECT_EQ(stored, 300u) << "kept " << kept;
    }
}

TEST_F(IconViewTest, ZoomDoesNothingWithoutFrames)
{
    // This view never had an image, so ZoomIn and ZoomOut leave the zoom at 1.
    CIconView view;
    view.ZoomIn();
    view.ZoomOut();
    EXPECT_FLOAT_EQ(view.GetZoom(), 1.0f);
}

TEST_F(IconViewTest, PlaybackIntervalsFollowFrameDelays)
{
    // The rows map a delay of 10 to 160 and 1 to 16, which is sixteen times the delay. A delay of
    // 0 gets 320 rather than 0.
    EXPECT_EQ(PlaybackInterval(0), 320);
    EXPECT_EQ(PlaybackInterval(10), 160);
    EXPECT_EQ(PlaybackInterval(1), 16);

    CIconView view;
    // The frame delays are 10 and 0. The view starts playing on load and takes its timer interval
    // from the current frame, 160 for frame 0.
    ASSERT_TRUE(view.SetImage(WriteGif("two.gif", {10, 0})));
    ASSERT_EQ(view.FrameCount(), 2u);
    EXPECT_TRUE(view.IsAnimated());
    EXPECT_TRUE(view.IsPlaying());
    EXPECT_EQ(view.TimerInterval(), 160);
    // Each tick moves to the next frame and resets the interval. Frame 1's delay of 0 gives 320,
    // and the next tick wraps back to frame 0 and 160.
    view.OnAnimationTick();
    EXPECT_EQ(view.GetCurrentFrame(), 1);
    EXPECT_EQ(view.TimerInterval(), 320);
    view.OnAnimationTick();
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    EXPECT_EQ(view.TimerInterval(), 160);
    view.PauseAnimation();
    EXPECT_FALSE(view.IsPlaying());
    // While paused, StepFrame still moves and wraps. -1 from frame 0 goes to the last frame, 1,
    // and +1 goes back to 0.
    view.StepFrame(-1);
    EXPECT_EQ(view.GetCurrentFrame(), 1);
    view.StepFrame(1);
    EXPECT_EQ(view.GetCurrentFrame(), 0);
    view.PlayAnimation();
    view.OnAnimationTick();
    // Unlike PauseAnimation, stopping also rewinds to frame 0 after the tick had moved to frame 1.
    view.StopAnimation();
    EXPECT_FALSE(view.IsPlaying());
    EXPECT_EQ(view.GetCurrentFrame(), 0);
}

TEST_F(IconViewTest, MultiFrameIconDoesNotPlay)
{
    CIconView view;
    ASSERT_TRUE(view.SetImage(WriteIcon("two.ico", 2)));
    EXPECT_EQ(view.FrameCount(), 2u);
    // Several frames alone do not make an image animated. An ICO with two frames loads without
    // playing.
    EXPECT_FALSE(view.IsAnimated());
    EXPECT_FALSE(view.IsPlaying());
    // The animated flag makes any image play.
    view.GetImage().SetAnimated(1);
    view.PlayAnimation();
    EXPECT_TRUE(view.IsPlaying());
    view.GetImage().SetAnimated(0);
    // With the flag cleared while playing, the next tick ends playback.
    view.OnAnimationTick();
    EXPECT_FALSE(view.IsPlaying());
}

TEST_F(IconViewTest, TitleShowsTheNormalisedPathAndTheModifiedMark)
{
    // Each word gets a capital, the drive letter included, and the doubled backslash in the middle
    // becomes one.
    EXPECT_EQ(NormalisePathForTitle(QStringLiteral("c:\\my pictures\\\\old icon.ico")),
              QStringLiteral("C:\\My Pictures\\Old Icon.ico"));
    // The leading pair of backslashes also collapses to one, giving \Server\X.
    EXPECT_EQ(NormalisePathForTitle(QStringLiteral("\\\\server\\x")), QStringLiteral("\\Server\\X"));

    CIconView view;
    const QString caption = view.GetTitle();
    // Even with no path the title is not empty, and it has no mark while unmodified.
    EXPECT_FALSE(caption.isEmpty());
    EXPECT_FALSE(caption.endsWith(QStringLiteral(" *")));
    view.SetModified(true);
    EXPECT_EQ(view.GetTitle(), caption + QStringLiteral(" *"));

    view.SetPathName(QStringLiteral("c:\\my pictures\\\\old icon.ico"), true);
    // The title shows the normalised path and keeps the " *" because the view is still modified.
    EXPECT_EQ(view.GetTitle(), QStringLiteral("C:\\My Pictures\\Old Icon.ico *"));
    // The path kept for opening and saving is the one given.
    EXPECT_EQ(*view.GetPathName(), QStringLiteral("c:\\my pictures\\\\old icon.ico"));
    view.SetModified(false);
    EXPECT_EQ(view.GetTitle(), QStringLiteral("C:\\My Pictures\\Old Icon.ico"));
}

TEST_F(IconViewTest, LoadingResetsTheEditorState)
{
    CIconView view;
    const QString icon = WriteIcon("two.ico", 2);
    // The third argument picks the frame shown after loading, here 1 of the two. The file type
    // comes from the ICO.
    ASSERT_TRUE(view.SetImage(icon, nullptr, 1));
    EXPECT_EQ(view.GetCurrentFrame(), 1);
    EXPECT_EQ(view.GetFileType(), uint32_t{TypeIco});
    EXPECT_FALSE(view.IsModified());
    view.PushUndo("Edit");
    EXPECT_TRUE(view.CanUndo());
    // After loading, the saved image holds both frames alongside the undo step just pushed.
    EXPECT_EQ(view.GetSavedImage().GetFrameCount(), 2);
    // An extra frame is appended and brings its own type.
    Raster extra = MakePicture(8, 8, 9);
    extra.SetType(TypeBmp);
    // The file's two frames plus the extra one make three. The extra frame's BMP type becomes the
    // file type, and loading clears the undo history.
    ASSERT_TRUE(view.SetImage(icon, &extra, 0));
    EXPECT_EQ(view.FrameCount(), 3u);
    EXPECT_EQ(view.GetFileType(), uint32_t{TypeBmp});
    EXPECT_FALSE(view.CanUndo());
    // A file that cannot be read leaves an empty editor.
    EXPECT_FALSE(view.SetImage(Path("missing.png")));
    EXPECT_FALSE(view.HasFrames());
    // The failed load still takes the file type from the .png extension.
    EXPECT_EQ(view.GetFileType(), uint32_t{TypePng});
}

TEST_F(IconViewTest, LoadingStopsAtTheMemoryLimitForAllFrames)
{
    // Each 16 x 16 frame fits the cap; the whole file does not.
    const QString gif = WriteGif("many.gif", {1, 1, 1, 1});
    // The current cap is kept so it can be put back below.
    const uint64_t before = RasterMemoryLimit();
    CIconView probe;
    // A load with the usual cap gives the size of one frame.
    ASSERT_TRUE(probe.SetImage(gif));
    ASSERT_EQ(probe.FrameCount(), 4u);
    const uint64_t one = probe.GetImage().GetFrame(0)->GetSize();
    // The cap is two and a half frames. If one frame took 1024 bytes, the cap would be 2560: two
    // frames, 2048 bytes, fit, and a third would need 3072.
    SetRasterMemoryLimit(one * 2 + one / 2);
    CIconView view;
    const bool loaded = view.SetImage(gif);
    // The cap is restored before any assertion, so a failure cannot leave the small cap for later
    // tests.
    SetRasterMemoryLimit(before);
    // Hitting the cap is not a failed load. The frames read so far are kept.
    ASSERT_TRUE(loaded);
    EXPECT_EQ(view.FrameCount(), 2u);
}

TEST_F(IconViewTest, StoredDrawStyleWithoutOneToolBecomesMove)
{
    struct Case {
        uint32_t stored, want;
    };
    // The stored tool bits must name exactly one tool. With none or with several, the tool becomes
    // ToolMove, and other bits such as StyleGrid are kept.
    const Case cases[] = {
        {ToolPencil, ToolPencil},
        {ToolPencil | StyleGrid, ToolPencil | StyleGrid},
        {0, ToolMove},
        {StyleGrid, ToolMove | StyleGrid},
        {ToolPencil | ToolLine | StyleGrid, ToolMove | StyleGrid},
        {ToolLine | ToolFill, ToolMove},
    };
    for (const Case& c : cases) {
        SetSettingInt(kSectionDisplay, "DrawStyle", c.stored);
        CIconView view;
        EXPECT_EQ(view.GetDrawStyle(), c.want) << "stored " << c.stored;
        uint32_t back = 0;
        GetSettingInt(kSectionDisplay, "DrawStyle", back);
        // The corrected value is written back to the settings, not only used.
        EXPECT_EQ(back, c.want);
    }
}

TEST_F(IconViewTest, SelectToolKeepsTheGridAndDropsTheSelection)
{
    CIconView view;
    ASSERT_TRUE(view.SetImage(WriteIcon("one.ico", 1)));
    view.ToggleGrid();
    view.SelectTool(ToolLine);
    // SelectTool replaces the tool bits but leaves the grid bit that ToggleGrid set.
    EXPECT_EQ(view.GetDrawStyle(), uint32_t{ToolLine | StyleGrid});
    view.GetImage().SetSelectionRect(1, 2, 5, 6, true);
    view.SelectTool(ToolFill);
    EXPECT_EQ(view.GetDrawStyle(), uint32_t{ToolFill | StyleGrid});
    // Choosing another tool drops the selection rectangle.
    EXPECT_FALSE(view.GetImage().HasSelectionRect());
    view.ToggleGrid();
    // A second ToggleGrid clears the grid bit and leaves the tool.
    EXPECT_EQ(view.GetDrawStyle(), uint32_t{ToolFill});
}

TEST_F(IconViewTest, SelectionWidensTheCanvasInXYOrder)
{
    CIconView view;
    ASSERT_TRUE(view.SetImage(WriteIcon("one.ico", 1)));
    // left 2, top 3, right 40 (x), bottom 20 (y): a wide, short selection.
    view.GetImage().SetSelectionRect(2, 3, 40, 20, false);
    int32_t w = 0, h = 0;
    view.GetCanvasSize(w, h);
    // The width follows the selection's right edge, 40, and the height its bottom edge, 20. This
    // catches the two sizes being swapped.
    EXPECT_EQ(w, 40);
    EXPECT_EQ(h, 20);
}

TEST_F(IconViewTest, RenderFrameCopiesAPlainFrame)
{
    CIconView view;
    // With no frames there is nothing to render, so the result is null.
    EXPECT_EQ(view.RenderFrame(0), nullptr);
    ASSERT_TRUE(view.SetImage(WriteIcon("one.ico", 1)));
    auto flat = view.RenderFrame(0);
    ASSERT_NE(flat, nullptr);
    const CFrameImage& src = *view.GetImage().GetFrame(0);
    ASSERT_EQ(flat->GetWidth(), src.GetWidth());
    for (uint32_t y = 0; y < src.GetHeight(); ++y)
        for (uint32_t x = 0; x < src.GetWidth(); ++x) EXPECT_EQ(flat->GetPixelColor(x, y), src.GetPixelColor(x, y));
    // An index past the only frame also gives null.
    EXPECT_EQ(view.RenderFrame(1), nullptr);
}

TEST_F(IconViewTest, UndoAndRedoFollowTheSavePoint)
{
    CIconView view;
    ASSERT_TRUE(view.SetImage(WriteIcon("one.ico", 1)));
    EXPECT_FALSE(view.CanUndo());
    EXPECT_FALSE(view.CanRedo());
    // The undo step is pushed before the change, so Undo can return to the unchanged frame.
    view.PushUndo("Negative");
    view.GetImage().Negative(0);
    view.SetModified(true);
    EXPECT_TRUE(view.CanUndo());
    view.Undo();
    // Undo back to the save point clears the modified state, and Redo away from it sets it again.
    EXPECT_FALSE(view.IsModified());
    EXPECT_TRUE(view.CanRedo());
    view.Redo();
    EXPECT_TRUE(view.IsModified());
    EXPECT_FALSE(view.CanRedo());
}

// A cursor frame shows its hotspot on the canvas; an icon frame shows none.
TEST_F(IconViewTest, CursorFramesShowTheirHotspot)
{
    struct Case {
        uint32_t type;
        bool marked;
    };
    // A cursor frame must show the mark; an icon frame with the same hotspot must not.
    for (const Case& c : {Case{TypeCur, true}, Case{TypeIco, false}}) {
        Raster frame;
        // A 16 × 16 all-white frame, so any dark pixel on the canvas comes from the mark.
        ASSERT_TRUE(frame.Create(16, 16, 24));
        for (uint32_t y = 0; y < 16; ++y)
            for (uint32_t x = 0; x < 16; ++x) frame.SetPixelColor(x, y, MakeRgb(255, 255, 255));
        frame.SetHotspot(5, 9);
        const QString path = Path(c.type == TypeCur ? "one.cur" : "one.ico");
        Raster* list[] = {&frame};
        MemoryStream bytes;
        RasterICO icon;
        RasterCUR cursor;
        // RasterCUR is used through a RasterICO reference, so one call encodes with whichever
        // coder the case needs.
        ASSERT_TRUE((c.type == TypeCur ? static_cast<RasterICO&>(cursor) : icon).EncodeFrames(&bytes, list, 1));
        // The bytes go to a file so the view loads them through its normal decoding path.
        ASSERT_TRUE(test::WriteBytes(path, bytes, size_t(bytes.Size())));
        CIconView view;
        ASSERT_TRUE(view.SetImage(path));
        view.resize(300, 300);
        // The widget is shown and events are processed so it has laid itself out before it is
        // grabbed.
        view.show();
        QCoreApplication::processEvents();
        // At 8× each frame pixel covers 8 × 8 screen pixels.
        view.ZoomAbout(QPoint(0, 0), 8.0f);
        const QImage shot = view.grab().toImage();
        // The cross runs left of the white hotspot pixel through its row's middle.
        const QPoint onCross = view.CanvasOrigin() + QPoint(5 * 8 + 4 - 8, 9 * 8 + 4);
        // The alpha byte is masked off. The sampled point must be black for a cursor and stay
        // white for an icon.
        EXPECT_EQ(shot.pixel(onCross) & 0xFFFFFFu, c.marked ? 0u : 0xFFFFFFu) << "type " << c.type;
    }
}

} // namespace
} // namespace vex
