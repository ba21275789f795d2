// Cutting frames into printed pages: one page per small frame, overlapping
// pieces with grey strips for large ones, and the guards against empty or
// tiny pages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "printing/PrintLayout.h"

namespace vex {
namespace {

struct LayoutCase {
    const char* name;
    int64_t pageWidth, pageHeight;
    std::vector<PrintFrameSize> frames;
    PrintLayoutStatus status;
    // Pieces are expected in exactly this order: frame by frame, rows top to bottom, left to right
    // within a row.
    std::vector<PrintPiece> pages; // frame, left, top, rightExcl, bottomExcl, greyLeft, greyTop
};

// The margin is 5% of the page, truncated. On 1000 x 800 that is 50 and 40. Each later piece
// starts one page minus the margin past the previous one, and greys the margin it repeats.
TEST(PrintLayoutTest, WorkedCases)
{
    // Worked numbers: 2500 wide gives starts 0, 950 and 1900, and the last piece ends at the
    // frame's edge, 2500. 1950 is exactly 950 + 1000, so it needs two pages. Rows step 800 - 40 =
    // 760. A 19-dot page has a margin of 19 * 5 / 100 = 0, so pieces step 19 with no grey. A 1 x 1
    // page against 1000 x 1000 needs a million pages. On a 2-dot page each 400 x 400 frame needs
    // 200 x 200 pages, and the cap counts their sum.
    const std::vector<LayoutCase> cases = {
        {"3-frame 32 x 32 icon: a page per frame at the corner", 1000, 800, {{32, 32}, {32, 32}, {32, 32}},
         PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}, {1, 0, 0, 32, 32, 0, 0}, {2, 0, 0, 32, 32, 0, 0}}},
        {"2.5 pages wide: pieces at W - mw and 2W - 2mw, grey margin on the later ones", 1000, 800, {{2500, 100}},
         PrintLayoutStatus::Ok,
         {{0, 0, 0, 1000, 100, 0, 0}, {0, 950, 0, 1950, 100, 50, 0}, {0, 1900, 0, 2500, 100, 50, 0}}},
        {"exactly the page: one page, no grey", 1000, 800, {{1000, 800}}, PrintLayoutStatus::Ok,
         {{0, 0, 0, 1000, 800, 0, 0}}},
        {"one page plus what the step back repeats: two pages", 1000, 800, {{1950, 800}}, PrintLayoutStatus::Ok,
         {{0, 0, 0, 1000, 800, 0, 0}, {0, 950, 0, 1950, 800, 50, 0}}},
        {"large both ways: rows in order, strips at the left and top", 1000, 800, {{2000, 1700}},
         PrintLayoutStatus::Ok,
         {{0, 0, 0, 1000, 800, 0, 0},
          {0, 950, 0, 1950, 800, 50, 0},
          {0, 1900, 0, 2000, 800, 50, 0},
          {0, 0, 760, 1000, 1560, 0, 40},
          {0, 950, 760, 1950, 1560, 50, 40},
          {0, 1900, 760, 2000, 1560, 50, 40},
          {0, 0, 1520, 1000, 1700, 0, 40},
          {0, 950, 1520, 1950, 1700, 50, 40},
          {0, 1900, 1520, 2000, 1700, 50, 40}}},
        {"every frame starts a page; frames without pixels give none", 1000, 800, {{32, 32}, {0, 0}, {1200, 16}},
         PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}, {2, 0, 0, 1000, 16, 0, 0}, {2, 950, 0, 1200, 16, 50, 0}}},
        {"a page under 20 dots: no margin, so no overlap and no grey", 19, 10, {{40, 5}}, PrintLayoutStatus::Ok,
         {{0, 0, 0, 19, 5, 0, 0}, {0, 19, 0, 38, 5, 0, 0}, {0, 38, 0, 40, 5, 0, 0}}},
        {"a one-dot page", 1, 1, {{2, 1}}, PrintLayoutStatus::Ok, {{0, 0, 0, 1, 1, 0, 0}, {0, 1, 0, 2, 1, 0, 0}}},
        {"zero width", 0, 800, {{32, 32}}, PrintLayoutStatus::NoPrintableArea, {}},
        {"zero height", 1000, 0, {{32, 32}}, PrintLayoutStatus::NoPrintableArea, {}},
        {"negative size", -5, -5, {{32, 32}}, PrintLayoutStatus::NoPrintableArea, {}},
        {"a tiny page against a big frame passes the cap", 1, 1, {{1000, 1000}}, PrintLayoutStatus::TooManyPages, {}},
        {"the cap counts every frame's pages", 2, 2, {{400, 400}, {400, 400}}, PrintLayoutStatus::TooManyPages, {}},
        {"no frames, no pages", 1000, 800, {}, PrintLayoutStatus::Ok, {}},
    };
    for (const LayoutCase& c : cases) {
        // With no cap argument, the layout uses the default limit.
        const PrintLayout layout = BuildPrintLayout(c.pageWidth, c.pageHeight, c.frames);
        EXPECT_EQ(int(layout.status), int(c.status)) << c.name;
        // This stops before indexing when the count differs, because the loop below reads
        // layout.pages[i].
        ASSERT_EQ(layout.pages.size(), c.pages.size()) << c.name << ": have " << layout.pages.size()
                                                       << " pages, want " << c.pages.size();
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const PrintPiece& have = layout.pages[i];
            const PrintPiece& want = c.pages[i];
            EXPECT_EQ(have, want) << c.name << ", page " << i << ": have frame " << have.frame << " ("
                                  << have.left << ", " << have.top << ")-(" << have.rightExcl << ", "
                                  << have.bottomExcl << ") grey " << have.greyLeft << "/" << have.greyTop
                                  << ", want frame " << want.frame << " (" << want.left << ", " << want.top
                                  << ")-(" << want.rightExcl << ", " << want.bottomExcl << ") grey "
                                  << want.greyLeft << "/" << want.greyTop;
        }
    }
}

