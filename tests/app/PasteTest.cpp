// The Paste dialog and the five ways of using pasted or dropped pictures,
// each with its undo label, frames and undo; files dropped on the canvas.

#include <fstream>
#include <map>

#include <sys/stat.h>

#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QRadioButton>
#include <QSpinBox>

#include "editor/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/tools/ToolTable.h"
#include "image/FrameReader.h"
#include "image/ProgramFixtures.h"
#include "image/codecs/IconFixtures.h"
#include "platform/Settings.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

std::vector<Raster> Pictures(std::initializer_list<uint8_t> seeds, uint32_t side = 6)
{
    std::vector<Raster> out;
    for (uint8_t s : seeds) out.push_back(MakePicture(side, side, s));
    return out;
}

// The blue channel MakePicture gives every pixel.
uint8_t Seed(const Raster& r) { return r.GetPixelColor(0, 0).blue; }

class PasteTest : public AppTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        AppTest::TearDown();
    }
    // An editor on `frames` 16 x 16 pictures (seeds 10, 20, ...), whose
    // messages are collected and answered with `answer_`.
    void Load(CIconView& view, int frames, uint32_t delay = 0)
    {
        std::vector<Raster> list;
        for (int i = 0; i < frames; ++i) list.push_back(MakePicture(16, 16, uint8_t(10 * (i + 1)), delay));
        ASSERT_TRUE(view.SetUntitledImage(std::move(list)));
        view.SetModified(false);
        view.SetPrompt([this](const PromptRequest& r) {
            prompts_.push_back(r);
            return answer_;
        });
    }
    // The dialog is answered with `option` and `frame` (none: "All Images").
    void Choose(CIconView& view, int option, std::optional<int> frame = std::nullopt)
    {
        view.SetPasteChooser([this, option, frame](CPasteDialog& d) {
            ++dialogs_;
            allowed_ = d.AllowedOptions();
            return d.Choose(option, frame);
        });
    }
    QString WriteFile(const QString& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::vector<PromptRequest> prompts_;
    QMessageBox::StandardButton answer_ = QMessageBox::Ok;
    int dialogs_ = 0;
    uint32_t allowed_ = 0;
};

TEST_F(PasteTest, DialogOffersTheWaysTheEditorAllows)
{
    const uint32_t notFile = PasteBit(0) | PasteBit(1) | PasteBit(2) | PasteBit(4);
    struct Case {
        const char* what;
        int frames;
        bool fromFile;
        bool folder;
        uint32_t want;
    };
    const Case cases[] = {
        {"empty editor", 0, true, true, PasteBit(kPasteToNewImage)},
        {"clipboard picture", 1, false, true, notFile},
        {"dropped file", 1, true, true, notFile | PasteBit(kPasteAndOpenFile)},
        {"dropped file, no folder shown", 1, true, false, notFile},
    };
    const QStringList texts = {QStringLiteral("Paste on current image, (As template)."),
                               QStringLiteral("Paste to new image."), QStringLiteral("Paste to new frame(s) within image."),
                               QStringLiteral("Paste and Open File to current Directory."),
                               QStringLiteral("Paste on current image.")};
    for (const Case& c : cases) {
        CIconView view;
        if (c.frames) Load(view, c.frames);
        if (c.folder) view.SetPasteFolderSource([this] { return dir_.path(); });
        int shown = 0;
        view.SetPasteChooser([&](CPasteDialog& d) {
            ++shown;
            EXPECT_EQ(d.windowTitle(), QStringLiteral("Paste")) << c.what;
            EXPECT_EQ(d.AllowedOptions(), c.want) << c.what;
            for (int i = 0; i < kPasteOptionCount; ++i) {
                EXPECT_EQ(d.OptionButton(i)->text(), texts[i]) << c.what;
                EXPECT_EQ(d.OptionButton(i)->isEnabled(), (c.want & PasteBit(i)) != 0) << c.what << " option " << i;
            }
            // The first offered way, every picture, picture 0.
            EXPECT_EQ(d.Option(), c.frames ? kPasteAsTemplate : kPasteToNewImage) << c.what;
            EXPECT_TRUE(d.AllImages()) << c.what;
            EXPECT_EQ(d.AllImagesButton()->text(), QStringLiteral("All Images"));
            EXPECT_EQ(d.ImageNumberButton()->text(), QStringLiteral("Image number "));
            EXPECT_EQ(d.FrameIndex(), 0) << c.what;
            // A way not offered cannot be chosen.
            for (int i = 0; i < kPasteOptionCount; ++i) {
                if (!(c.want & PasteBit(i))) {
                    EXPECT_FALSE(d.Choose(i, std::nullopt)) << c.what << " option " << i;
                }
            }
            return false;
        });
        PasteSource source{Pictures({1, 2}), std::nullopt};
        if (c.fromFile) source.path = QStringLiteral("/somewhere/else/pic.ico");
        EXPECT_EQ(view.PasteFrames(std::move(source)), 0) << c.what;
        EXPECT_EQ(shown, 1) << c.what;
        EXPECT_EQ(view.FrameCount(), uint32_t(c.frames)) << c.what;
    }
}

