// The main frame: actions built from the command table, commands without a
// handler disabled, bar toggles, the bar layout and the close sequence.

#include <QAction>
#include <QDataStream>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "AppTestSupport.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"

namespace vex {
namespace {

using MainFrameTest = test::SettingsFixture;

// Collects only the menu-bar actions that carry a submenu, in bar order, so index m lines up with
// entry m of MainMenus().
QList<QMenu*> TopMenus(CMainFrame& frame)
{
    QList<QMenu*> menus;
    for (QAction* a : frame.menuBar()->actions()) {
        if (a->menu()) menus << a->menu();
    }
    return menus;
}

TEST_F(MainFrameTest, MenusShowTheTableTextsAndAccelerators)
{
    CMainFrame frame;
    const QList<QMenu*> menus = TopMenus(frame);
    // The bar must hold exactly one top-level menu per table entry; the loops below index both
    // lists in parallel.
    ASSERT_EQ(size_t(menus.size()), MainMenus().size());
    for (size_t m = 0; m < MainMenus().size(); ++m) {
        const MenuInfo& info = MainMenus()[m];
        EXPECT_EQ(menus[int(m)]->title(), QString::fromUtf8(info.title));
        QList<QAction*> items = menus[int(m)]->actions();
        ASSERT_EQ(size_t(items.size()), info.items.size()) << info.title;
        for (size_t i = 0; i < info.items.size(); ++i) {
            QAction* action = items[int(i)];
            // An id of 0 in the menu table marks a separator, so no command lookup is done for it.
            if (info.items[i].id == 0) {
                EXPECT_TRUE(action->isSeparator());
                continue;
            }
            // An item's own textOverride wins over the command table's text, for the same command
            // shown under a different label in one menu.
            const QString text = QString::fromUtf8(info.items[i].textOverride ? info.items[i].textOverride
                                                                              : FindCommand(info.items[i].id)->text);
            // Only the part before the first tab is compared: a table text such as "&Open\tCtrl+O"
            // must show as "&Open", because the key goes into the action's shortcut, not its text.
            EXPECT_EQ(action->text(), text.section(QLatin1Char('\t'), 0, 0)) << info.items[i].id;
        }
    }
    struct Key {
        int id;
        const char* text;
        const char* key;
    };
    const Key keys[] = {
        {kCmdSave, "&Save", "Ctrl+S"},       {kCmdEditCopy, "&Copy", "Ctrl+C"},   {kCmdEditPaste, "&Paste", "Ctrl+V"},
        {kCmdCrop, "Cr&op", "Shift+R"},      {kCmdClearSelection, "Clear &Selection", "Del"},
        {kCmdRemoveFrame, "Remo&ve Frame", "Ctrl+R"}, {kCmdHelpFinder, "&Help Topics", "F1"},
        {kCmdToolPencil, "&Pencil", "B"},   {kCmdToolEraser, "&Eraser", "E"},
    };
    // Each listed command must exist in the router with its table text and, as its first shortcut,
    // the listed key.
    for (const Key& k : keys) {
        QAction* action = frame.Router().Action(k.id);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), QString::fromUtf8(k.text));
        EXPECT_EQ(action->shortcut(), QKeySequence(QString::fromUtf8(k.key))) << k.id;
    }
    // Copy carries a second shortcut besides Ctrl+S-style Ctrl+C; only the count is fixed here.
    EXPECT_EQ(frame.Router().Action(kCmdEditCopy)->shortcuts().size(), 2);
    // Several further keys: redo on both usual keys, zoom on the bare and the unshifted keys.
    const struct {
        int id;
        QList<QKeySequence> keys;
    } further[] = {
        {kCmdRedo, {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))}},
        {kCmdZoomIn,
         {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+=")), QKeySequence(Qt::Key_Plus)}},
        {kCmdZoomOut, {QKeySequence(QStringLiteral("Ctrl+-")), QKeySequence(Qt::Key_Minus)}},
    };
    // The whole shortcut list is compared in order, so the first entry is also the key named in
    // tool-tips.
    for (const auto& f : further) EXPECT_EQ(frame.Router().Action(f.id)->shortcuts(), f.keys) << f.id;
    // The tool-tip names the first key; the status prompt has no stray full stop.
    EXPECT_EQ(frame.Router().Action(kCmdToolMove)->toolTip(), QStringLiteral("Move picture (V)"));
    EXPECT_EQ(frame.Router().Action(kCmdToolMove)->statusTip(), QStringLiteral("Move the picture around"));
    EXPECT_EQ(frame.Router().Action(kCmdSave)->toolTip(), QStringLiteral("Save (Ctrl+S)"));
}

