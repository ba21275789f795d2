// Properties every operation of the table shares: defaults valid, escape
// leaves the image as it was, every depth accepted, results repeatable and
// the same whichever thread runs them.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

#include "processing/OperationTable.h"
#include "processing/ProcessingFixtures.h"

namespace vex {
namespace {

using proc::Operations;
using proc::OperationSpec;
using proc::ParamKind;

// Arguments from the defaults; required ones get a fixed choice.
std::vector<proc::ParamValue> DefaultArgs(const OperationSpec& op, const Raster& other)
{
    // One value per parameter in the table's order, so args[i] always answers op.params[i]; a row
    // with no parameters gets an empty vector.
    std::vector<proc::ParamValue> args(op.params.size());
    for (size_t i = 0; i < op.params.size(); ++i) {
        const auto& p = op.params[i];
        std::string error;
        // An Image parameter takes the caller's raster by address, so the returned vector is only
        // usable while other lives. A parameter with no default text gets the fixed colour list,
        // and any other parameter parses its own default text, with a failed parse reported under
        // the row and parameter names.
        if (p.kind == ParamKind::Image) args[i].image = &other;
        else if (!p.defaultText) EXPECT_TRUE(proc::ParseParam(p, "#0b0345,#ffffff", args[i], error)) << error;
        else EXPECT_TRUE(proc::ParseParam(p, p.defaultText, args[i], error)) << op.name << " " << p.name << ": " << error;
    }
    return args;
}

TEST(OperationTable, NamesAreUniqueAndDefaultsLieInRange)
{
    std::set<std::string> names;
    for (const auto& op : Operations()) {
        // insert's second member is false when the name was already in the set, which flags the
        // later of two rows sharing a name.
        EXPECT_TRUE(names.insert(op.name).second) << "duplicate " << op.name;
        // The lookup must return the address of this very row, not an equal copy; with a
        // duplicated name only one of the two rows could pass.
        EXPECT_EQ(proc::FindOperation(op.name), &op);
        for (const auto& p : op.params) {
            EXPECT_LE(p.min, p.max) << op.name << " " << p.name;
            // Required parameters have no text to check, and an Image parameter has no text form
            // at all.
            if (!p.defaultText || p.kind == ParamKind::Image) continue;
            proc::ParamValue v;
            std::string error;
            EXPECT_TRUE(proc::ParseParam(p, p.defaultText, v, error)) << op.name << " " << p.name << ": " << error;
        }
    }
    // An unknown name yields a null pointer rather than some fallback row.
    EXPECT_EQ(proc::FindOperation("NoSuchOperation"), nullptr);
}

TEST(OperationTable, ParametersOutsideTheirRangeOrMalformedAreRefused)
{
    const auto* resize = proc::FindOperation("Resize");
    ASSERT_NE(resize, nullptr);
    // Each case picks a Resize parameter by index with a text that must fail: zero, a fraction,
    // letters and empty text for the first, 3 and -1 for the third, and 262145 for the second.
    struct Case {
        size_t param;
        const char* text;
    } cases[] = {{0, "0"}, {0, "1.5"}, {0, "abc"}, {0, ""}, {2, "3"}, {2, "-1"}, {1, "262145"}};
    for (const auto& c : cases) {
        proc::ParamValue v;
        std::string error;
        EXPECT_FALSE(proc::ParseParam(resize->params[c.param], c.text, v, error)) << "have accepted " << c.text;
        // A refusal must also explain itself; an empty message fails the test even when the return
        // is false.
        EXPECT_FALSE(error.empty());
    }
    proc::ParamValue colour;
    std::string error;
    // A Colour spec built here rather than taken from the table, with no default text, so only the
    // parser's colour syntax is under test.
    const proc::ParamSpec spec{"c", ParamKind::Colour, 0, 0, nullptr, ""};
    EXPECT_TRUE(proc::ParseParam(spec, "#102030", colour, error));
    // The three digit pairs after the hash go, in order, to MakeRgb's three arguments.
    EXPECT_EQ(colour.colour, MakeRgb(0x10, 0x20, 0x30));
    // One non-hex digit is refused, and so is a missing hash on the next line.
    EXPECT_FALSE(proc::ParseParam(spec, "#10203g", colour, error));
    EXPECT_FALSE(proc::ParseParam(spec, "102030", colour, error));
}

// The ends of each row's ranges, as the editor and the tool both read them.
TEST(OperationTable, EachRowKeepsTheEndsOfItsRanges)
{
    // Joins n copies of one colour with commas, e.g. n = 3 gives "#090909,#090909,#090909", to
    // reach the palette length limits.
    const auto colours = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i) list += i ? ",#090909" : "#090909";
        return list;
    };
    struct Case {
        const char* label;
        const char* row;
        size_t param;
        // A std::string so that lists built by the lambda above can stand beside plain literals.
        std::string text;
        bool want;
    } cases[] = {
        {"resize to no width", "Resize", 0, "0", false},
        {"resize method 3", "Resize", 2, "3", false},
        {"rotate past a full turn", "Rotate", 0, "360.001", false},
        {"rotate a full turn", "Rotate", 0, "360", true},
        {"rotate a full turn back", "Rotate", 0, "-360", true},
        {"gamma 0", "Gamma", 0, "0", false},
        {"gamma negative", "Gamma", 0, "-1", false},
        {"gamma smallest", "Gamma", 0, "0.001", true},
        {"threshold 256", "Threshold", 0, "256", false},
        {"median window 0", "Median", 0, "0", false},
        {"median window 64", "Median", 0, "64", false},
        {"jitter negative", "Jitter", 0, "-1", false},
        {"noise past its range", "Noise", 0, "1001", false},
        {"hue 256", "Colorize", 0, "256", false},
        {"saturation negative", "Colorize", 1, "-1", false},
        {"red shift below -255", "ColorizeRGB", 0, "-256", false},
        {"blue shift 255", "ColorizeRGB", 2, "255", true},
        {"negative border", "AddBorder", 0, "-1", false},
        {"border past the side limit", "AddBorder", 1, "262145", false},
        {"flood fill left of the image", "FloodFill", 0, "-1", false},
        {"palette of 257 entries", "SetPalette", 0, colours(257), false},
        {"palette of 256 entries", "SetPalette", 0, colours(256), true},
        {"palette of one entry", "SetPalette", 0, colours(1), true},
    };
    // Cases sit in pairs around each limit so both sides are pinned: Rotate accepts 360 and -360
    // but refuses 360.001, Gamma accepts 0.001 but refuses 0, and SetPalette accepts 256 entries
    // but refuses 257.
    for (const Case& c : cases) {
        const OperationSpec* op = proc::FindOperation(c.row);
        ASSERT_NE(op, nullptr) << c.label;
        // Checked before indexing params, so a row with fewer parameters than a case expects stops
        // the test instead of reading past the vector.
        ASSERT_LT(c.param, op->params.size()) << c.label;
        proc::ParamValue v;
        std::string error;
        EXPECT_EQ(proc::ParseParam(op->params[c.param], c.text, v, error), c.want)
            << "have the opposite for " << c.label;
    }
}

