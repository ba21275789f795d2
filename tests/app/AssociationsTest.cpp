// The desktop associations against a temporary XDG_CONFIG_HOME and
// XDG_DATA_HOME: taking types over, unticking, another program chosen in
// between and the uninstall action, each step checked with what
// `xdg-mime query default` answers in the same environment; the lines of
// mimeapps.list we do not own survive; a folder we cannot write to gives a
// clear failure and changes nothing.

#include <algorithm>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>

#include "AppTestSupport.h"
#include "shell/options/Associations.h"
#include "shell/options/MimeAppsList.h"
#include "shell/VexmiraApp.h"
#include "tests/app/TmpfsMount.h"

namespace vex {
namespace {

// The desktop entry name our takeovers write into mimeapps.list, so a type is ours exactly when
// `xdg-mime query default` answers this name; kOursName is the same name for comparison with the
// std::string those queries return.
const QString kOurs = QStringLiteral("vexmira.desktop");
const std::string kOursName = kOurs.toStdString();

// The user's list before we touch it: a comment, openers of jpeg and gif, a
// type we never offer and another group.
const QByteArray kUserList = "# chosen by the user\n"
                             "[Default Applications]\n"
                             "image/jpeg=eog.desktop;\n"
                             "image/gif=eog.desktop;\n"
                             "text/plain=editor.desktop;\n"
                             "\n"
                             "[Added Associations]\n"
                             "image/jpeg=eog.desktop;other.desktop;\n";

// A file that cannot be opened reads as an empty array, so a missing list compares like an empty
// one instead of stopping the test.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parent folders are made first because data/applications and system/applications do not exist in
// a fresh temporary root; a failed mkpath shows up as a failed open, so its own result is not
// checked.
bool WriteAll(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// types is written as given, so it must end with a semicolon: "image/jpeg;image/png;" gives the
// line MimeType=image/jpeg;image/png;. Exec runs /bin/true, so nothing is started even if a
// desktop tool launches the entry.
QByteArray DesktopFile(const char* name, const char* types)
{
    return QByteArray("[Desktop Entry]\nType=Application\nName=") + name + "\nExec=/bin/true %f\nMimeType=" + types +
           "\n";
}

class AssociationsTest : public test::SettingsFixture {
protected:
    // The XDG variables are saved before they are overridden so TearDown can put them back, and
    // DefaultAssociationPlaces is read last, once the environment already names the temporary
    // folders.
    void SetUp() override
    {
        test::SettingsFixture::SetUp();
        ASSERT_TRUE(root_.isValid());
        // qgetenv gives a null array for an unset variable; TearDown relies on that to unset it
        // again rather than leave it set to an empty value.
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) saved_.push_back({name, qgetenv(name)});
        qputenv("XDG_CONFIG_HOME", Config().toLocal8Bit());
        qputenv("XDG_DATA_HOME", Data().toLocal8Bit());
        QDir().mkpath(Config());
        // Openers installed for the user, and a system-wide one that a desktop
        // falls back to when the user chose nothing.
        ASSERT_TRUE(WriteAll(Data() + "/applications/eog.desktop", DesktopFile("Eye", "image/jpeg;image/png;")));
        ASSERT_TRUE(WriteAll(Data() + "/applications/other.desktop", DesktopFile("Other", "image/jpeg;image/png;")));
        // sysviewer is installed only under System(), which XdgEnvironment hands to xdg-mime as
        // XDG_DATA_DIRS; its mimeinfo.cache names it for png and jpeg, so that is the answer
        // whenever the user's list names nothing for those types.
        ASSERT_TRUE(WriteAll(System() + "/applications/sysviewer.desktop", DesktopFile("Sys", "image/png;")));
        ASSERT_TRUE(WriteAll(System() + "/applications/mimeinfo.cache",
                             "[MIME Cache]\nimage/png=sysviewer.desktop;\nimage/jpeg=sysviewer.desktop;\n"));
        // Taken from the environment set above; PlacesFollowTheEnvironment checks that these
        // places match the temporary folders.
        places_ = DefaultAssociationPlaces();
    }
    void TearDown() override
    {
        for (const auto& [name, value] : saved_) {
            if (value.isNull()) qunsetenv(name);
            else qputenv(name, value);
        }
        test::SettingsFixture::TearDown();
    }

    QString Config() const { return root_.filePath("config"); }
    QString Data() const { return root_.filePath("data"); }
    QString System() const { return root_.filePath("system"); }
    QString ListFile() const { return Config() + "/mimeapps.list"; }
    QString EntryFile() const { return Data() + "/applications/vexmira.desktop"; }

    // The session variables by which xdg-mime could tell a particular desktop are removed and
    // XDG_CURRENT_DESKTOP names no known desktop, so the answer comes from the plain mimeapps.list
    // lookup. XDG_CONFIG_DIRS names a folder that is never created, so no system-wide list from
    // the host machine takes part.
    QProcessEnvironment XdgEnvironment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID",
                                 "MATE_DESKTOP_SESSION_ID", "DESKTOP_SESSION", "XDG_RUNTIME_DIR"})
            env.remove(QString::fromLatin1(name));
        env.insert("XDG_CURRENT_DESKTOP", "X-Generic");
        env.insert("XDG_CONFIG_HOME", Config());
        env.insert("XDG_DATA_HOME", Data());
        env.insert("XDG_CONFIG_DIRS", root_.filePath("system-config"));
        env.insert("XDG_DATA_DIRS", System());
        return env;
    }

    // xdg-mime with our environment; nothing when it cannot run.
    std::optional<QString> XdgMime(const QStringList& args) const
    {
        // findExecutable searches PATH and gives an empty string when xdg-mime is absent, which
        // the tests turn into a skip.
        const QString program = QStandardPaths::findExecutable("xdg-mime");
        if (program.isEmpty()) return std::nullopt;
        QProcess p;
        p.setProcessEnvironment(XdgEnvironment());
        p.start(program, args);
        // Only a timeout after 30 seconds or a crash counts as failure; the exit code is not
        // looked at. The output is trimmed, so "eog.desktop\n" comes back as "eog.desktop".
        if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit) return std::nullopt;
        return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
    }
    std::string QueryDefault(const QString& mimeType) const
    {
        // A failure becomes a marker string rather than an empty optional, so a failing EXPECT_EQ
        // prints something readable.
        return XdgMime({"query", "default", mimeType}).value_or(QStringLiteral("(xdg-mime failed)")).toStdString();
    }
    // The user picks another program the way desktop tools write it.
    void Choose(const QString& entry, const QString& mimeType) const
    {
        // `xdg-mime default` edits the mimeapps.list under Config(), the same file
        // ApplyAssociations works on, as another desktop tool would.
        ASSERT_TRUE(XdgMime({"default", entry, mimeType}).has_value());
    }

    std::string Backup(const char* ext) const
    {
        // Stays "(none)" when nothing is stored for the extension, which the png expectation after
        // the first takeover relies on. Keys carry the leading dot, for example ".jpg".
        std::string value = "(none)";
        GetSettingString(kSectionAssociations, ext, value);
        return value;
    }
    // Rows are keyed by extension without a dot; an extension with no row fails the test and
    // counts as not owned.
    bool Owned(const QString& ext) const
    {
        for (const AssociationRow& row : AssociationRows(places_))
            if (row.extension == ext) return row.owned;
        ADD_FAILURE() << "no row for " << ext.toStdString();
        return false;
    }
    // The lines we never own, as they stood, in order.
    void ExpectUserLinesKept() const
    {
        const QString text = QString::fromUtf8(ReadAll(ListFile()));
        // at only moves forward, so each kept line must sit at or after the previous one and the
        // order is checked as well as presence; a missing line leaves at unchanged so the later
        // lines are still checked.
        qsizetype at = 0;
        for (const char* line : {"# chosen by the user", "[Default Applications]", "text/plain=editor.desktop;",
                                 "[Added Associations]", "image/jpeg=eog.desktop;other.desktop;"}) {
            const qsizetype found = text.indexOf(QLatin1String(line), at);
            EXPECT_GE(found, at) << "have\n" << text.toStdString() << "want the line " << line << " kept in place";
            if (found >= 0) at = found;
        }
    }

    // Holds config, data, system and the settings folder of the later tests; everything is removed
    // with it when the fixture ends.
    QTemporaryDir root_;
    std::vector<std::pair<const char*, QByteArray>> saved_;
    AssociationPlaces places_;
};