TEST_F(MainFrameTest, ToolbarsHoldTheTableButtons)
{
    CMainFrame frame;
    // The frame enforces a 300 x 300 floor on its own size.
    EXPECT_EQ(frame.minimumSize(), QSize(300, 300));
    for (const ToolBarInfo& info : ToolBars()) {
        QToolBar* bar = frame.ToolBar(info.barId);
        ASSERT_NE(bar, nullptr) << info.barId;
        // Each bar is named Bar<id>; QMainWindow::saveState and restoreState match toolbars and
        // docks by objectName, so the saved layout depends on these names.
        EXPECT_EQ(bar->objectName(), QStringLiteral("Bar%1").arg(info.barId));
        const QList<QAction*> actions = bar->actions();
        ASSERT_EQ(size_t(actions.size()), info.buttons.size()) << info.barId;
        for (size_t i = 0; i < info.buttons.size(); ++i) {
            const int id = info.buttons[i];
            if (id == 0) {
                // As in the menus, 0 in a bar's button list is a separator.
                EXPECT_TRUE(actions[int(i)]->isSeparator()) << info.barId << " position " << i;
                continue;
            }
            // The bar reuses the router's action object itself, so enabling or checking a command
            // updates its button and menu item together.
            EXPECT_EQ(actions[int(i)], frame.Router().Action(id)) << info.barId << " position " << i;
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(actions[int(i)]));
            ASSERT_NE(button, nullptr);
            const bool dropDown =
                std::find(info.dropDowns.begin(), info.dropDowns.end(), id) != info.dropDowns.end();
            // Only ids listed in the bar's dropDowns get the split button with an arrow; every
            // other button must not.
            EXPECT_EQ(button->popupMode() == QToolButton::MenuButtonPopup, dropDown) << id;
        }
    }
    // The status bar follows the same Bar<id> naming so its visibility is part of the saved
    // layout.
    EXPECT_EQ(frame.statusBar()->objectName(), QStringLiteral("Bar59393"));
    QStringList indicators;
    // The indicator panes are found as QLabel children by their texts, whatever order they sit in.
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>()) indicators << label->text();
    EXPECT_TRUE(indicators.contains(QStringLiteral("CAP")));
    EXPECT_TRUE(indicators.contains(QStringLiteral("NUM")));
    EXPECT_TRUE(indicators.contains(QStringLiteral("SCRL")));
}

TEST_F(MainFrameTest, DropDownArrowReportsItsButton)
{
    CMainFrame frame;
    // Shown so the button's menu can actually pop up.
    frame.show();
    std::vector<int> ids;
    // Records every id the frame reports through DropDownRequested; the point is ignored.
    QObject::connect(&frame, &CMainFrame::DropDownRequested, [&ids](int id, const QPoint&) { ids.push_back(id); });
    QToolBar* bar = frame.ToolBar(kBarBasic);
    auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(frame.Router().Action(kCmdUndo)));
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->menu(), nullptr);
    // A guard so a menu left open cannot hold the test.
    QTimer::singleShot(2000, button->menu(), &QMenu::close);
    // showMenu blocks until the menu closes, so by the next line the arrow has already reported
    // Undo exactly once.
    button->showMenu();
    EXPECT_EQ(ids, std::vector<int>{kCmdUndo});
    EXPECT_FALSE(button->menu()->isVisible());
}

