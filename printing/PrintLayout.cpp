// Page cutting at one image pixel per printer dot, at whole dots per pixel
// and fitted to the page.

#include "printing/PrintLayout.h"

#include <algorithm>
#include <cmath>

namespace vex {
namespace {

struct Span {
    int64_t start;
    int64_t length;
};

// The pieces along one side of `total` on pages of `page` with an overlap of
// `margin`. A full-page piece steps back by the margin only while something
// is left after it, so a side exactly one page long is one piece.
bool CutSide(int64_t total, int64_t page, int64_t margin, int64_t maxPieces, std::vector<Span>& out)
{
    out.clear();
    int64_t at = 0;
    int64_t left = total;
    while (left > 0) {
        if (int64_t(out.size()) >= maxPieces) return false;
        const int64_t length = std::min(page, left);
        out.push_back({at, length});
        const int64_t advance = (length == page && left > page) ? page - margin : length;
        at += advance;
        left -= advance;
    }
    return true;
}

} // namespace

PrintLayout BuildPrintLayout(int64_t pageWidth, int64_t pageHeight, std::span<const PrintFrameSize> frames,
                             int64_t maxPages)
{
    PrintLayout layout;
    layout.pageWidth = pageWidth;
    layout.pageHeight = pageHeight;
    if (pageWidth < 1 || pageHeight < 1) {
        layout.status = PrintLayoutStatus::NoPrintableArea;
        return layout;
    }
    layout.marginX = pageWidth * 5 / 100;
    layout.marginY = pageHeight * 5 / 100;

    std::vector<Span> columns, rows;
    for (size_t f = 0; f < frames.size(); ++f) {
        const PrintFrameSize size = frames[f];
        if (size.width <= 0 || size.height <= 0) continue;
        const int64_t room = maxPages - int64_t(layout.pages.size());
        // Each side alone is checked against the room left before the
        // product is formed, so neither the loops nor the count can run away.
        if (!CutSide(size.width, pageWidth, layout.marginX, room, columns) ||
            !CutSide(size.height, pageHeight, layout.marginY, room, rows) ||
            int64_t(columns.size()) > room / int64_t(rows.size())) {
            layout.status = PrintLayoutStatus::TooManyPages;
            layout.pages.clear();
            return layout;
        }
        for (size_t r = 0; r < rows.size(); ++r) {
            for (size_t c = 0; c < columns.size(); ++c) {
                PrintPiece piece;
                piece.frame = int32_t(f);
                piece.left = columns[c].start;
                piece.top = rows[r].start;
                piece.rightExcl = columns[c].start + columns[c].length;
                piece.bottomExcl = rows[r].start + rows[r].length;
                // A piece repeats exactly the columns (rows) by which its
                // start lies before the end of the previous piece.
                if (c > 0) piece.greyLeft = columns[c - 1].start + columns[c - 1].length - columns[c].start;
                if (r > 0) piece.greyTop = rows[r - 1].start + rows[r - 1].length - rows[r].start;
                layout.pages.push_back(piece);
            }
        }
    }
    return layout;
}

DotsPerPixel PrintLayout::ScaleOf(const PrintPiece& piece) const
{
    const auto frame = size_t(piece.frame);
    return frame < frameScales.size() ? frameScales[frame] : DotsPerPixel{};
}

int64_t PrintLayout::PrintedWidth(const PrintPiece& piece) const
{
    const DotsPerPixel s = ScaleOf(piece);
    return std::max<int64_t>(piece.Width() * s.num / s.den, 1);
}

int64_t PrintLayout::PrintedHeight(const PrintPiece& piece) const
{
    const DotsPerPixel s = ScaleOf(piece);
    return std::max<int64_t>(piece.Height() * s.num / s.den, 1);
}

int64_t DotsForPixelSize(double pixelMillimetres, int dotsPerInch)
{
    const double mm = std::clamp(std::isfinite(pixelMillimetres) ? pixelMillimetres : 1.0, kMinPixelMillimetres,
                                 kMaxPixelMillimetres);
    return std::max<int64_t>(std::llround(mm * std::max(dotsPerInch, 1) / 25.4), 1);
}

PrintLayout BuildScaledPrintLayout(int64_t pageWidth, int64_t pageHeight, int dotsPerInch,
                                   std::span<const PrintFrameSize> frames, const PrintScale& scale, int64_t maxPages)
{
    if (scale.scaling == PrintScaling::ActualPixels) return BuildPrintLayout(pageWidth, pageHeight, frames, maxPages);
    if (scale.scaling == PrintScaling::PixelSize) {
        // The pieces are cut in picture pixels on the page as many pixels as
        // fit it; each pixel then prints as the same square of whole dots.
        const int64_t dots = DotsForPixelSize(scale.pixelMillimetres, dotsPerInch);
        PrintLayout layout = BuildPrintLayout(pageWidth / dots, pageHeight / dots, frames, maxPages);
        layout.frameScales.assign(frames.size(), DotsPerPixel{dots, 1});
        return layout;
    }
    PrintLayout layout;
    layout.pageWidth = pageWidth;
    layout.pageHeight = pageHeight;
    if (pageWidth < 1 || pageHeight < 1) {
        layout.status = PrintLayoutStatus::NoPrintableArea;
        return layout;
    }
    layout.frameScales.assign(frames.size(), DotsPerPixel{});
    for (size_t f = 0; f < frames.size(); ++f) {
        const PrintFrameSize size = frames[f];
        if (size.width <= 0 || size.height <= 0) continue;
        if (int64_t(layout.pages.size()) >= maxPages) {
            layout.status = PrintLayoutStatus::TooManyPages;
            layout.pages.clear();
            return layout;
        }
        // The side that limits the frame sets the ratio: the page's side over
        // the frame's (compared crosswise, so nothing is rounded).
        layout.frameScales[f] = pageWidth * size.height <= pageHeight * size.width
                                    ? DotsPerPixel{pageWidth, size.width}
                                    : DotsPerPixel{pageHeight, size.height};
        layout.pages.push_back({int32_t(f), 0, 0, size.width, size.height, 0, 0});
    }
    return layout;
}

} // namespace vex
