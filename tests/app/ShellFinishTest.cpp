// The main window as a new user meets it: the title from the start, the
// Window menu and the size of a restored window, the help window with the
// manual behind the help and web-page commands, and the command line of the
// real program.

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QTextBrowser>

#include "EditorTestSupport.h"
#include "platform/Settings.h"
#include "window/ChildFrame.h"
#include "resources/Commands.h"
#include "shell/AboutBox.h"
#include "shell/HelpWindow.h"
#include "shell/MainFrame.h"
#include "shell/StaticLink.h"
#include "shell/VexmiraApp.h"

namespace vex {
namespace {

class ShellFinishTest : public test::AppTest {
protected:
    // Starts the application shown (maximised, as the program does).
    bool Start(CVexmiraApp& app, const QStringList& args)
    {
        app.SetShowWindow(true);
        return app.InitInstance(args, dir_.path());
    }
    QString MakeFolder(const char* name)
    {
        const QString path = Path(name);
        EXPECT_TRUE(QDir().mkpath(path));
        return path;
    }
    static QMenu* MenuTitled(CMainFrame& frame, const char* title)
    {
        for (QAction* action : frame.menuBar()->actions())
            if (action->menu() && action->text() == QLatin1String(title)) return action->menu();
        return nullptr;
    }
};

// The title names the picture, or the folder when it shows none, from the
// start: never the caption of an empty editor until a tile is clicked.
TEST_F(ShellFinishTest, TitleNamesTheFileOrFolderFromTheStart)
{
    MakeFolder("pics");
    const QString icon = WriteIcon("pics/a.ico", 2);
    const QString empty = MakeFolder("empty");
    struct Case {
        const char* what;
        QStringList args;
        const char* savedFile; // "Path" and "PathFile" of the last session
        QString want;
    };
    const Case cases[] = {
        {"a restart on the last file", {}, "a.ico", QStringLiteral("Vexmira - [%1]").arg(icon)},
        {"a file on the command line", {icon}, "", QStringLiteral("Vexmira - [%1]").arg(icon)},
        {"a folder without pictures", {empty}, "", QStringLiteral("Vexmira - [%1]").arg(empty)},
    };
    for (const Case& c : cases) {
        SetSettingString(kSectionDisplay, "Path", Path("pics").toStdString());
        SetSettingString(kSectionDisplay, "PathFile", c.savedFile);
        CVexmiraApp app;
        ASSERT_TRUE(Start(app, c.args)) << c.what;
        CMainFrame* frame = app.MainFrame();
        EXPECT_EQ(frame->windowTitle(), c.want) << c.what;
        // Still so once the list has shown its tiles and the area has
        // settled its maximised window.
        QTest::qWait(300);
        EXPECT_EQ(frame->windowTitle(), c.want) << c.what << ": have " << frame->windowTitle().toStdString();
    }
}

// Restored from the maximised start, a window gets a usable size and the
// title drops the brackets; maximised again, they come back.
TEST_F(ShellFinishTest, RestoredWindowIsUsableAndTitled)
{
    MakeFolder("pics");
    const QString icon = WriteIcon("pics/a.ico", 1);
    CVexmiraApp app;
    ASSERT_TRUE(Start(app, {icon}));
    CMainFrame* frame = app.MainFrame();
    QMdiSubWindow* sub = frame->MdiArea()->currentSubWindow();
    ASSERT_NE(sub, nullptr);
    ASSERT_TRUE(sub->isMaximized());
    sub->showNormal();
    QTest::qWait(50);
    const QSize area = frame->MdiArea()->viewport()->size();
    EXPECT_GE(sub->width(), std::min(480, area.width())) << "have " << sub->width() << " of " << area.width();
    EXPECT_GE(sub->height(), std::min(360, area.height())) << "have " << sub->height() << " of " << area.height();
    EXPECT_TRUE(frame->MdiArea()->viewport()->rect().contains(sub->geometry()));
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vexmira - %1").arg(icon));
    sub->showMaximized();
    QTest::qWait(50);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Vexmira - [%1]").arg(icon));
}

// The main window's size, place and maximised state come back at the next
// start while "Save position" is ticked; without it the window starts
// maximised.
TEST_F(ShellFinishTest, WindowPlacementIsRestoredAsTheOptionSays)
{
    const QString pics = MakeFolder("pics");
    const struct {
        const char* what;
        bool option;
        bool maximised;
    } cases[] = {
        {"a normal window with the option", true, false},
        {"a maximised window with the option", true, true},
        {"a normal window without the option", false, false},
    };
    const QRect placed(60, 40, 1100, 850);
    for (const auto& c : cases) {
        const uint32_t style = GetDisplayStyle();
        SetDisplayStyle(c.option ? style | kStyleSavePosition : style & ~kStyleSavePosition);
        SetProfileBytes("Placement", QByteArray());
        {
            CVexmiraApp app;
            ASSERT_TRUE(Start(app, {pics})) << c.what;
            CMainFrame* frame = app.MainFrame();
            EXPECT_TRUE(frame->isMaximized()) << c.what << ": nothing stored yet, so the first start is maximised";
            frame->showNormal();
            frame->setGeometry(placed);
            if (c.maximised) frame->showMaximized();
            QTest::qWait(50);
            ASSERT_TRUE(frame->SaveStateForClose()) << c.what;
        }
        CVexmiraApp again;
        ASSERT_TRUE(Start(again, {pics})) << c.what;
        CMainFrame* frame = again.MainFrame();
        QTest::qWait(50);
        if (!c.option) {
            EXPECT_TRUE(frame->isMaximized()) << c.what;
            continue;
        }
        EXPECT_EQ(frame->isMaximized(), c.maximised) << c.what;
        // The offscreen platform keeps no normal size behind a maximised
        // window, so the size is compared for the normal one.
        if (c.maximised) continue;
        const QRect normal = frame->geometry();
        EXPECT_EQ(normal, placed) << c.what << ": have " << normal.x() << ", " << normal.y() << " " << normal.width()
                                  << " x " << normal.height();
    }
}

// The Window menu lists every window (the active one ticked) below New
// Window, Cascade, Tile and Arrange Icons; choosing one activates it.
TEST_F(ShellFinishTest, WindowMenuListsAndArrangesTheWindows)
{
    const QString first = MakeFolder("one");
    const QString second = MakeFolder("two");
    CMainFrame frame;
    frame.resize(1000, 800);
    frame.show();
    ASSERT_EQ(frame.OpenPath(first), 1);
    frame.NewWindow(false);
    ASSERT_EQ(frame.OpenPath(second), 1);
    QMenu* menu = MenuTitled(frame, "&Window");
    ASSERT_NE(menu, nullptr);
    emit menu->aboutToShow();
    QStringList texts;
    for (QAction* action : menu->actions()) texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, (QStringList{"&New Window", "&Cascade", "&Tile", "&Arrange Icons", "-", "&1 " + first,
                                  "&2 " + second}));
    const QList<QAction*> items = frame.WindowListActions();
    ASSERT_EQ(items.size(), 2);
    EXPECT_FALSE(items[0]->isChecked());
    EXPECT_TRUE(items[1]->isChecked());
    items[0]->trigger();
    EXPECT_EQ(frame.ActiveChild()->CurrentFolder(), first);
    emit menu->aboutToShow();
    ASSERT_EQ(frame.WindowListActions().size(), 2) << "the list is made anew, not added to";
    EXPECT_TRUE(frame.WindowListActions()[0]->isChecked());

