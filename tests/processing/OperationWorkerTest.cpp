// The worker column of the operation table: every code the editor's workers
// use runs exactly one row (code 25 two, told apart by its flag), the
// worker's integers give the same result as the same values typed by name,
// and values outside a row's range are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <set>
#include <string>
#include <vector>

#include "processing/OperationTable.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

using proc::OperationSpec;
using proc::ParamKind;
using proc::ParamValue;

// The worker codes and what they run, as the editor's workers know them.
struct DescribedCode {
    // The worker's integer code for this entry.
    int32_t code;
    // Names of the rows that code must run; only code 25 lists two.
    std::vector<const char*> rows;
};

// Built once on first call and returned by reference; codes 10 to 15 and 26 to 31 are absent,
// which the test for codes without a row relies on.
const std::vector<DescribedCode>& DescribedCodes()
{
    static const std::vector<DescribedCode> codes = {
        {0, {"Blur"}},        {1, {"FloodFill"}},    {2, {"Resize"}},      {3, {"Rotate"}},
        {4, {"Emboss"}},      {5, {"Soften"}},       {6, {"Sharpen"}},     {7, {"Edge"}},
        {8, {"Gaussian2x2"}}, {9, {"Gaussian3x3"}},  {16, {"Gaussian5x5"}}, {17, {"Gaussian7x7"}},
        {18, {"AddBorder"}},  {19, {"Jitter"}},      {20, {"Contour"}},    {21, {"Dilate"}},
        {22, {"Erode"}},      {23, {"Median"}},      {24, {"Noise"}},      {25, {"Colorize", "ColorizeRGB"}},
        {32, {"Gamma"}},      {33, {"Threshold"}},   {34, {"Mirror"}},     {35, {"Flip"}},
        {36, {"SetPalette"}}, {37, {"Shear"}},
    };
    return codes;
}

// The integers one worker carries, all zero unless set.
struct Values {
    int32_t v[kWorkerParamCount] = {0, 0, 0, 0, 0};
};

// Copies the list into the slots from 0 on and leaves the rest zero, e.g. V({20, 9, 1}) gives 20,
// 9, 1, 0, 0.
Values V(std::initializer_list<int32_t> list)
{
    Values out;
    int i = 0;
    for (int32_t x : list) out.v[i++] = x;
    return out;
}

TEST(OperationWorker, EveryCodeHasExactlyOneDispatch)
{
    std::set<int32_t> described;
    for (const DescribedCode& d : DescribedCodes()) {
        described.insert(d.code);
        // Collects every row claiming this code, so both a missing row and an extra row show as a
        // mismatch.
        std::vector<std::string> have;
        for (const auto& op : proc::Operations())
            if (op.worker.code == d.code) have.push_back(op.name);
        std::vector<std::string> want(d.rows.begin(), d.rows.end());
        // Both sides are sorted since the table's order carries no meaning for this check.
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        EXPECT_EQ(have, want) << "code " << d.code;
        // Whatever the first integer, one row answers.
        for (int32_t first : {0, 1, -1, 255}) {
            // The second argument is the worker's first integer; only the code must match here,
            // whichever row that integer picks.
            const OperationSpec* op = proc::FindWorkerOperation(d.code, first);
            ASSERT_NE(op, nullptr) << "code " << d.code << " first " << first;
            EXPECT_EQ(op->worker.code, d.code);
        }
    }
    // Rows run by a worker carry only described codes.
    for (const auto& op : proc::Operations()) {
        // Rows not reached by any worker carry kNoWorkerCode and are skipped.
        if (op.worker.code == proc::kNoWorkerCode) continue;
        // A code in the table but missing from DescribedCodes fails here, so the two lists must
        // change together.
        EXPECT_TRUE(described.count(op.worker.code)) << op.name;
    }
}

TEST(OperationWorker, TheColorizeFlagChoosesTheRow)
{
    struct Case {
        int32_t flag;
        const char* want;
    } cases[] = {{1, "Colorize"}, {-7, "Colorize"}, {255, "Colorize"}, {0, "ColorizeRGB"}};
    for (const Case& c : cases) {
        // Any nonzero flag, negative or large, gives Colorize; only 0 gives ColorizeRGB.
        const OperationSpec* op = proc::FindWorkerOperation(kWorkerColorize, c.flag);
        ASSERT_NE(op, nullptr);
        EXPECT_STREQ(op->name, c.want) << "flag " << c.flag;
    }
}

