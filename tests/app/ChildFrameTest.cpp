// The child frame: splitter sizes and their storage, the command routing
// with its enable and check rules, and the tool toggle rule.

#include <QClipboard>
#include <QListWidget>
#include <QMimeData>
#include <QUrl>
#include <QSplitter>

#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/RulerSplitter.h"
#include "editor/RulerView.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;

class ChildFrameTest : public AppTest {};

// With integer division the odd pixels drop out. The lower pane gets 3/5 of the 800 for basicLR0
// (480) and the rest, 320, for basicLR1. basicTB0 is half the height (350), and basicTB1 is the
// full 700. So 1003 by 701 must give the same 200, 480 and 700 as 1000 by 700.
TEST_F(ChildFrameTest, DefaultSplitterSizesFor1000By700)
{
    const SplitterSizes s = DefaultSplitterSizes(1000, 700);
    EXPECT_EQ(s.basic0, 200);
    EXPECT_EQ(s.basic1, 800);
    EXPECT_EQ(s.basicLR0, 480);
    EXPECT_EQ(s.basicLR1, 320);
    EXPECT_EQ(s.basicTB0, 350);
    EXPECT_EQ(s.basicTB1, 700);
    // Integer divisions all the way.
    const SplitterSizes odd = DefaultSplitterSizes(1003, 701);
    EXPECT_EQ(odd.basic0, 200);
    EXPECT_EQ(odd.basicLR0, 3 * (800 / 5));
    EXPECT_EQ(odd.basicTB1, 700);
}

TEST_F(ChildFrameTest, RestoredWindowUsesTheDefaultsFittedToItsSize)
{
    CChildFrame frame;
    frame.resize(1000, 700);
    frame.show();
    // RestoreSplitterSizes is called after show, so the splitters have real geometry to fit the
    // sizes into; processEvents lets the layout settle before the sizes are read.
    frame.RestoreSplitterSizes();
    QApplication::processEvents();
    const SplitterSizes s = frame.CurrentSplitterSizes();
    // Each splitter handle takes pixels from its panes, so the outer sizes may fall short of 200
    // and 800 by up to a handle width. The inner panes are checked only as ratios: 3/5 across and
    // 1/3 down.
    const int handle = frame.OuterSplitter()->handleWidth();
    // The splitters fit the requested sizes into the space they have,
    // keeping the proportions.
    EXPECT_NEAR(s.basic0, 200, handle + 1);
    EXPECT_NEAR(s.basic1, 800, handle + 1);
    EXPECT_NEAR(double(s.basicLR0) / (s.basicLR0 + s.basicLR1), 0.6, 0.02);
    EXPECT_NEAR(double(s.basicTB0) / (s.basicTB0 + s.basicTB1), 1.0 / 3.0, 0.02);
}

TEST_F(ChildFrameTest, SplitterSizesSurviveARestart)
{
    // The first frame lives in its own scope, so it is destroyed before the second frame reads the
    // settings back.
    SplitterSizes saved;
    {
        CChildFrame frame;
        frame.resize(1000, 700);
        frame.show();
        frame.RestoreSplitterSizes();
        QApplication::processEvents();
        // The sizes are set by hand so they differ from the defaults; this way the restored values
        // can only have come from storage.
        frame.OuterSplitter()->setSizes({300, 694});
        frame.LowerSplitter()->setSizes({400, 285});
        frame.RightSplitter()->setSizes({250, 444});
        QApplication::processEvents();
        saved = frame.CurrentSplitterSizes();
        // SaveSplitterSizes is called explicitly. The settings checks below then read keys such as
        // basic.0.cx and basicTB.1.cy, which must hold exactly the sizes the splitters reported.
        frame.SaveSplitterSizes();
    }
    uint32_t stored = 0;
    ASSERT_TRUE(GetSettingInt(kSectionSplitters, "basic.0.cx", stored));
    EXPECT_EQ(int(stored), saved.basic0);
    ASSERT_TRUE(GetSettingInt(kSectionSplitters, "basicTB.1.cy", stored));
    EXPECT_EQ(int(stored), saved.basicTB1);

    CChildFrame again;
    again.resize(1000, 700);
    again.show();
    again.RestoreSplitterSizes();
    QApplication::processEvents();
    // A new frame of the same size restores the stored sizes rather than the defaults, and they
    // must match exactly, with no refitting drift.
    EXPECT_EQ(again.CurrentSplitterSizes(), saved);
}

