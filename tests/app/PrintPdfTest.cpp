// Printing to a PDF file like any printer: the file's pages are rendered
// back to pictures with pdftoppm at the printer's resolution, so one image
// pixel is one picture pixel, and the frames' pixels are looked for where
// the layout puts them.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "printing/PrintDocument.h"
#include "tests/app/AppTestSupport.h"

namespace vex {
namespace {

// A sheet of 200 x 150 points at 72 dots per inch with 10-point margins:
// the printable area is 180 x 130 dots at (10, 10); the overlap 9 x 6 dots.
constexpr int kDpi = 72;
constexpr int kMargin = 10;
constexpr int kPrintableW = 180;
constexpr int kPrintableH = 130;

class PrintPdfTest : public test::SettingsFixture {
protected:
    void SetUp() override
    {
        SettingsFixture::SetUp();
        if (QStandardPaths::findExecutable(QStringLiteral("pdftoppm")).isEmpty())
            GTEST_SKIP() << "pdftoppm (poppler-utils) is not installed";
        ASSERT_TRUE(out_.isValid());
    }

    // Prints the frames to a PDF and returns its pages as pictures.
    std::vector<QImage> PrintToPictures(std::vector<Raster> frames)
    {
        const QString pdf = out_.filePath(QStringLiteral("out.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(kDpi);
        printer.setPageSize(QPageSize(QSizeF(200, 150), QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(kMargin, kMargin, kMargin, kMargin), QPageLayout::Point);
        EXPECT_EQ(printer.width(), kPrintableW);
        EXPECT_EQ(printer.height(), kPrintableH);
        PrintDocument document(std::move(frames));
        const std::optional<QString> problem = PrintDocumentRange(printer, document);
        EXPECT_FALSE(problem.has_value()) << (problem ? problem->toStdString() : std::string());

        QProcess render;
        render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QString::number(kDpi), QStringLiteral("-png"),
                                                  pdf, out_.filePath(QStringLiteral("page"))});
        EXPECT_TRUE(render.waitForFinished(60000));
        EXPECT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
        std::vector<QImage> pages;
        const QStringList names =
            QDir(out_.path()).entryList({QStringLiteral("page-*.png")}, QDir::Files, QDir::Name);
        for (const QString& name : names) pages.push_back(QImage(out_.filePath(name)).convertToFormat(QImage::Format_RGB32));
        return pages;
    }

    QTemporaryDir out_;
};

// Colours survive the PDF's image compression within a few levels.
::testing::AssertionResult Near(QRgb have, QRgb want, const char* where)
{
    const int d = std::max({std::abs(qRed(have) - qRed(want)), std::abs(qGreen(have) - qGreen(want)),
                            std::abs(qBlue(have) - qBlue(want))});
    if (d <= 6) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << where << ": have " << std::hex << (have & 0xFFFFFF) << ", want "
                                         << (want & 0xFFFFFF);
}

bool IsGrey(QRgb c) { return std::abs(qRed(c) - qGreen(c)) <= 3 && std::abs(qGreen(c) - qBlue(c)) <= 3; }

Raster Solid(uint32_t w, uint32_t h, RgbQuad left, RgbQuad right)
{
    Raster r;
    r.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) r.SetPixelColor(x, y, x < w / 2 ? left : right);
    return r;
}

TEST_F(PrintPdfTest, ThreeFrameIconPrintsAPagePerFrameAtTheCorner)
{
    std::vector<Raster> frames;
    const QRgb colours[3][2] = {{qRgb(200, 0, 0), qRgb(0, 0, 200)},
                                {qRgb(0, 160, 0), qRgb(250, 200, 0)},
                                {qRgb(0, 0, 0), qRgb(120, 0, 160)}};
    for (const auto& c : colours)
        frames.push_back(Solid(32, 32, MakeRgb(qRed(c[0]), qGreen(c[0]), qBlue(c[0])),
                               MakeRgb(qRed(c[1]), qGreen(c[1]), qBlue(c[1]))));
    // The last frame's left half is transparent: it prints as white paper.
    frames[2].AlphaCreate();
    frames[2].AlphaSet(uint8_t{255});
    for (int64_t y = 0; y < 32; ++y)
        for (int64_t x = 0; x < 16; ++x) frames[2].AlphaSet(x, y, 0);

    const std::vector<QImage> pages = PrintToPictures(std::move(frames));
    ASSERT_EQ(pages.size(), 3u) << "have " << pages.size() << " pages, want 3";
    for (int i = 0; i < 3; ++i) {
        const QImage& page = pages[size_t(i)];
        ASSERT_EQ(page.size(), QSize(200, 150)) << "page " << i;
        const QRgb left = i == 2 ? qRgb(255, 255, 255) : colours[i][0];
        EXPECT_TRUE(Near(page.pixel(kMargin + 2, kMargin + 2), left, "top-left of the picture"));
        EXPECT_TRUE(Near(page.pixel(kMargin + 8, kMargin + 29), left, "lower left half"));
        EXPECT_TRUE(Near(page.pixel(kMargin + 29, kMargin + 2), colours[i][1], "top-right of the picture"));
        EXPECT_TRUE(Near(page.pixel(kMargin + 24, kMargin + 24), colours[i][1], "right half"));
        // Paper beyond the 32 x 32 dots, and the margin before it, stay white.
        EXPECT_TRUE(Near(page.pixel(kMargin + 36, kMargin + 16), qRgb(255, 255, 255), "right of the picture"));
        EXPECT_TRUE(Near(page.pixel(kMargin + 16, kMargin + 36), qRgb(255, 255, 255), "below the picture"));
        EXPECT_TRUE(Near(page.pixel(kMargin - 3, kMargin + 16), qRgb(255, 255, 255), "margin"));
    }
}

// Bands of 30 columns in turning colours, so every column tells where it
// came from.
QRgb BandColour(int64_t x)
{
    static const QRgb bands[] = {qRgb(220, 30, 30), qRgb(30, 180, 30), qRgb(30, 30, 220), qRgb(200, 180, 0),
                                 qRgb(180, 0, 180)};
    return bands[(x / 30) % 5];
}

TEST_F(PrintPdfTest, FrameTwoAndAHalfPagesWidePrintsThreeOverlappingPages)
{
    const int64_t w = kPrintableW * 5 / 2, h = 60;
    Raster frame;
    frame.Create(uint32_t(w), uint32_t(h), 24);
    for (int64_t y = 0; y < h; ++y)
        for (int64_t x = 0; x < w; ++x) {
            const QRgb c = BandColour(x);
            frame.SetPixelColor(x, y, MakeRgb(qRed(c), qGreen(c), qBlue(c)));
        }
    std::vector<Raster> frames;
    frames.push_back(std::move(frame));
    const std::vector<QImage> pages = PrintToPictures(std::move(frames));
    ASSERT_EQ(pages.size(), 3u) << "have " << pages.size() << " pages, want 3";

    const int mw = kPrintableW * 5 / 100;
    const int64_t starts[3] = {0, kPrintableW - mw, 2 * kPrintableW - 2 * mw};
    const int64_t widths[3] = {kPrintableW, kPrintableW, w - starts[2]};
    for (int i = 0; i < 3; ++i) {
        const QImage& page = pages[size_t(i)];
        const int y = kMargin + 30;
        for (int64_t col = 0; col < widths[i]; ++col) {
            const int64_t fx = starts[i] + col;
            // Skip the columns next to a band edge, where a renderer may blend.
            if (fx % 30 == 0 || fx % 30 == 29 || col == mw || col + 1 == mw) continue;
            const QRgb have = page.pixel(kMargin + int(col), y);
            const std::string where = "page " + std::to_string(i + 1) + ", column " + std::to_string(col);
            if (i > 0 && col < mw) {
                EXPECT_TRUE(IsGrey(have) && qRed(have) < 240)
                    << where << ": have " << std::hex << (have & 0xFFFFFF) << ", want the repeated column in grey";
            } else {
                EXPECT_TRUE(Near(have, BandColour(fx), where.c_str()));
            }
        }
        // The third piece is narrower than the page: white after it.
        if (i == 2) {
            EXPECT_TRUE(Near(page.pixel(kMargin + int(widths[2]) + 4, y), qRgb(255, 255, 255), "after the piece"));
        }
    }
}

TEST_F(PrintPdfTest, APageRangePrintsOnlyThosePages)
{
    std::vector<Raster> frames;
    for (int i = 0; i < 4; ++i)
        frames.push_back(Solid(20, 20, MakeRgb(uint8_t(60 * i), 0, 0), MakeRgb(uint8_t(60 * i), 0, 0)));
    const QString pdf = out_.filePath(QStringLiteral("range.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(kDpi);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 3);
    PrintDocument document(std::move(frames));
    ASSERT_FALSE(PrintDocumentRange(printer, document).has_value());
    QProcess info;
    info.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("10"), QStringLiteral("-png"), pdf,
                                            out_.filePath(QStringLiteral("r"))});
    ASSERT_TRUE(info.waitForFinished(60000));
    const QStringList names = QDir(out_.path()).entryList({QStringLiteral("r-*.png")}, QDir::Files, QDir::Name);
    ASSERT_EQ(names.size(), 2) << "have " << names.size() << " pages, want 2";
}

// A printer whose area is empty, or so coarse that the frame would need more
// pages than the cap, is told and prints nothing at all.
TEST_F(PrintPdfTest, ProblemsAreToldAndNothingIsPrinted)
{
    const struct {
        const char* name;
        QSizeF pagePoints;
        int dpi;
        uint32_t frameSide;
        const char* said;
    } cases[] = {
        {"a sheet smaller than a dot", {10, 10}, 1, 16, "no printable area"},
        {"a frame that needs more pages than the cap", {595, 842}, 1, 4000, "more than 65536 pages"},
    };
    for (const auto& c : cases) {
        const QString pdf = out_.filePath(QStringLiteral("problem.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        printer.setResolution(c.dpi);
        printer.setPageSize(QPageSize(c.pagePoints, QPageSize::Point, QString(), QPageSize::ExactMatch));
        printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
        std::vector<Raster> frames;
        frames.push_back(Solid(c.frameSide, c.frameSide, MakeRgb(1, 2, 3), MakeRgb(1, 2, 3)));
        PrintDocument document(std::move(frames));
        const std::optional<QString> problem = PrintDocumentRange(printer, document);
        ASSERT_TRUE(problem.has_value()) << c.name << ": printed " << document.PageCount() << " pages";
        EXPECT_TRUE(problem->contains(QLatin1String(c.said))) << c.name << ": have \"" << problem->toStdString() << "\"";
        EXPECT_EQ(document.PageCount(), 0) << c.name;
        EXPECT_FALSE(QFile::exists(pdf)) << c.name << ": a file was written";
    }
}

// A checkerboard of red and blue pixels: every pixel's edge shows whether
// an enlargement kept it sharp.
Raster Checker(uint32_t side)
{
    Raster r;
    r.Create(side, side, 24);
    for (uint32_t y = 0; y < side; ++y)
        for (uint32_t x = 0; x < side; ++x)
            r.SetPixelColor(x, y, (x + y) % 2 ? MakeRgb(220, 0, 0) : MakeRgb(0, 0, 220));
    return r;
}

bool IsRed(QRgb c) { return qRed(c) > 190 && qGreen(c) < 40 && qBlue(c) < 40; }
bool IsBlue(QRgb c) { return qBlue(c) > 190 && qGreen(c) < 40 && qRed(c) < 40; }

// A 32-pixel icon fitted to an A4 page at 300 dpi covers most of the page's
// width, and its pixels stay sharp squares: along a row almost every
// rendered pixel is pure red or pure blue, none a blend.
TEST_F(PrintPdfTest, IconFittedToThePageCoversItWithSharpPixels)
{
    const QString pdf = out_.filePath(QStringLiteral("fit.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setResolution(300);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    std::vector<Raster> frames;
    frames.push_back(Checker(32));
    PrintDocument document(std::move(frames), PrintScale{PrintScaling::FitToPage, 1.0});
    const std::optional<QString> problem = PrintDocumentRange(printer, document);
    ASSERT_FALSE(problem.has_value()) << problem->toStdString();
    ASSERT_EQ(document.PageCount(), 1);

    QProcess render;
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("60"), QStringLiteral("-png"),
                                              QStringLiteral("-singlefile"), pdf, out_.filePath(QStringLiteral("fit"))});
    ASSERT_TRUE(render.waitForFinished(60000));
    ASSERT_EQ(render.exitCode(), 0) << render.readAllStandardError().toStdString();
    const QImage page = QImage(out_.filePath(QStringLiteral("fit.png"))).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(page.isNull());
    // A4 at 60 dpi: 496 x 702.
    EXPECT_NEAR(page.width(), 496, 2);

    int covered = 0, sharp = 0;
    for (int y = page.height() / 4; y < page.height() / 4 + 4; ++y) {
        int first = -1, last = -1, rowSharp = 0;
        for (int x = 0; x < page.width(); ++x) {
            const QRgb c = page.pixel(x, y);
            const bool white = qRed(c) > 240 && qGreen(c) > 240 && qBlue(c) > 240;
            if (white) continue;
            if (first < 0) first = x;
            last = x;
            if (IsRed(c) || IsBlue(c)) ++rowSharp;
        }
        ASSERT_GE(first, 0) << "row " << y << " shows no picture";
        covered = last - first + 1;
        sharp = rowSharp;
        // 190 of 210 mm: the picture spans the printable width.
        EXPECT_GT(covered, page.width() * 85 / 100) << "row " << y << ": the picture covers " << covered << " of "
                                                    << page.width() << " pixels";
        // 32 pixels of about 14 rendered pixels: at most one blended pixel at
        // each of the 31 edges.
        EXPECT_GE(sharp, covered - 32) << "row " << y << ": only " << sharp << " of " << covered
                                       << " pixels are pure red or blue";
    }
}

} // namespace
} // namespace vex