TEST_F(PasteTest, SpinButtonWrapsBothWaysAndThePreviewFollows)
{
    CPasteDialog dialog(Pictures({10, 20, 30}), PasteBit(kPasteToNewImage));
    dialog.resize(300, 400);
    struct Step {
        int by;
        int want;
    };
    const Step steps[] = {{-1, 2}, {-1, 1}, {1, 2}, {1, 0}, {1, 1}, {-2, 2}, {4, 0}};
    for (const Step& s : steps) {
        dialog.StepFrame(s.by);
        EXPECT_EQ(dialog.FrameIndex(), s.want) << "after a step by " << s.by;
        EXPECT_EQ(dialog.FrameSpin()->value(), s.want) << "the edit shows the index";
        const QImage preview = dialog.PreviewPicture();
        ASSERT_FALSE(preview.isNull());
        EXPECT_EQ(qBlue(preview.pixel(preview.width() / 2, preview.height() / 2)), 10 * (s.want + 1));
    }
    EXPECT_FALSE(dialog.Choose(kPasteToNewImage, 3));
    EXPECT_FALSE(dialog.Choose(kPasteToNewImage, -1));
}

TEST_F(PasteTest, PreviewStretchesThePictureInsideABlackFrame)
{
    // 2 x 2: red, green on top; blue, white below.
    Raster picture;
    picture.Create(2, 2, 24);
    picture.SetPixelColor(0, 1, MakeRgb(255, 0, 0));
    picture.SetPixelColor(1, 1, MakeRgb(0, 255, 0));
    picture.SetPixelColor(0, 0, MakeRgb(0, 0, 255));
    picture.SetPixelColor(1, 0, MakeRgb(255, 255, 255));
    const QImage p = PastePreview(&picture, QSize(26, 20));
    ASSERT_EQ(p.size(), QSize(26, 20));
    int notBlack = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 26; ++x)
            if ((x < 3 || y < 3 || x >= 23 || y >= 17) && (p.pixel(x, y) & 0xFFFFFF) != 0) ++notBlack;
    EXPECT_EQ(notBlack, 0) << "have a frame with " << notBlack << " pixels not black, want 3 black pixels all round";
    // Inside: 20 x 14, each source pixel a 10 x 7 block.
    struct Probe {
        int x, y;
        QRgb want;
    };
    const Probe probes[] = {{3, 3, qRgb(255, 0, 0)},   {12, 9, qRgb(255, 0, 0)},  {13, 3, qRgb(0, 255, 0)},
                            {22, 9, qRgb(0, 255, 0)},  {3, 10, qRgb(0, 0, 255)},  {12, 16, qRgb(0, 0, 255)},
                            {13, 10, qRgb(255, 255, 255)}, {22, 16, qRgb(255, 255, 255)}};
    for (const Probe& pr : probes) EXPECT_EQ(p.pixel(pr.x, pr.y) | 0xFF000000u, pr.want) << pr.x << "," << pr.y;
}

TEST_F(PasteTest, AsTemplatesStepDownFromTheCorner)
{
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteAsTemplate);
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80}, 5), std::nullopt}), 1);
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(frame->GetLayerCount(), 2);
    EXPECT_EQ(frame->GetLayerRect(0), (RasterRect{30, 30, 35, 35}));
    EXPECT_EQ(frame->GetLayerRect(1), (RasterRect{60, 60, 65, 65}));
    EXPECT_EQ(Seed(frame->GetLayer(1)->picture), 80);
    EXPECT_EQ(view.GetCurrentTemplate(), 1);
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Pasted Image as Template"});
    EXPECT_TRUE(view.IsModified());
    view.Undo(1);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(0)->GetLayerCount(), 0);
    EXPECT_FALSE(view.IsModified());
}

