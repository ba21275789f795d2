// The histogram bar: the counts it draws for the current frame, that they
// follow edits, undo, frame changes and loads, its check boxes, its five
// buttons running their corrections as one edit each, and where it docks.

#include <QCheckBox>
#include <QDockWidget>
#include <QMdiArea>
#include <QPushButton>

#include "editor/EditExecutor.h"
#include "editor/EditView.h"
#include "window/ChildFrame.h"
#include "editor/views/HistogramBar.h"
#include "editor/IconView.h"
#include "processing/Colour.h"
#include "processing/OperationTable.h"
#include "processing/Tone.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// 4 x 2: three red, four blue and one white pixel.
Raster KnownColours()
{
    // Row 0 is red, red, red, white and row 1 is all blue. Red is therefore 255 in four pixels,
    // green is 0 in seven and blue is 255 in five; seven is the largest count of all.
    Raster r;
    r.Create(4, 2, 24);
    const RgbQuad red = MakeRgb(255, 0, 0), blue = MakeRgb(0, 0, 255);
    const RgbQuad row0[] = {red, red, red, MakeRgb(255, 255, 255)};
    for (uint32_t x = 0; x < 4; ++x) {
        r.SetPixelColor(x, 0, row0[x]);
        r.SetPixelColor(x, 1, blue);
    }
    r.SetFrameRect(RasterRect{0, 0, 4, 2});
    return r;
}

// The counts of a frame counted straight from its pixels.
HistogramCounts CountsOf(const Raster& frame)
{
    // Histogram is handed a copy, so the frame passed by const reference is left as it is. The
    // largest count it returns is kept as max.
    Raster copy(frame);
    HistogramCounts c;
    const int32_t max =
        Histogram(copy, c.tables[0].data(), c.tables[1].data(), c.tables[2].data(), c.tables[3].data(), 0);
    c.max = uint32_t(max);
    return c;
}

// Both return references into the view's image, which stay valid only while the view holds that
// frame.
const Raster& Frame(const CIconView& view, int32_t i) { return *view.GetImage().GetFrame(i); }
const Raster& Current(const CIconView& view) { return Frame(view, view.GetCurrentFrame()); }

// Pixels are compared only after size and depth agree, so a depth change alone already counts as
// different.
bool SamePixels(const Raster& a, const Raster& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
    return true;
}

// Compares the bar's largest count and each channel's table against counts made straight from the
// pixels; what names the step in every failure.
void ExpectCounts(const CHistogramBar& bar, const HistogramCounts& want, const std::string& what)
{
    EXPECT_EQ(bar.Counts().max, want.max) << what;
    for (int c = 0; c < kChannelCount; ++c)
        EXPECT_EQ(bar.Counts().tables[size_t(c)], want.tables[size_t(c)]) << what << ": channel " << c;
}

using HistogramBarTest = AppTest;

TEST_F(HistogramBarTest, CountsTheKnownColoursOfTheCurrentFrame)
{
    CIconView view;
    const Raster picture = KnownColours();
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    CHistogramBar bar;
    bar.Watch(&view);
    const auto& t = bar.Counts().tables;
    struct Bin {
        int channel, value, count;
    };
    // Grey of red is 76, of blue 29 (integer weights 306, 601, 117).
    const Bin bins[] = {{kChannelRed, 255, 4},   {kChannelRed, 0, 4},        {kChannelGreen, 0, 7},
                        {kChannelGreen, 255, 1}, {kChannelBlue, 255, 5},     {kChannelBlue, 0, 3},
                        {kChannelLuminance, 76, 3}, {kChannelLuminance, 29, 4}, {kChannelLuminance, 255, 1}};
    // On the luminance channel, the three red pixels land at 76, the four blue at 29 and the white
    // one at 255.
    for (const Bin& b : bins)
        EXPECT_EQ(t[size_t(b.channel)][size_t(b.value)], b.count)
            << "channel " << b.channel << " value " << b.value << ": have " << t[size_t(b.channel)][size_t(b.value)]
            << " want " << b.count;
    // Seven, the green 0 bin, is the largest count, and the view's own HistogramMax agrees with
    // the bar.
    EXPECT_EQ(bar.Counts().max, 7u);
    EXPECT_EQ(view.HistogramMax(), 7u);
}