TEST_F(ChildFrameTest, PanesKeepTheLargerMinimumSize)
{
    CChildFrame frame;
    frame.resize(1000, 700);
    frame.show();
    QApplication::processEvents();
    // 60 would be allowed by a 50-pixel minimum; panes stay at 100 or more.
    frame.OuterSplitter()->setSizes({60, 934});
    frame.LowerSplitter()->setSizes({700, 60});
    frame.RightSplitter()->setSizes({60, 640});
    QApplication::processEvents();
    const SplitterSizes s = frame.CurrentSplitterSizes();
    EXPECT_GE(s.basic0, kMinPaneSize);
    EXPECT_GE(s.basicLR1, kMinPaneSize);
    EXPECT_GE(s.basicTB0, kMinPaneSize);
    // The rulers are not splitter panes: 16 pixels when shown.
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    QApplication::processEvents();
    EXPECT_EQ(frame.GetRulerSplitter()->HorizontalRuler()->height(), 16);
}

// One expected outcome: a command id and whether it should be enabled.
struct Expect {
    int id;
    bool enabled;
};

// First asserts that OnUpdateCommand claims the id, then compares the enabled flag. A failed
// ASSERT returns only from this helper, so the cases after it in the list are skipped.
void CheckStates(CChildFrame& frame, const std::vector<Expect>& cases, const char* what)
{
    for (const Expect& c : cases) {
        CommandState state;
        ASSERT_TRUE(frame.OnUpdateCommand(c.id, state)) << what << ": id " << c.id << " not routed";
        EXPECT_EQ(state.enabled, c.enabled) << what << ": id " << c.id << " have " << state.enabled;
    }
}

// Asks CommandRuleEnabled directly, without going through OnUpdateCommand, so a rule can be
// checked whether or not the id is routed.
void CheckRules(CChildFrame& frame, const std::vector<Expect>& cases, const char* what)
{
    for (const Expect& c : cases)
        EXPECT_EQ(frame.CommandRuleEnabled(c.id), c.enabled) << what << ": rule of id " << c.id;
}

TEST_F(ChildFrameTest, CommandStatesOfAnEmptyEditor)
{
    CChildFrame frame;
    std::vector<Expect> off;
    for (int id : std::initializer_list<int>{kCmdZoomIn, kCmdZoomOut, kCmdZoomOne, kCmdPlay, kCmdPause, kCmdStop,
                                             kCmdNextFrame, kCmdPrevFrame, kCmdFrameRate, kCmdToolMove,
                                             kCmdToolPencil, kCmdGrid, kCmdUndo, kCmdRedo, kCmdRemoveFrame, kCmdSave,
                                             kCmdSaveAs, kCmdFilePrint, kCmdDelete, kCmdEditCut, kCmdCrop,
                                             kCmdClearSelection})
        off.push_back({id, false});
    // With no image open, every row of the image command table must also be disabled, both as a
    // routed state and as a rule.
    for (const ChildCommandRow& row : ImageCommandRows()) off.push_back({row.id, false});
    CheckStates(frame, off, "empty");
    CheckRules(frame, off, "empty");
    // Commands of other windows are not the child frame's; a new window
    // stays with the main frame.
    CommandState state;
    // Neither id belongs to the child frame, so both the update and the command must return false;
    // that leaves them to the caller.
    for (int id : std::initializer_list<int>{57665, kCmdFileNew}) {
        EXPECT_FALSE(frame.OnUpdateCommand(id, state)) << id;
        EXPECT_FALSE(frame.OnCommand(id)) << id;
    }
    // Refreshing the folder is the child frame's, always enabled.
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdRefresh, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(frame.OnCommand(kCmdRefresh));
}

TEST_F(ChildFrameTest, CommandStatesFollowTheImage)
{
    // Each window starts at zoom 1: no zoom is kept between them.
    SetDisplayStyle(31 & ~kStyleSaveView);
    struct Fixture {
        const char* what;
        bool gif;
        int frames;
        bool animated;
    };
    // The two icons differ only in frame count, and the gif is the only animated case. Playback
    // commands therefore follow animated, while Remove Frame follows frames >= 2. With 2 frames,
    // for example, the two-frame icon allows removal but not play.
    const Fixture fixtures[] = {{"one-frame icon", false, 1, false},
                                {"two-frame icon", false, 2, false},
                                {"two-frame gif", true, 2, true}};
    for (const Fixture& f : fixtures) {
        CChildFrame frame;
        const QString path = f.gif ? WriteGif("two.gif", {5, 5}) : WriteIcon(f.frames == 1 ? "one.ico" : "two.ico", f.frames);
        ASSERT_TRUE(frame.OpenImage(path, 0)) << f.what;
        // Guards that the writer produced the intended frame count, since the expectations below
        // depend on it.
        ASSERT_EQ(frame.GetEditor()->FrameCount(), uint32_t(f.frames));
        std::vector<Expect> states = {
            {kCmdZoomIn, true},           {kCmdZoomOut, true},         {kCmdZoomOne, false},
            {kCmdPlay, f.animated},       {kCmdPause, f.animated},     {kCmdStop, f.animated},
            {kCmdNextFrame, f.animated},  {kCmdPrevFrame, f.animated},
            {kCmdToolMove, true},         {kCmdToolEraser, true},      {kCmdGrid, true},
            {kCmdUndo, false},            {kCmdRedo, false},           {kCmdSaveAs, true},
        };
        CheckStates(frame, states, f.what);
        // The rules of commands whose actions come later.
        CheckRules(frame,
                   {{kCmdRemoveFrame, f.frames >= 2}, {kCmdFrameRate, f.animated}, {kCmdSave, false},
                    {kCmdSaveAs, true}, {kCmdEditCut, false}, {kCmdTemplateArrow, false}, {kCmdDelete, true},
                    {kCmdRotate180, true}, {kCmdHistogramStretch, true}},
                   f.what);
        // ... and, once built, their states follow the rules.
        CheckStates(frame, {{kCmdRemoveFrame, f.frames >= 2}, {kCmdRotate180, true}}, f.what);
        // After one zoom step the zoom is no longer 1, so Zoom One becomes enabled.
        frame.OnCommand(kCmdZoomIn);
        CheckStates(frame, {{kCmdZoomOne, true}}, f.what);
    }
}

