// "Convert Cursor Theme…": the dialog refuses what cannot work before it
// starts, converts a small Windows scheme made by our own writers into an X
// theme on its worker under the progress window, leaves nothing behind when
// cancelled, and is reached from the File menu of the main frame.

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>

#include "editor/dialogs/ModalDialog.h"
#include "image/files/FrameWriter.h"
#include "image/codecs/icon/XcursorFile.h"
#include "resources/Commands.h"
#include "shell/ConvertThemeDialog.h"
#include "shell/MainFrame.h"
#include "window/ChildFrame.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

namespace fs = std::filesystem;
using test::AppTest;
using test::MakePicture;

// Answers every box with `answer` and keeps what was asked.
struct PromptLog {
    // Holds each request in the order the dialog made it; the tests check its size to prove that
    // exactly one box appeared.
    std::vector<PromptRequest> asked;
    // Yes is the default, so a finished conversion leads the dialog on to its open-folder hook,
    // which the conversion test records.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    // The returned function refers to this log through `this`, so it may only be called while the
    // log is still alive.
    PromptFunction Function()
    {
        return [this](const PromptRequest& r) {
            asked.push_back(r);
            return answer;
        };
    }
};

// Waits, bounded, for a flag another thread sets.
bool WaitFor(const std::atomic<bool>& flag)
{
    // Gives up after 20000 sleeps of at least 1 ms, so a broken handshake fails after some twenty
    // seconds instead of hanging; the return value is the flag itself, so false means the wait
    // timed out.
    for (int i = 0; i < 20000 && !flag; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return flag;
}

class ConvertThemeTest : public AppTest {
protected:
    // A Windows scheme without install.inf: files named after their roles.
    QString MakeWindowsScheme(const char* folder)
    {
        // mkpath also makes missing parents; it is checked so that a failed folder shows up here
        // rather than as three write errors.
        const QString dir = Path(folder);
        EXPECT_TRUE(QDir().mkpath(dir));
        // `frames` is taken by value, so the pointers collected below point into this call's own
        // copy and stay valid for the WriteFrames call.
        const auto write = [&](const char* name, uint32_t type, std::vector<Raster> frames) {
            std::vector<Raster*> list;
            for (Raster& r : frames) list.push_back(&r);
            std::string error;
            EXPECT_TRUE(WriteFrames(QDir(dir).filePath(QLatin1String(name)).toStdString(), type, list, {}, error))
                << name << ": " << error;
        };
        // The third argument of MakePicture varies the pixels, as MakeCursorFrame uses it as a
        // seed.
        Raster arrow = MakePicture(32, 32, 1);
        arrow.SetHotspot(3, 2);
        write("arrow.cur", TypeCur, {arrow});
        std::vector<Raster> steps;
        // Three steps with seeds 0, 40 and 80 and a fourth argument, the delay as MakeCursorFrame
        // passes it, of 6, 7 and 8.
        for (uint32_t i = 0; i < 3; ++i) {
            steps.push_back(MakePicture(32, 32, uint8_t(40 * i), 6 + i));
            steps.back().SetHotspot(16, 16);
        }
        write("busy.ani", TypeAni, steps);
        Raster beam = MakePicture(32, 32, 9);
        beam.SetHotspot(15, 15);
        // Only three roles are written, so the conversion test expects a message listing the roles
        // missing from the source.
        write("beam.cur", TypeCur, {beam});
        return dir;
    }

    // Leaves the dialog in a known state: every offered size box is set from `sizes`, so default
    // ticks that are not listed are cleared, and a size that is not offered is never ticked at
    // all.
    static void Fill(CConvertThemeDialog& dialog, const QString& source, const QString& output,
                     std::vector<uint32_t> sizes, ThemeTarget target = ThemeTarget::X11, const QString& name = {})
    {
        dialog.SourceEdit()->setText(source);
        dialog.OutputEdit()->setText(output);
        for (uint32_t s : OfferedThemeSizes())
            dialog.SizeBox(s)->setChecked(std::find(sizes.begin(), sizes.end(), s) != sizes.end());
        dialog.SetTarget(target);
        dialog.NameEdit()->setText(name);
    }
};

TEST_F(ConvertThemeTest, OffersTheSizesWithTheDefaultsTicked)
{
    CConvertThemeDialog dialog;
    std::vector<uint32_t> ticked;
    for (uint32_t s : OfferedThemeSizes()) {
        ASSERT_NE(dialog.SizeBox(s), nullptr) << "size " << s;
        if (dialog.SizeBox(s)->isChecked()) ticked.push_back(s);
    }
    EXPECT_EQ(ticked, DefaultThemeSizes());
    // 20 is not an offered size, so SizeBox returns null for it.
    EXPECT_EQ(dialog.SizeBox(20), nullptr);
    EXPECT_EQ(dialog.TargetBox()->count(), 3);
}

TEST_F(ConvertThemeTest, RefusesWhatCannotWorkBeforeStarting)
{
    // The source is valid, so each case below breaks only the field it names.
    const QString source = MakeWindowsScheme("scheme");
    // An empty regular file, used both as an output path and as the parent of one.
    QFile file(Path("plain.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    struct Case {
        const char* what;
        QString source, output;
        std::vector<uint32_t> sizes;
        QString name;
        const char* want; // start of the message
    };
    const Case cases[] = {
        {"no source", "", Path("out"), {32}, "", "Choose the folder of the theme"},
        {"source missing", Path("nowhere"), Path("out"), {32}, "", "The source folder"},
        {"no output", source, "", {32}, "", "Choose the folder to write"},
        {"output is a file", source, Path("plain.txt"), {32}, "", "Cannot write in the output folder"},
        {"output under a file", source, Path("plain.txt") + "/theme", {32}, "", "Cannot write in the output folder"},
        // Not writable even for a privileged user.
        {"output on /proc", source, "/proc/vexmira-theme", {32}, "", "Cannot write in the output folder"},
        {"no sizes", source, Path("out"), {}, "", "Tick at least one size."},
        {"name with a slash", source, Path("out"), {32}, "a/b", "A theme name cannot"},
    };
    // A fresh dialog and log for each case, so that prompts and results do not carry over.
    for (const Case& c : cases) {
        CConvertThemeDialog dialog;
        PromptLog log;
        dialog.SetPrompt(log.Function());
        bool ran = false;
        // A stub converter that only records whether the dialog got as far as running it.
        dialog.SetConverter([&](const ThemeOptions&, const ThemeProgress&) {
            ran = true;
            return ThemeReport{};
        });
        Fill(dialog, c.source, c.output, c.sizes, ThemeTarget::X11, c.name);
        ThemeOptions options;
        QString error;
        EXPECT_FALSE(dialog.ReadOptions(options, error)) << c.what;
        EXPECT_TRUE(error.startsWith(QLatin1String(c.want))) << c.what << ": have " << error.toStdString();
        // accept must run the same checks as ReadOptions: one warning with the very same text, no
        // call to the converter, and a dialog that stays open.
        dialog.accept();
        ASSERT_EQ(log.asked.size(), 1u) << c.what;
        EXPECT_EQ(log.asked[0].text, error) << c.what;
        EXPECT_EQ(log.asked[0].icon, QMessageBox::Warning) << c.what;
        EXPECT_FALSE(ran) << c.what << ": nothing runs";
        EXPECT_NE(dialog.result(), QDialog::Accepted) << c.what << ": the dialog stays";
    }
    // Several cases name Path("out") as their output, and none of them may have created it.
    EXPECT_FALSE(QFileInfo::exists(Path("out"))) << "refusing creates nothing";
}

TEST_F(ConvertThemeTest, ReadsTheFieldsIntoOptions)
{
    CConvertThemeDialog dialog;
    // The output folder does not exist yet, and the name has spaces around it that ReadOptions
    // must trim.
    Fill(dialog, MakeWindowsScheme("scheme"), Path("new/deeper"), {16, 48, 256}, ThemeTarget::Hyprcursor, " Mine ");
    ThemeOptions options;
    QString error;
    ASSERT_TRUE(dialog.ReadOptions(options, error)) << error.toStdString();
    EXPECT_EQ(options.source, Path("scheme").toStdString());
    EXPECT_EQ(options.outputDir, Path("new/deeper").toStdString()) << "a folder yet to be made is fine";
    EXPECT_EQ(options.sizes, (std::vector<uint32_t>{16, 48, 256}));
    EXPECT_EQ(options.target, ThemeTarget::Hyprcursor);
    EXPECT_EQ(options.name, "Mine");
}

TEST_F(ConvertThemeTest, ConvertsAWindowsSchemeIntoAnXTheme)
{
    CConvertThemeDialog dialog;
    PromptLog log;
    dialog.SetPrompt(log.Function());
    QString shown;
    // Stands in for opening a folder and keeps the folder that was asked for.
    dialog.SetOpenFolder([&](const QString& folder) { shown = folder; });
    int percentSeen = -1;
    // Stands in for showing the progress window: it runs the window modally and reads its
    // percentage after exec returns, which is 100 only when the run completed.
    dialog.SetProgressDriver([&](CThemeProgressWindow& window) {
        window.exec();
        percentSeen = window.Percent();
    });
    Fill(dialog, MakeWindowsScheme("scheme"), Path("out"), {24, 32}, ThemeTarget::X11, "Small");
    // By the time accept returns, the conversion has finished and the report is filled in.
    dialog.accept();

    const ThemeReport& report = dialog.Report();
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(percentSeen, 100);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // The theme is written into a folder named after the theme, inside the output folder.
    const fs::path theme = Path("out/Small").toStdString();
    EXPECT_EQ(fs::path(report.themeDir), theme);
    EXPECT_TRUE(fs::is_regular_file(theme / "index.theme"));
    // The three files made by MakeWindowsScheme must each turn up under an X cursor name.
    for (const char* name : {"left_ptr", "watch", "xterm"}) {
        XcursorFile file;
        std::string error;
        ASSERT_TRUE(ReadXcursorFile((theme / "cursors" / name).string(), file, error)) << name << ": " << error;
        // Each cursor carries exactly the two ticked sizes, although every source frame was 32
        // pixels.
        EXPECT_EQ(XcursorSizes(file), (std::vector<uint32_t>{24, 32})) << name;
    }
    EXPECT_TRUE(fs::is_symlink(theme / "cursors" / "default")) << "aliases are links";
    // The message names what was written and what the scheme lacked, and
    // the answer shows the cursors in the browser.
    ASSERT_EQ(log.asked.size(), 1u);
    const QString text = log.asked[0].text;
    EXPECT_TRUE(text.contains(QLatin1String("3 cursors written"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Missing from the source: "))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("Show the theme in the browser?"))) << text.toStdString();
    // Answering Yes opens the theme's cursors folder, not the theme folder itself.
    EXPECT_EQ(shown, QString::fromStdString((theme / "cursors").string()));
}

TEST_F(ConvertThemeTest, CancelLeavesNothingBehind)
{
    CConvertThemeDialog dialog;
    PromptLog log;
    dialog.SetPrompt(log.Function());
    bool shown = false;
    dialog.SetOpenFolder([&](const QString&) { shown = true; });
    // The conversion is held after its first role until Cancel was pressed,
    // so the cancel lands in the middle of the work.
    std::atomic<bool> reached{false}, released{false};
    // Wraps the real conversion and holds its worker at the first role until the test has pressed
    // Cancel; the dialog's own progress callback still gets every report, and its answer is passed
    // back to the conversion.
    dialog.SetConverter([&](const ThemeOptions& options, const ThemeProgress& progress) {
        return ConvertCursorTheme(options, [&](int done, int total) {
            if (done == 1) {
                reached = true;
                // The result is ignored; the bound only keeps a broken test from hanging the
                // worker.
                WaitFor(released);
            }
            return progress(done, total);
        });
    });
    // The driver runs on the test's thread while the conversion runs on the worker, so it first
    // waits until the worker is held at its first role.
    dialog.SetProgressDriver([&](CThemeProgressWindow& window) {
        EXPECT_TRUE(WaitFor(reached)) << "the conversion reports its first role";
        // Cancel is pressed before the worker is released, so the cancel is already recorded when
        // the conversion asks whether to go on.
        window.reject();
        released = true;
        // Runs the window after the cancel, until it closes.
        window.exec();
    });
    Fill(dialog, MakeWindowsScheme("scheme"), Path("out"), {32});
    dialog.accept();

    EXPECT_TRUE(dialog.Report().cancelled);
    EXPECT_FALSE(dialog.Report().ok);
    ASSERT_EQ(log.asked.size(), 1u);
    EXPECT_EQ(log.asked[0].text, QStringLiteral("The conversion was cancelled."));
    EXPECT_FALSE(shown);
    EXPECT_NE(dialog.result(), QDialog::Accepted) << "the dialog stays for another try";
    // The output folder may exist but must hold nothing, hidden entries included, so that no
    // partial theme is left behind.
    const QDir out(Path("out"));
    EXPECT_TRUE(out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty())
        << "have " << out.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(' ').toStdString();
}

TEST_F(ConvertThemeTest, AFailureIsToldAndTheDialogStays)
{
    CConvertThemeDialog dialog;
    PromptLog log;
    dialog.SetPrompt(log.Function());
    // No converter is set here, so the dialog's own one runs on the empty folder.
    dialog.SetProgressDriver([](CThemeProgressWindow& window) { window.exec(); });
    // A folder with nothing of a theme in it.
    ASSERT_TRUE(QDir().mkpath(Path("empty")));
    Fill(dialog, Path("empty"), Path("out"), {32});
    dialog.accept();
    EXPECT_FALSE(dialog.Report().ok);
    ASSERT_EQ(log.asked.size(), 1u);
    // The fixed sentence comes first and the converter's error follows it on the next line.
    EXPECT_TRUE(log.asked[0].text.startsWith(QLatin1String("The theme could not be converted:\n")))
        << log.asked[0].text.toStdString();
    EXPECT_EQ(log.asked[0].icon, QMessageBox::Warning);
    EXPECT_NE(dialog.result(), QDialog::Accepted);
}

TEST_F(ConvertThemeTest, TheFileMenuOpensItAndTheResultShowsInTheBrowser)
{
    CMainFrame main;
    const QString source = MakeWindowsScheme("scheme");
    bool sawDialog = false;
    // Every dialog that is not the convert dialog is rejected; the convert dialog is filled in and
    // accepted, and its result is handed back as if exec had returned it.
    SetDialogDriver([&](QDialog& d) {
        auto* dialog = dynamic_cast<CConvertThemeDialog*>(&d);
        if (!dialog) return int(QDialog::Rejected);
        sawDialog = true;
        // Yes, so the result opens in a browser window, as the last check expects.
        dialog->SetPrompt([](const PromptRequest&) { return QMessageBox::Yes; });
        dialog->SetProgressDriver([](CThemeProgressWindow& window) { window.exec(); });
        Fill(*dialog, source, Path("out"), {32}, ThemeTarget::X11, "Menu");
        dialog->accept();
        return dialog->result();
    });
    EXPECT_TRUE(main.OnCommand(kCmdConvertCursorTheme));
    // Clears the driver so that no later dialog meets this one.
    SetDialogDriver({});
    EXPECT_TRUE(sawDialog);
    CChildFrame* child = main.ActiveChild();
    ASSERT_NE(child, nullptr) << "the answer opens a browser window";
    // Both sides are made absolute, so only the folder itself is compared, not how its path is
    // spelled.
    EXPECT_EQ(QDir(child->CurrentFolder()).absolutePath(), QDir(Path("out/Menu/cursors")).absolutePath());
}

} // namespace
} // namespace vex
