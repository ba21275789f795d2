#pragma once
// Cutting the frames of an image into printed pages at one image pixel per
// printer dot: a frame no larger than the printable area is one page; a
// larger one is cut into page-sized pieces that overlap their left and upper
// neighbours by 5 % of the page, and the repeated strips print in grey.
// Pure arithmetic over sizes, so the printing and the preview share it and
// tests drive it without a printer.

#include <cstdint>
#include <span>
#include <vector>

namespace vex {

// As many pages as the largest frame count, so one page per frame always fits;
// beyond it a tiny page against a big frame would ask for millions of pieces.
inline constexpr int64_t kMaxPrintPages = 65536;

struct PrintFrameSize {
    int64_t width = 0;
    int64_t height = 0;
};

// One page: the piece of one frame it carries, placed at the top-left corner
// of the printable area at its own size.
struct PrintPiece {
    int32_t frame = 0;
    // The piece inside its frame, counted from the frame's top-left pixel.
    int64_t left = 0;
    int64_t top = 0;
    int64_t rightExcl = 0;
    int64_t bottomExcl = 0;
    // Grey strips: the columns at the piece's left and the rows at its top
    // that repeat the neighbouring piece; 0 for none.
    int64_t greyLeft = 0;
    int64_t greyTop = 0;

    int64_t Width() const { return rightExcl - left; }
    int64_t Height() const { return bottomExcl - top; }
    friend bool operator==(const PrintPiece&, const PrintPiece&) = default;
};

enum class PrintLayoutStatus {
    Ok,
    NoPrintableArea, // the page is narrower or lower than one dot
    TooManyPages,    // more than the page cap
};

struct PrintLayout {
    PrintLayoutStatus status = PrintLayoutStatus::Ok;
    int64_t pageWidth = 0;
    int64_t pageHeight = 0;
    // The overlap of neighbouring pieces: 5 % of the page, truncated.
    int64_t marginX = 0;
    int64_t marginY = 0;
    // One entry per page, in printing order; empty unless status is Ok.
    std::vector<PrintPiece> pages;
};

// The pages for frames of the given sizes on a printable area of
// pageWidth x pageHeight dots. Frames without pixels give no page.
PrintLayout BuildPrintLayout(int64_t pageWidth, int64_t pageHeight, std::span<const PrintFrameSize> frames,
                             int64_t maxPages = kMaxPrintPages);

} // namespace vex