TEST_F(ChildFrameTest, ToolCommandsToggle)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    CIconView* e = frame.GetEditor();
    // Reads only the checked flag and ignores whether the id was routed.
    auto checked = [&](int id) {
        CommandState s;
        frame.OnUpdateCommand(id, s);
        return s.checked;
    };
    // A freshly opened image starts with the move tool checked.
    EXPECT_TRUE(checked(kCmdToolMove));
    frame.OnCommand(kCmdToolPencil);
    // kToolBits masks the tool out of the draw style, so other style bits such as the grid do not
    // affect the comparison.
    EXPECT_EQ(e->GetDrawStyle() & kToolBits, uint32_t{ToolPencil});
    EXPECT_TRUE(checked(kCmdToolPencil));
    EXPECT_FALSE(checked(kCmdToolMove));
    // The pencil twice returns to the move tool.
    frame.OnCommand(kCmdToolPencil);
    EXPECT_EQ(e->GetDrawStyle() & kToolBits, uint32_t{ToolMove});
    // The move tool while active selects the pencil.
    frame.OnCommand(kCmdToolMove);
    EXPECT_EQ(e->GetDrawStyle() & kToolBits, uint32_t{ToolPencil});
    // The grid flips alone and survives tool changes.
    frame.OnCommand(kCmdGrid);
    EXPECT_TRUE(checked(kCmdGrid));
    frame.OnCommand(kCmdToolSelect);
    // An exact comparison: after the tool change the style holds the select tool and the grid bit,
    // and nothing else.
    EXPECT_EQ(e->GetDrawStyle(), uint32_t{ToolSelect | StyleGrid});
    frame.OnCommand(kCmdGrid);
    EXPECT_FALSE(checked(kCmdGrid));
}

TEST_F(ChildFrameTest, PlaybackCommandsDriveTheEditor)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteGif("two.gif", {2, 3}), 0));
    CIconView* e = frame.GetEditor();
    // Opening an animated gif starts playback without any command.
    EXPECT_TRUE(e->IsPlaying());
    frame.OnCommand(kCmdPause);
    EXPECT_FALSE(e->IsPlaying());
    // While paused, Next Frame moves from frame 0 to frame 1.
    frame.OnCommand(kCmdNextFrame);
    EXPECT_EQ(e->GetCurrentFrame(), 1);
    frame.OnCommand(kCmdPlay);
    EXPECT_EQ(e->TimerInterval(), 48);
    frame.OnCommand(kCmdStop);
    // Stop both halts playback and rewinds to frame 0, unlike Pause.
    EXPECT_EQ(e->GetCurrentFrame(), 0);
    EXPECT_FALSE(e->IsPlaying());
}

TEST_F(ChildFrameTest, TitleFollowsTheEditor)
{
    CChildFrame frame;
    const QString path = WriteIcon("one.ico", 1);
    ASSERT_TRUE(frame.OpenImage(path, 0));
    EXPECT_EQ(frame.CurrentFileName(), QStringLiteral("one.ico"));
    // The window title mirrors the editor title. Marking the editor modified appends " *", and the
    // document title follows too.
    EXPECT_EQ(frame.windowTitle(), frame.GetEditor()->GetTitle());
    frame.GetEditor()->SetModified(true);
    EXPECT_TRUE(frame.windowTitle().endsWith(QStringLiteral(" *")));
    EXPECT_EQ(frame.GetDocument().GetTitle(), frame.windowTitle());
}

