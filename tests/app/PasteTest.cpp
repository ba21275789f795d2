// The Paste dialog and the ways of using pasted pictures in the editor,
// each with its undo label, frames and undo.

#include <new>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>
#include <QRegularExpression>
#include <QRadioButton>
#include <QSpinBox>

#include "editing/FrameImage.h"
#include "editor/tools/ToolTable.h"
#include "image/Limits.h"
#include "platform/Settings.h"
#include "tests/app/ClipboardTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;
using test::Pictures;
using test::Seed;

// Inherits test::PasteFixture, which supplies the helpers and fields these tests use: Load,
// Choose, WriteIcon, dir_ and prompts_.
class PasteTest : public test::PasteFixture {};

TEST_F(PasteTest, DialogOffersTheWaysTheEditorAllows)
{
    // The option numbers follow the order of texts below, so bits 0, 1, 2 and 4 are every way
    // except index 3, the paste as a file in the current folder.
    const uint32_t notFile = PasteBit(0) | PasteBit(1) | PasteBit(2) | PasteBit(4);
    struct Case {
        const char* what;
        int frames;
        bool fromFile;
        bool folder;
        uint32_t want;
    };
    // An editor with no frames offers only a new image, even for a dropped file. The file option
    // needs both a path on the source and a folder source on the view; without the folder it stays
    // disabled.
    const Case cases[] = {
        {"empty editor", 0, true, true, PasteBit(kPasteToNewImage)},
        {"clipboard picture", 1, false, true, notFile},
        {"dropped file", 1, true, true, notFile | PasteBit(kPasteAndOpenFile)},
        {"dropped file, no folder shown", 1, true, false, notFile},
    };
    // These are indexed by option number, and each one is checked against the text of
    // OptionButton(i).
    const QStringList texts = {QStringLiteral("Paste on the current image as a template"),
                               QStringLiteral("Paste to a new image"), QStringLiteral("Paste to new frames of the image"),
                               QStringLiteral("Paste as a file in the current folder and open it"),
                               QStringLiteral("Paste on the current image")};
    for (const Case& c : cases) {
        CIconView view;
        // Load runs only when frames is nonzero, so the "empty editor" case checks a view that has
        // no image at all.
        if (c.frames) Load(view, c.frames);
        // Without this source the view has no folder, and the last case shows that the file option
        // then stays disabled.
        if (c.folder) view.SetPasteFolderSource([this] { return dir_.path(); });
        int shown = 0;
        // The chooser inspects the dialog and returns false, which cancels. PasteFrames then
        // returns 0 and the frame count stays at c.frames.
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
                    // Choose reports failure for a disabled option rather than selecting it.
                    EXPECT_FALSE(d.Choose(i, std::nullopt)) << c.what << " option " << i;
                }
            }
            return false;
        });
        PasteSource source{Pictures({1, 2}), std::nullopt};
        // A path marks the source as a dropped file. The clipboard case leaves it as std::nullopt.
        if (c.fromFile) source.path = QStringLiteral("/somewhere/else/pic.ico");
        EXPECT_EQ(view.PasteFrames(std::move(source)), 0) << c.what;
        // The chooser must run exactly once per paste, including for the empty editor.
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
    // Stepping wraps modulo the three pictures from index 0. For example, -1 gives 2, +1 from 2
    // gives 0, -2 from 1 gives 2, and +4 from 2 gives 6 mod 3 = 0. A step larger than the count
    // still lands in range.
    const Step steps[] = {{-1, 2}, {-1, 1}, {1, 2}, {1, 0}, {1, 1}, {-2, 2}, {4, 0}};
    for (const Step& s : steps) {
        dialog.StepFrame(s.by);
        EXPECT_EQ(dialog.FrameIndex(), s.want) << "after a step by " << s.by;
        EXPECT_EQ(dialog.FrameSpin()->value(), s.want) << "the edit shows the index";
        const QImage preview = dialog.PreviewPicture();
        ASSERT_FALSE(preview.isNull());
        // The pictures are made with seeds 10, 20 and 30. The test expects the seed in the blue
        // channel at the preview's centre, so index 2 shows 30.
        EXPECT_EQ(qBlue(preview.pixel(preview.width() / 2, preview.height() / 2)), 10 * (s.want + 1));
    }
    // Picture numbers outside 0..2 are refused. This covers both 3, one past the end, and -1.
    EXPECT_FALSE(dialog.Choose(kPasteToNewImage, 3));
    EXPECT_FALSE(dialog.Choose(kPasteToNewImage, -1));
}