    const QList<QMdiSubWindow*> subs = frame.MdiArea()->subWindowList();
    ASSERT_EQ(subs.size(), 2);
    struct Case {
        int id;
        const char* what;
    };
    for (const Case& c : {Case{kCmdWindowCascade, "cascade"}, Case{kCmdWindowTileHorz, "tile"}}) {
        ASSERT_TRUE(frame.Router().Execute(c.id)) << c.what;
        QTest::qWait(20);
        for (QMdiSubWindow* sub : subs) EXPECT_FALSE(sub->isMaximized()) << c.what;
        EXPECT_NE(subs[0]->pos(), subs[1]->pos()) << c.what;
    }
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry())) << "tiled windows do not overlap";
    ASSERT_TRUE(frame.Router().Execute(kCmdWindowCascade));
    const QSize area = frame.MdiArea()->viewport()->size();
    const QList<QMdiSubWindow*> stack = frame.MdiArea()->subWindowList(QMdiArea::StackingOrder);
    EXPECT_EQ(stack[1]->pos() - stack[0]->pos(), QPoint(24, 24));
    for (QMdiSubWindow* sub : subs) {
        EXPECT_EQ(sub->size(), area - QSize(24, 24)) << "cascaded windows use the room the steps leave";
        EXPECT_TRUE(frame.MdiArea()->viewport()->rect().contains(sub->geometry()));
    }
    for (QMdiSubWindow* sub : subs) sub->showMinimized();
    ASSERT_TRUE(frame.Router().Execute(kCmdWindowArrange));
    const int bottom = frame.MdiArea()->viewport()->height();
    EXPECT_EQ(subs[0]->geometry().bottom() + 1, bottom);
    EXPECT_EQ(subs[1]->geometry().bottom() + 1, bottom);
    EXPECT_FALSE(subs[0]->geometry().intersects(subs[1]->geometry()));
}