TEST_F(MainFrameTest, UndoArrowOpensTheActiveWindowsHistoryList)
{
    CMainFrame frame;
    frame.show();
    // A child window is needed because the undo arrow lists the active child's history.
    frame.NewWindow();
    CChildFrame* child = frame.ActiveChild();
    ASSERT_NE(child, nullptr);
    Raster picture;
    // An 8 x 8, 24-bit picture gives the editor something to record undo steps against.
    ASSERT_TRUE(picture.Create(8, 8, 24));
    ASSERT_TRUE(child->GetEditor()->SetImage(QString(), &picture, 0));
    ASSERT_TRUE(child->GetEditor()->PushUndo("First"));
    ASSERT_TRUE(child->GetEditor()->PushUndo("Second"));
    auto* button = qobject_cast<QToolButton*>(frame.ToolBar(kBarBasic)->widgetForAction(frame.Router().Action(kCmdUndo)));
    ASSERT_NE(button, nullptr);
    // Same guard as above against a menu that stays open.
    QTimer::singleShot(2000, button->menu(), &QMenu::close);
    button->showMenu();
    ASSERT_NE(child->HistoryPopup(), nullptr);
    ASSERT_EQ(child->HistoryPopup()->count(), 2);
    // The popup lists the newest step first: with "First" then "Second" pushed, item 0 is
    // "Second".
    EXPECT_EQ(child->HistoryPopup()->item(0)->text(), QStringLiteral("Second"));
    // Closed here so the popup does not outlive the frame it belongs to.
    child->HistoryPopup()->close();
}

TEST_F(MainFrameTest, CommandsWithoutAFeatureStayDisabled)
{
    CMainFrame frame;
    frame.NewWindow();
    ASSERT_NE(frame.ActiveChild(), nullptr);
    // RefreshAll recomputes every action's enabled and checked state; without it the states from
    // construction would be tested.
    frame.Router().RefreshAll();
    for (int id : std::initializer_list<int>{kCmdTipOfTheDay,
                   kCmdBlur, kCmdUndo, kCmdSave, kCmdFilePrint}) {
        EXPECT_FALSE(frame.Router().Action(id)->isEnabled()) << id;
        // A disabled command also refuses Execute, which returns false rather than running
        // anything.
        EXPECT_FALSE(frame.Router().Execute(id)) << id;
    }
    // These commands need no open image, so they stay enabled even with an empty child window.
    for (int id : std::initializer_list<int>{kCmdFileNew, kCmdNewImage, kCmdWindowNew, kCmdOpen, kCmdRefresh, kCmdWebsite, kCmdHome, kCmdTech,
                   kCmdCommunity, kCmdCheckUpdates, kCmdAppAbout, kCmdAppExit, kCmdViewToolbar, kCmdHistogram,
                   kCmdHelpFinder, kCmdProperties})
        EXPECT_TRUE(frame.Router().Action(id)->isEnabled()) << id;
}

TEST_F(MainFrameTest, BarTogglesAreCheckedWhileVisible)
{
    CMainFrame frame;
    QAction* rotate = frame.Router().Action(kCmdViewRotateBar);
    QAction* histogram = frame.Router().Action(kCmdHistogram);
    // The check marks are set by the refresh, from each bar's current visibility.
    frame.Router().RefreshAll();
    // The rotate bar starts visible and the histogram dock hidden, so only the first is checked.
    EXPECT_TRUE(rotate->isChecked());
    EXPECT_FALSE(histogram->isChecked());
    // Triggering a toggle flips the bar's visibility, and the check mark then follows the new
    // state.
    rotate->trigger();
    histogram->trigger();
    EXPECT_TRUE(frame.ToolBar(kBarRotate)->isHidden());
    EXPECT_FALSE(frame.Dock(kBarHistogram)->isHidden());
    EXPECT_FALSE(rotate->isChecked());
    EXPECT_TRUE(histogram->isChecked());
    // The status bar is toggled by the same mechanism as the other bars.
    frame.Router().Action(kCmdViewStatusBar)->trigger();
    EXPECT_TRUE(frame.statusBar()->isHidden());
}

