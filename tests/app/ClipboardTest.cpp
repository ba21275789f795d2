// Copy and Cut inside one program: what a copy offers other programs, the
// pictures that come back whole (pixels, alpha, palette, transparent index),
// lifting the selection, and a clipboard that refuses the data.

#include "tests/app/ClipboardTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;
using test::ClipboardPicture;
using test::ExpectSamePicture;
using test::KeyedTrueColour;
using test::Paletted;
using test::WithAlpha;

// Takes Load, the collected prompts_ and the clipboard cleared after each test from
// ClipboardFixture.
class ClipboardTest : public test::ClipboardFixture {};

TEST_F(ClipboardTest, CopiedFrameComesBackWhole)
{
    struct Case {
        const char* what;
        Raster picture;
    };
    Raster eight = Paletted(9, 7, 8, 200);
    eight.AlphaPaletteEnable(true);
    // The cases cover 1, 4, 8 and 24 bits, with a transparent index, a colour key, palette alpha
    // or an alpha channel; a trans index of -1 is the case with no key.
    Case cases[] = {
        {"1 bit", Paletted(13, 5, 1, 1)},     {"4 bit", Paletted(11, 6, 4, 3)},
        {"8 bit, palette alpha", eight},      {"8 bit, no key", Paletted(3, 3, 8, -1)},
        {"24 bit, colour key", KeyedTrueColour()}, {"24 bit with alpha", WithAlpha()},
    };
    for (Case& c : cases) {
        // A new editor for each case, so no selection or history carries over. prompts_ is shared
        // by all the cases, so one error fails every case after it as well.
        CIconView view;
        Load(view, c.picture);
        view.CopyToClipboard();
        EXPECT_TRUE(prompts_.empty()) << c.what;
        uint32_t allowed = 0;
        const std::optional<Raster> pasted = PasteIntoEmptyEditor(&allowed);
        ASSERT_TRUE(pasted) << c.what;
        // An empty editor can only take the picture as a new image.
        EXPECT_EQ(allowed, PasteBit(kPasteToNewImage)) << c.what;
        ExpectSamePicture(*pasted, c.picture, c.what);
    }
}