TEST_F(PasteTest, ToNewImageAsksToSaveAndLeavesAnUntitledImage)
{
    // The old file's name does not pass to the pasted picture: a later
    // Save must not write it over that file.
    const QString file = WriteIcon("old.ico", 2);
    struct Case {
        const char* what;
        bool modified;
        CIconView::SaveAnswer answer;
        bool pasted;
    };
    const Case cases[] = {
        {"unmodified", false, CIconView::SaveAnswer::No, true},
        {"modified, not saved", true, CIconView::SaveAnswer::No, true},
        {"modified, cancelled", true, CIconView::SaveAnswer::Cancel, false},
    };
    for (const Case& c : cases) {
        CIconView view;
        ASSERT_TRUE(view.SetImage(file));
        view.SetModified(c.modified);
        int asked = 0;
        view.SetSavePrompt([&](const QString&, const QString&) { return ++asked, c.answer; });
        Choose(view, kPasteToNewImage);
        EXPECT_EQ(view.PasteFrames({Pictures({70, 80, 90}), std::nullopt}), c.pasted ? 1 : 0) << c.what;
        EXPECT_EQ(asked, c.modified ? 1 : 0) << c.what;
        if (!c.pasted) {
            EXPECT_EQ(view.GetPathName(), std::optional<QString>(file)) << c.what;
            EXPECT_EQ(view.FrameCount(), 2u) << c.what;
            continue;
        }
        EXPECT_FALSE(view.GetPathName().has_value()) << c.what;
        ASSERT_EQ(view.FrameCount(), 3u) << c.what;
        EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFrame(2)), 90) << c.what;
        EXPECT_EQ(view.GetCurrentFrame(), 0) << c.what;
        EXPECT_TRUE(view.IsModified()) << c.what;
        EXPECT_EQ(view.History().Count(), 0u) << c.what;
    }
}

TEST_F(PasteTest, ToNewFramesTakeTheLastDelay)
{
    SetDefaultFrameRate(150);
    struct Case {
        const char* what;
        uint32_t lastDelay;
        uint32_t want;
    };
    const Case cases[] = {{"last frame has a delay", 25, 25}, {"last frame without delay", 0, 150}};
    for (const Case& c : cases) {
        CIconView view;
        Load(view, 2, c.lastDelay);
        Choose(view, kPasteToNewFrames);
        ASSERT_EQ(view.PasteFrames({Pictures({70, 80}), std::nullopt}), 1) << c.what;
        ASSERT_EQ(view.FrameCount(), 4u) << c.what;
        for (int32_t i = 2; i < 4; ++i) EXPECT_EQ(view.GetImage().GetFrameDelay(i), c.want) << c.what << " frame " << i;
        EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFrame(3)), 80) << c.what;
        EXPECT_EQ(view.GetCurrentFrame(), 3) << c.what;
        EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Added Frame(s)"}) << c.what;
        view.Undo(1);
        EXPECT_EQ(view.FrameCount(), 2u) << c.what;
        EXPECT_LT(view.GetCurrentFrame(), 2) << c.what;
    }
}

TEST_F(PasteTest, ImageNumberKeepsOnlyThatPicture)
{
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames, 1);
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80, 90}), std::nullopt}), 1);
    ASSERT_EQ(view.FrameCount(), 2u);
    EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFrame(1)), 80);
}

TEST_F(PasteTest, OverCurrentFloatsAtThirtyThirty)
{
    CIconView view;
    Load(view, 1);
    const Raster before(*std::as_const(view.GetImage()).GetFrame(0));
    Choose(view, kPasteOverCurrent, 2);
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80, 90}, 5), std::nullopt}), 1);
    const Raster* floating = std::as_const(view.GetImage()).GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(Seed(*floating), 90);
    EXPECT_EQ(view.GetImage().GetSelectionRect(true), (RasterRect{30, 30, 35, 35}));
    EXPECT_EQ(view.GetDrawStyle() & kToolBits, uint32_t{ToolSelect});
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Pasted Image over current"});
    EXPECT_TRUE(view.IsModified());
    view.Undo(1);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    EXPECT_FALSE(view.GetImage().HasSelectionRect());
}