TEST(OperationWorker, CodesWithoutARowFindNothing)
{
    std::set<int32_t> described;
    for (const DescribedCode& d : DescribedCodes()) described.insert(d.code);
    // Every code from -3 to 64 not in DescribedCodes, including the gaps between 9 and 16 and
    // between 25 and 32, must find nothing with either flag value.
    for (int32_t code = -3; code <= 64; ++code) {
        if (described.count(code)) continue;
        EXPECT_EQ(proc::FindWorkerOperation(code, 0), nullptr) << "have a row for code " << code;
        EXPECT_EQ(proc::FindWorkerOperation(code, 1), nullptr) << "have a row for code " << code;
    }
    // The largest int32_t is tried too, well outside the scanned range.
    EXPECT_EQ(proc::FindWorkerOperation(2147483647, 0), nullptr);
}

// Every worker row's parameters fit in the five integers a worker carries,
// and each is of a kind an integer can carry.
TEST(OperationWorker, WorkerRowsFitTheFiveIntegers)
{
    for (const auto& op : proc::Operations()) {
        if (op.worker.code == proc::kNoWorkerCode) continue;
        // A row with a WorkerChoice spends the first integer on choosing, so its parameters start
        // at the second; ColorizeRGB's flag plus three shifts uses four of the five.
        const size_t first = op.worker.choice == proc::WorkerChoice::None ? 0 : 1;
        // Too many parameters would leave some with no integer to come from.
        EXPECT_LE(first + op.params.size(), size_t(kWorkerParamCount)) << op.name;
        // Lists and images cannot be packed into one integer, so worker rows may not declare them.
        for (const auto& p : op.params)
            EXPECT_TRUE(p.kind != ParamKind::IntList && p.kind != ParamKind::Image) << op.name << " " << p.name;
    }
}

// The same operation reached by worker code and by name with the same values.
struct SameCase {
    const char* label;
    // Code and values drive the worker path; name and texts drive the named path to the same row.
    int32_t code;
    Values values;
    const char* name;
    // One text per parameter of the row, in the row's order.
    std::vector<const char*> texts;
};

std::vector<SameCase> SameCases()
{
    // Units differ between the two paths: angles and gamma travel as thousandths (33333 is 33.333,
    // 1500 is 1.5), colours as 0x00BBGGRR so 0x00336699 matches "#996633", and in the Colorize
    // case the leading 1 is the flag while the trailing 99 lies past its two parameters and is not
    // used.
    return {
        {"Blur", 0, {}, "Blur", {}},
        {"FloodFill", 1, V({3, 2, 0x00336699, 0x000000FF}), "FloodFill", {"3", "2", "#996633", "#ff0000"}},
        {"Resize", 2, V({20, 9, 1}), "Resize", {"20", "9", "1"}},
        {"Resize bicubic", 2, V({4, 17, 2}), "Resize", {"4", "17", "2"}},
        {"Rotate thousandths", 3, V({33333}), "Rotate", {"33.333"}},
        {"Rotate negative", 3, V({-12500}), "Rotate", {"-12.5"}},
        {"Emboss", 4, {}, "Emboss", {}},
        {"Soften", 5, {}, "Soften", {}},
        {"Sharpen", 6, {}, "Sharpen", {}},
        {"Edge", 7, {}, "Edge", {}},
        {"Gaussian2x2", 8, {}, "Gaussian2x2", {}},
        {"Gaussian3x3", 9, {}, "Gaussian3x3", {}},
        {"Gaussian5x5", 16, {}, "Gaussian5x5", {}},
        {"Gaussian7x7", 17, {}, "Gaussian7x7", {}},
        {"AddBorder", 18, V({1, 2, 3, 4, 0x00112233}), "AddBorder", {"1", "2", "3", "4", "#332211"}},
        {"Jitter", 19, V({2}), "Jitter", {"2"}},
        {"Contour", 20, {}, "Contour", {}},
        {"Dilate", 21, V({3}), "Dilate", {"3"}},
        {"Erode", 22, V({3}), "Erode", {"3"}},
        {"Median", 23, V({3}), "Median", {"3"}},
        {"Noise", 24, V({20}), "Noise", {"20"}},
        {"Colorize", 25, V({1, 40, 200, 99}), "Colorize", {"40", "200"}},
        {"ColorizeRGB", 25, V({0, 15, 128, -70}), "ColorizeRGB", {"15", "128", "-70"}},
        {"Gamma", 32, V({1500}), "Gamma", {"1.5"}},
        {"Gamma below one", 32, V({250}), "Gamma", {"0.25"}},
        {"Threshold", 33, V({100}), "Threshold", {"100"}},
        {"Mirror", 34, {}, "Mirror", {}},
        {"Flip", 35, {}, "Flip", {}},
        // Two of the three entries given: the count decides.
        {"SetPalette", 36, V({2}), "SetPalette", {"#010203,#040506"}},
        {"Shear", 37, V({3, -2, 0x00445566}), "Shear", {"3", "-2", "#665544"}},
    };
}

