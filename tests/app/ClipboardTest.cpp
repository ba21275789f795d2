// Copy, Cut and Paste through the clipboard inside one program: what a copy
// offers other programs, the pictures that come back whole (pixels, alpha,
// palette, transparent index), which offer a paste prefers, and clipboard
// data that is not what it claims.

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "editor/ClipboardFormats.h"
#include "editor/IconView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Every pixel cycles through the palette; the palette's fourth bytes vary.
Raster Paletted(uint32_t w, uint32_t h, uint32_t bpp, int32_t transIndex)
{
    Raster r;
    r.Create(w, h, bpp);
    const uint32_t n = 1u << bpp;
    std::vector<RgbQuad> palette(n);
    for (uint32_t i = 0; i < n; ++i)
        palette[i] = MakeRgb(uint8_t(i * 37 + 5), uint8_t(i * 11), uint8_t(255 - i), uint8_t(i * 3));
    r.SetPalette(palette.data(), n);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelIndex(x, y, uint8_t((x + 3 * y) % n));
    r.SetTransIndex(transIndex);
    return r;
}

Raster KeyedTrueColour()
{
    Raster r = MakePicture(7, 5, 90);
    r.SetTransIndex(0);
    r.SetTransColor(r.GetPixelColor(2, 1));
    return r;
}

Raster WithAlpha()
{
    Raster r = MakePicture(6, 4, 33);
    r.AlphaCreate();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) r.AlphaSet(x, y, uint8_t(x * 50 + y));
    r.SetHotspot(3, 2);
    return r;
}

void ExpectSamePicture(const Raster& have, const Raster& want, const std::string& what)
{
    ASSERT_TRUE(have.IsValid()) << what;
    ASSERT_EQ(have.GetWidth(), want.GetWidth()) << what;
    ASSERT_EQ(have.GetHeight(), want.GetHeight()) << what;
    ASSERT_EQ(have.GetBpp(), want.GetBpp()) << what;
    ASSERT_EQ(have.GetNumColors(), want.GetNumColors()) << what;
    for (uint32_t i = 0; i < want.GetNumColors(); ++i)
        EXPECT_EQ(have.GetPaletteColor(uint8_t(i)), want.GetPaletteColor(uint8_t(i))) << what << ": palette entry " << i;
    EXPECT_EQ(have.GetTransIndex(), want.GetTransIndex()) << what;
    EXPECT_EQ(have.GetTransColor(), want.GetTransColor()) << what;
    EXPECT_EQ(have.IsAlphaPaletteEnabled(), want.IsAlphaPaletteEnabled()) << what;
    EXPECT_EQ(have.GetHotspotX(), want.GetHotspotX()) << what;
    EXPECT_EQ(have.GetHotspotY(), want.GetHotspotY()) << what;
    ASSERT_EQ(have.AlphaIsValid(), want.AlphaIsValid()) << what;
    int wrong = 0;
    for (uint32_t y = 0; y < want.GetHeight(); ++y) {
        for (uint32_t x = 0; x < want.GetWidth(); ++x) {
            const bool same = want.GetNumColors() ? have.GetPixelIndex(x, y) == want.GetPixelIndex(x, y)
                                                  : have.GetPixelColor(x, y) == want.GetPixelColor(x, y);
            const bool alpha = !want.AlphaIsValid() || have.AlphaGet(x, y) == want.AlphaGet(x, y);
            if (!same || !alpha) ++wrong;
        }
    }
    EXPECT_EQ(wrong, 0) << what << ": have " << wrong << " pixels that differ, want none";
}

// The picture a paste would take from the clipboard now.
std::optional<Raster> ClipboardPicture()
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    return data ? PictureFromClipboard(*data) : std::nullopt;
}

class ClipboardTest : public AppTest {
protected:
    void TearDown() override
    {
        QGuiApplication::clipboard()->clear();
        AppTest::TearDown();
    }
    // An editor showing `picture`; its messages are collected.
    void Load(CIconView& view, const Raster& picture)
    {
        ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
        view.SetPrompt([this](const PromptRequest& r) {
            prompts_.push_back(r);
            return QMessageBox::Ok;
        });
    }
    // Pastes into an empty editor, taking the one way it offers; the frame it got.
    std::optional<Raster> PasteIntoEmptyEditor(uint32_t* allowed = nullptr)
    {
        CIconView empty;
        int shown = 0;
        empty.SetPasteChooser([&](CPasteDialog& dialog) {
            ++shown;
            if (allowed) *allowed = dialog.AllowedOptions();
            return true;
        });
        empty.PasteFromClipboard();
        if (shown != 1 || empty.FrameCount() != 1) return std::nullopt;
        return Raster(*std::as_const(empty.GetImage()).GetFrame(0));
    }
    std::vector<PromptRequest> prompts_;
};

