// The colour commands that open the colour transform sheet on one of its
// pages, and the edits its Apply and OK hand to the editor: threshold,
// gamma, hue and saturation, and red-green-blue, each with the "Multiple
// Frames" question and its two undo labels, run by the edit executor on
// worker threads.

#include <cmath>
#include <utility>

#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/transform/TransformPage.h"
#include "window/ChildCommands.h"
#include "editor/IconView.h"
#include "editor/dialogs/transform/TransformSheet.h"
#include "resources/Commands.h"

namespace vex {
namespace {

struct TransformCommand {
    int page;
    EditCommand edit;
};

// In page order, so kTransformCommands[page] is the page's edit.
constexpr TransformCommand kTransformCommands[] = {
    {kThresholdPage,
     {kCmdThreshold, "Threshold", "Would you like to Update Threshold for all the frames.",
      "Update Threshold Single-Frame", "Update Threshold Multi-Frame", EditRun::Workers}},
    {kGammaPage,
     {kCmdGamma, "Gamma", "Would you like to Update Gamma for all the frames.", "Update Gamma Single-Frame",
      "Update Gamma Multi-Frame", EditRun::Workers}},
    {kColorizePage,
     {kCmdHueSaturation, "Colorize", "Would you like to Colorize all the frames.", "Colorize Single-Frame",
      "Colorize Multi-Frame", EditRun::Workers}},
    {kColorizeRgbPage,
     {kCmdRgb, "ColorizeRGB", "Would you like to Colorize (RGB) all the frames.", "Colorize (RGB) Single-Frame",
      "Colorize (RGB) Multi-Frame", EditRun::Workers}},
};
static_assert(std::size(kTransformCommands) == kTransformPageCount);

// Gamma reaches the workers in thousandths, so only three decimals count.
double InThousandths(double gamma) { return std::trunc(gamma * 1000) / 1000; }

void RunTransform(CIconView& view, int page, const TransformRequest& request)
{
    if (page < 0 || page >= kTransformPageCount) return;
    std::vector<proc::ParamValue> args = request.args;
    if (page == kGammaPage && !args.empty()) args[0].number = InThousandths(args[0].number);
    view.Executor().Run(kTransformCommands[page].edit, args);
}

int PageOfCommand(int id)
{
    for (const TransformCommand& c : kTransformCommands)
        if (c.edit.id == id) return c.page;
    return kThresholdPage;
}

void OpenSheet(ChildCommandContext& c, int id) { RunTransformSheet(&c.editor, PageOfCommand(id)); }

} // namespace

bool RunTransformSheet(CIconView* editor, int page)
{
    if (!editor) return false;
    // A floating selection belongs to the frame the sheet shows and changes.
    editor->CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(editor->GetImage()).GetFrame(editor->GetCurrentFrame());
    if (!frame || !frame->IsValid()) return false;
    CTransformSheet sheet(
        *frame, page, [editor](int p, const TransformRequest& request) { RunTransform(*editor, p, request); },
        editor);
    RunModalDialog(sheet);
    return true;
}

std::vector<ChildCommandRow> TransformCommandRows()
{
    std::vector<ChildCommandRow> rows;
    for (const TransformCommand& c : kTransformCommands) rows.push_back({c.edit.id, &HasFrames, nullptr, &OpenSheet});
    return rows;
}

} // namespace vex