TEST_F(PasteTest, FloatingPictureReachingPastTheFrameGrowsItWhenPutDown)
{
    CIconView view;
    Load(view, 1); // 16 x 16
    Choose(view, kPasteOverCurrent);
    ASSERT_EQ(view.PasteFrames({Pictures({70}, 8), std::nullopt}), 1);
    view.CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(frame->GetWidth(), 38u);
    ASSERT_EQ(frame->GetHeight(), 38u);
    EXPECT_EQ(frame->GetPlacement(), (RasterRect{0, 0, 38, 38}));
    // The picture's top-left pixel at (30, 30), its bottom-right at (37, 37).
    EXPECT_EQ(frame->GetPixelColor(30, 37 - 30), MakePicture(8, 8, 70).GetPixelColor(0, 7));
    EXPECT_EQ(frame->GetPixelColor(37, 0), MakePicture(8, 8, 70).GetPixelColor(7, 0));
    EXPECT_EQ(frame->GetPixelColor(0, 37), MakePicture(16, 16, 10).GetPixelColor(0, 15));
    EXPECT_EQ(view.History().GetUndoLabels(),
              (std::vector<std::string>{"Move Selection, (resize)", "Pasted Image over current"}));
    view.Undo(2);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(0)->GetWidth(), 16u);
}

TEST_F(PasteTest, AllImagesFloatsThePreviewedOne)
{
    CIconView view;
    Load(view, 1);
    view.SetPasteChooser([](CPasteDialog& d) {
        d.Choose(kPasteOverCurrent, std::nullopt);
        d.StepFrame(-1);
        return true;
    });
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80, 90}, 5), std::nullopt}), 1);
    ASSERT_NE(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFloatingSelection()), 90);
}

TEST_F(PasteTest, CancelChangesNothing)
{
    for (int option = 0; option < kPasteOptionCount; ++option) {
        CIconView view;
        Load(view, 1);
        view.SetPasteFolderSource([this] { return dir_.path(); });
        view.SetPasteChooser([option](CPasteDialog& d) {
            d.Choose(option, std::nullopt);
            return false;
        });
        EXPECT_EQ(view.PasteFrames({Pictures({70}), QStringLiteral("/x/pic.ico")}), 0) << option;
        EXPECT_EQ(view.FrameCount(), 1u) << option;
        EXPECT_EQ(view.History().Count(), 0u) << option;
        EXPECT_FALSE(view.IsModified()) << option;
        EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("pic.ico")))) << option;
    }
}

class PasteFileTest : public PasteTest {
protected:
    void SetUp() override
    {
        PasteTest::SetUp();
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
        view.SetPasteFolderSource([this] { return shown_; });
    }
    QString from_, shown_;
};

TEST_F(PasteFileTest, WritesIntoTheShownFolderAndOpensTheFile)
{
    const QString source = WriteIcon("from/three.ico", 3);
    const QString mine = WriteIcon("mine.ico", 1);
    CIconView view;
    Open(view, mine);
    QStringList saved;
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
    ASSERT_TRUE(ReadFrames(target.toStdString(), TypeIco, written));
    EXPECT_EQ(written.frames.size(), 3u);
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
    for (QMessageBox::StandardButton answer : {QMessageBox::No, QMessageBox::Yes}) {
        CIconView view;
        Open(view, mine);
        answer_ = answer;
        prompts_.clear();
        Choose(view, kPasteAndOpenFile);
        EXPECT_EQ(view.OpenDroppedFile(source), answer == QMessageBox::Yes ? 1 : 0);
        ASSERT_EQ(prompts_.size(), 1u);
        EXPECT_EQ(prompts_[0].text, QStringLiteral("The File Already exist\nWould you like to replace it?"));
        EXPECT_EQ(prompts_[0].caption, QStringLiteral("File already exists."));
        EXPECT_EQ(prompts_[0].icon, QMessageBox::Question);
        EXPECT_EQ(prompts_[0].buttons, QMessageBox::Yes | QMessageBox::No);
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
    view.SetModified(true);
    Choose(view, kPasteAndOpenFile);
    EXPECT_EQ(view.OpenDroppedFile(dir_.filePath(QStringLiteral("from/pic.wbmp"))), 0);
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("The Image cannot be saved."));
    EXPECT_FALSE(QFile::exists(shown_ + QStringLiteral("/pic.wbmp")));
    EXPECT_EQ(view.FrameCount(), 2u);
    EXPECT_EQ(view.GetPathName(), std::optional<QString>(mine));
    EXPECT_TRUE(view.IsModified());
}

TEST_F(PasteTest, DroppedThingsThatAreNoPictureFileAreIgnored)
{
    const QString folder = dir_.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString fifo = dir_.filePath(QStringLiteral("pipe.ico"));
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const QString text = dir_.filePath(QStringLiteral("notes.ico"));
    WriteFile(text, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'c', 'o', 'n'});
    struct Case {
        const char* what;
        QList<QUrl> urls;
    };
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
        EXPECT_EQ(view.DropUrls(c.urls), 0) << c.what;
        EXPECT_EQ(dialogs_, 0) << c.what;
        EXPECT_EQ(view.FrameCount(), 1u) << c.what;
    }
}

