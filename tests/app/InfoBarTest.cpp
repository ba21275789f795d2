// The General Info Bar in the main frame: the child window's View Info Bar
// command with its enable and check rules and the show-by-default bit, the
// close box, the state saved when the program closes, and the status bar's
// editor panes.

#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

#include "editor/pages/InfoPage.h"
#include "window/ChildFrame.h"
#include "editor/views/EditorStatus.h"
#include "editor/IconView.h"
#include "editor/pages/GeneralInfoBar.h"
#include "editor/pages/ToolBarSheet.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using InfoBarTest = test::AppTest;

bool ShowByDefault() { return (GetDisplayStyle() & kStyleShowToolbar) != 0; }

TEST_F(InfoBarTest, ViewInfoBarBuildsShowsAndHidesTheSheet)
{
    SetDisplayStyle(0x1F & ~kStyleShowToolbar);
    CMainFrame frame;
    CChildFrame* child = frame.NewWindow(false);
    ASSERT_NE(child, nullptr);
    CGeneralInfoBar* bar = frame.InfoBar();
    QDockWidget* dock = frame.Dock(kBarInfo);
    ASSERT_EQ(dock->widget(), bar);
    ASSERT_FALSE(bar->IsBuilt());

    // No sheet yet: the command builds it even without an image.
    CommandState state = frame.Router().Query(kCmdViewInfoBar);
    EXPECT_TRUE(state.enabled);
    EXPECT_FALSE(state.checked);
    ASSERT_TRUE(frame.Router().Execute(kCmdViewInfoBar));
    EXPECT_TRUE(bar->IsBuilt());
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(ShowByDefault());
    // With a sheet and an empty editor it waits for frames.
    EXPECT_FALSE(frame.Router().Query(kCmdViewInfoBar).enabled);

    ASSERT_TRUE(child->OpenImage(WriteIcon("one.ico", 1), 0));
    state = frame.Router().Query(kCmdViewInfoBar);
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(state.checked);
    ASSERT_TRUE(frame.Router().Execute(kCmdViewInfoBar));
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(frame.Router().Query(kCmdViewInfoBar).checked);
    EXPECT_FALSE(ShowByDefault());
    // The toolbar button is the same command.
    frame.Router().RefreshAll();
    frame.Router().Action(kCmdViewInfoBar)->trigger();
    EXPECT_FALSE(dock->isHidden());
    EXPECT_TRUE(ShowByDefault());
    frame.Router().RefreshAll();
    EXPECT_TRUE(frame.Router().Action(kCmdViewInfoBar)->isChecked());

    // The close box hides the bar and clears the bit.
    dock->close();
    EXPECT_TRUE(dock->isHidden());
    EXPECT_FALSE(ShowByDefault());
    EXPECT_FALSE(frame.Router().Query(kCmdViewInfoBar).checked);
}

TEST_F(InfoBarTest, TheCommandBuildsTheSheetForTheEditorsImage)
{
    CMainFrame frame;
    CChildFrame* child = frame.NewWindow(false);
    const QString path = WriteIcon("two.ico", 2);
    // Loaded without the browser: no sheet was built for it yet.
    ASSERT_TRUE(child->GetEditor()->SetImage(path, nullptr, 0));
    child->GetEditor()->SelectFrame(1);
    ASSERT_FALSE(frame.InfoBar()->IsBuilt());
    ASSERT_TRUE(frame.Router().Execute(kCmdViewInfoBar));
    ASSERT_TRUE(frame.InfoBar()->IsBuilt());
    EXPECT_EQ(frame.InfoBar()->Path(), std::optional<QString>(path));
    EXPECT_EQ(frame.InfoBar()->FrameIndex(), 1);
    EXPECT_EQ(frame.InfoBar()->Sheet()->InfoPage()->IndexText()->text(), QStringLiteral("1 "));
    EXPECT_EQ(frame.InfoBar()->Sheet()->InfoPage()->NameText()->text(), QStringLiteral("two.ico"));
    // The palette page's command works on an image with frames.
    EXPECT_TRUE(frame.Router().Query(kCmdEditPalette).enabled);
    // The basic toolbar carries the command's button.
    EXPECT_TRUE(frame.ToolBar(kBarBasic)->actions().contains(frame.Router().Action(kCmdViewInfoBar)));
}

TEST_F(InfoBarTest, ClosingTheProgramSavesTheSheetState)
{
    CMainFrame frame;
    CChildFrame* child = frame.NewWindow(false);
    ASSERT_TRUE(child->OpenImage(WriteIcon("one.ico", 1), 0));
    ASSERT_TRUE(frame.InfoBar()->Sheet()->ShowSlot(kSlotGif));
    frame.Dock(kBarInfo)->move(123, 45);
    ASSERT_TRUE(frame.SaveStateForClose());
    uint32_t value = 0;
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.p", value));
    EXPECT_EQ(value, uint32_t(kSlotGif));
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.l", value));
    EXPECT_EQ(value, 123u);
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.t", value));
    EXPECT_EQ(value, 45u);
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "cur.edit.color", value));
    EXPECT_EQ(value, 0x00C88032u);
}

TEST_F(InfoBarTest, StatusBarSaysWhatTheActiveEditorShows)
{
    // The zoom the user kept, so the small icon is not fitted to the editor.
    SetSettingInt(kSectionDisplay, "Zoom", 100);
    SetZoomKept(true);
    CMainFrame frame;
    frame.resize(900, 700);
    frame.show();
    CChildFrame* child = frame.NewWindow(false);
    ASSERT_TRUE(child->OpenImage(WriteIcon("one.ico", 1), 0));
    QApplication::processEvents();
    auto pane = [&frame](const char* name) {
        QLabel* label = frame.statusBar()->findChild<QLabel*>(QLatin1String(name));
        return label ? label->text() : QStringLiteral("<no pane>");
    };
    const uint32_t shown = child->GetEditor()->GetImage().GetFrame(0)->AlphaIsValid() ? 32 : 24;
    EXPECT_EQ(pane("zoom"), QStringLiteral("Zoom 100%"));
    EXPECT_EQ(pane("frame"), QStringLiteral("16 x 16, %1 bpp").arg(shown));
    EXPECT_EQ(pane("position"), QString());

    QWidget* canvas = child->GetEditor()->viewport();
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 2), canvas->mapToGlobal(QPointF(3, 2)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    EXPECT_EQ(pane("position"), QStringLiteral("3, 2"));
    EXPECT_TRUE(pane("colour").startsWith(QStringLiteral("RGB"))) << pane("colour").toStdString();

    child->GetEditor()->ZoomIn();
    QApplication::processEvents();
    EXPECT_EQ(pane("zoom"), QStringLiteral("Zoom 150%"));
    // The CAP, NUM and SCRL indicators stay after the editor's panes.
    QStringList texts;
    for (QLabel* label : frame.statusBar()->findChildren<QLabel*>()) texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("NUM")));
}

} // namespace
} // namespace vex
