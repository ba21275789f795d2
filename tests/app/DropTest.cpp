// Files pasted or dropped on the canvas: written to the browser's folder and
// opened, or ignored when they are no picture file; a program's icons; the
// child frame's Copy, Cut and Paste commands.

#include <map>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>

#include "window/ChildFrame.h"
#include "image/files/FrameReader.h"
#include "image/ProgramFixtures.h"
#include "image/codecs/IconFixtures.h"
#include "resources/Commands.h"
#include "tests/app/ClipboardTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;
using test::Pictures;

// Gives each test two subfolders of the fixture's temporary folder: `from` holds the source files,
// and `shown` stands for the folder the browser shows, which Open hands to the editor as the paste
// target.
class PasteFileTest : public test::PasteFixture {
protected:
    void SetUp() override
    {
        // The base SetUp runs first because dir_ is used right after it; both folders are created
        // here so that writing into shown_ cannot fail on a missing folder.
        PasteFixture::SetUp();
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("from")));
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("shown")));
        from_ = dir_.filePath(QStringLiteral("from"));
        shown_ = dir_.filePath(QStringLiteral("shown"));
    }
    // An editor showing `editorFile`, with the browser in `shown_`.
    void Open(CIconView& view, const QString& editorFile)
    {
        Load(view, 1);
        ASSERT_TRUE(view.SetImage(editorFile));
        // The lambda captures this rather than a copy of shown_, so it reads the member's current
        // value each time it is called.
        view.SetPasteFolderSource([this] { return shown_; });
    }
    // Absolute paths of the two subfolders, set once in SetUp and unchanged afterwards.
    QString from_, shown_;
};

// Drop tests need nothing beyond the paste fixture itself.
class DropTest : public test::PasteFixture {};

TEST_F(PasteFileTest, WritesIntoTheShownFolderAndOpensTheFile)
{
    // A three-frame source lets the frame count tell the opened file apart from the one-frame file
    // the editor showed before.
    const QString source = WriteIcon("from/three.ico", 3);
    const QString mine = WriteIcon("mine.ico", 1);
    CIconView view;
    Open(view, mine);
    QStringList saved;
    // Collects every path passed to FileSaved, so the test can check that the signal fired exactly
    // once, for the target.
    QObject::connect(&view, &CIconView::FileSaved, [&](const QString& p) { saved << p; });
    Choose(view, kPasteAndOpenFile);
    ASSERT_EQ(view.OpenDroppedFile(source), 1);
    // The folder and the name joined with "/".
    const QString target = shown_ + QStringLiteral("/three.ico");
    EXPECT_TRUE(QFile::exists(target));
    EXPECT_EQ(view.GetPathName(), std::optional<QString>(target));
    EXPECT_EQ(view.FrameCount(), 3u);
    EXPECT_EQ(saved, QStringList{target});
    FrameList written;
    // Reading the target back shows that all three frames reached the disk, not only the editor.
    ASSERT_TRUE(ReadFrames(target.toStdString(), TypeIco, written));
    EXPECT_EQ(written.frames.size(), 3u);
    // Nothing named three.ico exists in shown_ beforehand, so no question may be asked.
    EXPECT_TRUE(prompts_.empty());
}

TEST_F(PasteFileTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo)
{
    const QString source = WriteIcon("from/two.ico", 2);
    const QString existing = WriteIcon("shown/two.ico", 1);
    QFile f(existing);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray before = f.readAll();
    f.close();
    const QString mine = WriteIcon("mine.ico", 1);
    // No runs before Yes because `before` is read only once: if Yes ran first, the No pass would
    // find the two-frame copy and fail its comparison.
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        CIconView view;
        Open(view, mine);
        answer_ = answer;
        // Cleared on each pass so that prompts_ holds only this pass's question.
        prompts_.clear();
        Choose(view, kPasteAndOpenFile);
        // Only Yes yields 1; after No the call returns 0 and the editor keeps its own file.
        EXPECT_EQ(view.OpenDroppedFile(source), answer == QMessageBox::Yes ? 1 : 0);
        ASSERT_EQ(prompts_.size(), 1u);
        EXPECT_EQ(prompts_[0].text, QStringLiteral("The File Already exist\nWould you like to replace it?"));
        EXPECT_EQ(prompts_[0].caption, QStringLiteral("File already exists."));
        EXPECT_EQ(prompts_[0].icon, QMessageBox::Question);
        EXPECT_EQ(prompts_[0].buttons, QMessageBox::Yes | QMessageBox::No);
        // No is the default button, so simply accepting the box keeps the existing file.
        EXPECT_EQ(prompts_[0].defaultButton, QMessageBox::No);
        QFile now(existing);
        ASSERT_TRUE(now.open(QIODevice::ReadOnly));
        if (answer == QMessageBox::No) {
            EXPECT_EQ(now.readAll(), before);
            EXPECT_EQ(view.GetPathName(), std::optional<QString>(mine));
        } else {
            EXPECT_NE(now.readAll(), before);
            EXPECT_EQ(view.GetPathName(), std::optional<QString>(existing));
            EXPECT_EQ(view.FrameCount(), 2u);
        }
    }
}

