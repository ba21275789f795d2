#pragma once
// Cutting the frames of an image into printed pages. At one image pixel per
// printer dot (or a chosen whole number of dots per pixel) a frame no larger
// than the printable area is one page; a larger one is cut into page-sized
// pieces that overlap their left and upper neighbours by 5 % of the page,
// and the repeated strips print in grey. Fitted to the page, every frame is
// one page at the largest size that fits. Pure arithmetic over sizes, so the
// printing and the preview share it and tests drive it without a printer.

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

// How large a picture pixel prints. The values are stored as a setting.
enum class PrintScaling : uint32_t {
    FitToPage = 0,    // each frame as large as the printable area takes, keeping its shape
    ActualPixels = 1, // one picture pixel per printer dot
    PixelSize = 2,    // each picture pixel a square of a chosen size in millimetres
};

inline constexpr double kMinPixelMillimetres = 0.01;
inline constexpr double kMaxPixelMillimetres = 100.0;

struct PrintScale {
    PrintScaling scaling = PrintScaling::FitToPage;
    double pixelMillimetres = 1.0; // for PixelSize
};

// Printer dots per picture pixel as the ratio num : den.
struct DotsPerPixel {
    int64_t num = 1;
    int64_t den = 1;
    friend bool operator==(const DotsPerPixel&, const DotsPerPixel&) = default;
};

struct PrintLayout {
    PrintLayoutStatus status = PrintLayoutStatus::Ok;
    // The printable area the pieces are cut for, in picture pixels: the page
    // in dots divided by the whole dots per pixel (the page itself at one dot
    // per pixel).
    int64_t pageWidth = 0;
    int64_t pageHeight = 0;
    // The overlap of neighbouring pieces: 5 % of the page, truncated.
    int64_t marginX = 0;
    int64_t marginY = 0;
    // One entry per page, in printing order; empty unless status is Ok.
    std::vector<PrintPiece> pages;
    // The dots per pixel of each frame, by frame index; 1 : 1 when empty.
    std::vector<DotsPerPixel> frameScales;

    DotsPerPixel ScaleOf(const PrintPiece& piece) const;
    // The piece's size on paper in printer dots, at least 1 x 1.
    int64_t PrintedWidth(const PrintPiece& piece) const;
    int64_t PrintedHeight(const PrintPiece& piece) const;
};

// The pages for frames of the given sizes on a printable area of
// pageWidth x pageHeight dots. Frames without pixels give no page.
PrintLayout BuildPrintLayout(int64_t pageWidth, int64_t pageHeight, std::span<const PrintFrameSize> frames,
                             int64_t maxPages = kMaxPrintPages);

// The whole printer dots one picture pixel takes at `pixelMillimetres` on a
// printer of `dotsPerInch`, rounded and at least one.
int64_t DotsForPixelSize(double pixelMillimetres, int dotsPerInch);

// The pages for the frames at a scale on a printable area of pageWidth x
// pageHeight dots at `dotsPerInch`.
PrintLayout BuildScaledPrintLayout(int64_t pageWidth, int64_t pageHeight, int dotsPerInch,
                                   std::span<const PrintFrameSize> frames, const PrintScale& scale,
                                   int64_t maxPages = kMaxPrintPages);

} // namespace vex
