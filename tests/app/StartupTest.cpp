// Start-up: the uninstall switch, paths from the command line made absolute,
// a missing path ending the program, and the folder and file of the last
// session coming back.

#include <QDir>
#include <QDockWidget>
#include <QFile>

#include "AppTestSupport.h"
#include "browser/ShellTreeView.h"
#include "window/ChildFrame.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "shell/VexmiraApp.h"

namespace vex {
namespace {

using Kind = CommandLine::Kind;

// The base folder "/base/dir" is fixed, so each expected path can be traced by hand. The switch is
// matched whole and without regard to case. Any other argument becomes an absolute, cleaned path:
// "pics/a.ico" gives "/base/dir/pics/a.ico", "../a.ico" gives "/base/a.ico", "./" gives
// "/base/dir" with no trailing slash, and "/tmp//y/../x" gives "/tmp/x".
TEST(CommandLineTest, OnlyTheExactSwitchIsASwitch)
{
    struct Case {
        QStringList args;
        Kind kind;
        const char* path;
    };
    // An empty expected path means the kind carries none. A second argument turns even the exact
    // switch into a path, as the "/Uninstal", "x" case shows.
    const Case cases[] = {
        {{}, Kind::None, ""},
        {{"/Uninstal"}, Kind::Uninstall, ""},
        {{"/uninstal"}, Kind::Uninstall, ""},
        {{"/UNINSTAL"}, Kind::Uninstall, ""},
        // One letter more is not the switch: a path, like every other
        // argument that starts with "/".
        {{"/Uninstall"}, Kind::Path, "/Uninstall"},
        {{"/tmp/x"}, Kind::Path, "/tmp/x"},
        {{"/Uninstal", "x"}, Kind::Path, "/Uninstal"},
        {{"pics/a.ico"}, Kind::Path, "/base/dir/pics/a.ico"},
        {{"../a.ico"}, Kind::Path, "/base/a.ico"},
        {{"./"}, Kind::Path, "/base/dir"},
        {{"/tmp//y/../x"}, Kind::Path, "/tmp/x"},
    };
    for (const Case& c : cases) {
        const CommandLine line = ParseCommandLine(c.args, QStringLiteral("/base/dir"));
        // The kinds are compared as ints so a failure prints a number that gtest can show.
        EXPECT_EQ(int(line.kind), int(c.kind)) << c.args.join(' ').toStdString();
        EXPECT_EQ(line.path, QString::fromUtf8(c.path)) << c.args.join(' ').toStdString();
    }
    // IsUninstallSwitch looks at the whole string: a leading space fails, one letter short fails,
    // and an empty string is not the switch.
    EXPECT_TRUE(IsUninstallSwitch(QStringLiteral("/uNiNsTaL")));
    EXPECT_FALSE(IsUninstallSwitch(QStringLiteral("/Uninsta")));
    EXPECT_FALSE(IsUninstallSwitch(QStringLiteral(" /Uninstal")));
    EXPECT_FALSE(IsUninstallSwitch(QString()));
}

// Start runs the full start-up sequence without showing the main window, against the fixture's
// temporary folder dir_.
class StartupTest : public test::SettingsFixture {
protected:
    // Starts the application hidden, as the program does with `args`.
    bool Start(CVexmiraApp& app, const QStringList& args, const QString& cwd = QString())
    {
        app.SetShowWindow(false);
        // An empty cwd stands for the temporary folder, so relative arguments resolve inside it.
        return app.InitInstance(args, cwd.isEmpty() ? dir_.path() : cwd);
    }
    QString MakeFile(const QString& relative)
    {
        const QString path = dir_.filePath(relative);
        // QFile::open does not create missing folders, so the parents are made first for nested
        // names such as "pics/a.ico".
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        return path;
    }
};

// The uninstall switch, in either case, makes InitInstance return false and creates no main frame.
TEST_F(StartupTest, UninstallSwitchCreatesNoWindow)
{
    for (const char* sw : {"/Uninstal", "/uninstal"}) {
        CVexmiraApp app;
        EXPECT_FALSE(Start(app, {QString::fromUtf8(sw)})) << sw;
        EXPECT_EQ(app.MainFrame(), nullptr) << sw;
    }
}

TEST_F(StartupTest, MissingPathEndsTheProgram)
{
    // "/Uninstall" is one letter past the switch, so it is read as a path. Since it does not
    // exist, it fails the start just as the missing relative and absolute paths do.
    for (const char* arg : {"/Uninstall", "no-such-file.ico", "/tmp/vexmira-no-such-dir/x"}) {
        CVexmiraApp app;
        EXPECT_FALSE(Start(app, {QString::fromUtf8(arg)})) << arg;
        EXPECT_EQ(app.MainFrame(), nullptr) << arg;
    }
}

TEST_F(StartupTest, RelativeFileIsShownInItsFolderAndSelected)
{
    MakeFile(QStringLiteral("pics/a.ico"));
    CVexmiraApp app;
    // The relative "a.ico" resolves against the working folder dir/pics, so that folder opens with
    // the file selected, and only one child window is made.
    ASSERT_TRUE(Start(app, {QStringLiteral("a.ico")}, dir_.filePath("pics")));
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->CurrentFolder(), dir_.filePath("pics"));
    EXPECT_EQ(child->CurrentFileName(), QStringLiteral("a.ico"));
    EXPECT_EQ(app.MainFrame()->Children().size(), 1);
}

TEST_F(StartupTest, FolderIsShownWithoutAFile)
{
    MakeFile(QStringLiteral("pics/a.ico"));
    CVexmiraApp app;
    // A folder argument gives a folder view with no file selected.
    ASSERT_TRUE(Start(app, {QStringLiteral("pics")}));
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->CurrentFolder(), dir_.filePath("pics"));
    EXPECT_EQ(child->CurrentFileName(), QString());
}

