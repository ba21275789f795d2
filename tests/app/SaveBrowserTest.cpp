// What the windows do around a save: the file list refreshes and selects the
// saved file without loading it again (the undo history stays), a file
// saved elsewhere is shown in the saving window's browser, and closing the
// program or a window asks each modified editor once, Cancel keeping
// everything open.

#include <map>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QThread>

#include "browser/ShellIconListView.h"
#include "browser/ShellTreeView.h"
#include "window/ChildFrame.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"
#include "tests/app/SaveTestSupport.h"

namespace vex {
namespace {

using Answer = CIconView::SaveAnswer;

// Lets the event loop run until done() holds; bounded by rounds, not timed.
bool WaitUntil(const std::function<bool()>& done, int rounds = 4000)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        QThread::msleep(5);
    }
    return done();
}

int PngFilter()
{
    const std::vector<SaveFilter>& filters = SaveDialogFilters();
    for (size_t i = 0; i < filters.size(); ++i)
        if (filters[i].type == TypePng) return int(i);
    return -1;
}

QString SelectedName(CChildFrame& frame)
{
    CIconListCtrl* list = frame.FileList() ? frame.FileList()->ListCtrl() : nullptr;
    const CIconListCtrl::FileTile* tile = list ? list->SelectedTile() : nullptr;
    return tile ? tile->name : QString();
}

// One edit on the editor's current frame, with its undo entry.
void Edit(CIconView& editor)
{
    ASSERT_TRUE(editor.Executor().BeginEdit("Edit", false));
    editor.GetImage().GetFrame(editor.GetCurrentFrame())->SetPixelColor(0, 0, MakeRgb(1, 2, 3));
    editor.Executor().EditChanged();
    editor.Executor().EndEdit(editor.GetCurrentFrame());
}

class SaveBrowserTest : public test::AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        SetSearchPattern("*.*");
        ASSERT_TRUE(QDir().mkpath(Path("pics")));
        ASSERT_TRUE(QDir().mkpath(Path("other")));
        WriteIcon("pics/a.ico", 2);
        WriteIcon("pics/b.ico", 1);
        pics_ = Path("pics");
    }
    // `frame` shows pics with a.ico in its editor, edited once.
    void OpenAndEdit(CChildFrame& frame)
    {
        frame.NavigateTo(pics_, QStringLiteral("a.ico"));
        CIconListCtrl* list = frame.FileList()->ListCtrl();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return !list->IsListing() && SelectedName(frame) == QStringLiteral("a.ico"); }));
        Edit(*frame.GetEditor());
    }
    QString pics_;
};

TEST_F(SaveBrowserTest, SaveAsIntoTheShownFolderSelectsTheFileWithoutLoadingIt)
{
    CChildFrame frame;
    frame.show();
    OpenAndEdit(frame);
    CIconView& editor = *frame.GetEditor();
    int loads = 0;
    QObject::connect(&editor, &CIconView::FramesChanged, [&] { ++loads; });
    frame.SetSaveDialog([&](QWidget*, const SaveDialogRequest& r) {
        EXPECT_EQ(r.folder, pics_);
        return std::optional<SaveDialogAnswer>(SaveDialogAnswer{pics_ + QStringLiteral("/c"), PngFilter()});
    });
    test::PromptLog log;
    log.answers[QStringLiteral("Multi-Frame Image")] = QMessageBox::No;
    editor.SetPrompt(log.Function());
    ASSERT_EQ(frame.SaveAs(), kSaveAsDone) << log.Captions().toStdString();
    CIconListCtrl* list = frame.FileList()->ListCtrl();
    // The new file's tile is there at once and selected.
    EXPECT_GE(list->FindFileTiles(pics_ + QStringLiteral("/c.png")), 0);
    EXPECT_EQ(SelectedName(frame), QStringLiteral("c.png"));
    // Whatever the list and its watcher do next, the editor is not reloaded.
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    EXPECT_EQ(SelectedName(frame), QStringLiteral("c.png"));
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(editor.GetPathName().value_or(QString()), pics_ + QStringLiteral("/c.png"));
    EXPECT_EQ(editor.FrameCount(), 2u);
    EXPECT_TRUE(editor.CanUndo());
    // One frame of two reached the disk: the image stays modified.
    EXPECT_TRUE(editor.IsModified());
    EXPECT_EQ(frame.CurrentFolder(), pics_);
}