TEST_F(PasteTest, PreviewStretchesThePictureInsideABlackFrame)
{
    // 2 x 2: red, green on top; blue, white below.
    Raster picture;
    picture.Create(2, 2, 24);
    // Raster rows count from the bottom. Row 1 is the top row, so red and green must appear at the
    // preview's top.
    picture.SetPixelColor(0, 1, MakeRgb(255, 0, 0));
    picture.SetPixelColor(1, 1, MakeRgb(0, 255, 0));
    picture.SetPixelColor(0, 0, MakeRgb(0, 0, 255));
    picture.SetPixelColor(1, 0, MakeRgb(255, 255, 255));
    // On 26 x 20 the border takes 3 pixels each side, leaving 20 x 14. The 2 x 2 picture is
    // stretched to fill it, so each pixel becomes 10 x 7, not a square scale.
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
    // The probes sit at both corners of each block. Red covers x 3..12 and y 3..9, green x 13..22,
    // and blue and white the rows y 10..16 below them.
    const Probe probes[] = {{3, 3, qRgb(255, 0, 0)},   {12, 9, qRgb(255, 0, 0)},  {13, 3, qRgb(0, 255, 0)},
                            {22, 9, qRgb(0, 255, 0)},  {3, 10, qRgb(0, 0, 255)},  {12, 16, qRgb(0, 0, 255)},
                            {13, 10, qRgb(255, 255, 255)}, {22, 16, qRgb(255, 255, 255)}};
    // Alpha is forced to opaque on the read pixel so it compares equal to qRgb, which is opaque.
    for (const Probe& pr : probes) EXPECT_EQ(p.pixel(pr.x, pr.y) | 0xFF000000u, pr.want) << pr.x << "," << pr.y;
}

TEST_F(PasteTest, AsTemplatesStepDownFromTheCorner)
{
    CIconView view;
    Load(view, 1);
    Choose(view, kPasteAsTemplate);
    // Each 5 x 5 template is placed 30 pixels further down and right than the one before it: the
    // first at 30, the second at 60. The rectangles end 5 pixels later, at 35 and 65.
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80}, 5), std::nullopt}), 1);
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(frame->GetLayerCount(), 2);
    EXPECT_EQ(frame->GetLayerRect(0), (RasterRect{30, 30, 35, 35}));
    EXPECT_EQ(frame->GetLayerRect(1), (RasterRect{60, 60, 65, 65}));
    EXPECT_EQ(Seed(frame->GetLayer(1)->picture), 80);
    // The last template pasted becomes the current one.
    EXPECT_EQ(view.GetCurrentTemplate(), 1);
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Pasted Image as Template"});
    EXPECT_TRUE(view.IsModified());
    // A single undo removes both layers and clears the modified flag, so the whole paste is one
    // history step.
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
        // The comma operator counts the call and then returns the case's answer.
        view.SetSavePrompt([&](const QString&, const QString&) { return ++asked, c.answer; });
        Choose(view, kPasteToNewImage);
        // Cancel at the save prompt aborts the paste (returns 0). Answering No goes ahead without
        // saving.
        EXPECT_EQ(view.PasteFrames({Pictures({70, 80, 90}), std::nullopt}), c.pasted ? 1 : 0) << c.what;
        EXPECT_EQ(asked, c.modified ? 1 : 0) << c.what;
        if (!c.pasted) {
            // A cancelled paste keeps the old file's path and its two frames.
            EXPECT_EQ(view.GetPathName(), std::optional<QString>(file)) << c.what;
            EXPECT_EQ(view.FrameCount(), 2u) << c.what;
            continue;
        }
        EXPECT_FALSE(view.GetPathName().has_value()) << c.what;
        ASSERT_EQ(view.FrameCount(), 3u) << c.what;
        EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFrame(2)), 90) << c.what;
        // The new image opens on its first frame. It is modified but has an empty history, so the
        // paste itself cannot be undone.
        EXPECT_EQ(view.GetCurrentFrame(), 0) << c.what;
        EXPECT_TRUE(view.IsModified()) << c.what;
        EXPECT_EQ(view.History().Count(), 0u) << c.what;
        // Untitled-N until saved, N counting up: never the program's address.
        const QString untitled = view.Document().UntitledName();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Untitled-[0-9]+$")).match(untitled).hasMatch())
            << c.what << ": " << untitled.toStdString();
        // The title adds " *" because the pasted image starts modified.
        EXPECT_EQ(view.GetTitle(), untitled + QStringLiteral(" *")) << c.what;
    }
}