TEST_F(AssociationsTest, PlacesFollowTheEnvironment)
{
    EXPECT_EQ(places_.configHome, Config());
    EXPECT_EQ(places_.dataHome, Data());
    // program is what the desktop entry's Exec line runs, so it must name an executable file.
    EXPECT_TRUE(QFileInfo(places_.program).isExecutable());
}

TEST_F(AssociationsTest, OfferedRowsFollowTheTypeTableAndShareTypes)
{
    const std::vector<AssociationRow> rows = AssociationRows(places_);
    std::vector<std::string> exts;
    for (const AssociationRow& row : rows) exts.push_back(row.extension.toStdString());
    // Type ids 1 to 17 and their extensions in order; pgx has no type of its own.
    const std::vector<std::string> want = {"bmp", "dib", "gif", "jpg", "jpeg", "png", "ico", "cur",
                                           "tiff", "tif", "tga", "pcx", "wbmp", "emf", "wmf", "jp2",
                                           "j2k", "j2c", "jpc", "pnm", "pgm", "ppm", "ras", "ani"};
    EXPECT_EQ(exts, want);
    struct Shared {
        const char* a;
        const char* b;
        const char* type;
    };
    // Each pair shares one MIME type, which is why ticking one extension takes the type for both.
    for (const Shared& s : {Shared{"jpg", "jpeg", "image/jpeg"}, Shared{"tif", "tiff", "image/tiff"},
                            Shared{"bmp", "dib", "image/bmp"}, Shared{"j2k", "jpc", "image/x-jp2-codestream"}}) {
        EXPECT_EQ(MimeTypeOfExtension(s.a), QString::fromLatin1(s.type)) << s.a;
        EXPECT_EQ(MimeTypeOfExtension(s.b), QString::fromLatin1(s.type)) << s.b;
    }
    // pgx is offered as an extension but maps to no type; the lookup ignores case, so "ICO" finds
    // the icon type.
    EXPECT_TRUE(MimeTypeOfExtension("pgx").isEmpty());
    EXPECT_EQ(MimeTypeOfExtension("ICO"), "image/vnd.microsoft.icon");
}