TEST_F(SaveBrowserTest, SaveInPlaceRefreshesTheTileAndKeepsTheHistory)
{
    CChildFrame frame;
    frame.show();
    OpenAndEdit(frame);
    CIconView& editor = *frame.GetEditor();
    test::PromptLog log;
    log.answers[QStringLiteral("Multi-Frame Image")] = QMessageBox::Yes;
    editor.SetPrompt(log.Function());
    int loads = 0;
    QObject::connect(&editor, &CIconView::FramesChanged, [&] { ++loads; });
    int tilesBefore = 0;
    frame.FileList()->ListCtrl()->FindFileTiles(pics_ + QStringLiteral("/a.ico"), &tilesBefore);
    ASSERT_TRUE(frame.OnCommand(kCmdSave));
    EXPECT_FALSE(editor.IsModified());
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    EXPECT_EQ(SelectedName(frame), QStringLiteral("a.ico"));
    EXPECT_EQ(loads, 0);
    EXPECT_TRUE(editor.CanUndo());
    int count = 0;
    EXPECT_GE(frame.FileList()->ListCtrl()->FindFileTiles(pics_ + QStringLiteral("/a.ico"), &count), 0);
    EXPECT_EQ(count, tilesBefore);
    EXPECT_EQ(test::ReadBack(pics_ + QStringLiteral("/a.ico"), TypeIco).size(), 2u);
}

// Saved outside the list's folder: the main frame shows the file in the
// window that saved it (not the active one), without loading it again.
TEST_F(SaveBrowserTest, SaveAsElsewhereShowsTheFileInTheSavingWindow)
{
    CMainFrame main;
    main.resize(1200, 900);
    main.show();
    CChildFrame* saving = main.NewWindow(false);
    OpenAndEdit(*saving);
    CChildFrame* active = main.NewWindow(false);
    ASSERT_EQ(main.ActiveChild(), active);
    const QString target = Path("other") + QStringLiteral("/moved.png");
    saving->SetSaveDialog([&](QWidget*, const SaveDialogRequest&) {
        return std::optional<SaveDialogAnswer>(SaveDialogAnswer{target, PngFilter()});
    });
    test::PromptLog log;
    log.answers[QStringLiteral("Multi-Frame Image")] = QMessageBox::No;
    saving->GetEditor()->SetPrompt(log.Function());
    int loads = 0;
    QObject::connect(saving->GetEditor(), &CIconView::FramesChanged, [&] { ++loads; });
    ASSERT_EQ(saving->SaveAs(), kSaveAsDone);
    EXPECT_EQ(saving->CurrentFolder(), Path("other"));
    ASSERT_TRUE(WaitUntil([&] { return SelectedName(*saving) == QStringLiteral("moved.png"); }));
    for (int i = 0; i < 60; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(5);
    }
    EXPECT_EQ(loads, 0);
    EXPECT_EQ(saving->GetEditor()->FrameCount(), 2u);
    EXPECT_TRUE(saving->GetEditor()->CanUndo());
    EXPECT_EQ(saving->GetEditor()->GetPathName().value_or(QString()), target);
    EXPECT_FALSE(active->GetEditor()->GetPathName().has_value());
    EXPECT_EQ(main.Children().size(), 2);
}

class CloseTest : public test::AppTest {
protected:
    // A window whose editor holds a modified picture and answers the
    // save-changes question with `answer`, counting the questions.
    CChildFrame* ModifiedWindow(CMainFrame& main, Answer answer, int& asked)
    {
        CChildFrame* child = main.NewWindow(false);
        test::LoadFrames(*child->GetEditor(), {test::MakePicture(8, 8, uint8_t(asked))}, TypePng, QString());
        child->GetEditor()->SetSavePrompt([answer, &asked](const QString&, const QString&) {
            ++asked;
            return answer;
        });
        return child;
    }
};