TEST_F(ChildFrameTest, ClosingAsksFirst)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteGif("two.gif", {2, 3}), 0));
    frame.show();
    frame.GetEditor()->SetModified(true);
    // Answering Cancel makes close return false and leaves the editor untouched, still playing.
    // Answering No lets the close go through, and playback stops.
    frame.GetEditor()->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::Cancel; });
    EXPECT_FALSE(frame.close());
    EXPECT_TRUE(frame.GetEditor()->IsPlaying());
    frame.GetEditor()->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
    EXPECT_TRUE(frame.close());
    EXPECT_FALSE(frame.GetEditor()->IsPlaying());
}

TEST_F(ChildFrameTest, ActivationTakesTheHistoryLimit)
{
    CChildFrame frame;
    // The limit is changed after the frame exists, and it reaches the editor's history only
    // through OnActivate.
    SetMaxUndo(4);
    frame.OnActivate();
    EXPECT_EQ(frame.GetEditor()->History().GetMaximum(), 4u);
}

} // namespace
} // namespace vex

namespace vex {
namespace {

TEST_F(ChildFrameTest, UndoArrowOpensAndClosesTheHistoryList)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    CIconView* e = frame.GetEditor();
    // Each PushUndo precedes a change, giving two history entries labelled First and Second.
    e->PushUndo("First");
    e->GetImage().Negative(0);
    e->PushUndo("Second");
    e->GetImage().Negative(0);
    ASSERT_TRUE(frame.OnDropDown(kCmdUndo, QPoint(10, 10)));
    QListWidget* list = frame.HistoryPopup();
    ASSERT_NE(list, nullptr);
    // The list shows the newest entry first, so Second is at index 0 and First at index 1.
    ASSERT_EQ(list->count(), 2);
    EXPECT_EQ(list->item(0)->text(), QStringLiteral("Second"));
    EXPECT_EQ(list->item(1)->text(), QStringLiteral("First"));
    EXPECT_EQ(list->size(), QSize(125, 75));
    // A second click on the arrow closes it.
    ASSERT_TRUE(frame.OnDropDown(kCmdUndo, QPoint(10, 10)));
    QApplication::processEvents();
    EXPECT_EQ(frame.HistoryPopup(), nullptr);
    // Entry 1 undoes two steps.
    frame.OnDropDown(kCmdUndo, QPoint(10, 10));
    // Choosing index 1 undoes everything down to and including First, which is both steps. That
    // leaves nothing to undo and two redo labels, and the list closes itself.
    frame.ChooseHistoryEntry(1);
    QApplication::processEvents();
    EXPECT_EQ(frame.HistoryPopup(), nullptr);
    EXPECT_FALSE(e->CanUndo());
    EXPECT_EQ(e->History().GetRedoLabels().size(), 2u);
    // Zoom In has no drop-down, so OnDropDown declines it.
    EXPECT_FALSE(frame.OnDropDown(kCmdZoomIn, QPoint()));
}

} // namespace
} // namespace vex

namespace vex {
namespace {

TEST_F(ChildFrameTest, PasteRuleFollowsTheClipboard)
{
    CChildFrame frame;
    // Plain text does not enable Paste, but an image or a list of file URLs does.
    QGuiApplication::clipboard()->setText(QStringLiteral("words"));
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdEditPaste));
    QImage img(2, 2, QImage::Format_RGB32);
    img.fill(Qt::red);
    QGuiApplication::clipboard()->setImage(img);
    EXPECT_TRUE(frame.CommandRuleEnabled(kCmdEditPaste));
    // setMimeData hands ownership of the new object to the clipboard, which is why it is allocated
    // with new and never deleted here.
    auto* files = new QMimeData;
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.ico"))});
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_TRUE(frame.CommandRuleEnabled(kCmdEditPaste));
    // Clearing the clipboard keeps this content from reaching later tests.
    QGuiApplication::clipboard()->clear();
}

} // namespace
} // namespace vex

namespace vex {
namespace {

// A plain TEST with no fixture, because the document needs no frame.
TEST(VexmiraDoc, NewDocumentHasTheDefaultTitleAndNoPath)
{
    ImageDocument doc;
    doc.SetTitle(QStringLiteral("old"));
    // The number passed in becomes the title suffix: 3 gives Vexmi3, replacing the earlier title
    // "old".
    doc.OnNewDocument(3);
    EXPECT_EQ(doc.GetTitle(), QStringLiteral("Vexmi3"));
    // value_or treats a missing path the same as an empty one.
    EXPECT_TRUE(doc.GetPathName().value_or(QString()).isEmpty());
    EXPECT_FALSE(doc.IsModified());
    // Pins the document template string exactly.
    EXPECT_STREQ(kDocumentTemplate, "\nVexmi\nVexmi\n\n\nVexmira.Document\nVexmi Document");
}

} // namespace
} // namespace vex