TEST_F(HistogramBarTest, CurvesScaleTheLargestCountToTheTopOfTheGrid)
{
    std::array<int32_t, 256> counts{};
    counts[0] = 10;
    counts[100] = 5;
    counts[255] = 1;
    struct Case {
        int height;
        int at0, at100, at255, at1; // y of counts 10, 5, 1 and 0
    };
    // scale = (h - 50) / 10; y = trunc(h - 10 - count * scale)
    const Case cases[] = {{150, 40, 90, 130, 140}, {200, 40, 115, 175, 190}, {51, 40, 40, 40, 41}};
    // At height 150 the scale is 10, so count 10 lands at 150 - 10 - 100 = 40 and count 0 at 140.
    // At height 51 the scale is 0.1, and counts 5 and 1 give 40.5 and 40.9, both cut to 40. x runs
    // from 10 at bin 0 to 265 at bin 255.
    for (const Case& c : cases) {
        const QPolygon curve = HistogramCurve(counts, 10, c.height);
        ASSERT_EQ(curve.size(), 256) << c.height;
        EXPECT_EQ(curve[0], QPoint(10, c.at0)) << "height " << c.height;
        EXPECT_EQ(curve[100], QPoint(110, c.at100)) << "height " << c.height;
        EXPECT_EQ(curve[255], QPoint(265, c.at255)) << "height " << c.height;
        EXPECT_EQ(curve[1], QPoint(11, c.at1)) << "height " << c.height;
    }
    EXPECT_TRUE(HistogramCurve(counts, 0, 200).isEmpty()) << "no largest count, no curve";
}

TEST_F(HistogramBarTest, GridRowsStepUpFromTheBottomAndNeverLoop)
{
    struct Case {
        int height;
        std::vector<int> rows;
    };
    // Rows start 10 above the bottom and climb by 20 while the step count times 20 stays below
    // height - 20. The bottom row is always there, even at height 0, where it is -10. Height 120
    // stops after five rows because 100 is not below 100.
    const Case cases[] = {
        {120, {110, 90, 70, 50, 30}},
        {123, {113, 93, 73, 53, 33, 13}}, // 5 x 20 < 103: a sixth row
        {22, {12}},                       // too low to divide: the bottom line alone
        {0, {-10}},
    };
    for (const Case& c : cases) EXPECT_EQ(HistogramGridRows(c.height), c.rows) << "height " << c.height;
}

TEST_F(HistogramBarTest, CheckBoxesStartCheckedAndChooseTheCurves)
{
    CIconView view;
    const Raster picture = KnownColours();
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    CHistogramBar bar;
    bar.resize(300, 260);
    bar.show();
    bar.Watch(&view);
    const char* names[] = {"Red", "Green", "Blue", "Luminance"};
    for (int c = 0; c < kChannelCount; ++c) {
        // Each box is found by its object name, check followed by its id from kHistogramCheckIds,
        // and it must be the box ChannelBox returns.
        QCheckBox* box = bar.findChild<QCheckBox*>(QStringLiteral("check%1").arg(kHistogramCheckIds[c]));
        ASSERT_EQ(box, bar.ChannelBox(c)) << c;
        EXPECT_EQ(box->text(), QLatin1String(names[c]));
        EXPECT_TRUE(box->isChecked()) << names[c] << " unchecked on a new bar";
    }
    EXPECT_EQ(bar.ShownCurves().size(), 4u);
    const int h = bar.CurveArea()->height();
    // The shown green curve must equal a curve made from the green table, with largest count 7 and
    // the curve area's height.
    EXPECT_EQ(bar.ShownCurves().at(kChannelGreen), HistogramCurve(bar.Counts().tables[1], 7, h));

    // Unchecking removes those channels from ShownCurves, which is keyed by channel, leaving red
    // and blue.
    bar.ChannelBox(kChannelGreen)->setChecked(false);
    bar.ChannelBox(kChannelLuminance)->setChecked(false);
    const auto shown = bar.ShownCurves();
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown.count(kChannelRed) && shown.count(kChannelBlue));
    // A new bar starts with every curve again.
    CHistogramBar again;
    // The unchecked state belongs to that bar alone: a fresh bar shows all channels.
    for (int c = 0; c < kChannelCount; ++c) EXPECT_TRUE(again.IsChannelShown(c)) << names[c];
}