// Help Topics and F1 open the manual's contents in the help window; its
// links lead from page to page and back.
TEST_F(ShellFinishTest, HelpOpensTheManualAndItsLinksWork)
{
    CMainFrame frame;
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame, 60000));
    EXPECT_EQ(OpenHelpWindow(), nullptr);
    ASSERT_TRUE(frame.Router().Execute(kCmdHelpFinder));
    CHelpWindow* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    const QRect room = frame.screen()->availableGeometry();
    EXPECT_TRUE(room.contains(help->geometry())) << "the help window opens on the screen";
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("index.md"));
    EXPECT_TRUE(help->Browser()->toPlainText().startsWith(QStringLiteral("Vexmira manual")));
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Vexmira Help - Vexmira manual"));

    emit help->Browser()->anchorClicked(QUrl(QStringLiteral("browser.md")));
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("browser.md"));
    EXPECT_TRUE(help->Browser()->toPlainText().contains(QStringLiteral("cannot be moved to the trash")));
    help->Browser()->backward();
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("index.md"));

    help->close();
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame, 60000));
    help->ShowPage(QStringLiteral("desktop.md"));
    QTest::keyClick(&frame, Qt::Key_F1);
    EXPECT_TRUE(help->isVisible()) << "F1 opens the help window";
    EXPECT_EQ(help->CurrentPage(), QStringLiteral("index.md"));
}

// Every page of the manual is in the program, every link between pages
// names one of them, and each page leads back to the contents.
TEST_F(ShellFinishTest, ManualPagesLinkOnlyToPagesThatExist)
{
    const QStringList pages = QDir(QStringLiteral(":/manual")).entryList(QDir::Files);
    EXPECT_TRUE(ManualHasPage(QStringLiteral("index.md"))) << "the resource registers on first use";
    const QStringList want = {"browser.md",  "command-line.md",    "commands.md", "desktop.md", "editor.md",
                              "formats.md",  "getting-started.md", "index.md",    "support.md"};
    EXPECT_EQ(QDir(QStringLiteral(":/manual")).entryList(QDir::Files), want);
    const QRegularExpression link(QStringLiteral("\\]\\(([^)#]+)\\)"));
    for (const QString& page : want) {
        QFile file(QStringLiteral(":/manual/") + page);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
        const QString text = QString::fromUtf8(file.readAll());
        EXPECT_TRUE(text.startsWith(QStringLiteral("# "))) << page.toStdString() << " starts with its title";
        if (page != QLatin1String("index.md")) {
            EXPECT_TRUE(text.contains(QStringLiteral("](index.md)"))) << page.toStdString();
        }
        for (auto it = link.globalMatch(text); it.hasNext();) {
            const QString target = it.next().captured(1);
            EXPECT_TRUE(ManualHasPage(target)) << page.toStdString() << " links to " << target.toStdString();
        }
    }
    EXPECT_FALSE(ManualHasPage(QStringLiteral("missing.md")));
    EXPECT_FALSE(ManualHasPage(QStringLiteral("../manual/index.md")));
}