TEST_F(PasteTest, ToNewFramesTakeTheLastDelay)
{
    // 150 is the delay given to new frames when the last frame has none.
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
        // The two new frames copy the last frame's delay, 25. When that delay is 0 they take the
        // default of 150.
        for (int32_t i = 2; i < 4; ++i) EXPECT_EQ(view.GetImage().GetFrameDelay(i), c.want) << c.what << " frame " << i;
        EXPECT_EQ(Seed(*std::as_const(view.GetImage()).GetFrame(3)), 80) << c.what;
        // The current frame moves to the last frame pasted, index 3.
        EXPECT_EQ(view.GetCurrentFrame(), 3) << c.what;
        EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Added Frame(s)"}) << c.what;
        view.Undo(1);
        EXPECT_EQ(view.FrameCount(), 2u) << c.what;
        // After undo the current frame must lie among the two frames left.
        EXPECT_LT(view.GetCurrentFrame(), 2) << c.what;
    }
}

// When the copies a paste makes cannot be had, the paste says so, naming
// the image, and the frames and the history stay as they were.
TEST_F(PasteTest, PasteWithoutMemoryForItsCopiesSaysSoAndChangesNothing)
{
    for (int option : {kPasteToNewFrames, kPasteAsTemplate}) {
        CIconView view;
        Load(view, 2);
        prompts_.clear();
        // The memory limit is lowered inside the chooser, after the editor's two frames already
        // exist. So only the copies made for the paste hit it.
        view.SetPasteChooser([option](CPasteDialog& d) {
            const bool chosen = d.Choose(option, std::nullopt);
            // Room for the frames of the editor, none for a copy of the 300 x 300 pictures.
            SetRasterMemoryLimit(64 * 1024);
            return chosen;
        });
        // Two 300 x 300 pictures need far more than 64 KiB, so the paste fails and returns 0.
        EXPECT_EQ(view.PasteFrames({Pictures({70, 80}, 300), std::nullopt}), 0) << option;
        // The limit is restored before the checks, so the next loop pass and later tests run with
        // the full limit.
        SetRasterMemoryLimit(kMaxImageBytes);

        EXPECT_EQ(view.FrameCount(), 2u) << option;
        EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(0)->GetLayerCount(), 0) << option;
        EXPECT_TRUE(view.History().GetUndoLabels().empty()) << option;
        EXPECT_FALSE(view.IsModified()) << option;
        ASSERT_EQ(prompts_.size(), 1u) << option;
        EXPECT_EQ(prompts_[0].caption, QStringLiteral("Not Enough Memory")) << option;
        // The view was loaded without a path, so the message names it by its Untitled-N name.
        EXPECT_TRUE(prompts_[0].text.contains(QStringLiteral("not enough memory for Paste on Untitled-")))
            << option << ": " << prompts_[0].text.toStdString();
    }
}

// Another program's picture on the clipboard may be larger than the memory
// left, whether the system refuses its bytes or the picture made of them:
// Paste says so, and neither the image nor its history changes.
TEST_F(PasteTest, ClipboardPictureWithoutMemorySaysSoAndChangesNothing)
{
    // Data whose bytes cannot be had, as the window system's clipboard
    // reports a transfer larger than the memory left.
    class Refusing : public QMimeData {
    public:
        QStringList formats() const override { return {QStringLiteral("image/png")}; }

    protected:
        // This reports the PNG format but throws when asked for its bytes, which makes the
        // clipboard read itself fail.
        QVariant retrieveData(const QString&, QMetaType) const override { throw std::bad_alloc(); }
    };
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    QImage(400, 400, QImage::Format_RGB32).save(&png, "PNG");
    for (const bool refused : {true, false}) {
        CIconView view;
        Load(view, 2);
        prompts_.clear();
        int dialogs = 0;
        view.SetPasteChooser([&dialogs](CPasteDialog&) {
            ++dialogs;
            return false;
        });
        // QClipboard::setMimeData takes ownership of data, so it is not deleted here.
        auto* data = refused ? new Refusing : new QMimeData;
        if (!refused) data->setData(QStringLiteral("image/png"), png.data());
        QGuiApplication::clipboard()->setMimeData(data);
        // Only the real PNG case lowers the limit. Decoding 400 x 400 at 4 bytes a pixel needs
        // 640000 bytes, against 65536 allowed.
        if (!refused) SetRasterMemoryLimit(64 * 1024);
        view.PasteFromClipboard();
        SetRasterMemoryLimit(kMaxImageBytes);
        // Clearing the clipboard keeps the PNG or the refusing data from reaching later tests.
        QGuiApplication::clipboard()->clear();

        // The failure happens while reading the clipboard, before the Paste dialog would be shown.
        EXPECT_EQ(dialogs, 0) << refused;
        EXPECT_EQ(view.FrameCount(), 2u) << refused;
        EXPECT_TRUE(view.History().GetUndoLabels().empty()) << refused;
        EXPECT_FALSE(view.IsModified()) << refused;
        ASSERT_EQ(prompts_.size(), 1u) << refused;
        EXPECT_EQ(prompts_[0].caption, QStringLiteral("Not Enough Memory")) << refused;
        EXPECT_TRUE(prompts_[0].text.contains(QStringLiteral("not enough memory for Paste on Untitled-")))
            << refused << ": " << prompts_[0].text.toStdString();
    }
}