TEST_F(HistogramBarTest, CurvesFollowEditsUndoFramesAndLoads)
{
    CIconView view;
    const Raster first = KnownColours();
    ASSERT_TRUE(view.SetImage(QString(), &first, 0));
    view.GetImage().Append(MakePicture(6, 5, 90));
    view.MarkSavePoint(0, &view.GetImage());
    CHistogramBar bar;
    bar.Watch(&view);
    const HistogramCounts original = CountsOf(Current(view));
    ExpectCounts(bar, original, "loaded");

    // The command runs directly, and the executor's question is answered No through this lambda.
    const EditCommand negative{0, "Negative", "Negate all?", "Negative", "Negative", EditRun::Direct};
    view.Executor().SetQuestion([](const QString&, const QString&) { return EditAnswer::No; });
    ASSERT_TRUE(view.Executor().Run(negative, {}));
    const HistogramCounts negated = CountsOf(Current(view));
    // Negation must change the tables, or the undo and redo checks below could not tell the states
    // apart.
    EXPECT_NE(negated.tables, original.tables);
    ExpectCounts(bar, negated, "after an edit");

    view.Undo(1);
    ExpectCounts(bar, original, "after undo");
    view.Redo(1);
    ExpectCounts(bar, negated, "after redo");

    // A change reported to the document alone, as a worker's is.
    ASSERT_TRUE(Light(*view.GetImage().GetFrame(0), 0, 40));
    // Light changes the frame without going through the view. Only ReportFramesEdited tells the
    // document, and the bar's counts still follow.
    view.Document().ReportFramesEdited(0);
    ExpectCounts(bar, CountsOf(Current(view)), "edit reported to the document");

    struct Move {
        const char* what;
        std::function<void()> run;
        int frame;
    };
    // In the two-frame image, stepping forward from frame 1 wraps to 0 and stepping back from 0
    // wraps to 1. Stopping the animation returns to frame 0.
    const Move moves[] = {
        {"frame chosen", [&] { view.SelectFrame(1); }, 1},
        {"next frame", [&] { view.StepFrame(1); }, 0},
        {"previous frame", [&] { view.StepFrame(-1); }, 1},
        {"stopped", [&] { view.StopAnimation(); }, 0},
    };
    for (const Move& m : moves) {
        m.run();
        ASSERT_EQ(view.GetCurrentFrame(), m.frame) << m.what;
        ExpectCounts(bar, CountsOf(Current(view)), m.what);
    }

    // The edited image is let go without saving.
    view.SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
    const Raster other = MakePicture(3, 3, 200);
    // Because the prompt answers No, the edited image is let go and the new 3 x 3 picture's counts
    // replace its counts.
    ASSERT_TRUE(view.SetImage(QString(), &other, 0));
    ExpectCounts(bar, CountsOf(other), "another image loaded");
    // An empty path with no picture leaves no frames, so the bar has nothing to count.
    view.SetImage(QString());
    ASSERT_FALSE(view.HasFrames());
    EXPECT_EQ(bar.Counts().max, 0u) << "no image, no curves";
    EXPECT_TRUE(bar.ShownCurves().empty());
}