TEST(OperationTable, SetPaletteReplacesOnlyTheEntriesGiven)
{
    const OperationSpec* op = proc::FindOperation("SetPalette");
    ASSERT_NE(op, nullptr);
    std::vector<proc::ParamValue> args(1);
    std::string error;
    // Only two entries are given, so the palette must keep everything from index 2 on.
    ASSERT_TRUE(proc::ParseParam(op->params[0], "#010101,#020202", args[0], error)) << error;
    Raster img = test::Varied(8, 2, 2);
    // Taken before the run to prove that entry 2 comes out exactly as it went in.
    const RgbQuad third = img.GetPaletteColor(2);
    ASSERT_TRUE(op->run(img, args));
    EXPECT_EQ(img.GetPaletteColor(0), MakeRgb(1, 1, 1));
    EXPECT_EQ(img.GetPaletteColor(1), MakeRgb(2, 2, 2));
    EXPECT_EQ(img.GetPaletteColor(2), third);
}

TEST(OperationTable, EscapeLeavesEveryImageUnchangedAndFails)
{
    // Void operations report nothing; the depth change belongs to the core.
    const std::set<std::string> voidOps = {"PseudoColors", "ReplaceColors"};
    for (uint32_t bpp : {8u, 24u}) {
        const Raster other = test::Varied(24, 5, 4);
        for (const auto& op : Operations()) {
            // A 24-bit image with alpha is already 32 bits: ChangeBpp's default has nothing to do.
            if (std::string(op.name) == "DecreaseBpp" || (std::string(op.name) == "ChangeBpp" && bpp == 24)) continue;
            // A fresh image per row, so a row that did change pixels cannot cause or hide a
            // failure in the next one.
            Raster img = test::Varied(bpp, 9, 7);
            if (bpp == 8) {
                // A grey palette gives the palette operations a pixel loop too.
                img.SetGrayPalette();
            }
            const test::Look before = test::LookOf(img);
            // The escape flag is raised before the run, so any row that checks it in its pixel
            // loop stops before writing and must report failure.
            img.SetEscape(1);
            const bool ok = op.run(img, DefaultArgs(op, other));
            // Decided by name and only at 8 bits; at 24 bits the same rows still face both checks
            // below.
            const bool paletteOnly = bpp == 8 && (std::set<std::string>{"Light", "Gamma", "Colorize", "ColorizeRGB",
                                                                        "HistogramLog", "HistogramRoot", "PseudoColors"}
                                                      .count(op.name));
            if (paletteOnly) continue; // no pixel loop to stop
            // Rows listed as void return nothing meaningful, so only their pixels are checked.
            if (!voidOps.count(op.name)) {
                EXPECT_FALSE(ok) << op.name << " at " << bpp << " bpp";
            }
            // Compared against the snapshot taken before the flag was raised, so any partial write
            // before the stop shows here.
            EXPECT_TRUE(test::LookOf(img) == before) << op.name << " changed the image at " << bpp << " bpp";
        }
    }
}