TEST_F(PasteTest, ImageNumberKeepsOnlyThatPicture)
{
    CIconView view;
    Load(view, 1);
    // Image number 1 selects the second picture, seed 80. Only it is added, giving 1 + 1 frames.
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
    // Image number 2 floats the third picture, seed 90, as a 5 x 5 selection at (30, 30).
    Choose(view, kPasteOverCurrent, 2);
    ASSERT_EQ(view.PasteFrames({Pictures({70, 80, 90}, 5), std::nullopt}), 1);
    const Raster* floating = std::as_const(view.GetImage()).GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    EXPECT_EQ(Seed(*floating), 90);
    EXPECT_EQ(view.GetImage().GetSelectionRect(true), (RasterRect{30, 30, 35, 35}));
    // Pasting over the current image also switches the drawing tool to selection.
    EXPECT_EQ(view.GetDrawStyle() & kToolBits, uint32_t{ToolSelect});
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Pasted Image over current"});
    EXPECT_TRUE(view.IsModified());
    // Undo removes both the floating picture and the selection rectangle.
    view.Undo(1);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    EXPECT_FALSE(view.GetImage().HasSelectionRect());
}

TEST_F(PasteTest, FloatingPictureReachingPastTheFrameGrowsItWhenPutDown)
{
    CIconView view;
    Load(view, 1); // 16 x 16
    Choose(view, kPasteOverCurrent);
    // An 8 x 8 picture floats at (30, 30) and so reaches x and y 37, beyond the 16 x 16 frame.
    ASSERT_EQ(view.PasteFrames({Pictures({70}, 8), std::nullopt}), 1);
    // Putting the picture down grows the frame to 30 + 8 = 38 each way.
    view.CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(frame->GetWidth(), 38u);
    ASSERT_EQ(frame->GetHeight(), 38u);
    EXPECT_EQ(frame->GetPlacement(), (RasterRect{0, 0, 38, 38}));
    // The picture's top-left pixel at (30, 30), its bottom-right at (37, 37).
    EXPECT_EQ(frame->GetPixelColor(30, 37 - 30), MakePicture(8, 8, 70).GetPixelColor(0, 7));
    EXPECT_EQ(frame->GetPixelColor(37, 0), MakePicture(8, 8, 70).GetPixelColor(7, 0));
    // The old 16 x 16 content stays at the top-left: its top-left pixel (0, 15) is now row 37 of
    // the grown frame.
    EXPECT_EQ(frame->GetPixelColor(0, 37), MakePicture(16, 16, 10).GetPixelColor(0, 15));
    // Labels are listed newest first. The commit adds its own step with the resize, so two undos
    // get back to 16.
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
        // With All Images chosen, stepping -1 from picture 0 wraps to picture 2. That previewed
        // picture, seed 90, is the one that floats.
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
        // The folder source and path enable every option, including paste as a file, so cancel is
        // tried on all of them.
        view.SetPasteFolderSource([this] { return dir_.path(); });
        view.SetPasteChooser([option](CPasteDialog& d) {
            d.Choose(option, std::nullopt);
            return false;
        });
        EXPECT_EQ(view.PasteFrames({Pictures({70}), QStringLiteral("/x/pic.ico")}), 0) << option;
        EXPECT_EQ(view.FrameCount(), 1u) << option;
        EXPECT_EQ(view.History().Count(), 0u) << option;
        EXPECT_FALSE(view.IsModified()) << option;
        // A cancelled file paste must not write pic.ico into the folder.
        EXPECT_FALSE(QFile::exists(dir_.filePath(QStringLiteral("pic.ico")))) << option;
    }
}
} // namespace
} // namespace vex