TEST_F(CloseTest, ClosingTheProgramAsksEachModifiedEditorOnce)
{
    int firstAsked = 0, secondAsked = 0;
    {
        CMainFrame main;
        main.show();
        CChildFrame* first = ModifiedWindow(main, Answer::No, firstAsked);
        ModifiedWindow(main, Answer::No, secondAsked);
        // An unmodified window is not asked.
        main.NewWindow(false);
        EXPECT_TRUE(main.close());
        EXPECT_EQ(firstAsked, 1);
        EXPECT_EQ(secondAsked, 1);
        EXPECT_TRUE(first->GetEditor()->IsModified());
    }
    // Nor again while the windows go.
    EXPECT_EQ(firstAsked, 1);
    EXPECT_EQ(secondAsked, 1);
}

TEST_F(CloseTest, CancelOnTheSecondKeepsEverything)
{
    CMainFrame main;
    main.show();
    int firstAsked = 0, secondAsked = 0;
    CChildFrame* first = ModifiedWindow(main, Answer::No, firstAsked);
    CChildFrame* second = ModifiedWindow(main, Answer::Cancel, secondAsked);
    EXPECT_FALSE(main.close());
    EXPECT_EQ(firstAsked, 1);
    EXPECT_EQ(secondAsked, 1);
    EXPECT_TRUE(main.isVisible());
    ASSERT_EQ(main.Children().size(), 2);
    for (CChildFrame* child : {first, second}) {
        EXPECT_TRUE(child->GetEditor()->IsModified());
        EXPECT_EQ(child->GetEditor()->FrameCount(), 1u);
        EXPECT_TRUE(child->GetEditor()->CanUndo());
    }
    std::string file;
    EXPECT_FALSE(GetSettingString(kSectionDisplay, "PathFile", file));
    // Asked again on the next try, once each.
    second->GetEditor()->SetSavePrompt([&secondAsked](const QString&, const QString&) {
        ++secondAsked;
        return Answer::No;
    });
    EXPECT_TRUE(main.close());
    EXPECT_EQ(firstAsked, 2);
    EXPECT_EQ(secondAsked, 2);
}

// Yes on an untitled image saves it through that window's Save As before
// the program closes.
TEST_F(CloseTest, YesSavesAnUntitledImageBeforeClosing)
{
    CMainFrame main;
    main.show();
    int firstAsked = 0, secondAsked = 0;
    CChildFrame* first = ModifiedWindow(main, Answer::Yes, firstAsked);
    ModifiedWindow(main, Answer::No, secondAsked);
    const QString target = Path("closing.png");
    first->SetSaveDialog([&](QWidget*, const SaveDialogRequest&) {
        return std::optional<SaveDialogAnswer>(SaveDialogAnswer{target, PngFilter()});
    });
    EXPECT_TRUE(main.close());
    EXPECT_EQ(firstAsked, 1);
    EXPECT_EQ(secondAsked, 1);
    EXPECT_EQ(test::ReadBack(target, TypePng).size(), 1u);
    EXPECT_FALSE(first->GetEditor()->IsModified());
}

TEST_F(CloseTest, ClosingOneWindowAsksItsEditorOnce)
{
    CMainFrame main;
    main.show();
    int asked = 0, otherAsked = 0;
    CChildFrame* child = ModifiedWindow(main, Answer::Cancel, asked);
    ModifiedWindow(main, Answer::No, otherAsked);
    QMdiSubWindow* sub = nullptr;
    for (QMdiSubWindow* s : main.MdiArea()->subWindowList())
        if (s->widget() == child) sub = s;
    ASSERT_NE(sub, nullptr);
    EXPECT_FALSE(sub->close());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(main.Children().size(), 2);
    EXPECT_TRUE(child->GetEditor()->IsModified());
    child->GetEditor()->SetSavePrompt([&asked](const QString&, const QString&) {
        ++asked;
        return Answer::No;
    });
    EXPECT_TRUE(sub->close());
    EXPECT_EQ(asked, 2);
    ASSERT_TRUE(WaitUntil([&] { return main.Children().size() == 1; }));
    // The other window was not asked.
    EXPECT_EQ(otherAsked, 0);
}

} // namespace
} // namespace vex