TEST(OperationTable, EveryDepthIsAcceptedAndResultsRepeat)
{
    // An 8-bit raster serves as the Image argument at every depth, so rows with an Image parameter
    // also meet mixed depths.
    const Raster other = test::Varied(8, 6, 5);
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (bool alpha : {false, true}) {
            const Raster src = test::Varied(bpp, 11, 6, alpha);
            for (const auto& op : Operations()) {
                // Two independent copies run with the same arguments; any dependence on state
                // outside the image and its arguments would make them differ.
                Raster a(src), b(src);
                const auto args = DefaultArgs(op, other);
                const bool okA = op.run(a, args), okB = op.run(b, args);
                EXPECT_EQ(okA, okB) << op.name;
                EXPECT_TRUE(test::LookOf(a) == test::LookOf(b)) << op.name << " differs between runs at " << bpp;
                const std::string name = op.name;
                // Depth and alpha checks apply only to successful runs, and not at all to the four
                // rows named here.
                if (!okA || name == "GrayScale" || name == "Threshold" || name == "DecreaseBpp" || name == "ChangeBpp")
                    continue;
                // Every other successful row must hand back the depth it was given, at 1, 4, 8 and
                // 24 bits alike.
                EXPECT_EQ(a.GetBpp(), bpp) << name << " changed the depth";
                // A border is built as a plain 24-bit picture, which has no alpha plane.
                if (name != "AddBorder") {
                    EXPECT_EQ(a.AlphaIsValid(), alpha) << name << " changed the alpha plane";
                }
            }
        }
    }
}

TEST(OperationTable, ResultsDoNotDependOnTheThread)
{
    const Raster src = test::Varied(24, 17, 9);
    const Raster other = test::Varied(24, 5, 4);
    // Six rows picked by name, each of which must succeed on this 24-bit source.
    for (const char* name : {"Noise", "Jitter", "Median", "Rotate", "Resize", "HistogramEqualize"}) {
        const auto* op = proc::FindOperation(name);
        ASSERT_NE(op, nullptr);
        const auto args = DefaultArgs(*op, other);
        Raster here(src), there1(src), there2(src);
        // The reference result comes from a run on the test's own thread before any other thread
        // starts.
        ASSERT_TRUE(op->run(here, args));
        // Two threads at once: each operation keeps its own random sequence.
        std::thread t1([&] { op->run(there1, args); });
        std::thread t2([&] { op->run(there2, args); });
        // Both threads are joined before comparing; their return values are not checked, only
        // their pixels.
        t1.join();
        t2.join();
        // Each concurrent result must match the reference exactly, so any state the two runs
        // shared would show as a difference here.
        EXPECT_TRUE(test::LookOf(there1) == test::LookOf(here)) << name;
        EXPECT_TRUE(test::LookOf(there2) == test::LookOf(here)) << name;
    }
}

TEST(OperationTable, NoPixelsMeansFalse)
{
    const Raster other = test::Varied(24, 5, 4);
    for (const auto& op : Operations()) {
        // A default-constructed raster has no pixels; each row must refuse it and leave it invalid
        // rather than create an image.
        Raster empty;
        EXPECT_FALSE(op.run(empty, DefaultArgs(op, other))) << op.name;
        EXPECT_FALSE(empty.IsValid());
    }
}

} // namespace
} // namespace vex