TEST(PrintLayoutTest, MarginsAreFivePercentTruncated)
{
    // 4961 * 0.05 = 248.05 and 7016 * 0.05 = 350.8. Expecting 248 and 350 shows truncation, not
    // rounding.
    const PrintLayout layout = BuildPrintLayout(4961, 7016, std::vector<PrintFrameSize>{{1, 1}});
    EXPECT_EQ(layout.marginX, 248) << "have " << layout.marginX;
    EXPECT_EQ(layout.marginY, 350) << "have " << layout.marginY;
}

TEST(PrintLayoutTest, CapIsExactAtItsLimit)
{
    const std::vector<PrintFrameSize> four(4, PrintFrameSize{10, 10});
    // The fourth argument is the page cap. Four one-page frames land exactly on a cap of 4 and
    // still print.
    EXPECT_EQ(BuildPrintLayout(100, 100, four, 4).pages.size(), 4u);
    const std::vector<PrintFrameSize> five(5, PrintFrameSize{10, 10});
    const PrintLayout over = BuildPrintLayout(100, 100, five, 4);
    // One page over the cap fails the whole layout and gives no pages, not a partial set.
    EXPECT_EQ(int(over.status), int(PrintLayoutStatus::TooManyPages));
    EXPECT_TRUE(over.pages.empty()) << "have " << over.pages.size() << " pages, want none";
    // The largest frame count still prints one page a frame.
    const std::vector<PrintFrameSize> many(size_t(kMaxPrintPages), PrintFrameSize{1, 1});
    // kMaxPrintPages frames of 1 x 1 fill the default cap exactly.
    EXPECT_EQ(BuildPrintLayout(10, 10, many).pages.size(), size_t(kMaxPrintPages));
}

// Over a spread of page and frame sizes: every pixel of the frame lands on a
// page, no piece is larger than the page, and each grey strip is exactly what
// the piece repeats from its left or upper neighbour.
TEST(PrintLayoutTest, PiecesCoverTheFrameAndGreyOnlyWhatRepeats)
{
    // Widths 1, 7 and 19 have a margin of 0. Width 20 is the first with a margin of 1, so both the
    // overlapping and the non-overlapping paths are covered.
    for (int64_t pageW : {1, 7, 19, 20, 100, 333})
        for (int64_t pageH : {3, 13, 40, 250})
            for (PrintFrameSize frame : {PrintFrameSize{1, 1}, PrintFrameSize{99, 61}, PrintFrameSize{400, 333}}) {
                const PrintLayout layout = BuildPrintLayout(pageW, pageH, std::vector<PrintFrameSize>{frame});
                ASSERT_EQ(int(layout.status), int(PrintLayoutStatus::Ok)) << pageW << "x" << pageH;
                // This counts how often each frame pixel prints in colour, indexed row by row.
                std::vector<int> covered(size_t(frame.width * frame.height), 0);
                for (const PrintPiece& p : layout.pages) {
                    EXPECT_LE(p.Width(), pageW);
                    EXPECT_LE(p.Height(), pageH);
                    EXPECT_TRUE(p.greyLeft == 0 || p.greyLeft == layout.marginX) << "grey " << p.greyLeft;
                    EXPECT_TRUE(p.greyTop == 0 || p.greyTop == layout.marginY) << "grey " << p.greyTop;
                    for (int64_t y = p.top; y < p.bottomExcl; ++y)
                        for (int64_t x = p.left; x < p.rightExcl; ++x) {
                            // A pixel inside the left or top grey strip is repeated from the
                            // neighbour and is not counted.
                            const bool grey = x < p.left + p.greyLeft || y < p.top + p.greyTop;
                            if (!grey) ++covered[size_t(y * frame.width + x)];
                        }
                }
                // Outside the grey strips every pixel prints exactly once.
                const auto [lo, hi] = std::minmax_element(covered.begin(), covered.end());
                // A minimum of 1 means no pixel was missed. The matching maximum of 1 means none
                // printed twice outside grey.
                EXPECT_EQ(*lo, 1) << "page " << pageW << "x" << pageH << ", frame " << frame.width << "x"
                                  << frame.height << ": a pixel printed " << *lo << " times in colour";
                EXPECT_EQ(*hi, 1) << "page " << pageW << "x" << pageH << ", frame " << frame.width << "x"
                                  << frame.height << ": a pixel printed " << *hi << " times in colour";
            }
}

