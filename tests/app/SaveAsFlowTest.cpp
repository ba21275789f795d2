// The child frame's Save and Save As: what the save dialog is offered, the
// extension of the chosen filter for a name without one, the question after
// a failed save and its answers, which images Save sends to Save As, and the
// save-changes question's Save As.

#include <cctype>
#include <ostream>

#include <QComboBox>
#include <QFileDialog>
#include <QTimer>

#include "window/ChildFrame.h"
#include "resources/Commands.h"
#include "tests/app/SaveTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::PromptLog;

// The caption of the question asked after a failed save; tests key their scripted answer on it in
// log_.answers.
const QString kErrorSaving = QStringLiteral("Error saving");

// Returns the index of the type's entry in the save dialog's filter list, the same index used in
// requests and answers, or -1 if no entry has that type.
int FilterOf(uint32_t type)
{
    const std::vector<SaveFilter>& filters = SaveDialogFilters();
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].type == type) return int(i);
    return -1;
}

// Answers the save dialog with a name and a filter, and keeps the request.
struct DialogScript {
    // Left empty, the scripted dialog reports a cancel.
    std::optional<SaveDialogAnswer> answer;
    // Every request the frame makes is kept, so a test can check both how often the dialog was
    // shown and what it was offered.
    std::vector<SaveDialogRequest> requests;
    SaveDialogFunction Function()
    {
        // The lambda captures this, so the DialogScript must outlive every call made through the
        // returned function.
        return [this](QWidget*, const SaveDialogRequest& r) {
            requests.push_back(r);
            return answer;
        };
    }
};

class SaveAsFlowTest : public AppTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, then a fresh child frame is made whose prompts go to
        // log_ and whose save dialog is the script, so no real window opens.
        AppTest::SetUp();
        frame_ = std::make_unique<CChildFrame>();
        editor_ = frame_->GetEditor();
        editor_->SetPrompt(log_.Function());
        frame_->SetSaveDialog(dialog_.Function());
    }
    std::unique_ptr<CChildFrame> frame_;
    CIconView* editor_ = nullptr;
    PromptLog log_;
    DialogScript dialog_;
};

TEST_F(SaveAsFlowTest, DialogIsOfferedEveryWritableFormat)
{
    const std::vector<SaveFilter>& filters = SaveDialogFilters();
    ASSERT_FALSE(filters.empty());
    // Entry 0 is an untyped entry whose extension is bmp, and its patterns leave out wmf.
    EXPECT_EQ(filters[0].type, uint32_t{TypeUnknown});
    EXPECT_EQ(filters[0].extension, QStringLiteral("bmp"));
    EXPECT_FALSE(filters[0].filter.contains(QStringLiteral("wmf")));
    // One entry for each type with a writer, in the open dialog's order, each
    // with its first extension.
    const std::vector<std::pair<uint32_t, const char*>> want = {
        {TypeBmp, "bmp"}, {TypeIco, "ico"}, {TypeCur, "cur"}, {TypeAni, "ani"}, {TypeJpg, "jpg"},
        {TypeGif, "gif"}, {TypePng, "png"}, {TypeTif, "tif"}, {TypeTga, "tga"}, {TypePcx, "pcx"},
        {TypeWbmp, "wbmp"}, {TypeJp2, "jp2"}, {TypeJpc, "jpc"}, {TypePgx, "pgx"}, {TypeRas, "ras"}, {TypePnm, "pnm"}};
    // Exactly one entry per listed type, plus the leading untyped entry.
    ASSERT_EQ(filters.size(), want.size() + 1);
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(filters[i + 1].type, want[i].first) << i;
        EXPECT_EQ(filters[i + 1].extension, QLatin1String(want[i].second));
        // The dialog reads the patterns from the last parentheses.
        EXPECT_TRUE(filters[i + 1].filter.contains(QStringLiteral("*.%1").arg(QLatin1String(want[i].second))))
            << filters[i + 1].filter.toStdString();
        // Each filter ends with its pattern list in parentheses.
        EXPECT_TRUE(filters[i + 1].filter.endsWith(QLatin1Char(')')));
    }
}