TEST_F(MainFrameTest, FirstStartUsesTheDefaultLayout)
{
    CMainFrame frame;
    // With nothing stored in the profile, restoring falls back to the built-in layout.
    frame.RestoreBarLayout();
    QDockWidget* histogram = frame.Dock(kBarHistogram);
    QDockWidget* info = frame.Dock(kBarInfo);
    EXPECT_TRUE(histogram->isHidden());
    EXPECT_TRUE(info->isHidden());
    // The histogram starts docked on the right while the info bar starts floating; both start
    // hidden.
    EXPECT_FALSE(histogram->isFloating());
    EXPECT_EQ(frame.dockWidgetArea(histogram), Qt::RightDockWidgetArea);
    EXPECT_TRUE(info->isFloating());
    EXPECT_EQ(histogram->windowTitle(), QStringLiteral("Histogram"));
    EXPECT_EQ(info->windowTitle(), QStringLiteral("General Info Bar"));
    EXPECT_TRUE(histogram->isAreaAllowed(Qt::RightDockWidgetArea));
    EXPECT_TRUE(histogram->isAreaAllowed(Qt::BottomDockWidgetArea));
    // Two rows: basic, rotate, transformation; then drawing tools, templates.
    for (int id : std::initializer_list<int>{kBarBasic, kBarRotate, kBarTransform, kBarDrawing, kBarTemplates}) {
        // All five toolbars start in the top area and visible.
        EXPECT_EQ(frame.toolBarArea(frame.ToolBar(id)), Qt::TopToolBarArea) << id;
        EXPECT_FALSE(frame.ToolBar(id)->isHidden()) << id;
    }
    // A break before Drawing alone splits the top area into the two rows named above.
    EXPECT_FALSE(frame.toolBarBreak(frame.ToolBar(kBarRotate)));
    EXPECT_FALSE(frame.toolBarBreak(frame.ToolBar(kBarTransform)));
    EXPECT_TRUE(frame.toolBarBreak(frame.ToolBar(kBarDrawing)));
    EXPECT_FALSE(frame.toolBarBreak(frame.ToolBar(kBarTemplates)));
    // The info bar's right edge 40 pixels inside the frame, its top below its top.
    const QRect f = frame.frameGeometry();
    EXPECT_EQ(info->frameGeometry().right(), f.right() - 40);
    // Its top sits the histogram's preferred height plus 40 pixels below the frame's top.
    EXPECT_EQ(info->frameGeometry().top(), f.top() + histogram->sizeHint().height() + 40);
}

TEST_F(MainFrameTest, BarLayoutSurvivesARestart)
{
    {
        CMainFrame frame;
        frame.RestoreBarLayout();
        frame.ToolBar(kBarRotate)->hide();
        frame.Dock(kBarHistogram)->show();
        frame.statusBar()->hide();
        frame.SaveBarLayout();
    }
    CMainFrame again;
    again.RestoreBarLayout();
    // The three changes survive; bars not touched keep their defaults.
    EXPECT_TRUE(again.ToolBar(kBarRotate)->isHidden());
    EXPECT_FALSE(again.ToolBar(kBarBasic)->isHidden());
    EXPECT_FALSE(again.Dock(kBarHistogram)->isHidden());
    EXPECT_TRUE(again.Dock(kBarInfo)->isHidden());
    EXPECT_TRUE(again.statusBar()->isHidden());
}

TEST_F(MainFrameTest, LayoutNamingAnUnknownBarIsRejected)
{
    QByteArray state;
    {
        CMainFrame frame;
        frame.RestoreBarLayout();
        frame.ToolBar(kBarRotate)->hide();
        // The state is taken straight from QMainWindow with version 1, to be wrapped in hand-made
        // bytes below.
        state = frame.saveState(1);
    }
    // The same layout, as a version with one more toolbar would save it.
    QByteArray bytes;
    // Writes bytes in the stored layout's shape whose bar list includes 32899, an id for which
    // this frame has no bar.
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << quint32(0x56584252) << qint32(1) << QList<qint32>{kBarBasic, kBarRotate, 32899} << true << state;
    ASSERT_TRUE(SetProfileBytes("Bars", bytes));
    CMainFrame frame;
    // The restore rejects the whole record, so the rotate bar hidden before saving is visible
    // again under the default layout.
    frame.RestoreBarLayout();
    EXPECT_FALSE(frame.ToolBar(kBarRotate)->isHidden());

    // Damaged bytes give the default layout too.
    ASSERT_TRUE(SetProfileBytes("Bars", QByteArray("\x01\x02garbage", 9)));
    CMainFrame damaged;
    // Hidden first so that only a restore falling back to the default can make it visible.
    damaged.ToolBar(kBarRotate)->hide();
    damaged.RestoreBarLayout();
    EXPECT_FALSE(damaged.ToolBar(kBarRotate)->isHidden());
}