TEST_F(StartupTest, FolderAndFileSurviveARestart)
{
    MakeFile(QStringLiteral("pics/b.ico"));
    {
        // The inner scope ends the first instance after SaveStateForClose stores its folder and
        // file. The second start, with no arguments, reads them back.
        CVexmiraApp app;
        ASSERT_TRUE(Start(app, {dir_.filePath("pics/b.ico")}));
        ASSERT_TRUE(app.MainFrame()->SaveStateForClose());
    }
    CVexmiraApp again;
    ASSERT_TRUE(Start(again, {}));
    CChildFrame* child = again.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(child->CurrentFolder(), dir_.filePath("pics"));
    EXPECT_EQ(child->CurrentFileName(), QStringLiteral("b.ico"));
}

TEST_F(StartupTest, EmptyStoreOpensTheDocumentsOrHomeFolder)
{
    CVexmiraApp app;
    ASSERT_TRUE(Start(app, {}));
    CChildFrame* child = app.MainFrame()->ActiveChild();
    ASSERT_NE(child, nullptr);
    // With nothing stored and no argument, the child opens DefaultBrowsePath.
    EXPECT_EQ(child->CurrentFolder(), DefaultBrowsePath());
    EXPECT_EQ(child->CurrentFileName(), QString());
}

// The default folder never falls back to a drive name: without a documents
// folder it is the home folder.
TEST_F(StartupTest, DefaultFolderWithoutDocumentsIsHome)
{
    // DefaultBrowsePath and SystemTreeRoots read HOME and XDG_CONFIG_HOME, so both are saved
    // first. Results go into locals and are checked only after the environment is put back.
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QString home = dir_.filePath("home");
    ASSERT_TRUE(QDir().mkpath(home));
    qputenv("HOME", home.toUtf8());
    qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/.config")).toUtf8());
    const QString withoutDocuments = DefaultBrowsePath();
    const TreeRoots rootsWithout = SystemTreeRoots();
    // Documents is created between the two calls, so the second result shows the path is looked up
    // again on each call.
    ASSERT_TRUE(QDir().mkpath(home + QStringLiteral("/Documents")));
    const QString withDocuments = DefaultBrowsePath();
    const TreeRoots rootsWith = SystemTreeRoots();
    qputenv("HOME", oldHome);
    // A null value means the variable was unset before, so it is removed rather than set to empty.
    if (oldConfig.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
    EXPECT_EQ(withoutDocuments, home);
    EXPECT_FALSE(withoutDocuments.contains(QLatin1String("C:")));
    EXPECT_EQ(withDocuments, home + QStringLiteral("/Documents"));
    // The tree starts with the same folder the first start shows.
    ASSERT_FALSE(rootsWithout.roots.empty());
    EXPECT_EQ(rootsWithout.roots.front().path, home);
    ASSERT_FALSE(rootsWith.roots.empty());
    EXPECT_EQ(rootsWith.roots.front().path, home + QStringLiteral("/Documents"));
}

TEST_F(StartupTest, FirstStartShowsTheDefaultBarsAndNoReminder)
{
    CVexmiraApp app;
    ASSERT_TRUE(Start(app, {}));
    // On a first start the histogram dock is hidden.
    EXPECT_TRUE(app.MainFrame()->Dock(kBarHistogram)->isHidden());
    // The reminder has stored today, so it stays quiet for 30 days.
    uint32_t year = 0;
    // The check year must exist after a first start and equal the current year.
    EXPECT_TRUE(GetSettingInt(kSectionWebsite, "check.year", year));
    EXPECT_EQ(int(year), QDate::currentDate().year());
}

} // namespace
} // namespace vex