// The bar outlives the view, which lives in the inner scope. Once the view is destroyed, the bar
// drops its counts and no longer points at it.
TEST_F(HistogramBarTest, ClosedEditorLeavesAnEmptyGrid)
{
    CHistogramBar bar;
    {
        CIconView view;
        const Raster picture = KnownColours();
        ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
        bar.Watch(&view);
        ASSERT_EQ(bar.Counts().max, 7u);
    }
    EXPECT_EQ(bar.Counts().max, 0u);
    EXPECT_EQ(bar.Watched(), nullptr);
}

// Holds the command id, the expected button text with its & mnemonic, the operation's name in the
// operation table, and the undo label the edit must leave.
struct ButtonCase {
    int id;
    const char* text;
    const char* operation;
    const char* label;
};
const ButtonCase kButtons[] = {
    {kCmdHistogramEqualize, "&Equalize", "HistogramEqualize", "Histogram Equalize"},
    {kCmdHistogramLog, "&Log", "HistogramLog", "Histogram Log"},
    {kCmdHistogramNormalize, "Normalize", "HistogramNormalize", "Histogram Normalize"},
    {kCmdHistogramRoot, "&Root", "HistogramRoot", "Histogram Root"},
    {kCmdHistogramStretch, "&Stretch", "HistogramStretch", "Histogram Stretch"},
};

// The bar under test is the one docked in the main frame; its buttons act while the new child
// window's editor holds the image.
TEST_F(HistogramBarTest, EachButtonRunsItsCorrectionOnTheCurrentFrameAsOneEdit)
{
    CMainFrame frame;
    CChildFrame* child = frame.NewWindow(false);
    CIconView& view = *child->GetEditor();
    CHistogramBar* bar = frame.HistogramBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(frame.Dock(kBarHistogram)->widget(), bar);
    for (const ButtonCase& b : kButtons) {
        const std::string what = b.label;
        // Two frames with a narrow spread of greys, the second one shown.
        Raster dull = MakePicture(8, 6, 120);
        ASSERT_TRUE(Light(dull, 0, -60));
        // Each pass loads the image afresh, so after the click the history must hold this button's
        // label alone.
        ASSERT_TRUE(view.SetImage(QString(), &dull, 0));
        view.GetImage().Append(MakePicture(8, 6, 30));
        view.MarkSavePoint(0, &view.GetImage());
        // Frame 1 is shown, so the test can tell the correction reached the current frame and
        // spared frame 0.
        view.SelectFrame(1);
        int asked = 0;
        // Counts the questions asked; any question would be answered Yes, but none should be
        // asked.
        view.Executor().SetQuestion([&](const QString&, const QString&) {
            ++asked;
            return EditAnswer::Yes;
        });
        const Raster before0 = Frame(view, 0), before1 = Frame(view, 1);
        // The expected result comes from running the same named operation, with no parameters, on
        // a copy of frame 1; it is then compared pixel by pixel.
        Raster want(before1);
        ASSERT_TRUE(proc::FindOperation(b.operation)->run(want, {})) << what;

        QPushButton* button = bar->Button(b.id);
        ASSERT_NE(button, nullptr) << what;
        EXPECT_EQ(button->text(), QLatin1String(b.text)) << what;
        button->click();

        EXPECT_EQ(asked, 0) << what << ": the corrections ask nothing";
        EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{b.label}) << what;
        EXPECT_TRUE(view.IsModified()) << what;
        EXPECT_TRUE(SamePixels(Frame(view, 1), want)) << what << ": have a result unlike the operation's";
        EXPECT_TRUE(SamePixels(Frame(view, 0), before0)) << what << ": the other frame changed";
        ExpectCounts(*bar, CountsOf(want), what + ": curves after the button");

        // One undo restores frame 1 and clears the modified mark, since the save point was set
        // right after loading.
        view.Undo(1);
        EXPECT_TRUE(SamePixels(Frame(view, 1), before1)) << what << ": undo";
        EXPECT_FALSE(view.IsModified()) << what << ": undo";
    }
}