TEST_F(PasteTest, FirstLocalPictureFileOfTheListIsTaken)
{
    const QString a = WriteIcon("a.ico", 2);
    const QString b = WriteIcon("b.ico", 3);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
    EXPECT_EQ(view.DropUrls({QUrl(QStringLiteral("https://example.org/x.ico")), QUrl::fromLocalFile(dir_.path()),
                             QUrl::fromLocalFile(a), QUrl::fromLocalFile(b)}),
              1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(PasteTest, LongPathsAreTakenWhole)
{
    QString folder = dir_.path();
    while (folder.size() < 320) folder += QStringLiteral("/a-rather-long-folder-name");
    ASSERT_TRUE(QDir().mkpath(folder));
    std::vector<Raster> two = Pictures({1, 2}, 16);
    const QString path = folder + QStringLiteral("/deep.ico");
    ASSERT_TRUE(test::WriteFrames(path, TypeIco, two));
    ASSERT_GT(path.size(), 300);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
    EXPECT_EQ(view.DropUrls({QUrl::fromLocalFile(path)}), 1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(PasteTest, CanvasTakesDroppedFilesFromCreation)
{
    const QString icon = WriteIcon("drop.ico", 2);
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteToNewFrames);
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
    EXPECT_FALSE(refused.isAccepted());

    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(view.viewport(), &drop);
    // The dialog opens once the drop has returned.
    EXPECT_EQ(dialogs_, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs_, 1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(PasteTest, DroppedProgramOffersItsIconsAndTheThirdFloats)
{
    const std::map<uint16_t, std::vector<uint8_t>> icons = {
        {1, test::FlatIconBlock(16, 4, 1)}, {2, test::FlatIconBlock(32, 24, 2)}, {3, test::FlatIconBlock(48, 8, 3)}};
    const QString program =
        WriteFile(dir_.filePath(QStringLiteral("tool.exe")), test::BuildPe(false, {{"APP", 0, {2, 1, 3}}}, icons));
    CIconView view;
    Load(view, 1);
    std::vector<uint32_t> offered;
    view.SetPasteChooser([&](CPasteDialog& d) {
        for (const Raster& f : d.Frames()) offered.push_back(f.GetWidth());
        return d.Choose(kPasteOverCurrent, 2);
    });
    ASSERT_EQ(view.OpenDroppedFile(program), 1);
    EXPECT_EQ(offered, (std::vector<uint32_t>{32, 16, 48}));
    const Raster* floating = std::as_const(view.GetImage()).GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(floating->GetWidth(), 48u);
    EXPECT_EQ(view.GetImage().GetSelectionRect(true), (RasterRect{30, 30, 78, 78}));
}

TEST_F(PasteTest, ChildFrameRoutesCopyCutAndPaste)
{
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteIcon("one.ico", 1), 0));
    CIconView& view = *frame.GetEditor();
    view.SetPrompt([](const PromptRequest&) { return QMessageBox::Ok; });
    QGuiApplication::clipboard()->clear();
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdEditPaste));
    ASSERT_TRUE(frame.OnCommand(kCmdEditCopy));
    EXPECT_TRUE(frame.CommandRuleEnabled(kCmdEditPaste));

    CommandState cut;
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdEditCut, cut));
    EXPECT_FALSE(cut.enabled);
    view.GetImage().SetSelectionRect(0, 0, 4, 4, false);
    ASSERT_TRUE(frame.OnUpdateCommand(kCmdEditCut, cut));
    EXPECT_TRUE(cut.enabled);
    ASSERT_TRUE(frame.OnCommand(kCmdEditCut));
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Cut to selection"});

    Choose(view, kPasteToNewFrames);
    ASSERT_TRUE(frame.OnCommand(kCmdEditPaste));
    EXPECT_EQ(dialogs_, 1);
    ASSERT_EQ(view.FrameCount(), 2u);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(1)->GetWidth(), 4u);

    // A list of remote files gives nothing to paste.
    auto* remote = new QMimeData;
    remote->setUrls({QUrl(QStringLiteral("https://example.org/a.ico"))});
    QGuiApplication::clipboard()->setMimeData(remote);
    EXPECT_FALSE(frame.CommandRuleEnabled(kCmdEditPaste));
}

} // namespace
} // namespace vex