// The real dialog: it starts in the folder on the current name with the
// image's filter, asks before overwriting, and a name typed without an
// extension gets the one of the filter chosen last.
TEST_F(SaveAsFlowTest, SaveDialogAppendsTheChosenFiltersExtension)
{
    ASSERT_TRUE(QDir().mkpath(Path("pics")));
    SaveDialogRequest request;
    request.folder = Path("pics");
    request.name = Path("pics") + QStringLiteral("/old.gif");
    for (const SaveFilter& f : SaveDialogFilters()) {
        request.filters << f.filter;
        request.extensions << f.extension;
    }
    // The request starts the dialog on the GIF entry, as it would for the current old.gif.
    request.selectedFilter = FilterOf(TypeGif);
    bool inspected = false;
    // The save dialog runs its own modal loop, so this timer fires inside it and inspects the
    // dialog while it is open.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        inspected = true;
        EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
        // The overwrite confirmation has not been turned off.
        EXPECT_FALSE(dialog->testOption(QFileDialog::DontConfirmOverwrite));
        EXPECT_EQ(dialog->nameFilters(), request.filters);
        EXPECT_EQ(dialog->selectedNameFilter(), request.filters[FilterOf(TypeGif)]);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("gif"));
        EXPECT_EQ(QDir::cleanPath(dialog->directory().absolutePath()), Path("pics"));
        // The user picks the PNG entry of the list of types.
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        ASSERT_NE(types, nullptr);
        types->setCurrentIndex(FilterOf(TypePng));
        // Both activation signals are sent as a user pick would send them, so the dialog updates
        // the default suffix to png.
        emit types->activated(FilterOf(TypePng));
        emit types->textActivated(types->currentText());
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("png"));
        // A bare name with no extension is typed, to show that the chosen filter's extension is
        // appended.
        dialog->selectFile(QStringLiteral("typed"));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    const std::optional<SaveDialogAnswer> answer = ShowSaveDialog(nullptr, request);
    ASSERT_TRUE(inspected);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(QDir::cleanPath(answer->fileName), Path("pics") + QStringLiteral("/typed.png"));
    EXPECT_EQ(answer->filter, FilterOf(TypePng));

    // A second run is rejected, and ShowSaveDialog returns no answer for a cancel.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    EXPECT_FALSE(ShowSaveDialog(nullptr, request).has_value());
}

TEST_F(SaveAsFlowTest, NameWithoutExtensionTakesTheChosenFilters)
{
    // A three-colour 20 by 12 GIF at old.gif. The dialog is answered with the bare name "typed"
    // and the PNG filter.
    test::LoadFrames(*editor_, {test::MakePicture(20, 12, 3)}, TypeGif, Path("old.gif"));
    dialog_.answer = SaveDialogAnswer{Path("typed"), FilterOf(TypePng)};
    EXPECT_EQ(frame_->SaveAs(), kSaveAsDone);
    ASSERT_EQ(dialog_.requests.size(), 1u);
    const SaveDialogRequest& r = dialog_.requests[0];
    // The dialog is offered the image's current full path, the frame's current folder and the
    // image's own GIF entry.
    EXPECT_EQ(r.name, Path("old.gif"));
    EXPECT_EQ(r.folder, frame_->CurrentFolder());
    EXPECT_EQ(r.selectedFilter, FilterOf(TypeGif));
    EXPECT_EQ(r.filters.size(), r.extensions.size());
    const QString written = Path("typed.png");
    // The PNG extension was added, so nothing was written under the bare name.
    EXPECT_FALSE(QFile::exists(Path("typed")));
    FrameList list;
    ASSERT_TRUE(ReadFrames(QFile::encodeName(written).toStdString(), TypeUnknown, list));
    EXPECT_EQ(list.type, uint32_t{TypePng});
    EXPECT_EQ(editor_->GetPathName().value_or(QString()), written);
    EXPECT_EQ(editor_->GetFileType(), uint32_t{TypePng});
    EXPECT_FALSE(editor_->IsModified());
    // A clean save asks no question at all.
    EXPECT_TRUE(log_.seen.empty()) << log_.Captions().toStdString();
}

