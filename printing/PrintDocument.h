#pragma once
// The frames held for one print or preview, their pages as pictures, and
// painting pages on a printer.

#include <optional>
#include <vector>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include "printing/PrintLayout.h"
#include "image/Raster.h"

class QPrinter;

namespace vex {

// The frames of one print or preview and their pages. The layout is built
// for a printable area at the document's scale and kept until the next Lay.
class PrintDocument {
public:
    explicit PrintDocument(std::vector<Raster> frames, PrintScale scale = {PrintScaling::ActualPixels, 1.0});

    const PrintScale& Scale() const { return scale_; }
    // Takes effect at the next Lay.
    void SetScale(const PrintScale& scale) { scale_ = scale; }

    const PrintLayout& Lay(int64_t pageWidth, int64_t pageHeight, int dotsPerInch = 72);
    const PrintLayout& Layout() const { return layout_; }
    int PageCount() const { return int(layout_.pages.size()); }
    int FrameCount() const { return int(frames_.size()); }

    // Page `page` (0-based) as the printer receives it: the piece at its own
    // size, transparency flattened onto white and the repeated strips in
    // grey; null out of range or when memory runs out.
    QImage PageImage(int page) const;
    // Where page `page` prints, in dots from the printable area's top-left
    // corner; empty out of range.
    QRect PrintedRect(int page) const;

private:
    // Cropping reports progress on its source, so the frames stay writable.
    mutable std::vector<Raster> frames_;
    PrintScale scale_;
    PrintLayout layout_;
};

// The scale printing and the preview start with, as stored between runs
// (fit to page unless another was chosen).
PrintScale StoredPrintScale();
void StorePrintScale(const PrintScale& scale);

// Why a layout cannot be printed; none when it can.
std::optional<QString> PrintLayoutProblem(const PrintLayout& layout);

// The printable area in printer dots, and where it sits on the paper.
struct PrinterPaper {
    QSize paperDots;      // the whole sheet
    QPoint printableAt;   // top-left of the printable area on the sheet
    QSize printableDots;  // W x H of the layout
    int dotsPerInch = 72;
};
PrinterPaper PaperOf(const QPrinter& printer);

// Paints pages first..last (1-based, inclusive) of the document, one per
// sheet, each pixel a crisp square of the layout's dots; false when the printer would not start or
// take a page.
bool PrintPages(QPrinter& printer, const PrintDocument& document, int first, int last);

// The application's printer: its choice and orientation persist while the
// program runs, shared by printing and the preview.
QPrinter& ApplicationPrinter();

// Prints an already laid out document with the pages the printer's range
// names (all pages without a range); the message of a failure, none on success.
std::optional<QString> PrintDocumentRange(QPrinter& printer, PrintDocument& document);

} // namespace vex