TEST_F(ClipboardTest, CopiedFrameComesBackWhole)
{
    struct Case {
        const char* what;
        Raster picture;
    };
    Raster eight = Paletted(9, 7, 8, 200);
    eight.AlphaPaletteEnable(true);
    Case cases[] = {
        {"1 bit", Paletted(13, 5, 1, 1)},     {"4 bit", Paletted(11, 6, 4, 3)},
        {"8 bit, palette alpha", eight},      {"8 bit, no key", Paletted(3, 3, 8, -1)},
        {"24 bit, colour key", KeyedTrueColour()}, {"24 bit with alpha", WithAlpha()},
    };
    for (Case& c : cases) {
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
            const RgbQuad c = picture.GetPixelColor(x, 3 - y);
            const QRgb want = qRgba(c.red, c.green, c.blue, picture.AlphaGet(x, 3 - y));
            EXPECT_EQ(png.pixel(x, y), want) << x << "," << y;
        }
    }
}

TEST_F(ClipboardTest, PngOfTheTransparentIndexIsClear)
{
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
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return false; });
    view.CopyToClipboard();
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].text, QStringLiteral("There was an error saving the data to the clipboard."));
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("Could not copy."));
    EXPECT_EQ(prompts_[0].icon, QMessageBox::Critical);
}

TEST_F(ClipboardTest, CutCopiesThenClearsAsOneUndoStep)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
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
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return true; });
    view.CopyToClipboard(); // lifts: the rectangle is white under the floating copy
    view.SetClipboardWriter(nullptr);
    view.CutSelection();
    const std::optional<Raster> cut = ClipboardPicture();
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->GetPixelColor(0, 1), original.GetPixelColor(1, 7 - 2));
    EXPECT_EQ(cut->GetPixelColor(2, 0), original.GetPixelColor(3, 7 - 3));
}

TEST_F(ClipboardTest, CutThatCannotCopyClearsNothing)
{
    CIconView view;
    const Raster original = MakePicture(8, 8, 7);
    Load(view, original);
    view.GetImage().SetSelectionRect(1, 2, 4, 4, false);
    view.SetClipboardWriter([](std::unique_ptr<QMimeData>) { return false; });
    view.CutSelection();
    ASSERT_EQ(prompts_.size(), 1u);
    EXPECT_EQ(prompts_[0].caption, QStringLiteral("Could not copy."));
    ExpectSamePicture(*std::as_const(view.GetImage()).GetFrame(0), original, "after a failed cut");
    EXPECT_EQ(view.History().Count(), 0u);
    EXPECT_FALSE(view.IsModified());
}

QByteArray PngBytes(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

QImage TranslucentImage()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgba(40 * x, 60 * y, 7, 255 - 50 * x));
    return image;
}

void ExpectImagePixels(const Raster& have, const QImage& want, bool alpha, const char* what)
{
    ASSERT_EQ(int(have.GetWidth()), want.width()) << what;
    ASSERT_EQ(int(have.GetHeight()), want.height()) << what;
    ASSERT_EQ(have.AlphaIsValid(), alpha) << what;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            const int64_t row = want.height() - 1 - y;
            RgbQuad c = have.GetPixelColor(x, row);
            c.reserved = 0; // the alpha, checked below
            EXPECT_EQ(c, MakeRgb(uint8_t(qRed(w)), uint8_t(qGreen(w)), uint8_t(qBlue(w)))) << what << " " << x << "," << y;
            if (alpha) {
                EXPECT_EQ(have.AlphaGet(x, row), qAlpha(w)) << what << " " << x << "," << y;
            }
        }
    }
}

TEST_F(ClipboardTest, PastesWhatOtherProgramsOffer)
{
    const QImage translucent = TranslucentImage();
    QImage opaque(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) opaque.setPixel(x, y, qRgb(60 * x, 100 * y, 200));
    QByteArray bmpFile;
    {
        QBuffer buffer(&bmpFile);
        buffer.open(QIODevice::WriteOnly);
        opaque.save(&buffer, "BMP");
    }
    const std::optional<Raster> fromOpaque = PictureOf(opaque);
    ASSERT_TRUE(fromOpaque);
    const std::vector<uint8_t> packed = fromOpaque->CopyToHandle();

    struct Case {
        const char* what;
        std::function<void(QMimeData&)> offer;
        QImage want;
        bool alpha;
    };
    const Case cases[] = {
        {"PNG only", [&](QMimeData& d) { d.setData(QStringLiteral("image/png"), PngBytes(translucent)); }, translucent,
         true},
        {"a BMP file only", [&](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), bmpFile); }, opaque, false},
        {"a packed bitmap only",
         [&](QMimeData& d) {
             d.setData(QStringLiteral("image/bmp"),
                       QByteArray(reinterpret_cast<const char*>(packed.data()), qsizetype(packed.size())));
         },
         opaque, false},
        {"an image only", [&](QMimeData& d) { d.setImageData(translucent); }, translucent, true},
        // PNG keeps the alpha a bitmap of another program may lose.
        {"PNG and a BMP file",
         [&](QMimeData& d) {
             d.setData(QStringLiteral("image/bmp"), bmpFile);
             d.setData(QStringLiteral("image/png"), PngBytes(translucent));
         },
         translucent, true},
    };
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        c.offer(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        const std::optional<Raster> pasted = PasteIntoEmptyEditor();
        ASSERT_TRUE(pasted) << c.what;
        ExpectImagePixels(*pasted, c.want, c.alpha, c.what);
    }
}