TEST_F(ClipboardTest, CopyOffersOurBitmapPngAndAnImage)
{
    CIconView view;
    const Raster picture = WithAlpha();
    Load(view, picture);
    view.CopyToClipboard();
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // "image/bmp": a BMP file header, then the frame's own packed bitmap.
    const QByteArray bmp = data->data(QStringLiteral("image/bmp"));
    // The block is taken from a copy of frame 0, in the same way the copy made it. The 14 bytes
    // before it are a BMP file header, which begins with "BM".
    const std::vector<uint8_t> block = Raster(*std::as_const(view.GetImage()).GetFrame(0)).CopyToHandle();
    ASSERT_EQ(size_t(bmp.size()), 14 + block.size());
    EXPECT_EQ(bmp.left(2), QByteArray("BM"));
    EXPECT_EQ(bmp.mid(14), QByteArray(reinterpret_cast<const char*>(block.data()), qsizetype(block.size())));
    // What another program reads: PNG and Qt's image, both with the alpha.
    EXPECT_TRUE(data->hasImage());
    const QImage png = QImage::fromData(data->data(QStringLiteral("image/png")), "PNG");
    ASSERT_FALSE(png.isNull());
    ASSERT_EQ(png.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // Raster rows run from the bottom up and PNG rows from the top down, so PNG row y
            // matches raster row 3 - y.
            const RgbQuad c = picture.GetPixelColor(x, 3 - y);
            const QRgb want = qRgba(c.red, c.green, c.blue, picture.AlphaGet(x, 3 - y));
            EXPECT_EQ(png.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(ClipboardTest, PngOfTheTransparentIndexIsClear)
{
    // This is a 4-bit picture with transparent index 3 and pixel index (x + 3y) % 16. On 4 x 4,
    // only raster (3, 0) and (0, 1) hold 3, and they are image pixels (3, 3) and (0, 2), the only
    // ones with alpha 0.
    const Raster picture = Paletted(4, 4, 4, 3);
    const QImage image = ImageOf(picture);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool key = picture.GetPixelIndex(x, 3 - y) == 3;
            EXPECT_EQ(qAlpha(image.pixel(x, y)), key ? 0 : 255) << x << "," << y;
        }
    }
}

TEST_F(ClipboardTest, CopyWithoutSelectionLeavesTheTemplatesBehind)
{
    CIconView view;
    Load(view, MakePicture(8, 8, 1));
    Raster card = MakePicture(4, 4, 250);
    // A 4 x 4 layer over (2, 2)-(6, 6). The copy must give the frame's own pixels without it.
    card.SetFrameRect(RasterRect{2, 2, 6, 6});
    view.GetImage().GetFrame(0)->AddLayer(card);
    view.CopyToClipboard();
    const std::optional<Raster> copied = ClipboardPicture();
    ASSERT_TRUE(copied);
    ExpectSamePicture(*copied, MakePicture(8, 8, 1), "frame without its template");
}

TEST_F(ClipboardTest, CopyWithSelectionLiftsIt)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
    // The right and bottom edges are excluded, so (2, 1, 5, 5) is 3 wide and 4 high. Copied row y
    // (top down) comes from top-down row 1 + y, which is raster row 7 - (1 + y).
    view.GetImage().SetSelectionRect(2, 1, 5, 5, false);
    view.CopyToClipboard();

    const std::optional<Raster> copied = ClipboardPicture();
    ASSERT_TRUE(copied);
    ASSERT_EQ(copied->GetWidth(), 3u);
    ASSERT_EQ(copied->GetHeight(), 4u);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(copied->GetPixelColor(x, 3 - y), original.GetPixelColor(2 + x, 7 - (1 + y))) << x << "," << y;
    // The copy floats over its rectangle, which holds the background colour;
    // lifting records no undo step.
    const Raster* floating = std::as_const(view.GetImage()).GetFloatingSelection();
    ASSERT_NE(floating, nullptr);
    ExpectSamePicture(*floating, *copied, "floating selection");
    EXPECT_EQ(view.GetImage().GetSelectionRect(true), (RasterRect{2, 1, 5, 5}));
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    // In top-down terms, (2, 1) and (4, 4) are corners inside the lifted rectangle and are now
    // white. (5, 4) lies just past the excluded right edge and is unchanged.
    EXPECT_EQ(frame->GetPixelColor(2, 7 - 1), MakeRgb(255, 255, 255));
    EXPECT_EQ(frame->GetPixelColor(4, 7 - 4), MakeRgb(255, 255, 255));
    EXPECT_EQ(frame->GetPixelColor(5, 7 - 4), original.GetPixelColor(5, 7 - 4));
    EXPECT_EQ(view.History().Count(), 0u);
    // A second copy puts the floating pixels down and lifts them again.
    view.CopyToClipboard();
    ExpectSamePicture(*ClipboardPicture(), *copied, "second copy");
}

TEST_F(ClipboardTest, SelectionIsLimitedToTheFrame)
{
    struct Case {
        const char* what;
        RasterRect selection;
        bool copied;
        RasterRect lifted;
    };
    const Case cases[] = {
        {"reaching past the corner", {6, 5, 20, 30}, true, {6, 5, 8, 8}},
        {"beside the frame", {9, 0, 12, 4}, false, {9, 0, 12, 4}},
    };
    for (const Case& c : cases) {
        CIconView view;
        Load(view, MakePicture(8, 8, 7));
        int placed = 0;
        // The writer counts what the editor hands over and reports success, so the copy goes no
        // further than this lambda.
        view.SetClipboardWriter([&](std::unique_ptr<QMimeData>) { return ++placed, true; });
        view.GetImage().SetSelectionRect(c.selection.left, c.selection.top, c.selection.right, c.selection.bottom, false);
        view.CopyToClipboard();
        EXPECT_EQ(placed, c.copied ? 1 : 0) << c.what;
        EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection() != nullptr, c.copied) << c.what;
        EXPECT_EQ(view.GetImage().GetSelectionRect(true), c.lifted) << c.what;
        EXPECT_TRUE(prompts_.empty()) << c.what;
    }
}