// One row of the Save As outcome table, pairing the dialog's scripted answer and the answer to
// "Error saving" with the results expected.
struct FlowCase {
    const char* name;
    const char* typed;  // under the test folder; null cancels the dialog
    uint32_t filter;    // the type whose filter is chosen
    uint32_t side;      // of the square picture saved
    QMessageBox::StandardButton answer; // to "Error saving"
    // The value SaveAs returns.
    int wantResult;
    int wantCode;       // of SaveImageAs, -1 when it did not run
    const char* wantFile; // written, under the test folder
    uint32_t wantType;  // the editor's type afterwards
};

// Lets gtest print a failing case by its name.
void PrintTo(const FlowCase& c, std::ostream* os) { *os << c.name; }

class SaveAsResultTest : public SaveAsFlowTest, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(SaveAsResultTest, ResultFollowsTheSaveAndTheAnswer)
{
    const FlowCase& c = GetParam();
    // An ordinary file named plain is created, so a path such as plain/x.png cannot be written
    // because a file sits where a folder is needed.
    ASSERT_TRUE(QFile(Path("plain")).open(QIODevice::WriteOnly));
    test::LoadFrames(*editor_, {test::MakePicture(c.side, c.side, 3)}, TypeBmp, Path("old.bmp"));
    // With no typed name, the dialog answer stays empty and the dialog counts as cancelled.
    if (c.typed) dialog_.answer = SaveDialogAnswer{Path(c.typed), FilterOf(c.filter)};
    log_.answers[kErrorSaving] = c.answer;
    // Starts at -2 so the test can tell whether SaveAs wrote the code, -1 included.
    int code = -2;
    EXPECT_EQ(frame_->SaveAs(&code), c.wantResult);
    EXPECT_EQ(code, c.wantCode);
    // The question is expected exactly once in the rows whose code is above zero, the failed write
    // and the refusal, and never otherwise.
    EXPECT_EQ(log_.Count(kErrorSaving), c.wantCode > 0 ? 1 : 0) << log_.Captions().toStdString();
    if (c.wantCode > 0) {
        const PromptRequest& q = log_.seen.back();
        EXPECT_EQ(q.text, QStringLiteral("There was a problem saving, would you like to continue?"));
        EXPECT_EQ(q.icon, QMessageBox::Warning);
        EXPECT_EQ(q.buttons, QMessageBox::Yes | QMessageBox::No);
        EXPECT_EQ(q.defaultButton, QMessageBox::No);
    }
    if (c.wantFile) {
        FrameList list;
        ASSERT_TRUE(ReadFrames(QFile::encodeName(Path(c.wantFile)).toStdString(), TypeUnknown, list));
        EXPECT_EQ(list.type, c.wantType);
        EXPECT_EQ(editor_->GetPathName().value_or(QString()), Path(c.wantFile));
    } else {
        // Nothing was written, so the path stays old.bmp and the image is still unsaved.
        EXPECT_EQ(editor_->GetPathName().value_or(QString()), Path("old.bmp"));
        EXPECT_TRUE(editor_->IsModified());
    }
    EXPECT_EQ(editor_->GetFileType(), c.wantType);
}

const FlowCase kFlowCases[] = {
    {"saved", "new.tif", TypeBmp, 16, QMessageBox::No, kSaveAsDone, kSaved, "new.tif", TypeTif},
    {"unknown extension is a bitmap", "new.xyz", TypePng, 16, QMessageBox::No, kSaveAsDone, kSaved, "new.xyz",
     TypeBmp},
    {"dialog cancelled", nullptr, TypePng, 16, QMessageBox::No, kSaveAsCancelled, -1, nullptr, TypeBmp},
    {"write error, continue", "plain/x.png", TypePng, 16, QMessageBox::Yes, kSaveAsDone, kSaveWriteFailed, nullptr,
     TypeBmp},
    {"write error, stop", "plain/x.png", TypePng, 16, QMessageBox::No, kSaveAsStopped, kSaveWriteFailed, nullptr,
     TypeBmp},
    {"refused, stop", "big", TypeIco, 300, QMessageBox::No, kSaveAsStopped, kSaveTooLarge, nullptr, TypeBmp},
};