TEST_F(ClipboardTest, OurBitmapComesBeforeThePngBesideIt)
{
    const Raster ours = Paletted(5, 5, 8, 17);
    std::unique_ptr<QMimeData> data = MakeClipboardData(ours);
    ASSERT_TRUE(data);
    data->setData(QStringLiteral("image/png"), PngBytes(TranslucentImage()));
    QGuiApplication::clipboard()->setMimeData(data.release());
    const std::optional<Raster> pasted = PasteIntoEmptyEditor();
    ASSERT_TRUE(pasted);
    ExpectSamePicture(*pasted, ours, "our bitmap");
}

TEST_F(ClipboardTest, RecordBesideTheBitmapMustFitIt)
{
    const Raster picture = WithAlpha();
    const QByteArray good = FrameExtrasOf(picture);
    auto changed = [&](int at, char value) {
        QByteArray r = good;
        r[at] = value;
        return r;
    };
    struct Case {
        const char* what;
        QByteArray record;
    };
    const Case cases[] = {
        {"empty", QByteArray()},
        {"short by one byte", good.left(good.size() - 1)},
        {"one byte too many", good + QByteArray(1, '\0')},
        {"other magic", changed(0, 'Z')},
        {"other version", changed(4, 2)},
        {"other width", changed(8, 7)},
        {"other height", changed(12, 9)},
        {"other palette size", changed(16, 4)},
        {"transparent index below -1", QByteArray(good).replace(20, 4, QByteArray("\xFE\xFF\xFF\xFF", 4))},
    };
    for (const Case& c : cases) {
        Raster plain = MakePicture(6, 4, 33);
        EXPECT_FALSE(ApplyFrameExtras(c.record, plain)) << c.what;
        EXPECT_FALSE(plain.AlphaIsValid()) << c.what;
        EXPECT_EQ(plain.GetTransIndex(), -1) << c.what;
    }
    // A paletted picture's key must name one of its entries.
    Raster paletted = Paletted(4, 4, 4, 3);
    QByteArray keyed = FrameExtrasOf(paletted);
    keyed.replace(20, 4, QByteArray("\x10\x00\x00\x00", 4));
    Raster target = Paletted(4, 4, 4, -1);
    EXPECT_FALSE(ApplyFrameExtras(keyed, target));
    EXPECT_EQ(target.GetTransIndex(), -1);
}

TEST_F(ClipboardTest, DataThatIsNoPicturePastesNothing)
{
    struct Case {
        const char* what;
        std::function<void(QMimeData&)> offer;
    };
    const Case cases[] = {
        {"text", [](QMimeData& d) { d.setText(QStringLiteral("words")); }},
        {"a bitmap header of a huge picture",
         [](QMimeData& d) {
             QByteArray dib(40, '\0');
             dib[0] = 40;
             dib[4] = dib[5] = dib[6] = '\x7F';
             dib[8] = dib[9] = dib[10] = '\x7F';
             dib[12] = 1;
             dib[14] = 24;
             d.setData(QStringLiteral("image/bmp"), QByteArray("BM") + QByteArray(12, '\0') + dib);
             d.setData(QStringLiteral("application/x-vexmira-frame-extras"), QByteArray(36, '\0'));
         }},
        {"a cut-off bitmap", [](QMimeData& d) { d.setData(QStringLiteral("image/bmp"), QByteArray("BM\x10", 3)); }},
        {"a broken PNG", [](QMimeData& d) { d.setData(QStringLiteral("image/png"), QByteArray("\x89PNG\r\n\x1A\n junk")); }},
        {"a remote file list", [](QMimeData& d) { d.setUrls({QUrl(QStringLiteral("https://example.org/a.ico"))}); }},
    };
    for (const Case& c : cases) {
        auto* data = new QMimeData;
        c.offer(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        CIconView view;
        int shown = 0;
        view.SetPasteChooser([&](CPasteDialog&) { return ++shown, true; });
        view.PasteFromClipboard();
        EXPECT_EQ(shown, 0) << c.what;
        EXPECT_EQ(view.FrameCount(), 0u) << c.what;
    }
}

} // namespace
} // namespace vex
