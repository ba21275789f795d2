// What a paste takes from the clipboard: pictures other programs offer
// (PNG with its alpha, BMP files, packed bitmaps, images, file lists), which
// offer comes first, and data that is not what it claims.

#include <functional>

#include <QBuffer>

#include "tests/app/ClipboardTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;
using test::ExpectSamePicture;
using test::Paletted;
using test::WithAlpha;

class ClipboardOffersTest : public test::ClipboardFixture {};

// Encodes the image as PNG into memory, which lets a test offer the same bytes another program
// would put on the clipboard.
QByteArray PngBytes(const QImage& image)
{
    QByteArray out;
    QBuffer buffer(&out);
    // The buffer must be open for writing before QImage::save can use it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

// Each pixel has a distinct colour and a per-column alpha of 255 - 50x: x = 0 gives 255 and x = 4
// gives 55. This lets a lost or flattened alpha show up.
QImage TranslucentImage()
{
    QImage image(5, 3, QImage::Format_ARGB32);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) image.setPixel(x, y, qRgba(40 * x, 60 * y, 7, 255 - 50 * x));
    return image;
}

// Requires the pasted raster to match in size, in whether alpha is valid, and in every pixel's
// colour. Alpha is compared only when it is expected.
void ExpectImagePixels(const Raster& have, const QImage& want, bool alpha, const char* what)
{
    ASSERT_EQ(int(have.GetWidth()), want.width()) << what;
    ASSERT_EQ(int(have.GetHeight()), want.height()) << what;
    ASSERT_EQ(have.AlphaIsValid(), alpha) << what;
    for (int y = 0; y < want.height(); ++y) {
        for (int x = 0; x < want.width(); ++x) {
            const QRgb w = want.pixel(x, y);
            // Raster rows run bottom-up: with height 3, image row y = 0 is raster row 2.
            const int64_t row = want.height() - 1 - y;
            RgbQuad c = have.GetPixelColor(x, row);
            // Alpha lives in the reserved byte and is compared separately below, so it is zeroed
            // before the colour comparison.
            c.reserved = 0; // the alpha, checked below
            EXPECT_EQ(c, MakeRgb(uint8_t(qRed(w)), uint8_t(qGreen(w)), uint8_t(qBlue(w)))) << what << " " << x << "," << y;
            if (alpha) {
                EXPECT_EQ(have.AlphaGet(x, row), qAlpha(w)) << what << " " << x << "," << y;
            }
        }
    }
}


TEST_F(ClipboardOffersTest, PastesWhatOtherProgramsOffer)
{
    const QImage translucent = TranslucentImage();
    QImage opaque(4, 2, QImage::Format_RGB32);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) opaque.setPixel(x, y, qRgb(60 * x, 100 * y, 200));
    // A complete BMP file, header included, built from the opaque image.
    QByteArray bmpFile;
    {
        QBuffer buffer(&bmpFile);
        buffer.open(QIODevice::WriteOnly);
        opaque.save(&buffer, "BMP");
    }
    const std::optional<Raster> fromOpaque = PictureOf(opaque);
    ASSERT_TRUE(fromOpaque);
    // The same opaque picture in packed-bitmap form. It is offered under the same image/bmp type
    // as the BMP file, and both must paste as the opaque image without alpha.
    const std::vector<uint8_t> packed = fromOpaque->CopyToHandle();

    struct Case {
        const char* what;
        std::function<void(QMimeData&)> offer;
        QImage want;
        bool alpha;
    };
    // The PNG and image offers must keep per-pixel alpha, while both bitmap forms paste without
    // it.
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
             // When both are offered, the PNG must be chosen, as the translucent result with alpha
             // shows.
             d.setData(QStringLiteral("image/bmp"), bmpFile);
             d.setData(QStringLiteral("image/png"), PngBytes(translucent));
         },
         translucent, true},
    };
    for (const Case& c : cases) {
        // A fresh object is needed each time because the clipboard takes ownership of the one it
        // is given.
        auto* data = new QMimeData;
        c.offer(*data);
        QGuiApplication::clipboard()->setMimeData(data);
        const std::optional<Raster> pasted = PasteIntoEmptyEditor();
        ASSERT_TRUE(pasted) << c.what;
        ExpectImagePixels(*pasted, c.want, c.alpha, c.what);
    }
}

