// Each row of the operation table run by a worker gives exactly what the
// operation gives when run directly on a copy, and the frame keeps its
// top-left corner.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "editing/EditableImage.h"
#include "editing/EditingFixtures.h"
#include "editing/FrameWorker.h"
#include "editing/ProgressPoller.h"
#include "editing/WorkerFixtures.h"
#include "image/Orientation.h"
#include "processing/Colour.h"
#include "processing/Filters.h"
#include "processing/Geometry.h"
#include "processing/OperationTable.h"
#include "processing/Resize.h"

namespace vex {
namespace {

using test::Drain;
using test::Pattern;
using test::SameImage;
using test::TableOperation;

// The kernel preset is looked up by name in proc::KernelPresets and run through KernelFilter with
// its kernel, size, divisor and offset. A name that is not in the list returns false, so a
// misspelt preset fails the ASSERT on the direct run instead of comparing against an untouched
// frame.
bool Preset(CFrameImage& f, const char* name)
{
    for (const auto& p : proc::KernelPresets())
        if (std::string(p.name) == name) return KernelFilter(f, p.kernel.data(), p.size, p.divisor, p.offset);
    return false;
}

// Each RowCase is one table row. The row field is the name given to TableOperation, texts holds
// the row's values as text in the order the row reads them, and direct calls the same operation
// with those values already parsed.
struct RowCase {
    const char* name;
    const char* row;
    std::vector<std::string> texts;
    std::function<bool(CFrameImage&)> direct;
};

// Each case pairs text values with the literal values its direct lambda passes: "20", "9", "1"
// must act as Resize(f, 20, 9, 1). The three Rotate rows cover a right angle, a three-decimal
// fraction and a negative angle, so both the sign and the fractional digits of the text must
// parse. The list is built fresh on each call, so both tests that loop over it see identical rows.
std::vector<RowCase> Cases()
{
    return {
        {"Blur", "Blur", {}, [](CFrameImage& f) { return Preset(f, "Blur"); }},
        {"Resize", "Resize", {"20", "9", "1"}, [](CFrameImage& f) { return Resize(f, 20, 9, 1); }},
        {"Rotate90", "Rotate", {"90"}, [](CFrameImage& f) { return Rotate(f, 90.0f); }},
        {"RotateThousandths", "Rotate", {"33.333"}, [](CFrameImage& f) { return Rotate(f, 33.333f); }},
        {"RotateNegative", "Rotate", {"-12.5"}, [](CFrameImage& f) { return Rotate(f, -12.5f); }},
        {"Emboss", "Emboss", {}, [](CFrameImage& f) { return Preset(f, "Emboss"); }},
        {"Soften", "Soften", {}, [](CFrameImage& f) { return Preset(f, "Soften"); }},
        {"Sharpen", "Sharpen", {}, [](CFrameImage& f) { return Preset(f, "Sharpen"); }},
        {"Edge", "Edge", {}, [](CFrameImage& f) { return Preset(f, "Edge"); }},
        {"Gaussian2x2", "Gaussian2x2", {}, [](CFrameImage& f) { return Preset(f, "Gaussian2x2"); }},
        {"Gaussian3x3", "Gaussian3x3", {}, [](CFrameImage& f) { return Preset(f, "Gaussian3x3"); }},
        {"Gaussian5x5", "Gaussian5x5", {}, [](CFrameImage& f) { return Preset(f, "Gaussian5x5"); }},
        {"Gaussian7x7", "Gaussian7x7", {}, [](CFrameImage& f) { return Preset(f, "Gaussian7x7"); }},
        {"AddBorder", "AddBorder", {"1", "2", "3", "4", "#332211"},
         [](CFrameImage& f) { return AddBorder(f, 1, 2, 3, 4, ColorRefToRgb(0x00112233)); }},
        {"Jitter", "Jitter", {"2"}, [](CFrameImage& f) { return Jitter(f, 2); }},
        {"Contour", "Contour", {}, [](CFrameImage& f) { return Contour(f); }},
        {"Dilate", "Dilate", {"3"}, [](CFrameImage& f) { return Dilate(f, 3); }},
        {"Erode", "Erode", {"3"}, [](CFrameImage& f) { return Erode(f, 3); }},
        {"Median", "Median", {"3"}, [](CFrameImage& f) { return Median(f, 3); }},
        {"Noise", "Noise", {"20"}, [](CFrameImage& f) { return Noise(f, 20); }},
        {"ColorizeHsl", "Colorize", {"40", "200"}, [](CFrameImage& f) { return Colorize(f, 40, 200); }},
        {"ColorizeRgb", "ColorizeRGB", {"15", "128", "70"}, [](CFrameImage& f) { return ColorizeRGB(f, 15, 128, 70); }},
        {"Gamma", "Gamma", {"1.5"}, [](CFrameImage& f) { return Gamma(f, 1.5f); }},
        {"Threshold", "Threshold", {"100"}, [](CFrameImage& f) { return Threshold(f, 100); }},
        {"Mirror", "Mirror", {}, [](CFrameImage& f) { return Mirror(f); }},
        {"Flip", "Flip", {}, [](CFrameImage& f) { return Flip(f); }},
        {"Shear", "Shear", {"3", "-2", "#665544"},
         [](CFrameImage& f) { return Shear(f, 3, -2, ColorRefToRgb(0x00445566)); }},
    };
}

// The same 13 x 7 source feeds both the worker run and the direct run of every row, so any
// difference between the two frames comes from the path the operation took and not from its input.
TEST(WorkerOperations, EachRowMatchesTheOperationRunDirectly)
{
    const Raster source = Pattern(13, 7, 5);
    for (const RowCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        CEditableImage ed;
        ed.Append(source);
        // The frame is moved to (3, 4) before the worker runs. The wanted placement keeps left 3
        // and top 4 and takes its right and bottom edges from the result's size. Resize to 20 x 9
        // must therefore give {3, 4, 23, 13}.
        ed.GetFrame(0)->UpdatePlacement(3, 4);
        CProgressPoller poller(ed);
        // RunFrameOperation returning true only says the operation was taken on. The frame is read
        // only after Drain(poller) has processed what was posted, so the comparison sees the
        // worker's result.
        ASSERT_TRUE(ed.RunFrameOperation(0, TableOperation(c.row, c.texts), poller));
        Drain(poller);

        CFrameImage want;
        // The direct copy is placed at the same corner as the edited frame, so both runs start
        // from identical pixels and placement.
        want.Place(source, 3, 4);
        ASSERT_TRUE(c.direct(want));
        const CFrameImage& have = *ed.GetFrame(0);
        EXPECT_TRUE(SameImage(have, want));
        const RasterRect want_place{3, 4, 3 + int32_t(want.GetWidth()), 4 + int32_t(want.GetHeight())};
        // The right edge is streamed out because it is the value a size-changing row gets wrong,
        // and seeing it alone makes the mismatch plain.
        EXPECT_EQ(have.GetPlacement(), want_place) << "have right " << have.GetPlacement().right;
    }
}

// The rows change pixels: a worker that silently did nothing would pass the
// comparison above only if the direct run did nothing too.
TEST(WorkerOperations, TheOperationsOfTheTableChangeThePattern)
{
    // Each direct run starts from the pattern placed at (0, 0). A row whose operation gives back
    // the pattern unchanged fails here, because the first test could not tell such a row from a
    // worker that did nothing.
    const Raster source = Pattern(13, 7, 5);
    for (const RowCase& c : Cases()) {
        CFrameImage f;
        f.Place(source, 0, 0);
        ASSERT_TRUE(c.direct(f)) << c.name;
        EXPECT_FALSE(SameImage(f, source)) << c.name << " left the pattern as it was";
    }
}

// A 4 x 3 red field with a blue wall in column 2.
TEST(WorkerOperations, FloodFillStopsAtTheWall)
{
    // Every pixel starts red, then column 2 is painted blue top to bottom. Column 3 is red like
    // the seed's area but can be reached only through the blue column.
    Raster img = test::Filled(4, 3, MakeRgb(255, 0, 0));
    for (uint32_t y = 0; y < 3; ++y) img.SetPixelColor(2, y, MakeRgb(0, 0, 255));
    CEditableImage ed;
    ed.Append(img);
    CProgressPoller poller(ed);
    // Fill r=0x99 g=0x66 b=0x33 replacing pure red.
    ASSERT_TRUE(ed.RunFrameOperation(0, TableOperation("FloodFill", {"0", "1", "#996633", "#ff0000"}), poller));
    Drain(poller);
    const CFrameImage& f = *ed.GetFrame(0);
    for (uint32_t y = 0; y < 3; ++y) {
        for (uint32_t x = 0; x < 4; ++x) {
            // The wanted colour per column is: columns 0 and 1 take the fill, column 2 stays blue,
            // and column 3 keeps its red because the wall cuts it off.
            const RgbQuad want = x < 2 ? MakeRgb(0x99, 0x66, 0x33) : x == 2 ? MakeRgb(0, 0, 255) : MakeRgb(255, 0, 0);
            EXPECT_TRUE(test::SameRgb(f.GetPixelColor(x, y), want)) << "pixel " << x << "," << y;
        }
    }
}

TEST(WorkerOperations, FloodFillWithTheColourItReplacesChangesNothing)
{
    const Raster img = Pattern(5, 4);
    CEditableImage ed;
    ed.Append(img);
    CProgressPoller poller(ed);
    // The colour at (1, 1) is written as "#" plus two hex digits per channel, 7 characters and a
    // terminator, which is why ref holds 8. The same text is passed as both the fill colour and
    // the colour replaced, and the image must come back pixel for pixel.
    const RgbQuad c = img.GetPixelColor(1, 1);
    char ref[8];
    std::snprintf(ref, sizeof ref, "#%02x%02x%02x", c.red, c.green, c.blue);
    ASSERT_TRUE(ed.RunFrameOperation(0, TableOperation("FloodFill", {"1", "1", ref, ref}), poller));
    Drain(poller);
    EXPECT_TRUE(SameImage(*ed.GetFrame(0), img));
}

TEST(WorkerOperations, SetPaletteReplacesTheFirstEntriesOnly)
{
    // An 8-bit image gives the 256-entry palette the loop below walks. Only three entries are
    // sent, so entries 3 to 255 must keep the image's own values.
    const Raster img = test::Filled(4, 4, MakeRgb(10, 20, 30), 8);
    ASSERT_EQ(img.GetNumColors(), 256u);
    const std::vector<RgbQuad> entries = {MakeRgb(1, 2, 3, 4), MakeRgb(5, 6, 7), MakeRgb(250, 251, 252)};
    CEditableImage ed;
    ed.Append(img);
    CProgressPoller poller(ed);
    ASSERT_TRUE(ed.SetPalette(0, entries.data(), int32_t(entries.size()), poller));
    Drain(poller);
    const CFrameImage& f = *ed.GetFrame(0);
    ASSERT_EQ(f.GetNumColors(), 256u);
    for (uint32_t i = 0; i < 256; ++i) {
        const RgbQuad want = i < entries.size() ? entries[i] : img.GetPalette()[i];
        EXPECT_EQ(f.GetPalette()[i], want) << "entry " << i;
    }
    // The pixel indices must not move. Setting the palette changes which colour an index shows,
    // never the index a pixel holds.
    for (uint32_t y = 0; y < 4; ++y)
        for (uint32_t x = 0; x < 4; ++x) EXPECT_EQ(f.GetPixelIndex(x, y), img.GetPixelIndex(x, y));
}

TEST(WorkerOperations, SetPaletteTakesAtMost256Entries)
{
    const Raster img = test::Filled(2, 2, MakeRgb(10, 20, 30), 8);
    std::vector<RgbQuad> entries(300, MakeRgb(7, 7, 7));
    CEditableImage ed;
    ed.Append(img);
    CProgressPoller poller(ed);
    // 300 entries are offered but the palette holds 256. The call still succeeds, and every one of
    // the 256 entries takes the new colour.
    ASSERT_TRUE(ed.SetPalette(0, entries.data(), 300, poller));
    Drain(poller);
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(ed.GetFrame(0)->GetPalette()[i], MakeRgb(7, 7, 7));
    // A null list with a count of 5 still returns true, and the palette keeps the colours set just
    // above.
    ASSERT_TRUE(ed.SetPalette(0, nullptr, 5, poller)); // no entries: nothing to set
    Drain(poller);
    for (uint32_t i = 0; i < 256; ++i) EXPECT_EQ(ed.GetFrame(0)->GetPalette()[i], MakeRgb(7, 7, 7));
}

// Unknown rows, failing operations and throwing operations end their worker
// and leave the frame (pixels and placement) exactly as it was.
TEST(WorkerOperations, FailuresLeaveTheFrameAsItWas)
{
    const Raster img = Pattern(6, 5);
    struct Bad {
        const char* name;
        const char* row;
        std::vector<std::string> texts;
    } cases[] = {
        {"unknown row", "NoSuchOperation", {}},
        {"too few values", "Resize", {"4"}},
        {"resize to nothing", "Resize", {"0", "0", "0"}},
        {"negative border", "AddBorder", {"-1", "0", "0", "0", "#000000"}},
        {"flood fill outside", "FloodFill", {"99", "99", "#000000", "#000000"}},
    };
    for (const Bad& b : cases) {
        CEditableImage ed;
        ed.Append(img);
        // A 6 x 5 frame moved to (2, 9) has the placement {2, 9, 8, 14}: 2 + 6 = 8 and 9 + 5 = 14.
        // That rectangle is checked after each failing row.
        ed.GetFrame(0)->UpdatePlacement(2, 9);
        CProgressPoller poller(ed);
        // RunFrameOperation is still expected to return true here. The failure shows only in the
        // frame staying exactly as it was once the poller has been drained.
        ASSERT_TRUE(ed.RunFrameOperation(0, TableOperation(b.row, b.texts), poller)) << b.name;
        Drain(poller);
        EXPECT_TRUE(SameImage(*ed.GetFrame(0), img)) << b.name;
        EXPECT_EQ(ed.GetFrame(0)->GetPlacement(), (RasterRect{2, 9, 8, 14})) << b.name;
    }
}

// A worker refuses what the tool refuses: a value outside the row's range
// fails the operation before it touches the frame.
TEST(WorkerOperations, ValuesOutsideTheRowsRangeAreRefused)
{
    const Raster img = Pattern(6, 5);
    // The list holds the first "#000000" plus 256 more joined by commas, which makes 257 colours,
    // one past what the row takes.
    const std::string colours257 = [] {
        std::string list = "#000000";
        for (int i = 1; i < 257; ++i) list += ",#000000";
        return list;
    }();
    struct Bad {
        const char* name;
        const char* row;
        std::vector<std::string> texts;
    } cases[] = {
        {"gamma 0", "Gamma", {"0"}},
        {"median window 64", "Median", {"64"}},
        {"threshold 300", "Threshold", {"300"}},
        {"hue 256", "Colorize", {"256", "0"}},
        {"red shift -300", "ColorizeRGB", {"-300", "0", "0"}},
        {"rotate past a turn", "Rotate", {"400"}},
        {"resize method 5", "Resize", {"8", "8", "5"}},
        {"shear past the side limit", "Shear", {"0", "300000", "#000000"}},
        {"palette of 257 entries", "SetPalette", {colours257}},
    };
    for (const Bad& b : cases) {
        CFrameImage frame;
        frame.Place(img, 2, 9);
        // The operation is first called directly on a placed frame. It must return false and leave
        // the pixels alone, then the same row is sent through a worker below.
        EXPECT_FALSE(TableOperation(b.row, b.texts)(frame)) << "have accepted " << b.name;
        EXPECT_TRUE(SameImage(frame, img)) << b.name;

        CEditableImage ed;
        ed.Append(img);
        ed.GetFrame(0)->UpdatePlacement(2, 9);
        CProgressPoller poller(ed);
        ASSERT_TRUE(ed.RunFrameOperation(0, TableOperation(b.row, b.texts), poller)) << b.name;
        Drain(poller);
        EXPECT_TRUE(SameImage(*ed.GetFrame(0), img)) << b.name;
        EXPECT_EQ(ed.GetFrame(0)->GetPlacement(), (RasterRect{2, 9, 8, 14})) << b.name;
    }
}

TEST(WorkerOperations, AnExceptionInsideAWorkerOnlyFailsIt)
{
    const Raster img = Pattern(6, 5);
    // The first thrower changes the pixels it was handed before it throws. The other two throw
    // std::bad_alloc and a plain int, so a non-standard exception type is covered as well as the
    // standard ones.
    const std::function<bool(CFrameImage&)> throwers[] = {
        [](CFrameImage& f) -> bool {
            Mirror(f);
            throw std::runtime_error("broken operation");
        },
        [](CFrameImage&) -> bool { throw std::bad_alloc(); },
        [](CFrameImage&) -> bool { throw 42; },
    };
    for (const auto& op : throwers) {
        CEditableImage ed;
        ed.Append(img);
        CProgressPoller poller(ed);
        // The worker gets a copy of frame 0, so the Mirror done before the throw happens on the
        // copy. The frame held by ed must still equal img afterwards.
        CFrameImage copy(*ed.GetFrame(0));
        auto worker = CFrameWorker::Start(copy, op);
        // The worker is started by hand and announced to the poller for frame 0, so Drain handles
        // it like any other announced worker. Each of the three throwers must end with the outcome
        // Failed.
        poller.Post(WorkerAnnouncement{0, worker});
        Drain(poller);
        EXPECT_EQ(worker->GetOutcome(), CFrameWorker::Outcome::Failed);
        EXPECT_TRUE(SameImage(*ed.GetFrame(0), img));
    }
}

TEST(WorkerOperations, AnInvalidIndexIsAnnouncedWithoutWorkerAndDroppedAtTheNextTick)
{
    CEditableImage ed;
    ed.Append(Pattern(3, 3));
    CProgressPoller poller(ed);
    // Index 1 on a one-frame image and index -1 are both accepted, and each posts an announcement,
    // which gives a count of 2.
    EXPECT_TRUE(ed.RunFrameOperation(1, TableOperation("Mirror"), poller));
    EXPECT_TRUE(ed.RunFrameOperation(-1, TableOperation("Mirror"), poller));
    EXPECT_EQ(poller.GetCount(), 2);
    // A single Tick drops both announcements, leaving the poller empty and reporting 100 percent.
    const CProgressPoller::TickResult t = poller.Tick();
    EXPECT_TRUE(t.empty);
    EXPECT_EQ(t.percent, 100);
}

} // namespace
} // namespace vex