struct ScaledCase {
    const char* name;
    int64_t pageWidth, pageHeight;
    int dpi;
    std::vector<PrintFrameSize> frames;
    PrintScale scale;
    PrintLayoutStatus status;
    std::vector<PrintPiece> pages;
    // The printed size of each page in dots.
    std::vector<std::pair<int64_t, int64_t>> printed;
};

TEST(PrintLayoutTest, ScaledCases)
{
    // Fit and ActualPixels ignore the size field. Only PixelSize reads it, as millimetres.
    const PrintScale fit{PrintScaling::FitToPage, 1.0};
    const PrintScale actual{PrintScaling::ActualPixels, 1.0};
    const auto mm = [](double size) { return PrintScale{PrintScaling::PixelSize, size}; };
    // Worked numbers: fitting 32 x 32 on 1000 x 800 gives 800 / 32 = 25 dots a pixel. 100 x 10
    // gives 10. 4000 x 3000 shrinks to 1000 / 4000 = 0.25, printing 1000 x 750. At 254 dpi, 1 mm
    // is 10 dots, so a 1000 x 800 page holds 100 x 80 pixels, with a margin of 5 and steps of 95,
    // and the last 60 pixels print 600 dots. At 254 dpi, 100 mm is 1000 dots, more than the
    // 500-dot page.
    const std::vector<ScaledCase> cases = {
        {"fit: a 32-pixel icon fills the narrower side", 1000, 800, 300, {{32, 32}}, fit, PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}}, {{800, 800}}},
        {"fit: a wide strip takes the page's width", 1000, 800, 300, {{100, 10}}, fit, PrintLayoutStatus::Ok,
         {{0, 0, 0, 100, 10, 0, 0}}, {{1000, 100}}},
        {"fit: a photo larger than the page shrinks to it, one page", 1000, 800, 300, {{4000, 3000}}, fit,
         PrintLayoutStatus::Ok, {{0, 0, 0, 4000, 3000, 0, 0}}, {{1000, 750}}},
        {"fit: every frame a page of its own scale; empty frames none", 1000, 800, 300,
         {{16, 16}, {0, 0}, {48, 24}}, fit, PrintLayoutStatus::Ok,
         {{0, 0, 0, 16, 16, 0, 0}, {2, 0, 0, 48, 24, 0, 0}}, {{800, 800}, {1000, 500}}},
        {"fit: a one-pixel frame takes the whole narrower side", 7, 5, 72, {{1, 1}}, fit, PrintLayoutStatus::Ok,
         {{0, 0, 0, 1, 1, 0, 0}}, {{5, 5}}},
        {"fit: no printable area", 0, 800, 300, {{32, 32}}, fit, PrintLayoutStatus::NoPrintableArea, {}, {}},
        {"actual pixels: one dot per pixel as before", 1000, 800, 300, {{32, 32}}, actual, PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}}, {{32, 32}}},
        {"1 mm at 254 dpi: 10 dots a pixel", 1000, 800, 254, {{32, 32}}, mm(1.0), PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}}, {{320, 320}}},
        {"1 mm at 254 dpi: pieces cut on a page of 100 x 80 pixels", 1000, 800, 254, {{250, 10}}, mm(1.0),
         PrintLayoutStatus::Ok,
         {{0, 0, 0, 100, 10, 0, 0}, {0, 95, 0, 195, 10, 5, 0}, {0, 190, 0, 250, 10, 5, 0}},
         {{1000, 100}, {1000, 100}, {600, 100}}},
        {"a pixel smaller than a dot prints as one dot", 1000, 800, 72, {{32, 32}}, mm(0.01), PrintLayoutStatus::Ok,
         {{0, 0, 0, 32, 32, 0, 0}}, {{32, 32}}},
        {"a pixel larger than the page: no printable area", 500, 500, 254, {{1, 1}}, mm(100), 
         PrintLayoutStatus::NoPrintableArea, {}, {}},
    };
    for (const ScaledCase& c : cases) {
        // Pieces stay in pixel coordinates. PrintedWidth and PrintedHeight convert each one to
        // dots.
        const PrintLayout layout = BuildScaledPrintLayout(c.pageWidth, c.pageHeight, c.dpi, c.frames, c.scale);
        EXPECT_EQ(int(layout.status), int(c.status)) << c.name;
        ASSERT_EQ(layout.pages.size(), c.pages.size()) << c.name << ": have " << layout.pages.size() << " pages";
        // Guards the table itself: each expected piece needs a printed size.
        ASSERT_EQ(c.printed.size(), c.pages.size()) << c.name;
        for (size_t i = 0; i < c.pages.size(); ++i) {
            const PrintPiece& have = layout.pages[i];
            EXPECT_EQ(have, c.pages[i]) << c.name << ", page " << i << ": have frame " << have.frame << " ("
                                        << have.left << ", " << have.top << ")-(" << have.rightExcl << ", "
                                        << have.bottomExcl << ") grey " << have.greyLeft << "/" << have.greyTop;
            EXPECT_EQ(layout.PrintedWidth(have), c.printed[i].first) << c.name << ", page " << i;
            EXPECT_EQ(layout.PrintedHeight(have), c.printed[i].second) << c.name << ", page " << i;
            // No piece, once scaled, may reach past the paper in either direction.
            EXPECT_LE(layout.PrintedWidth(have), c.pageWidth) << c.name << ", page " << i << " leaves the paper";
            EXPECT_LE(layout.PrintedHeight(have), c.pageHeight) << c.name << ", page " << i << " leaves the paper";
        }
    }
}