TEST_F(MainFrameTest, ClosingAsksEachChildOnceAndSavesPathAndFile)
{
    const QString pics = dir_.filePath("pics");
    ASSERT_TRUE(QDir().mkpath(pics));
    CMainFrame frame;
    CChildFrame* first = frame.NewWindow();
    CChildFrame* second = frame.NewWindow();
    // The first child shows a folder with no file selected, the second a file in the pics folder.
    first->NavigateTo(dir_.path(), QString());
    second->NavigateTo(pics, QStringLiteral("b.ico"));
    std::map<CChildFrame*, int> asked;
    // The question hook counts calls per child and answers yes, letting the close go through.
    frame.SetSaveQuestion([&asked](CChildFrame* child) {
        ++asked[child];
        return true;
    });
    // The second window is active, and its folder and file are the ones expected in the settings.
    ASSERT_EQ(frame.ActiveChild(), second);
    EXPECT_TRUE(frame.close());
    // Each child is asked exactly once, whichever window is active.
    EXPECT_EQ(asked[first], 1);
    EXPECT_EQ(asked[second], 1);
    std::string path, file;
    EXPECT_TRUE(GetSettingString(kSectionDisplay, "Path", path));
    EXPECT_TRUE(GetSettingString(kSectionDisplay, "PathFile", file));
    // Path and PathFile come from the active child: the pics folder and b.ico.
    EXPECT_EQ(QString::fromStdString(path), pics);
    EXPECT_EQ(file, "b.ico");
    QByteArray bars;
    EXPECT_TRUE(GetProfileBytes("Bars", bars));
    // Starts at a value the read will overwrite; only the read's success is checked, showing the
    // toolbar position was written on close.
    uint32_t left = 0xFFFFFFFF;
    EXPECT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.l", left));
}

TEST_F(MainFrameTest, CancelledQuestionKeepsTheWindowAndWritesNothing)
{
    CMainFrame frame;
    frame.NewWindow()->NavigateTo(dir_.path(), QStringLiteral("a.ico"));
    frame.NewWindow()->NavigateTo(dir_.path(), QStringLiteral("b.ico"));
    int asked = 0;
    // The pre-increment makes the first answer 1 < 1, false, so the very first child asked
    // cancels.
    frame.SetSaveQuestion([&asked](CChildFrame*) { return ++asked < 1; });
    EXPECT_FALSE(frame.close());
    // The first cancel ends the round: nobody else is asked.
    EXPECT_EQ(asked, 1);
    std::string file;
    // A cancelled close writes neither the path settings nor the bar layout.
    EXPECT_FALSE(GetSettingString(kSectionDisplay, "PathFile", file));
    QByteArray bars;
    EXPECT_FALSE(GetProfileBytes("Bars", bars));
}

TEST_F(MainFrameTest, OpenPathShowsFoldersAndFiles)
{
    const QString pics = dir_.filePath("pics");
    ASSERT_TRUE(QDir().mkpath(pics));
    QFile file(pics + QStringLiteral("/a.ico"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    CMainFrame frame;
    // A path that does not exist returns 2 and opens no window.
    EXPECT_EQ(frame.OpenPath(pics + QStringLiteral("/missing.ico")), 2);
    EXPECT_EQ(frame.ActiveChild(), nullptr);
    // An existing file with no child window open opens one first.
    EXPECT_EQ(frame.OpenPath(pics + QStringLiteral("/a.ico")), 1);
    ASSERT_NE(frame.ActiveChild(), nullptr);
    EXPECT_EQ(frame.ActiveChild()->CurrentFolder(), pics);
    EXPECT_EQ(frame.ActiveChild()->CurrentFileName(), QStringLiteral("a.ico"));
    // A folder reuses the active child instead of opening a second window.
    EXPECT_EQ(frame.OpenPath(dir_.path()), 1);
    EXPECT_EQ(frame.Children().size(), 1);
    EXPECT_EQ(frame.ActiveChild()->CurrentFolder(), dir_.path());
}

TEST(OpenPathTest, FolderAndFileOfAPath)
{
    // Each case gives the path, whether it names a folder, and the expected split.
    struct Case {
        const char* path;
        bool isFolder;
        const char* folder;
        const char* file;
    };
    const Case cases[] = {
        {"/x.ico", false, "/", "x.ico"},
        {"/home/u/pics/a.ico", false, "/home/u/pics", "a.ico"},
        {"/home/u/pics", true, "/home/u/pics", ""},
        {"/", true, "/", ""},
    };
    for (const Case& c : cases) {
        QString folder, file;
        SplitOpenPath(QString::fromUtf8(c.path), c.isFolder, folder, file);
        EXPECT_EQ(folder, QString::fromUtf8(c.folder)) << c.path;
        EXPECT_EQ(file, QString::fromUtf8(c.file)) << c.path;
    }
}

} // namespace
} // namespace vex