TEST(OperationWorker, WorkerIntegersGiveTheSameResultAsTheNamedOperation)
{
    // Three entries, so the SetPalette case's count of 2 takes the first two, the same colours its
    // text lists.
    const std::vector<RgbQuad> palette = {MakeRgb(1, 2, 3), MakeRgb(4, 5, 6), MakeRgb(7, 8, 9)};
    for (uint32_t bpp : {8u, 24u}) {
        // Rebuilt for each depth so the painted corner below sits on a fresh image.
        Raster src = test::Varied(bpp, 13, 7);
        // A red corner for the flood fill to replace.
        for (uint32_t y = 0; y < 4; ++y)
            for (uint32_t x = 0; x < 5; ++x) src.SetPixelColor(x, y, MakeRgb(255, 0, 0, 0), true);
        for (const SameCase& c : SameCases()) {
            SCOPED_TRACE(testing::Message() << c.label << " at " << bpp << " bpp");
            // Looked up with the first integer, so code 25 picks Colorize or ColorizeRGB from its
            // flag.
            const OperationSpec* byCode = proc::FindWorkerOperation(c.code, c.values.v[0]);
            const OperationSpec* byName = proc::FindOperation(c.name);
            ASSERT_NE(byCode, nullptr);
            // Both lookups must land on the same row, not merely on rows of the same name.
            ASSERT_EQ(byCode, byName) << "have " << byCode->name;

            std::vector<ParamValue> fromWorker;
            // Converts the integers, and for SetPalette the palette, into one ParamValue per
            // parameter.
            ASSERT_TRUE(proc::WorkerArguments(*byCode, c.values.v, palette, fromWorker));
            std::vector<ParamValue> fromText(byName->params.size());
            // A case listing too few or too many texts stops here rather than leaving parameters
            // unparsed.
            ASSERT_EQ(c.texts.size(), byName->params.size());
            for (size_t i = 0; i < c.texts.size(); ++i) {
                std::string error;
                ASSERT_TRUE(proc::ParseParam(byName->params[i], c.texts[i], fromText[i], error)) << error;
            }

            // Copies of one source, so any difference comes from the arguments alone.
            Raster worked(src), named(src);
            const bool okWorked = byCode->run(worked, fromWorker);
            const bool okNamed = byName->run(named, fromText);
            EXPECT_EQ(okWorked, okNamed);
            // At 24 bits every case must succeed; at 8 bits a row may refuse, as long as both
            // paths refuse alike.
            EXPECT_TRUE(okWorked || bpp != 24) << "a 24-bit run failed";
            EXPECT_TRUE(test::LookOf(worked) == test::LookOf(named)) << "have different pixels";
        }
    }
}