// Fitted, a frame keeps its shape and touches the page on the side that
// limits it, whatever the sizes.
TEST(PrintLayoutTest, FitKeepsTheShapeAndTouchesOneSide)
{
    for (int64_t pageW : {1, 9, 595, 4960})
        for (int64_t pageH : {1, 13, 842, 7016})
            for (PrintFrameSize frame : {PrintFrameSize{1, 1}, PrintFrameSize{32, 32}, PrintFrameSize{3, 200},
                                         PrintFrameSize{8000, 8000}, PrintFrameSize{4000, 3000}}) {
                // A default PrintScale is expected to fit the frame to the page, as the checks
                // below require.
                const PrintLayout layout = BuildScaledPrintLayout(pageW, pageH, 600, std::vector<PrintFrameSize>{frame},
                                                                  PrintScale{});
                ASSERT_EQ(layout.pages.size(), 1u);
                const int64_t w = layout.PrintedWidth(layout.pages[0]), h = layout.PrintedHeight(layout.pages[0]);
                const std::string where = std::to_string(frame.width) + "x" + std::to_string(frame.height) + " on " +
                                          std::to_string(pageW) + "x" + std::to_string(pageH);
                EXPECT_LE(w, pageW) << where;
                EXPECT_LE(h, pageH) << where;
                // One side must meet the page exactly. The cross-product check then allows the
                // other side to be off by rounding. For example, 4000 x 3000 on 595 x 842 prints
                // 595 x 446, and 595 * 3000 - 446 * 4000 = 1000, which is within 4000.
                EXPECT_TRUE(w == pageW || h == pageH) << where << ": have " << w << "x" << h;
                // The shape within the rounding of one dot on the other side.
                EXPECT_LE(std::abs(w * frame.height - h * frame.width), std::max(frame.width, frame.height))
                    << where << ": have " << w << "x" << h;
            }
}

TEST(PrintLayoutTest, DotsForAPixelSize)
{
    const struct {
        double mm;
        int dpi;
        int64_t dots;
    } cases[] = {{1.0, 254, 10},  {0.5, 600, 12}, {0.01, 72, 1},        {100.0, 1200, 4724},
                 {1000.0, 254, 1000}, {0.0, 254, 1}, {std::nan(""), 254, 10}, {2.0, 0, 1}};
    // Dots are mm * dpi / 25.4 rounded: 0.5 mm at 600 dpi is 11.8, giving 12. A zero size or zero
    // dpi still gives one dot, and NaN counts as 1 mm, giving 10 at 254 dpi. 1000 mm gives 1000
    // rather than 10000, so large sizes are held down.
    for (const auto& c : cases)
        EXPECT_EQ(DotsForPixelSize(c.mm, c.dpi), c.dots) << c.mm << " mm at " << c.dpi << " dpi";
}

} // namespace
} // namespace vex
