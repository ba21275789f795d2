// The image commands: rotations, colour and tone operations, filters,
// geometry, frames, templates and selection, all enabled while the image has
// frames. Each command that changes every frame is a row of data for the
// edit executor: the operation of the operation table it runs, its values,
// the "Multiple Frames" question and the two undo labels. Commands whose
// dialog or page does not exist yet stay pending and show disabled.

#include <algorithm>
#include <iterator>
#include <vector>

#include "window/ChildCommands.h"
#include "editor/IconView.h"
#include "resources/Commands.h"

namespace vex {
namespace {

constexpr int kMaxValues = 2;

struct ImageEditRow {
    EditCommand command;
    int valueCount;
    double values[kMaxValues];
};

constexpr char kRotateQuestion[] = "Would you like to rotate all the frames in that image.";
constexpr char kSameQuestion[] = "Would you like to perform this operation on all the frames.";
constexpr char kBrighten[] = "Would you like to brighten all the frames in that image.";
// The contrast commands change no brightness, so they ask with "darken" too.
constexpr char kDarken[] = "Would you like to darken all the frames in that image.";

// Half turns go through the free rotation; quarter turns have their own.
constexpr EditCommand Rotate(int id, const char* operation)
{
    return {id, operation, kRotateQuestion, "Rotate Single-frame.", "Rotate Multi-frame.", EditRun::Workers};
}
constexpr EditCommand Light(int id, const char* question)
{
    return {id, "Light", question, "Light Single-Frame", "Light Multi-Frame", EditRun::Direct};
}
constexpr EditCommand Filter(int id, const char* operation, const char* question, const char* single,
                             const char* multi)
{
    return {id, operation, question, single, multi, EditRun::Workers};
}

#define VEX_KERNEL(ID, OP, NAME)                                                                          \
    {Filter(ID, OP, "Would you like to " NAME " all the frames.", NAME " Single-Frame", NAME " Multi-Frame"), 0, {}}

const ImageEditRow kEditRows[] = {
    {Rotate(kCmdRotate180, "Rotate"), 1, {180}},
    {Rotate(kCmdRotateRight, "RotateRight"), 0, {}},
    {Rotate(kCmdRotateLeft, "RotateLeft"), 0, {}},
    {{kCmdMirror, "Mirror", "Would you like to Mirror all the frames in that image.", "Mirror Single-Frame",
      "Mirror Multi-Frame", EditRun::Workers},
     0,
     {}},
    {{kCmdFlip, "Flip", "Would you like to Flip all the frames in that image.", "Flip Single-Frame",
      "Flip Multi-Frame", EditRun::Workers},
     0,
     {}},
    {{kCmdGrayScale, "GrayScale", "Would you like to set the gray scale for all the frames in that image.",
      "GrayScale Single-frame", "GrayScale Multi-Frame", EditRun::Direct},
     0,
     {}},
    {{kCmdNegative, "Negative", "Would you like to set the negative for all the frames in that image.",
      "Negative Single-Frame", "Negative Multi-Frame", EditRun::Direct},
     0,
     {}},
    {Light(kCmdLighten, kBrighten), 2, {20, 0}},
    {Light(kCmdDarken, kDarken), 2, {-20, 0}},
    {Light(kCmdMoreContrast, kDarken), 2, {0, 25}},
    {Light(kCmdLessContrast, kDarken), 2, {0, -25}},
    // Colours go onto grey levels: a frame is made grey first (a grey one stays as it is).
    {{kCmdPseudoColors, "PseudoColors", "Would you like to change the PseudoColors for all the frames in that image.",
      "PseudoColors Single-Frame", "PseudoColors Multi-Frame", EditRun::Direct, false, "GrayScale"},
     1,
     {1.0}},
    VEX_KERNEL(kCmdBlur, "Blur", "Blur"),
    VEX_KERNEL(kCmdEmboss, "Emboss", "Embross"),
    VEX_KERNEL(kCmdSoften, "Soften", "Soften"),
    VEX_KERNEL(kCmdSharpen, "Sharpen", "Sharpen"),
    VEX_KERNEL(kCmdEdge, "Edge", "Edge"),
    VEX_KERNEL(kCmdGaussian2, "Gaussian2x2", "Gaussian"),
    VEX_KERNEL(kCmdGaussian3, "Gaussian3x3", "Gaussian"),
    VEX_KERNEL(kCmdGaussian5, "Gaussian5x5", "Gaussian"),
    VEX_KERNEL(kCmdGaussian7, "Gaussian7x7", "Gaussian"),
    {Filter(kCmdContour, "Contour", "Would you like to Contour all the frames in that image.", "Contour Single-Frame",
            "Contour Multi-Frame"),
     0,
     {}},
    {Filter(kCmdJitter, "Jitter", "Would you like to Jitter all the frames in that image.", "Jitter Single-Frame",
            "Jitter Multi-Frame"),
     1,
     {2}},
    {Filter(kCmdMedian, "Median", kSameQuestion, "Median Single-Frame", "Median Multi-Frame"), 1, {3}},
    {Filter(kCmdNoise, "Noise", kSameQuestion, "Noise Single-Frame", "Noise Multi-Frame"), 1, {50}},
    {Filter(kCmdErode, "Erode", kSameQuestion, "Erode Single-Frame", "Erode Multi-Frame"), 1, {2}},
    {Filter(kCmdDilate, "Dilate", kSameQuestion, "Dilate Single-Frame", "Dilate Multi-Frame"), 1, {2}},
};

#undef VEX_KERNEL

// Commands that wait for a later window.
struct PendingRow {
    int id;
    const char* feature;
};

constexpr PendingRow kLaterRows[] = {
    // The library is read, but no window lets the user pick from it yet.
    {kCmdPictureTemplate, "template library picker"},
};

const ImageEditRow* FindEditRow(int id)
{
    const auto found =
        std::find_if(std::begin(kEditRows), std::end(kEditRows), [id](const ImageEditRow& r) { return r.command.id == id; });
    return found == std::end(kEditRows) ? nullptr : &*found;
}

void RunEdit(ChildCommandContext& c, int id)
{
    const ImageEditRow* row = FindEditRow(id);
    if (!row) return;
    std::vector<proc::ParamValue> values(size_t(row->valueCount));
    for (int i = 0; i < row->valueCount; ++i) values[size_t(i)].number = row->values[i];
    c.editor.Executor().Run(row->command, values);
}

void SelectAll(ChildCommandContext& c, int) { c.editor.SelectAll(); }

} // namespace

bool HasFrames(ChildCommandContext& c, int) { return c.editor.HasFrames(); }

std::vector<ChildCommandRow> ImageCommandRows()
{
    std::vector<ChildCommandRow> rows;
    for (const ImageEditRow& row : kEditRows) rows.push_back({row.command.id, &HasFrames, nullptr, &RunEdit});
    rows.push_back({kCmdSelectAll, &HasFrames, nullptr, &SelectAll});
    for (const PendingRow& row : kLaterRows) rows.push_back({row.id, &HasFrames, nullptr, nullptr, row.feature});
    return rows;
}

} // namespace vex