TEST_F(ClipboardTest, CopyThatTheClipboardRefusesSaysSo)
{
    CIconView view;
    Load(view, MakePicture(4, 4, 1));
    // A writer that returns false stands for a clipboard that refuses the data. The editor must
    // report it with exactly one critical message.
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return false; });
    view.CopyToClipboard();
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].text, QStringLiteral("There was an error saving the data to the clipboard."));
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("Could not copy"));
    EXPECT_EQ(prompts_[0].icon, QMessageBox::Critical);
}

TEST_F(ClipboardTest, CutCopiesThenClearsAsOneUndoStep)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
    // (1, 2, 4, 4) is 3 wide and 2 high. Cut pixel (0, 1) is its top-left in raster terms and
    // comes from top-down (1, 2) of the original. Frame (1, 5) and (3, 4) in raster terms are the
    // opposite corners, now white.
    view.GetImage().SetSelectionRect(1, 2, 4, 4, false);
    view.CutSelection();
    // The cut pixels are on the clipboard (not merely gone).
    const std::optional<Raster> cut = ClipboardPicture();
    ASSERT_TRUE(cut);
    ASSERT_EQ(cut->GetWidth(), 3u);
    ASSERT_EQ(cut->GetHeight(), 2u);
    EXPECT_EQ(cut->GetPixelColor(0, 1), original.GetPixelColor(1, 7 - 2));
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    EXPECT_EQ(frame->GetPixelColor(1, 7 - 2), MakeRgb(255, 255, 255));
    EXPECT_EQ(frame->GetPixelColor(3, 7 - 3), MakeRgb(255, 255, 255));
    EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    // The copy and the clearing make one undo step, so a single Undo brings back the whole
    // original.
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Cut to selection"});
    EXPECT_TRUE(view.IsModified());
    view.Undo(1);
    ExpectSamePicture(*std::as_const(view.GetImage()).GetFrame(0), original, "after undo");
}

TEST_F(ClipboardTest, CutPutsAFloatingSelectionDownFirst)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
    view.GetImage().SetSelectionRect(1, 2, 4, 4, false);
    // This first copy only lifts the selection. Resetting the writer sends the cut to the real
    // clipboard, which ClipboardPicture then reads.
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return true; });
    view.CopyToClipboard(); // lifts: the rectangle is white under the floating copy
    view.SetClipboardWriter(nullptr);
    view.CutSelection();
    const std::optional<Raster> cut = ClipboardPicture();
    ASSERT_TRUE(cut);
    // Under the floating copy the rectangle is white. Original pixels at both corners show that
    // the cut took the put-down pixels and not the white beneath them.
    EXPECT_EQ(cut->GetPixelColor(0, 1), original.GetPixelColor(1, 7 - 2));
    EXPECT_EQ(cut->GetPixelColor(2, 0), original.GetPixelColor(3, 7 - 3));
}

TEST_F(ClipboardTest, CutThatCannotCopyClearsNothing)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
    view.GetImage().SetSelectionRect(1, 2, 4, 4, false);
    // The copy fails, so the clearing is not done: the frame, the history and the modified flag
    // all stay as they were.
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return false; });
    view.CutSelection();
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("Could not copy"));
    ExpectSamePicture(*std::as_const(view.GetImage()).GetFrame(0), original, "after a failed cut");
    EXPECT_EQ(view.History().Count(), 0u);
    EXPECT_FALSE(view.IsModified());
}
} // namespace
} // namespace vex