TEST(OperationWorker, ValuesOutsideARowsRangeAreRefused)
{
    struct Case {
        const char* label;
        int32_t code;
        Values values;
        bool want;
    } cases[] = {
        {"resize to no width", 2, V({0, 9, 1}), false},
        {"resize method 3", 2, V({9, 9, 3}), false},
        {"rotate past a full turn", 3, V({360001}), false},
        {"rotate a full turn", 3, V({360000}), true},
        {"rotate a full turn back", 3, V({-360000}), true},
        {"gamma 0", 32, V({0}), false},
        {"gamma negative", 32, V({-1000}), false},
        {"gamma smallest", 32, V({1}), true},
        {"threshold 256", 33, V({256}), false},
        {"median window 0", 23, V({0}), false},
        {"median window 64", 23, V({64}), false},
        {"jitter negative", 19, V({-1}), false},
        {"noise past its range", 24, V({1001}), false},
        {"hue 256", 25, V({1, 256, 0}), false},
        {"saturation negative", 25, V({1, 0, -1}), false},
        {"red shift below -255", 25, V({0, -256, 0, 0}), false},
        {"blue shift 255", 25, V({0, 0, 0, 255}), true},
        {"negative border", 18, V({-1, 0, 0, 0, 0}), false},
        {"border past the side limit", 18, V({0, 262145, 0, 0, 0}), false},
        {"flood fill left of the image", 1, V({-1, 0, 0, 0}), false},
        {"palette count 257", 36, V({257}), false},
        {"palette count negative", 36, V({-1}), false},
        {"palette count 256", 36, V({256}), true},
        {"palette count 0", 36, V({0}), true},
    };
    // Far more entries than any count, so the palette size never limits a count and only the row's
    // range decides.
    const std::vector<RgbQuad> palette(300, MakeRgb(9, 9, 9));
    for (const Case& c : cases) {
        // The first value doubles as the selector, so for code 25 the cases starting with 0 reach
        // ColorizeRGB and those starting with 1 reach Colorize.
        const OperationSpec* op = proc::FindWorkerOperation(c.code, c.values.v[0]);
        ASSERT_NE(op, nullptr) << c.label;
        std::vector<ParamValue> args;
        // These mirror the named range cases in integer form: 360000 is a full turn in thousandths
        // and 1 is the smallest gamma, 0.001; a palette count of 0 is accepted.
        EXPECT_EQ(proc::WorkerArguments(*op, c.values.v, palette, args), c.want) << "have the opposite for " << c.label;
    }
}

TEST(OperationWorker, ColoursArriveAsColorRef)
{
    // Any first integer finds this row, so 0 serves.
    const OperationSpec* shear = proc::FindWorkerOperation(kWorkerShear, 0);
    ASSERT_NE(shear, nullptr);
    std::vector<ParamValue> args;
    // An empty palette is enough since Shear takes no colour list.
    ASSERT_TRUE(proc::WorkerArguments(*shear, V({0, 0, 0x00A1B2C3}).v, {}, args));
    // 0x00A1B2C3 splits into red 0xC3, green 0xB2 and blue 0xA1.
    EXPECT_EQ(args[2].colour, MakeRgb(0xC3, 0xB2, 0xA1)) << "0x00BBGGRR: red is the low byte";
}

TEST(OperationWorker, APaletteTakesAtMostTheEntriesGiven)
{
    const OperationSpec* op = proc::FindWorkerOperation(kWorkerSetPalette, 5);
    ASSERT_NE(op, nullptr);
    const std::vector<RgbQuad> palette = {MakeRgb(1, 1, 1), MakeRgb(2, 2, 2)};
    std::vector<ParamValue> args;
    // A count of 5 against two entries is accepted and cut to the two given rather than refused.
    ASSERT_TRUE(proc::WorkerArguments(*op, V({5}).v, palette, args));
    EXPECT_EQ(args[0].colours, palette) << "have a count past the entries given";
    Raster img = test::Varied(8, 2, 2);
    const RgbQuad third = img.GetPaletteColor(2);
    // Running the shortened list must change entries 0 and 1 only.
    ASSERT_TRUE(op->run(img, args));
    EXPECT_EQ(img.GetPaletteColor(0), MakeRgb(1, 1, 1));
    EXPECT_EQ(img.GetPaletteColor(1), MakeRgb(2, 2, 2));
    EXPECT_EQ(img.GetPaletteColor(2), third);
}

} // namespace
} // namespace vex