TEST_F(HistogramBarTest, CorrectionThatCannotSpreadAFlatFrameChangesNothing)
{
    CChildFrame child;
    CIconView& view = *child.GetEditor();
    // A 5 x 5 picture of the single grey (90, 90, 90), which gives stretch, equalize and normalize
    // no spread to widen.
    Raster flat;
    flat.Create(5, 5, 24);
    for (uint32_t y = 0; y < 5; ++y)
        for (uint32_t x = 0; x < 5; ++x) flat.SetPixelColor(x, y, MakeRgb(90, 90, 90));
    flat.SetFrameRect(RasterRect{0, 0, 5, 5});
    for (int id : {kCmdHistogramStretch, kCmdHistogramEqualize, kCmdHistogramNormalize}) {
        ASSERT_TRUE(view.SetImage(QString(), &flat, 0));
        // OnCommand reports the command as handled even though the edit fails; the failure leaves
        // no undo entry and no modified mark.
        EXPECT_TRUE(child.OnCommand(id)) << id;
        EXPECT_TRUE(view.History().GetUndoLabels().empty()) << id << ": have an entry for an edit that failed";
        EXPECT_FALSE(view.IsModified()) << id;
        EXPECT_TRUE(SamePixels(Frame(view, 0), flat)) << id;
    }
}

TEST_F(HistogramBarTest, ButtonsWithoutAnImageDoNothing)
{
    // A window with no image: the commands stay enabled, and a click leaves the history empty.
    CMainFrame frame;
    frame.NewWindow(false);
    for (const ButtonCase& b : kButtons) {
        CommandState state;
        EXPECT_TRUE(frame.ActiveChild()->OnUpdateCommand(b.id, state)) << b.label;
        EXPECT_TRUE(state.enabled) << b.label << ": the bar's buttons are always enabled";
        frame.HistogramBar()->Button(b.id)->click();
        EXPECT_TRUE(frame.ActiveChild()->GetEditor()->History().GetUndoLabels().empty()) << b.label;
    }
}

// Layouts are saved to and restored from this test's own settings store, so each new main frame
// sees what the frame before it saved.
TEST_F(HistogramBarTest, DocksBesideTheCanvasAndKeepsTheUsersChoice)
{
    {
        // The inner scope destroys this frame before the next one reads the saved layout.
        CMainFrame frame;
        frame.resize(1000, 700);
        frame.RestoreBarLayout();
        frame.show();
        QDockWidget* dock = frame.Dock(kBarHistogram);
        EXPECT_TRUE(dock->isHidden()) << "hidden on a first start";
        dock->show();
        QCoreApplication::processEvents();
        EXPECT_FALSE(dock->isFloating());
        // Once shown on a first start, the bar docks on the right and does not float.
        EXPECT_EQ(frame.dockWidgetArea(dock), Qt::RightDockWidgetArea);
        // Beside the child windows, below the menus, inside the window.
        const QRect mdi = frame.MdiArea()->geometry(), bar = dock->geometry();
        EXPECT_GE(bar.left(), mdi.right()) << "the bar overlaps the canvas";
        EXPECT_GE(bar.top(), frame.menuWidget()->geometry().bottom()) << "the bar covers the menus";
        EXPECT_TRUE(frame.rect().contains(bar)) << "the bar leaves the window";

        // The bar is moved to the bottom area and saved; the next frame must restore it there, and
        // visible.
        frame.addDockWidget(Qt::BottomDockWidgetArea, dock);
        frame.SaveBarLayout();
    }
    CMainFrame again;
    again.RestoreBarLayout();
    EXPECT_EQ(again.dockWidgetArea(again.Dock(kBarHistogram)), Qt::BottomDockWidgetArea);
    EXPECT_FALSE(again.Dock(kBarHistogram)->isHidden());
    {
        // The floating state is saved too, and the bar comes back floating in a third frame.
        again.Dock(kBarHistogram)->setFloating(true);
        again.SaveBarLayout();
    }
    CMainFrame third;
    third.RestoreBarLayout();
    EXPECT_TRUE(third.Dock(kBarHistogram)->isFloating()) << "a floated bar floats again";
}

} // namespace
} // namespace vex
