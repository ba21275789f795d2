// The clipboard between Vexmira and another program on one X display: a
// second Qt process reads what the editor copied as PNG with its alpha, and
// pictures or files that process offers (as PNG only, or as a file list
// only) paste into the editor. Runs on a virtual display (see
// clipboard_xvfb.py); on any other platform the tests are skipped.

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>

#include "editor/ClipboardFormats.h"
#include "editor/IconView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// Longer than the peer's own 20-second wait for a PNG, so a peer that gives up exits with its code
// 2 before this side stops waiting for it.
constexpr int kWaitMs = 30000;

// Runs the event loop (the clipboard's owner answers other programs from
// it) until `done` holds or the wait is over.
template <class Done> bool SpinUntil(Done done)
{
    // The condition is tested before the deadline, so one that already holds returns true even if
    // the deadline has passed; each pass handles events for at most 20 ms.
    const QDeadlineTimer deadline(kWaitMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A 7 x 5 picture in which every pixel differs: red is 30x (0 to 180), green is 50y (0 to 200),
// blue is 99, and alpha falls with x from 255 down to 255 - 35 * 6 = 45.
QImage Translucent()
{
    QImage image(7, 5, QImage::Format_ARGB32);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) image.setPixel(x, y, qRgba(30 * x, 50 * y, 99, 255 - 35 * x));
    return image;
}

class ClipboardPeerTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // GTEST_SKIP in SetUp skips the test body, but TearDown still runs, and it has nothing to
        // stop because no peer was started.
        if (QGuiApplication::platformName() != QStringLiteral("xcb"))
            GTEST_SKIP() << "needs an X display (runs under xvfb-run), have " << QGuiApplication::platformName().toStdString();
    }
    void TearDown() override
    {
        // An offering peer quits when a read from its standard input returns nothing, so closing
        // our write channel ends it. If it is still running after the wait, it is killed, so no
        // process outlives the test.
        if (peer_.state() != QProcess::NotRunning) {
            peer_.closeWriteChannel();
            SpinUntil([this] { return peer_.state() == QProcess::NotRunning; });
            if (peer_.state() != QProcess::NotRunning) peer_.kill();
            peer_.waitForFinished(5000);
        }
        AppTest::TearDown();
    }
    void StartPeer(const QString& mode, const QString& value)
    {
        // Standard output carries "ready" and the list of formats, and these must not mix with the
        // error text that failed assertions print.
        peer_.setProcessChannelMode(QProcess::SeparateChannels);
        // The peer's main needs exactly two arguments after the program name, so it gets the mode
        // and one value.
        peer_.start(QStringLiteral(VEXMIRA_CLIPBOARD_PEER), {mode, value});
        ASSERT_TRUE(peer_.waitForStarted(10000)) << peer_.errorString().toStdString();
    }
    // An offering peer owns the clipboard, and this program has seen it.
    void WaitForOffer(const QString& format)
    {
        // The wait also ends if the peer exits, for example with code 3 when it could not take the
        // clipboard; readLine then gives no "ready", and the assertion prints the peer's error
        // output.
        ASSERT_TRUE(SpinUntil([this] {
            return peer_.canReadLine() || peer_.state() == QProcess::NotRunning;
        }));
        ASSERT_EQ(peer_.readLine().trimmed(), QByteArray("ready")) << peer_.readAllStandardError().toStdString();
        // The peer owning the clipboard does not mean this process has seen the change yet,
        // because that news arrives through the event loop.
        ASSERT_TRUE(SpinUntil([&format] {
            const QMimeData* data = QGuiApplication::clipboard()->mimeData();
            return data && data->hasFormat(format);
        })) << "the other program's offer did not arrive";
    }
    QProcess peer_;
};

