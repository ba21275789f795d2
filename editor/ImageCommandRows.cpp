// The image commands: rotations, colour and tone operations, filters,
// geometry, frames, templates and selection, all enabled while the image has
// frames. Their handler is the editor's edit executor; until it exists each
// row is pending and shows disabled.

#include "editor/ChildCommands.h"
#include "editor/IconView.h"
#include "resources/Commands.h"

namespace vex {
namespace {

constexpr int kImageCommands[] = {
    kCmdRotate180, kCmdRotateLeft, kCmdRotateRight,
    kCmdGrayScale, kCmdNegative, kCmdLighten, kCmdDarken, kCmdMoreContrast, kCmdLessContrast,
    kCmdEmboss, kCmdBlur, kCmdSoften, kCmdSharpen, kCmdEdge, kCmdMedian, kCmdErode, kCmdContour, kCmdDilate,
    kCmdPseudoColors, kCmdJitter, kCmdNoise, kCmdGaussian2, kCmdGaussian3, kCmdGaussian5, kCmdGaussian7,
    kCmdHueSaturation, kCmdRgb, kCmdThreshold, kCmdGamma, kCmdMirror, kCmdFlip,
    kCmdPictureTemplate, kCmdSelectAll,
};

} // namespace

bool HasFrames(ChildCommandContext& c, int) { return c.editor.HasFrames(); }

std::vector<ChildCommandRow> ImageCommandRows()
{
    std::vector<ChildCommandRow> rows;
    for (int id : kImageCommands) rows.push_back({id, &HasFrames, nullptr, nullptr, "image commands"});
    return rows;
}

} // namespace vex