// Test names may only hold letters, digits and underscores, so each other character of the row's
// name becomes '_'.
std::string FlowName(const ::testing::TestParamInfo<FlowCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
INSTANTIATE_TEST_SUITE_P(Flow, SaveAsResultTest, ::testing::ValuesIn(kFlowCases), FlowName);

TEST_F(SaveAsFlowTest, WithoutAnEditorNothingIsSaved)
{
    PromptLog log;
    DialogScript dialog;
    SaveAsSetup setup;
    setup.dialog = dialog.Function();
    setup.prompt = log.Function();
    int code = -2;
    // With no editor there is nothing to save: the flow stops with code -1, never opens the dialog
    // and shows one message.
    EXPECT_EQ(RunSaveAs(nullptr, setup, &code), kSaveAsStopped);
    EXPECT_EQ(code, -1);
    EXPECT_TRUE(dialog.requests.empty());
    ASSERT_EQ(log.seen.size(), 1u);
    EXPECT_EQ(log.seen[0].text, QStringLiteral("There was a problem retrieving the image.\nThe image cannot be saved."));
    EXPECT_EQ(log.seen[0].caption, QStringLiteral("Cannot see workspace."));
}

// One row of the Save command table; wantDialog says whether Save should fall through to Save As.
struct SaveCase {
    const char* name;
    const char* path; // the editor's path, none for an untitled image
    uint32_t type;
    int frames;
    bool wantDialog; // Save goes to Save As
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.name; }

class SaveCommandTest : public SaveAsFlowTest, public ::testing::WithParamInterface<SaveCase> {};

// Save writes the image back to its file when it can; an untitled image, a
// program's icon, a metafile and a one-frame animated cursor go through
// Save As, and their file is left alone.
TEST_P(SaveCommandTest, GoesToSaveAsWhenTheFileCannotBeWrittenBack)
{
    const SaveCase& c = GetParam();
    std::vector<Raster> frames;
    // Each frame gets a different palette value, i * 50, so the frames differ.
    for (int i = 0; i < c.frames; ++i) frames.push_back(test::PalettePicture(16, 16, uint8_t(i * 50)));
    const QString path = c.path ? Path(c.path) : QString();
    // An existing file holding "old" lets the test prove that Save As left the original untouched.
    if (c.path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("old");
    }
    test::LoadFrames(*editor_, frames, c.type, path);
    // Yes is scripted for the Multi-Frame Image question in case saving raises it, and any Save As
    // writes to chosen.ico.
    log_.answers[QStringLiteral("Multi-Frame Image")] = QMessageBox::Yes;
    dialog_.answer = SaveDialogAnswer{Path("chosen.ico"), FilterOf(TypeIco)};
    CommandState state;
    // Freshly loaded frames count as unsaved, so Save is enabled.
    ASSERT_TRUE(frame_->OnUpdateCommand(kCmdSave, state));
    EXPECT_TRUE(state.enabled);
    EXPECT_TRUE(frame_->OnCommand(kCmdSave));
    EXPECT_EQ(dialog_.requests.size(), c.wantDialog ? 1u : 0u);
    EXPECT_FALSE(editor_->IsModified());
    if (c.wantDialog) {
        EXPECT_TRUE(QFile::exists(Path("chosen.ico")));
        EXPECT_EQ(editor_->GetPathName().value_or(QString()), Path("chosen.ico"));
        if (c.path) {
            EXPECT_EQ(test::FileBytes(path), QByteArray("old"));
        }
    } else {
        EXPECT_EQ(editor_->GetPathName().value_or(QString()), path);
        // Written back in place: reading the file with its own type returns as many frames as were
        // loaded.
        EXPECT_EQ(test::ReadBack(path, c.type).size(), size_t(c.frames));
    }
    // Saved: nothing left to save.
    ASSERT_TRUE(frame_->OnUpdateCommand(kCmdSave, state));
    EXPECT_FALSE(state.enabled);
}

// Rows that save in place: a PNG with its file, and a two-frame animated cursor. Rows that go to
// Save As: an untitled image, an .exe icon with an unknown type, a metafile, and a one-frame
// animated cursor.
const SaveCase kSaveCases[] = {
    {"png with its file", "a.png", TypePng, 1, false},
    {"two-frame animated cursor", "a.ani", TypeAni, 2, false},
    {"untitled", nullptr, TypeBmp, 1, true},
    {"program icon", "tool.exe", TypeUnknown, 1, true},
    {"metafile", "drawing.wmf", TypeWmf, 1, true},
    {"one-frame animated cursor", "one.ani", TypeAni, 1, true},
};

// Same name sanitising as FlowName, applied to the Save rows.
std::string SaveName(const ::testing::TestParamInfo<SaveCase>& info)
{
    std::string name;
    for (const char* p = info.param.name; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}
INSTANTIATE_TEST_SUITE_P(Save, SaveCommandTest, ::testing::ValuesIn(kSaveCases), SaveName);

TEST_F(SaveAsFlowTest, SaveAsCommandRunsTheFlow)
{
    CommandState state;
    ASSERT_TRUE(frame_->OnUpdateCommand(kCmdSaveAs, state));
    // With no image loaded, Save As is disabled; it becomes enabled once an image is loaded.
    EXPECT_FALSE(state.enabled);
    test::LoadFrames(*editor_, {test::MakePicture(8, 8, 1)}, TypeBmp, QString());
    ASSERT_TRUE(frame_->OnUpdateCommand(kCmdSaveAs, state));
    EXPECT_TRUE(state.enabled);
    dialog_.answer = SaveDialogAnswer{Path("export.pcx"), FilterOf(TypePcx)};
    EXPECT_TRUE(frame_->OnCommand(kCmdSaveAs));
    EXPECT_EQ(dialog_.requests.size(), 1u);
    // The scripted answer chose the PCX filter, and the file reads back as one PCX frame.
    EXPECT_EQ(test::ReadBack(Path("export.pcx"), TypePcx).size(), 1u);
}

// The save-changes question's Yes on an untitled image runs Save As, and
// lets the image go only when it was written.
TEST_F(SaveAsFlowTest, SaveChangesQuestionSavesAnUntitledImageThroughSaveAs)
{
    // Each case scripts the dialog and the answer after a failed save, and says whether the editor
    // should end up showing the other icon.
    struct Case {
        const char* name;
        const char* typed; // null: the dialog is cancelled
        QMessageBox::StandardButton afterError;
        bool wantReplaced;
    } cases[] = {
        {"saved", "kept.png", QMessageBox::No, true},
        {"dialog cancelled", nullptr, QMessageBox::No, false},
        {"write failed, continue", "plain/x.png", QMessageBox::Yes, false},
    };
    // A file named plain blocks plain/x.png, as in the Save As table, and other.ico holds three
    // frames to tell it apart from the one-frame image.
    ASSERT_TRUE(QFile(Path("plain")).open(QIODevice::WriteOnly));
    const QString other = WriteIcon("other.ico", 3);
    for (const Case& c : cases) {
        test::LoadFrames(*editor_, {test::MakePicture(8, 8, 1)}, TypeBmp, QString());
        // The save-changes question is answered Yes, so replacing the untitled image first runs
        // Save As.
        editor_->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::Yes; });
        // Reset so that the previous case's dialog answer cannot carry over into a cancelled case.
        dialog_.answer.reset();
        if (c.typed) dialog_.answer = SaveDialogAnswer{Path(c.typed), FilterOf(TypePng)};
        log_.answers[kErrorSaving] = c.afterError;
        // SetImage reports whether the image was replaced: 3 frames from other.ico if so,
        // otherwise the untitled image's 1 frame stays.
        EXPECT_EQ(editor_->SetImage(other), c.wantReplaced) << c.name;
        EXPECT_EQ(editor_->FrameCount(), c.wantReplaced ? 3u : 1u) << c.name;
        if (c.typed && c.wantReplaced) {
            EXPECT_TRUE(QFile::exists(Path(c.typed))) << c.name;
        }
        // The prompt is cleared and the image marked unmodified so the next case starts with no
        // pending question.
        editor_->SetSavePrompt(nullptr);
        editor_->SetModified(false);
    }
}

} // namespace
} // namespace vex