// While their addresses are the placeholders, the web-page commands and the
// about box's links open the manual's page for them, never example.org.
TEST_F(ShellFinishTest, WebPagesOpenTheManualWhileTheSiteIsAPlaceholder)
{
    CMainFrame frame;
    frame.show();
    struct Case {
        int id;
        const char* page;
    };
    const Case cases[] = {
        {kCmdWebsite, "index.md"},
        {kCmdHome, "index.md"},
        {kCmdTech, "support.md"},
        {kCmdCommunity, "support.md"},
    };
    for (const Case& c : cases) {
        if (CHelpWindow* help = OpenHelpWindow()) help->ShowPage(QStringLiteral("desktop.md"));
        ASSERT_TRUE(frame.Router().Execute(c.id)) << c.id;
        ASSERT_NE(OpenHelpWindow(), nullptr) << c.id;
        EXPECT_EQ(OpenHelpWindow()->CurrentPage(), QLatin1String(c.page)) << c.id;
    }
    const char* aboutPages[] = {"index.md", "support.md", "support.md", "support.md"};
    for (int i = 0; i < 4; ++i) {
        OpenHelpWindow()->ShowPage(QStringLiteral("desktop.md"));
        CAboutDlg about(&frame);
        ASSERT_EQ(about.Links().size(), 4);
        EXPECT_TRUE(about.Links()[i]->Follow()) << i;
        EXPECT_EQ(OpenHelpWindow()->CurrentPage(), QLatin1String(aboutPages[i])) << i;
        EXPECT_EQ(about.result(), QDialog::Accepted) << i << ": the box makes way for the manual";
    }

    struct Address {
        const char* address;
        bool placeholder;
    };
    const Address addresses[] = {
        {"https://vexmira.example.org/faq", true}, {"http://example.org/", true}, {"", true},
        {"https://vexmira.org/", false},          {"https://example.com/", false},
    };
    for (const Address& a : addresses)
        EXPECT_EQ(IsPlaceholderAddress(QLatin1String(a.address)), a.placeholder) << a.address;
}

// The real program: --help prints the usage; a path that does not exist is
// named on standard error and ends it with status 1, without a window.
TEST_F(ShellFinishTest, ProgramPrintsItsUsageAndNamesAMissingPath)
{
    struct Case {
        QStringList args;
        int exitCode;
        QString out;
        QString err;
    };
    const Case cases[] = {
        {{"--help"}, 0, "usage: vexmira [FILE_OR_FOLDER]", ""},
        {{"-h"}, 0, "usage: vexmira [FILE_OR_FOLDER]", ""},
        {{"no-such-picture.ico"}, 1, "", "vexmira: " + Path("no-such-picture.ico") + ": no such file or folder"},
        {{"/tmp/vexmira-no-such-dir/x.ico"}, 1, "", "vexmira: /tmp/vexmira-no-such-dir/x.ico: no such file or folder"},
    };
    for (const Case& c : cases) {
        QProcess program;
        program.setWorkingDirectory(dir_.path());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        program.setProcessEnvironment(env);
        program.start(QStringLiteral(VEXMIRA_PROGRAM), c.args);
        ASSERT_TRUE(program.waitForFinished(30000)) << c.args.join(' ').toStdString();
        const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
        const QString err = QString::fromLocal8Bit(program.readAllStandardError());
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), c.exitCode) << c.args.join(' ').toStdString() << ": " << err.toStdString();
        if (!c.out.isEmpty()) {
            EXPECT_TRUE(out.startsWith(c.out)) << "have " << out.toStdString();
        }
        EXPECT_EQ(err.trimmed(), c.err) << c.args.join(' ').toStdString();
    }
    EXPECT_TRUE(UsageText().contains(QStringLiteral("/Uninstal")));
    EXPECT_EQ(int(ParseCommandLine({"--help"}, "/base").kind), int(CommandLine::Kind::Help));
    EXPECT_EQ(int(ParseCommandLine({"--help", "x"}, "/base").kind), int(CommandLine::Kind::Path));
}

} // namespace
} // namespace vex