TEST_F(ClipboardPeerTest, AnotherProgramReadsTheCopyAsPngWithItsAlpha)
{
    // The alpha is 40x + y, from 0 at (0, 0) to 203 at (5, 3), so every pixel's alpha is distinct
    // and a flipped or shifted row shows up.
    Raster picture = MakePicture(6, 4, 120);
    picture.AlphaCreate();
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 6; ++x) picture.AlphaSet(x, y, uint8_t(40 * x + y));
    CIconView view;
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    int prompts = 0;
    // A prompt during the copy is the editor's error message, so any prompt means the copy did not
    // reach the clipboard.
    view.SetPrompt([&](const PromptRequest&) { return ++prompts, QMessageBox::Ok; });
    view.CopyToClipboard();
    ASSERT_EQ(prompts, 0) << "the clipboard refused the copy";

    const QString out = Path("read.png");
    StartPeer(QStringLiteral("read-png"), out);
    // A read-png peer exits by itself; code 0 means a PNG with an alpha channel arrived and was
    // written to `out`.
    ASSERT_TRUE(SpinUntil([this] { return peer_.state() == QProcess::NotRunning; }));
    ASSERT_EQ(peer_.exitCode(), 0) << peer_.readAllStandardError().toStdString();
    // The trailing newline leaves an empty last entry, which does not matter to contains().
    const QStringList formats = QString::fromUtf8(peer_.readAllStandardOutput()).split(QLatin1Char('\n'));
    EXPECT_TRUE(formats.contains(QStringLiteral("image/png")));
    EXPECT_TRUE(formats.contains(QStringLiteral("image/bmp")));

    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QImage read = QImage::fromData(file.readAll(), "PNG").convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(read.size(), QSize(6, 4));
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 6; ++x) {
            // The raster's rows run from the bottom up and the PNG's from the top down, so PNG row
            // y is raster row 3 - y, and its alpha is 40x + (3 - y).
            const RgbQuad c = picture.GetPixelColor(x, 3 - y);
            EXPECT_EQ(read.pixel(x, y), qRgba(c.red, c.green, c.blue, 40 * x + (3 - y))) << x << "," << y;
        }
    }
}

TEST_F(ClipboardPeerTest, PngOfferedByAnotherProgramPastesWithItsAlpha)
{
    const QImage offered = Translucent();
    const QString png = Path("offer.png");
    ASSERT_TRUE(offered.save(png, "PNG"));
    StartPeer(QStringLiteral("offer-png"), png);
    WaitForOffer(QStringLiteral("image/png"));
    // With no BMP on offer, the paste can only come through the PNG.
    EXPECT_FALSE(QGuiApplication::clipboard()->mimeData()->hasFormat(QStringLiteral("image/bmp")));

    CIconView view;
    uint32_t allowed = 0;
    view.SetPasteChooser([&](CPasteDialog& d) {
        allowed = d.AllowedOptions();
        return true;
    });
    view.PasteFromClipboard();
    EXPECT_EQ(allowed, PasteBit(kPasteToNewImage));
    ASSERT_EQ(view.FrameCount(), 1u);
    const Raster& frame = *std::as_const(view.GetImage()).GetFrame(0);
    ASSERT_EQ(frame.GetWidth(), 7u);
    ASSERT_EQ(frame.GetHeight(), 5u);
    ASSERT_TRUE(frame.AlphaIsValid());
    for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 7; ++x) {
            const QRgb want = offered.pixel(x, y);
            // The fourth byte is cleared so that only red, green and blue are compared; the alpha
            // is checked on its own from the frame's alpha channel, at row 4 - y because the
            // frame's rows run from the bottom up.
            RgbQuad c = frame.GetPixelColor(x, 4 - y);
            c.reserved = 0;
            EXPECT_EQ(c, MakeRgb(uint8_t(qRed(want)), uint8_t(qGreen(want)), uint8_t(qBlue(want)))) << x << "," << y;
            EXPECT_EQ(frame.AlphaGet(x, 4 - y), qAlpha(want)) << x << "," << y;
        }
    }
}

TEST_F(ClipboardPeerTest, FileListOfferedByAnotherProgramPastes)
{
    // The icon has two frames, as the dialog's frame count checks. Added as new frames to the
    // editor's one, they make three.
    const QString icon = WriteIcon("offered.ico", 2);
    StartPeer(QStringLiteral("offer-urls"), icon);
    WaitForOffer(QStringLiteral("text/uri-list"));

    CIconView view;
    const Raster own = MakePicture(16, 16, 3);
    ASSERT_TRUE(view.SetImage(QString(), &own, 0));
    int shown = 0;
    view.SetPasteChooser([&](CPasteDialog& d) {
        ++shown;
        EXPECT_EQ(d.Frames().size(), 2u);
        return d.Choose(kPasteToNewFrames, std::nullopt);
    });
    view.PasteFromClipboard();
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(view.FrameCount(), 3u);
}

} // namespace
} // namespace vex