TEST_F(ClipboardOffersTest, FileListPastesItsFirstLocalPictureFile)
{
    const QString icon = WriteIcon("listed.ico", 2);
    auto* data = new QMimeData;
    // The first URL is remote and must be skipped; the local icon after it is the one pasted.
    data->setUrls({QUrl(QStringLiteral("https://example.org/a.ico")), QUrl::fromLocalFile(icon)});
    QGuiApplication::clipboard()->setMimeData(data);
    CIconView view;
    // The view starts with one frame. Pasting the two-frame icon as new frames then gives 3.
    Load(view, MakePicture(16, 16, 1));
    view.SetPasteFolderSource([this] { return dir_.path(); });
    uint32_t allowed = 0;
    // The chooser records which options the paste dialog allowed, then picks pasting to new
    // frames.
    view.SetPasteChooser([&](CPasteDialog& d) {
        allowed = d.AllowedOptions();
        return d.Choose(kPasteToNewFrames, std::nullopt);
    });
    view.PasteFromClipboard();
    // The file's path came along: writing it to the shown folder is offered.
    EXPECT_TRUE(allowed & PasteBit(kPasteAndOpenFile));
    EXPECT_EQ(view.FrameCount(), 3u);
}

TEST_F(ClipboardOffersTest, OurBitmapComesBeforeThePngBesideIt)
{
    // A paletted picture goes on the clipboard in the program's own form, with a translucent PNG
    // added beside it. The result must be the paletted picture, so the own form wins.
    const Raster ours = Paletted(5, 5, 8, 17);
    std::unique_ptr<QMimeData> data = MakeClipboardData(ours);
    ASSERT_TRUE(data);
    data->setData(QStringLiteral("image/png"), PngBytes(TranslucentImage()));
    QGuiApplication::clipboard()->setMimeData(data.release());
    const std::optional<Raster> pasted = PasteIntoEmptyEditor();
    ASSERT_TRUE(pasted);
    ExpectSamePicture(*pasted, ours, "our bitmap");
}

TEST_F(ClipboardOffersTest, RecordBesideTheBitmapMustFitIt)
{
    const Raster picture = WithAlpha();
    // A valid frame-extras record for the picture. Each case below breaks it by length or in one
    // field: magic, version, width, height, palette size or transparent index.
    const QByteArray good = FrameExtrasOf(picture);
    // Copies the good record and changes a single byte, so each case differs from a valid record
    // in one place only.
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
        // A rejected record must leave the target untouched, with alpha still invalid and the
        // transparent index still -1.
        EXPECT_FALSE(ApplyFrameExtras(c.record, plain)) << c.what;
        EXPECT_FALSE(plain.AlphaIsValid()) << c.what;
        EXPECT_EQ(plain.GetTransIndex(), -1) << c.what;
    }
    // A paletted picture's key must name one of its entries.
    Raster paletted = Paletted(4, 4, 4, 3);
    QByteArray keyed = FrameExtrasOf(paletted);
    // Only the transparent-index field of a valid paletted record is replaced, so rejection can
    // come only from the key not naming a palette entry.
    keyed.replace(20, 4, QByteArray("\x10\x00\x00\x00", 4));
    Raster target = Paletted(4, 4, 4, -1);
    EXPECT_FALSE(ApplyFrameExtras(keyed, target));
    EXPECT_EQ(target.GetTransIndex(), -1);
}

TEST_F(ClipboardOffersTest, DataThatIsNoPicturePastesNothing)
{
    // Every offer here must paste nothing: the paste dialog is never shown and the view keeps zero
    // frames.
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
             // The bitmap gets a 14-byte file header ("BM" plus 12 zero bytes) in front of the
             // info header, with a frame-extras record of zeros beside it. Per the case name, the
             // header describes a huge picture, which must still yield no paste.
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
        // The chooser only counts calls; a nonzero count would mean a paste got as far as asking.
        view.SetPasteChooser([&](CPasteDialog&) { return ++shown, true; });
        view.PasteFromClipboard();
        EXPECT_EQ(shown, 0) << c.what;
        EXPECT_EQ(view.FrameCount(), 0u) << c.what;
    }
}
} // namespace
} // namespace vex
