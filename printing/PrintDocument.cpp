// Pages of the editor's frames on a printer.

#include "printing/PrintDocument.h"

#include <algorithm>
#include <cmath>

#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include "editor/ClipboardFormats.h"
#include "processing/Colour.h"
#include "platform/Settings.h"
#include "processing/Geometry.h"

namespace vex {
namespace {

// The settings section and names under which StoredPrintScale and StorePrintScale keep the chosen
// scaling and the pixel size.
constexpr const char* kPrintSection = "Config\\Print";
constexpr const char* kScalingName = "Scaling";
// The size of a pixel in hundredths of a millimetre.
constexpr const char* kPixelSizeName = "PixelSize";

// Greys a rectangle of the page with the image's own grey conversion.
void GreyRect(QImage& page, int x, int y, int w, int h)
{
    // A piece with no overlap on a side passes a zero width or height here, and the page is left
    // as it is.
    if (w <= 0 || h <= 0) return;
    // The strip is copied out and greyed by the Raster's own conversion; if either step fails, the
    // page keeps its colours.
    std::optional<Raster> strip = PictureOf(page.copy(x, y, w, h));
    if (!strip || !GrayScale(*strip)) return;
    for (int j = 0; j < h; ++j) {
        auto* row = reinterpret_cast<QRgb*>(page.scanLine(y + j));
        for (int i = 0; i < w; ++i) {
            // Strip row h - 1 - j is read for page row j, because the Raster numbers its rows in
            // the opposite order from the QImage.
            const RgbQuad c = strip->GetPixelColor(i, h - 1 - j);
            // The page comes from PageImage in Format_RGB32, so each scan line is an array of QRgb
            // words and alpha plays no part.
            row[x + i] = qRgb(c.red, c.green, c.blue);
        }
    }
}

} // namespace

PrintDocument::PrintDocument(std::vector<Raster> frames, PrintScale scale)
    : frames_(std::move(frames)), scale_(scale)
{
}

// An invalid frame gets a zero size instead of being dropped, so it yields no page but keeps its
// index, and each piece's frame number still indexes frames_.
const PrintLayout& PrintDocument::Lay(int64_t pageWidth, int64_t pageHeight, int dotsPerInch)
{
    std::vector<PrintFrameSize> sizes;
    for (const Raster& f : frames_)
        sizes.push_back(f.IsValid() ? PrintFrameSize{f.GetWidth(), f.GetHeight()} : PrintFrameSize{});
    // PageImage, PrintedRect and PageCount read only layout_, so they follow the last Lay; before
    // any Lay there are no pages.
    layout_ = BuildScaledPrintLayout(pageWidth, pageHeight, dotsPerInch, sizes, scale_);
    return layout_;
}

QImage PrintDocument::PageImage(int page) const
{
    if (page < 0 || page >= PageCount()) return {};
    const PrintPiece& p = layout_.pages[size_t(page)];
    Raster& frame = frames_[size_t(p.frame)];
    Raster piece;
    // The bounds are picture pixels with exclusive right and bottom edges; a failed crop gives a
    // null page.
    if (!Crop(frame, int32_t(p.left), int32_t(p.top), int32_t(p.rightExcl), int32_t(p.bottomExcl), &piece))
        return {};
    // The frame's alpha maximum and palette-alpha flag are copied so ImageOf reads the piece's
    // transparency as it reads the whole frame's.
    piece.SetAlphaMax(frame.GetAlphaMax());
    piece.AlphaPaletteEnable(frame.IsAlphaPaletteEnabled());
    const QImage shown = ImageOf(piece);
    if (shown.isNull()) return {};
    // Transparent and translucent pixels print on white paper.
    QImage flat(shown.size(), QImage::Format_RGB32);
    if (flat.isNull()) return {};
    flat.fill(Qt::white);
    {
        // The painter is scoped so that drawing is finished before the grey strips are written
        // straight into the scan lines.
        QPainter painter(&flat);
        painter.drawImage(0, 0, shown);
    }
    const int w = flat.width(), h = flat.height();
    // The strips are clamped to the picture; for example greyLeft 30 on a 20-pixel-wide piece
    // greys all 20 columns.
    const int greyLeft = int(std::min<int64_t>(p.greyLeft, w)), greyTop = int(std::min<int64_t>(p.greyTop, h));
    GreyRect(flat, 0, 0, greyLeft, h);
    // The top strip starts right of the left strip, so the shared corner is greyed only once.
    GreyRect(flat, greyLeft, 0, w - greyLeft, greyTop);
    return flat;
}

QRect PrintDocument::PrintedRect(int page) const
{
    if (page < 0 || page >= PageCount()) return {};
    const PrintPiece& p = layout_.pages[size_t(page)];
    // A printed size is kept within 1..2^30 dots so it fits an int; a fitted piece 200 pixels wide
    // at 4800 : 200 gives 4800.
    const auto clamp = [](int64_t v) { return int(std::clamp<int64_t>(v, 1, 1 << 30)); };
    return {0, 0, clamp(layout_.PrintedWidth(p)), clamp(layout_.PrintedHeight(p))};
}

PrintScale StoredPrintScale()
{
    PrintScale scale;
    uint32_t scaling = uint32_t(PrintScaling::FitToPage);
    // A missing setting leaves the default in place.
    GetSettingInt(kPrintSection, kScalingName, scaling);
    // A stored value beyond the known scalings is ignored, and fit to page stays.
    if (scaling <= uint32_t(PrintScaling::PixelSize)) scale.scaling = PrintScaling(scaling);
    uint32_t hundredths = 100;
    GetSettingInt(kPrintSection, kPixelSizeName, hundredths);
    // The size is stored in hundredths of a millimetre: 250 reads as 2.5 mm, then it is clamped to
    // 0.01..100.
    scale.pixelMillimetres = std::clamp(hundredths / 100.0, kMinPixelMillimetres, kMaxPixelMillimetres);
    return scale;
}

void StorePrintScale(const PrintScale& scale)
{
    SetSettingInt(kPrintSection, kScalingName, uint32_t(scale.scaling));
    const double mm = std::clamp(scale.pixelMillimetres, kMinPixelMillimetres, kMaxPixelMillimetres);
    // For example, 0.256 mm is stored as 26.
    SetSettingInt(kPrintSection, kPixelSizeName, uint32_t(std::lround(mm * 100)));
}

std::optional<QString> PrintLayoutProblem(const PrintLayout& layout)
{
    switch (layout.status) {
    case PrintLayoutStatus::Ok: return std::nullopt;
    case PrintLayoutStatus::NoPrintableArea:
        return QStringLiteral("The printer has no printable area on this paper.\nNothing was printed.");
    case PrintLayoutStatus::TooManyPages:
        return QStringLiteral("The image needs more than %1 pages on this printer.\nNothing was printed.")
            .arg(kMaxPrintPages);
    }
    return std::nullopt;
}

PrinterPaper PaperOf(const QPrinter& printer)
{
    PrinterPaper paper;
    // Both rectangles are in device pixels, the same dots the layout is cut in.
    const QRectF sheet = printer.paperRect(QPrinter::DevicePixel);
    const QRectF printable = printer.pageRect(QPrinter::DevicePixel);
    paper.paperDots = sheet.size().toSize();
    paper.printableAt = (printable.topLeft() - sheet.topLeft()).toPoint();
    // This printable width and height are what Lay receives in PrintDocumentRange and LayAgain, so
    // the paper matches the layout.
    paper.printableDots = QSize(printer.width(), printer.height());
    paper.dotsPerInch = std::max(printer.resolution(), 1);
    return paper;
}

bool PrintPages(QPrinter& printer, const PrintDocument& document, int first, int last)
{
    // For example, 0..99 on a five-page document prints 1..5, and a first page of 7 prints nothing
    // yet reports success.
    first = std::max(first, 1);
    last = std::min(last, document.PageCount());
    if (first > last) return true;
    QPainter painter;
    if (!painter.begin(&printer)) return false;
    // Pixels print as they are: a PDF keeps them without lossy compression,
    // and an enlarged pixel stays a sharp square (no smoothing).
    painter.setRenderHint(QPainter::LosslessImageRendering);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (int page = first; page <= last; ++page) {
        // begin already opened the first sheet, so a new sheet is asked for only between pages.
        if (page != first && !printer.newPage()) {
            painter.end();
            return false;
        }
        const QImage picture = document.PageImage(page - 1);
        // A page that cannot be made leaves its sheet blank and printing goes on.
        if (picture.isNull()) continue;
        const QRect target = document.PrintedRect(page - 1);
        // At one dot per pixel the picture already has the printed size and is drawn unscaled;
        // otherwise it is stretched into the printed rectangle.
        if (target.size() == picture.size())
            painter.drawImage(QPoint(0, 0), picture);
        else
            painter.drawImage(target, picture);
    }
    return painter.end();
}

QPrinter& ApplicationPrinter()
{
    // Created on the first call and kept until the program exits.
    static QPrinter printer(QPrinter::HighResolution);
    return printer;
}

std::optional<QString> PrintDocumentRange(QPrinter& printer, PrintDocument& document)
{
    // The document is laid again here, so a paper, orientation or resolution changed in the print
    // dialog is used.
    const PrintLayout& layout = document.Lay(printer.width(), printer.height(), printer.resolution());
    if (auto problem = PrintLayoutProblem(layout)) return problem;
    int first = 1, last = document.PageCount();
    // Only a page range with a positive first page narrows the pages; a last page of 0 means up to
    // the end, so 3..0 on 8 pages prints 3..8.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = printer.fromPage();
        last = printer.toPage() > 0 ? printer.toPage() : last;
    }
    if (!PrintPages(printer, document, first, last))
        return QStringLiteral("The pages could not be sent to the printer.");
    return std::nullopt;
}

} // namespace vex