TEST_F(AssociationsTest, TakeOverUntickAnotherProgramAndUninstall)
{
    ASSERT_TRUE(WriteAll(ListFile(), kUserList));
    // The list is written before the skip check, and the two baselines show jpeg's opener coming
    // from the user's list and png's from the system cache.
    if (!XdgMime({"--version"})) GTEST_SKIP() << "xdg-mime is not installed";
    ASSERT_EQ(QueryDefault("image/jpeg"), "eog.desktop");
    ASSERT_EQ(QueryDefault("image/png"), "sysviewer.desktop");

    // Ticking one row of a type takes the whole type; the previous opener is
    // kept under every extension of the type.
    AssociationResult r = ApplyAssociations(places_, {{"jpg", true}, {"png", true}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_TRUE(r.changed);
    EXPECT_EQ(QueryDefault("image/jpeg"), kOursName);
    EXPECT_EQ(QueryDefault("image/png"), kOursName);
    EXPECT_EQ(Backup(".jpg"), "eog.desktop;");
    EXPECT_EQ(Backup(".jpeg"), "eog.desktop;");
    // png's only opener came from the system cache and not from the user's list, so no backup is
    // recorded for it.
    EXPECT_EQ(Backup(".png"), "(none)") << "png had no opener of the user's own";
    EXPECT_TRUE(Owned("jpeg"));
    EXPECT_FALSE(Owned("gif"));
    const QString entry = QString::fromUtf8(ReadAll(EntryFile()));
    // The newlines on both sides make this match one whole line: the program path unquoted,
    // followed by %f.
    EXPECT_TRUE(entry.contains("\nExec=" + places_.program + " %f\n")) << entry.toStdString();
    EXPECT_TRUE(entry.contains("image/jpeg;")) << entry.toStdString();
    // The entry lists every offered type, including ani's animated-cursor type, not only the ones
    // ticked here.
    EXPECT_TRUE(entry.contains("application/x-navi-animation;")) << entry.toStdString();
    ExpectUserLinesKept();

    // Unticking one row of jpeg gives the type back to its previous opener;
    // png had none, so our line goes and the system's opener shows again.
    r = ApplyAssociations(places_, {{"jpeg", false}, {"jpg", true}, {"png", false}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QueryDefault("image/jpeg"), "eog.desktop");
    EXPECT_EQ(QueryDefault("image/png"), "sysviewer.desktop");
    // With no backup, the png line is removed entirely rather than left with an empty value, which
    // is what lets the system cache answer again.
    EXPECT_FALSE(ReadAll(ListFile()).contains("image/png=")) << ReadAll(ListFile()).toStdString();
    EXPECT_EQ(Backup(".jpg"), "eog.desktop;") << "the backup stays for the next time";
    ExpectUserLinesKept();

    // Three types ours; then the user gives jpeg to another program.
    ASSERT_TRUE(ApplyAssociations(places_, {{"jpg", true}, {"png", true}, {"gif", true}}).ok);
    EXPECT_EQ(QueryDefault("image/gif"), kOursName);
    EXPECT_EQ(Backup(".gif"), "eog.desktop;");
    Choose("other.desktop", "image/jpeg");
    EXPECT_EQ(QueryDefault("image/jpeg"), "other.desktop");
    // Ownership is read from the list as it stands, so a choice made by another program turns
    // jpg's row off even though settings still hold a backup for it.
    EXPECT_FALSE(Owned("jpg"));
    EXPECT_TRUE(Owned("png"));

    // Uninstall: jpeg keeps the user's later choice although it has a
    // backup, gif goes back to its backup, png without one loses our line.
    r = RestoreAssociations(places_);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(QueryDefault("image/jpeg"), "other.desktop");
    EXPECT_EQ(QueryDefault("image/gif"), "eog.desktop");
    EXPECT_EQ(QueryDefault("image/png"), "sysviewer.desktop");
    EXPECT_FALSE(ReadAll(ListFile()).contains(kOurs.toUtf8())) << ReadAll(ListFile()).toStdString();
    ExpectUserLinesKept();
    // After the restore, no row may still count as ours.
    for (const AssociationRow& row : AssociationRows(places_))
        EXPECT_FALSE(row.owned) << row.extension.toStdString();
}

TEST_F(AssociationsTest, UninstallSwitchGivesTypesBackWithoutAWindow)
{
    ASSERT_TRUE(WriteAll(ListFile(), kUserList));
    ASSERT_TRUE(ApplyAssociations(places_, {{"gif", true}, {"png", true}}).ok);
    ASSERT_TRUE(Owned("gif"));
    CVexmiraApp app;
    app.SetShowWindow(false);
    // The /uninstal switch does its work during InitInstance, which returns false without creating
    // a main frame, so no window appears.
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/uninstal")}, QDir::tempPath()));
    EXPECT_EQ(app.MainFrame(), nullptr);
    EXPECT_FALSE(Owned("gif"));
    EXPECT_FALSE(Owned("png"));
    // gif's line is written back with its backup's exact value.
    EXPECT_TRUE(ReadAll(ListFile()).contains("image/gif=eog.desktop;\n")) << ReadAll(ListFile()).toStdString();
}

// A type goes under every name a desktop may look it up by: ticking ico
// takes image/x-icon as well as image/vnd.microsoft.icon; the list shows the
// opener each type had; /Uninstal gives every name back and, with nothing
// naming us any more, removes our desktop entry, so xdg-mime no longer falls
// back to it.
TEST_F(AssociationsTest, AliasesAreTakenShownAndGivenBackByUninstal)
{
    ASSERT_TRUE(WriteAll(ListFile(), "[Default Applications]\nimage/x-icon=other.desktop;\n"));
    if (!XdgMime({"--version"})) GTEST_SKIP() << "xdg-mime is not installed";
    // The places are pointed at the same system folders that XdgEnvironment gives xdg-mime, so the
    // rows read the same system cache that xdg-mime answers from.
    places_.configDirs = {root_.filePath("system-config")};
    places_.dataDirs = {System()};
    ASSERT_EQ(QueryDefault("image/x-icon"), "other.desktop");
    ASSERT_EQ(QueryDefault("image/png"), "sysviewer.desktop");

    // Returns the opener a row shows as the one before us, or "(no row)" when the extension is not
    // offered.
    const auto original = [this](const char* ext) {
        for (const AssociationRow& row : AssociationRows(places_))
            if (row.extension == QLatin1String(ext)) return row.original.toStdString();
        return std::string("(no row)");
    };
    // Before any tick: the user's opener under the alias, the system's from
    // its cache, none for a type nobody opens.
    EXPECT_EQ(original("ico"), "other.desktop;");
    EXPECT_EQ(original("png"), "sysviewer.desktop;");
    EXPECT_EQ(original("cur"), "");

    AssociationResult r = ApplyAssociations(places_, {{"ico", true}, {"cur", true}});
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    // Ticking ico takes both of its type names, and ticking cur takes image/x-win-bitmap.
    for (const char* type : {"image/x-icon", "image/vnd.microsoft.icon", "image/x-win-bitmap"})
        EXPECT_EQ(QueryDefault(QString::fromLatin1(type)), kOursName) << type;
    EXPECT_EQ(Backup(".ico"), "other.desktop;");
    EXPECT_EQ(original("ico"), "other.desktop;") << "the opener before us stays shown";
    EXPECT_TRUE(Owned("ico"));
    EXPECT_TRUE(QString::fromUtf8(ReadAll(EntryFile())).contains(QLatin1String("image/x-icon;")));

    CVexmiraApp app;
    app.SetShowWindow(false);
    EXPECT_FALSE(app.InitInstance({QStringLiteral("/Uninstal")}, QDir::tempPath()));
    EXPECT_EQ(QueryDefault("image/x-icon"), "other.desktop");
    EXPECT_EQ(QueryDefault("image/vnd.microsoft.icon"), "other.desktop");
    // image/x-win-bitmap had no opener before, so all that is checked is that it no longer answers
    // with our entry.
    EXPECT_NE(QueryDefault("image/x-win-bitmap"), kOursName);
    EXPECT_FALSE(ReadAll(ListFile()).contains(kOurs.toUtf8())) << ReadAll(ListFile()).toStdString();
    EXPECT_FALSE(QFileInfo::exists(EntryFile())) << "our desktop entry stays with nothing naming it";
}

// While another type still names us, the uninstall keeps our entry: only a
// type the user gave to another program stays with it, and that is not ours.
TEST_F(AssociationsTest, UninstalKeepsTheEntryWhileTheListNamesIt)
{
    ASSERT_TRUE(WriteAll(ListFile(), kUserList));
    ASSERT_TRUE(ApplyAssociations(places_, {{"gif", true}}).ok);
    ASSERT_TRUE(QFileInfo::exists(EntryFile()));
    // The user lists us as a second choice somewhere we never wrote.
    QByteArray text = ReadAll(ListFile());
    // The user's text/plain line now names us as a second choice, on a line we never wrote.
    text.replace("text/plain=editor.desktop;", "text/plain=editor.desktop;vexmira.desktop;");
    ASSERT_TRUE(WriteAll(ListFile(), text));
    ASSERT_TRUE(RestoreAssociations(places_).ok);
    EXPECT_FALSE(Owned("gif"));
    EXPECT_TRUE(QFileInfo::exists(EntryFile())) << "the list still names our entry";
}

TEST_F(AssociationsTest, NothingToChangeWritesNothing)
{
    ASSERT_TRUE(WriteAll(ListFile(), kUserList));
    // The modification time taken here is compared at the end to show that neither call rewrote
    // the file.
    const QDateTime before = QFileInfo(ListFile()).lastModified();
    // jpeg is not ours and stays unticked; gif is not mentioned at all.
    AssociationResult r = ApplyAssociations(places_, {{"jpg", false}, {"jpeg", false}});
    EXPECT_TRUE(r.ok);
    // Unticking a type that was never ours is no change, so changed stays false and nothing is
    // written.
    EXPECT_FALSE(r.changed);
    r = RestoreAssociations(places_);
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.changed);
    EXPECT_EQ(ReadAll(ListFile()), kUserList);
    EXPECT_EQ(QFileInfo(ListFile()).lastModified(), before);
    EXPECT_FALSE(QFileInfo::exists(EntryFile()));
}

TEST_F(AssociationsTest, UnwritableFoldersFailClearlyAndChangeNothing)
{
    struct Case {
        const char* name;
        bool configReadOnly; // else the data folder is
        const char* wantInError;
    };
    // Each case makes one folder read-only: config holds mimeapps.list and data/applications holds
    // our entry, and the expected error names the file that could not be written.
    for (const Case& c : {Case{"config", true, "mimeapps.list"}, Case{"data", false, "vexmira.desktop"}}) {
        SCOPED_TRACE(c.name);
        const QString folder = c.configReadOnly ? Config() : Data() + "/applications";
        // A small tmpfs is mounted over the folder so it can later be remounted read-only; when
        // mounting is not allowed, the test is skipped.
        test::TmpfsMount mount(folder, "size=64k");
        if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
        ASSERT_TRUE(WriteAll(ListFile(), kUserList));
        // A backup is stored before the attempt, so it can be checked that the failed takeover
        // puts this old value back.
        ASSERT_TRUE(SetSettingString(kSectionAssociations, ".jpg", "old.desktop;"));
        ASSERT_TRUE(mount.ReadOnly()) << "cannot remount the tmpfs read-only";

        const AssociationResult r = ApplyAssociations(places_, {{"jpg", true}, {"png", true}});
        EXPECT_FALSE(r.ok);
        EXPECT_TRUE(r.error.contains(QLatin1String(c.wantInError))) << "have " << r.error.toStdString();
        EXPECT_EQ(ReadAll(ListFile()), kUserList);
        EXPECT_EQ(Backup(".jpg"), "old.desktop;") << "the backup is put back";
        EXPECT_EQ(Backup(".jpeg"), "(none)");
        // With the config folder read-only, the entry must not exist either, which shows the list
        // is checked as writable before the entry is written.
        if (c.configReadOnly) {
            EXPECT_FALSE(QFileInfo::exists(EntryFile())) << "nothing written before the list was known writable";
        }
        EXPECT_FALSE(Owned("jpg"));
    }
}

TEST_F(AssociationsTest, BackupThatCannotBeRecordedTakesNothingOver)
{
    ASSERT_TRUE(WriteAll(ListFile(), kUserList));
    const QString settingsFolder = root_.filePath("settings");
    // The settings file goes on a tmpfs that becomes read-only, so a backup cannot be stored; the
    // list must then stay exactly as the user left it.
    test::TmpfsMount mount(settingsFolder, "size=64k");
    if (!mount.Mounted()) GTEST_SKIP() << mount.Error();
    SetSettingsFile(settingsFolder + "/Vexmira.ini");
    ASSERT_TRUE(mount.ReadOnly());

    const AssociationResult r = ApplyAssociations(places_, {{"jpg", true}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("could not be recorded"))) << "have " << r.error.toStdString();
    EXPECT_EQ(ReadAll(ListFile()), kUserList);
    EXPECT_FALSE(Owned("jpg"));
}

TEST_F(AssociationsTest, ListEditsTouchOnlyTheirOwnLines)
{
    struct Case {
        const char* name;
        const char* before;
        bool set; // else our entry is removed
        const char* after;
    };
    // Example: for "ours removed from a list", the CRLF line "image/png =
    // vexmira.desktop;a.desktop;" is rewritten as "image/png=a.desktop;" with a plain newline,
    // while the untouched group header keeps its CRLF. A new line goes after the group's last key
    // line, before the blank line that separates it from [X].
    const Case cases[] = {
        {"no file", "", true, "[Default Applications]\nimage/png=vexmira.desktop;\n"},
        {"no default group", "[Added Associations]\nimage/png=a.desktop;\n", true,
         "[Added Associations]\nimage/png=a.desktop;\n\n[Default Applications]\nimage/png=vexmira.desktop;\n"},
        {"added after the group's last line", "[Default Applications]\nimage/gif=a.desktop\n\n[X]\nk=v\n", true,
         "[Default Applications]\nimage/gif=a.desktop\nimage/png=vexmira.desktop;\n\n[X]\nk=v\n"},
        {"first line rewritten", "[Default Applications]\nimage/png=a.desktop\nimage/png=b.desktop\n", true,
         "[Default Applications]\nimage/png=vexmira.desktop;\nimage/png=b.desktop\n"},
        {"ours removed from a list", "[Default Applications]\r\nimage/png = vexmira.desktop;a.desktop;\r\n", false,
         "[Default Applications]\r\nimage/png=a.desktop;\n"},
        {"a line of ours alone goes", "#c\n[Default Applications]\nimage/png=vexmira.desktop;\nimage/gif=g;\n", false,
         "#c\n[Default Applications]\nimage/gif=g;\n"},
        {"other groups untouched", "[Added Associations]\nimage/png=vexmira.desktop;\n", false,
         "[Added Associations]\nimage/png=vexmira.desktop;\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = root_.filePath("edit.list");
        // The old file is removed first, so the "no file" case, which has an empty before, really
        // starts with no file.
        QFile::remove(path);
        if (*c.before) {
            ASSERT_TRUE(WriteAll(path, c.before));
        }
        QString error;
        std::optional<MimeAppsList> list = MimeAppsList::Load(path, error);
        ASSERT_TRUE(list) << error.toStdString();
        if (c.set) list->SetDefault("image/png", {kOurs});
        else list->RemoveFromDefault("image/png", kOurs);
        // The staged bytes are committed to path, which the comparison then reads back.
        QSaveFile out;
        ASSERT_TRUE(list->Stage(out, error)) << error.toStdString();
        ASSERT_TRUE(out.commit());
        EXPECT_EQ(ReadAll(path).toStdString(), std::string(c.after));
    }
}

TEST_F(AssociationsTest, OversizedListIsRefused)
{
    // Five MiB of comment characters is refused as too large before anything is written, so our
    // desktop entry is not created either.
    ASSERT_TRUE(WriteAll(ListFile(), QByteArray(5 * 1024 * 1024, '#')));
    const AssociationResult r = ApplyAssociations(places_, {{"png", true}});
    EXPECT_FALSE(r.ok);
    EXPECT_TRUE(r.error.contains(QLatin1String("too large"))) << "have " << r.error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(EntryFile()));
}

TEST_F(AssociationsTest, DesktopEntryQuotesOnlyPathsThatNeedIt)
{
    struct Case {
        const char* program;
        const char* wantExec;
    };
    // A space needs quotes; inside quotes a dollar sign takes a backslash, and that backslash is
    // doubled again in the file, so a$b becomes "a\\$b". A percent sign is doubled, 100% becoming
    // 100%%, so it is not read as a field code like %f.
    const Case cases[] = {
        {"/usr/bin/vexmira", "Exec=/usr/bin/vexmira %f"},
        {"/opt/my apps/vexmira", "Exec=\"/opt/my apps/vexmira\" %f"},
        {"/opt/a$b/vexmira", "Exec=\"/opt/a\\\\$b/vexmira\" %f"},
        {"/opt/100%/vexmira", "Exec=/opt/100%%/vexmira %f"},
    };
    for (const Case& c : cases) {
        // Splitting into lines means the Exec line must match exactly, not just appear as part of
        // a longer line.
        const QStringList lines = DesktopEntryText(QString::fromUtf8(c.program)).split('\n');
        EXPECT_TRUE(lines.contains(QString::fromUtf8(c.wantExec)))
            << "have\n" << lines.join('\n').toStdString() << "want " << c.wantExec;
    }
}

} // namespace
} // namespace vex