TEST_F(PasteFileTest, FailedWriteKeepsTheEditorsImage)
{
    // A 24-bit bitmap under a WBMP name: read by its content, refused by the
    // WBMP writer (one bit per pixel only).
    Raster bmp = MakePicture(8, 8, 5);
    ASSERT_TRUE(bmp.Save(dir_.filePath(QStringLiteral("from/pic.wbmp")).toStdString().c_str(), TypeBmp));
    const QString mine = WriteIcon("mine.ico", 2);
    CIconView view;
    Open(view, mine);
    // Marked as modified so the test can check that a failed paste leaves the flag set.
    view.SetModified(true);
    Choose(view, kPasteAndOpenFile);
    EXPECT_EQ(view.OpenDroppedFile(dir_.filePath(QStringLiteral("from/pic.wbmp"))), 0);
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("The image cannot be saved"));
    // After the refused write, nothing under that name is left in shown_.
    EXPECT_FALSE(QFile::exists(shown_ + QStringLiteral("/pic.wbmp")));
    EXPECT_EQ(view.FrameCount(), 2u);
    EXPECT_EQ(view.GetPathName(), std::optional<QString>(mine));
    EXPECT_TRUE(view.IsModified());
}

TEST_F(DropTest, DroppedThingsThatAreNoPictureFileAreIgnored)
{
    const QString folder = dir_.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir_.filePath(QStringLiteral("pipe.ico"));
    // mkfifo returns 0 on success; mode 0600 gives only the owner read and write access.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString text = dir_.filePath(QStringLiteral("notes.ico"));
    WriteFile(text, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'});
    struct Case {
        const char* what;
        QList<QUrl> urls;
    };
    // Each case stands alone: no URL, a folder, a missing path, a non-local URL, a FIFO (it exists
    // but is no regular file, and opening it to read would block), and a file with an .ico name
    // whose bytes are plain text.
    const Case cases[] = {
        {"nothing", {}},
        {"a folder", {QUrl::fromLocalFile(folder)}},
        {"a missing file", {QUrl::fromLocalFile(dir_.filePath(QStringLiteral("gone.ico")))}},
        {"a remote file", {QUrl(QStringLiteral("https://example.org/a.ico"))}},
        {"a FIFO", {QUrl::fromLocalFile(fifo)}},
        {"a file without pictures", {QUrl::fromLocalFile(text)}},
    };
    for (const Case& c : cases) {
        CIconView view;
        Load(view, 1);
        Choose(view, kPasteToNewFrames);
        // 0 means nothing was taken, and dialogs_ staying at 0 shows that the paste dialog never
        // opened.
        EXPECT_EQ(view.DropUrls(c.urls), 0) << c.what;
        EXPECT_EQ(dialogs_, 0) << c.what;
        EXPECT_EQ(view.FrameCount(), 1u) << c.what;
    }
}

TEST_F(DropTest, FirstLocalPictureFileOfTheListIsTaken)
{
    const QString a = WriteIcon("a.ico", 2);
    const QString b = WriteIcon("b.ico", 3);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
    // The remote URL and the folder come first and are skipped; a.ico is taken and b.ico after it
    // is ignored: 1 + 2 frames give 3, where b would have given 4.
    EXPECT_EQ(view.DropUrls({QUrl(QStringLiteral("https://example.org/x.ico")), QUrl::fromLocalFile(dir_.path()),
                             QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}),
              1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(DropTest, LongPathsAreTakenWhole)
{
    QString folder = dir_.path();
    while (folder.size() < 320) folder += QStringLiteral("/a-rather-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<Raster> two = Pictures({1, 2}, 16);
    const QString path = folder + QStringLiteral("/deep.ico");
    ASSERT_TRUE(test::WriteFrames(path, TypeIco, two));
    // Checks the premise: the test only means something if the path is longer than 300 characters.
    ASSERT_GT(path.size(), 300);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
    EXPECT_EQ(view.DropUrls({QUrl::fromLocalFile(path)}), 1);
    // The one loaded frame plus the two from deep.ico.
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(DropTest, CanvasTakesDroppedFilesFromCreation)
{
    const QString icon = WriteIcon("drop.ico", 2);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
    // Both the widget and its viewport must accept drops; the events below are sent to the
    // viewport.
    EXPECT_TRUE(view.acceptDrops());
    EXPECT_TRUE(view.viewport()->acceptDrops());
    QMimeData files;
    files.setUrls({QUrl::fromLocalFile(icon)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QMimeData remote;
    remote.setUrls({QUrl(QStringLiteral("https://example.org/a.ico"))});
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &remote, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &refused);
    // A local file URL is accepted on entering, while a list holding only a non-local URL is
    // refused.
    EXPECT_FALSE(refused.isAccepted());

    // The drop reuses the mime data that was accepted on entering.
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    // The dialog opens once the drop has returned.
    EXPECT_EQ(dialogs_, 0);
    // Running the event loop delivers the pending paste: one dialog, and 1 + 2 = 3 frames.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(DropTest, DroppedProgramOffersItsIconsAndTheThirdFloats)
{
    // Icon resources with ids 1 to 3, whose widths the offered frames show to be 16, 32 and 48.
    const std::map<uint16_t, std::vector<uint8_t>> icons = {
        {1, test::FlatIconBlock(16, 4, 1)}, {2, test::FlatIconBlock(32, 24, 2)}, {3, test::FlatIconBlock(48, 8, 3)}};
    // The group lists the ids as 2, 1, 3, and the frames are offered in that group order (32, 16,
    // 48), not in id order.
    const QString program =
        WriteFile(dir_.filePath(QStringLiteral("tool.exe")), test::BuildPe(false, {{"APP", 0, {2, 1, 3}}}, icons));
    CIconView view;
    Load(view, 1);
    std::vector<uint32_t> offered;
    view.SetPasteChooser([&](CPasteDialog& d) {
        for (const Raster& f : d.Frames()) offered.push_back(f.GetWidth());
        // Index 2 picks the 48-wide icon, to be pasted over the current frame as a floating
        // selection.
        return d.Choose(kPasteOverCurrent, 2);
    });
    ASSERT_EQ(view.OpenDroppedFile(program), 1);
    EXPECT_EQ(offered, (std::vector<uint32_t>{32, 16, 48}));
    const Raster* floating = std::as_const(view.GetImage()).GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetWidth(), 48u);
    EXPECT_EQ(view.GetImage().GetSelectionRect(true), (RasterRect{30, 30, 78, 78}));
}

TEST_F(DropTest, ChildFrameRoutesCopyCutAndPaste)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    CIconView& view = *frame.GetEditor();
    // Every prompt is answered Ok so that no modal box blocks the test.
    view.SetPrompt([](const PromptRequest&) { return QMessageBox::Ok; });
    // Starting from an empty clipboard makes Paste disabled, so the test can show that Copy is
    // what enables it.
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdEditPaste));
    ASSERT_TRUE(frame.OnCommand(kCmdEditCopy));
    EXPECT_TRUE(frame.CommandRuleEnabled(kCmdEditPaste));

    CommandState cut;
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdEditCut, cut));
    // Cut stays disabled until a selection exists.
    EXPECT_FALSE(cut.enabled);
    view.GetImage().SetSelectionRect(0, 0, 4, 4, false);
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdEditCut, cut));
    EXPECT_TRUE(cut.enabled);
    ASSERT_TRUE(frame.OnCommand(kCmdEditCut));
    // The cut pushes exactly one undo entry.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Cut to selection"});

    Choose(view, kPasteToNewFrames);
    ASSERT_TRUE(frame.OnCommand(kCmdEditPaste));
    // The clipboard now holds the 4 x 4 cut, not the earlier whole-frame copy; pasting it opens
    // the dialog once and appends it as a second frame of width 4.
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(view.FrameCount(), 2u);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(1)->GetWidth(), 4u);

    // A list of remote files gives nothing to paste.
    auto* remote = new QMimeData;
    remote->setUrls({QUrl(QStringLiteral("https://example.org/a.ico"))});
    // setMimeData takes ownership of the object, which is why it is created with new and never
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(remote);
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdEditPaste));
}
} // namespace
} // namespace vex
