// The image commands that ask for their values in a dialog first: resize,
// border, canvas size, shear, rotation by an angle, rotation as an
// animation, frame rate, saving the edited frame as a new frame and the
// image properties. Each carries out its edit through the editor's edit
// executor, so it pushes one undo entry or none.

#include <cmath>

#include "editor/dialogs/sizes/AddSizesDialog.h"
#include "editor/dialogs/BorderDialog.h"
#include "editor/dialogs/CanvasDialog.h"
#include "editor/dialogs/FrameRateDialog.h"
#include "editor/dialogs/Margins.h"
#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/SetDegreeDialog.h"
#include "window/ChildCommands.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/dialogs/RotateAnimation.h"
#include "editor/dialogs/PropertiesDialog.h"
#include "editor/dialogs/ResizeDialog.h"
#include "editor/dialogs/ShearDialog.h"
#include "image/FormatTable.h"
#include "resources/Commands.h"

namespace vex {
namespace {

using Context = ChildCommandContext;

// The first string names the operation the executor runs, the second is the question asked about
// the other frames, the next two are the undo labels for a single-frame and a multi-frame run, and
// the last field picks how the executor runs it.
constexpr EditCommand kResize{kCmdResize, "Resize", "Would you like to Resize all the frames in that image.",
                              "Resize Single-Frame", "Resize Multi-Frame", EditRun::Workers};
constexpr EditCommand kShear{kCmdShear, "Shear", "Would you like to Shear all the frames in that image.",
                             "Shear Single-Frame", "Shear Multi-Frame", EditRun::Workers};
constexpr EditCommand kRotate{kCmdRotateAngle, "Rotate", "Would you like to rotate all the frames in that image.",
                              "Rotate Single-frame.", "Rotate Multi-frame.", EditRun::Workers};
// Border and canvas change the current frame only: no question.
constexpr EditCommand kBorder{kCmdAddBorder, "AddBorder", nullptr, "Added Border", "Added Border", EditRun::Workers};
// Canvas resize runs the same "AddBorder" operation as kBorder with the margins from the canvas
// dialog; only its id and undo labels differ.
constexpr EditCommand kCanvas{kCmdResizeCanvas, "AddBorder", nullptr, "Canvas resize", "Canvas resize",
                              EditRun::Workers};

// Delay given to the copy that SaveAsNewFrame inserts after the current frame.
constexpr uint32_t kNewFrameDelay = 50;
// Used by RotateByAngle to bring any whole-degree angle into 0..359.
constexpr int32_t kFullTurn = 360;

// Wraps a plain number as an operation argument; only the number field is set.
proc::ParamValue Number(double v)
{
    proc::ParamValue p;
    p.number = v;
    return p;
}

// Wraps a colour as an operation argument, converted from the view's colour value with
// ColorRefToRgb.
proc::ParamValue Colour(uint32_t colorRef)
{
    proc::ParamValue p;
    p.colour = ColorRefToRgb(colorRef);
    return p;
}

// The lambda keeps a reference to the view, so it must not outlive it; every dialog given one here
// is a local that is gone before its command returns.
PromptFunction EditorPrompt(CIconView& view)
{
    return [&view](const PromptRequest& r) { return view.Prompt(r); };
}

// Null when the current index names no frame, so every caller checks before use; std::as_const
// picks the read-only GetFrame.
const CFrameImage* CurrentFrame(CIconView& view)
{
    return std::as_const(view.GetImage()).GetFrame(view.GetCurrentFrame());
}

// The operation reads its arguments by position: top, left, bottom, right, then the background
// colour.
bool RunMargins(CIconView& view, const EditCommand& row, const Margins& m)
{
    const proc::ParamValue args[] = {Number(m.top), Number(m.left), Number(m.bottom), Number(m.right),
                                     Colour(view.BackgroundColour())};
    return view.Executor().Run(row, args);
}

// The dialog starts from the first frame's size, not the current frame's, and from the view's
// logical DPI; its width, height and method become the three operation arguments.
void Resize(Context& c, int)
{
    CIconView& view = c.editor;
    const CFrameImage* first = std::as_const(view.GetImage()).GetFrame(0);
    if (!first) return;
    CResizeDialog dialog(first->GetWidth(), first->GetHeight(), uint32_t(view.logicalDpiX()),
                         uint32_t(view.logicalDpiY()), &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    const proc::ParamValue args[] = {Number(dialog.NewWidth()), Number(dialog.NewHeight()), Number(dialog.Method())};
    view.Executor().Run(kResize, args);
}

void AddBorder(Context& c, int)
{
    CIconView& view = c.editor;
    const CFrameImage* frame = CurrentFrame(view);
    if (!frame) return;
    CBorderDialog dialog(*frame, view.BackgroundColour(), &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) == QDialog::Accepted) RunMargins(view, kBorder, dialog.Values());
}

// The frame becomes a new canvas in the background colour and its old
// picture a template placed on it; the frame keeps its depth.
void CanvasAsTemplate(CIconView& view, const CCanvasDialog& dialog)
{
    // The index is read once so the rendered picture, the replaced frame and the undo entry all
    // refer to the same frame.
    const int32_t index = view.GetCurrentFrame();
    std::unique_ptr<CFrameImage> picture = view.RenderFrame(index);
    const CFrameImage* frame = CurrentFrame(view);
    if (!picture || !frame) return;
    const uint32_t depth = frame->GetBpp();
    const Margins m = dialog.Values();
    CFrameImage canvas;
    canvas.CopyInfo(*frame);
    // The canvas is built at 24 bits so the fill and the placed picture keep full colour; the
    // frame's own depth is restored afterwards.
    if (!canvas.Create(uint32_t(dialog.NewWidth()), uint32_t(dialog.NewHeight()), 24, frame->GetType())) return;
    const uint32_t fill = view.BackgroundColour();
    for (int64_t y = 0; y < dialog.NewHeight(); ++y)
        for (int64_t x = 0; x < dialog.NewWidth(); ++x) canvas.SetPixelColorRef(x, y, fill);
    canvas.UpdatePlacement(0, 0);
    canvas.AddLayer(*picture);
    const int32_t layer = canvas.GetLayerCount() - 1;
    // The picture's layer sits at the left and top margins; for margins left 10 and top 5 and a 32
    // by 32 picture the rectangle is (10,5) to (42,37).
    canvas.SetLayerRect(layer, m.left, m.top, m.left + int32_t(picture->GetWidth()),
                        m.top + int32_t(picture->GetHeight()));
    // An 8-bit frame, for example, is converted back to 8 bits here; if that fails the function
    // returns before BeginEdit, so the image and undo history are untouched.
    if (depth != 24 && !ChangeFrameDepth(canvas, depth)) return;
    // All fallible work comes before BeginEdit, so a failure leaves no undo entry; the frame is
    // swapped only between BeginEdit and EndEdit so the executor records it.
    if (!view.Executor().BeginEdit("Canvas resize", false)) return;
    view.GetImage().SetFrame(index, std::move(canvas));
    view.Executor().EditChanged();
    view.Executor().EndEdit(index);
}

void ResizeCanvas(Context& c, int)
{
    CIconView& view = c.editor;
    const CFrameImage* frame = CurrentFrame(view);
    if (!frame) return;
    CCanvasDialog dialog(*frame, view.BackgroundColour(), &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    // Committed only after OK, so a cancelled dialog leaves the floating selection as it was.
    view.CommitFloatingSelection();
    if (dialog.AsTemplate()) CanvasAsTemplate(view, dialog);
    else RunMargins(view, kCanvas, dialog.Values());
}

void Shear(Context& c, int)
{
    CIconView& view = c.editor;
    const CFrameImage* frame = CurrentFrame(view);
    if (!frame) return;
    CShearDialog dialog(*frame, view.BackgroundColour(), &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    // Argument order is vertical shear, horizontal shear, then the fill colour.
    const proc::ParamValue args[] = {Number(dialog.Vertical()), Number(dialog.Horizontal()),
                                     Colour(view.BackgroundColour())};
    view.Executor().Run(kShear, args);
}

void RotateAsAnimation(CIconView& view, double angle, int64_t count, uint32_t options)
{
    // A zero angle with no frames to add does nothing without asking; with frames to add the user
    // may still add unrotated copies.
    if (angle == 0) {
        if (count < 1) return;
        const PromptRequest ask{
            QStringLiteral("You selected to rotate 0 degree, (no rotation), would you just like to add the frame(s)?"),
            QStringLiteral("No Rotation"), QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::NoButton};
        if (view.Prompt(ask) != QMessageBox::Yes) return;
    }
    view.CommitFloatingSelection();
    RotateAnimationRequest request;
    request.angle = angle;
    request.count = count;
    request.current = view.GetCurrentFrame();
    request.onlySelected = (options & kDegreeOnlySelected) != 0;
    request.centre = (options & kDegreeCentre) != 0;
    // The undo history's memory limit is passed as the cap on how many frames the build may
    // produce.
    request.memoryCap = view.History().GetMemoryLimit();
    RotateAnimationResult result = BuildRotateAnimation(view.GetImage(), request);
    // No frames means the build refused or failed; only a refusal with text is shown.
    if (!result.frames) {
        if (!result.refusal.empty())
            view.Prompt({QString::fromStdString(result.refusal), QStringLiteral("Rotate Animation"),
                         QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton});
        return;
    }
    if (!view.Executor().BeginEdit("Rotate Animation", false)) return;
    // The whole image is replaced, so EndEdit gets -1 rather than one frame index.
    view.GetImage() = std::move(*result.frames);
    view.GetImage().SetAnimated(1);
    view.Executor().EditChanged();
    view.Executor().EndEdit(-1);
    // The frame count changed, so the old current index is clamped to the new image before it is
    // selected.
    view.SelectFrame(CUndoHistory::ClampFrameIndex(view.GetCurrentFrame(), view.GetImage()));
    view.PlayAnimation();
}

void AddRotateFrame(Context& c, int)
{
    CIconView& view = c.editor;
    if (!view.HasFrames()) return;
    // With several frames the "only selected" option is offered; with one it is preset rather than
    // offered.
    const uint32_t only = view.FrameCount() > 1 ? kDegreeOnlySelectedEnabled : kDegreeOnlySelected;
    CSetDegreeDialog dialog(0, kDegreeCountEnabled | kDegreeCentreEnabled | kDegreeCentre | only, &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    // A count of 0 means rotating in place, without adding frames.
    const int64_t count = dialog.InFrames() && dialog.FrameCount() > 0 ? dialog.FrameCount() : 0;
    RotateAsAnimation(view, double(dialog.Angle()), count, dialog.Options());
}

void RotateByAngle(Context& c, int)
{
    CIconView& view = c.editor;
    if (!view.HasFrames()) return;
    CSetDegreeDialog dialog(0, 0, &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted) return;
    // Asking for frames turns this into the animation path, and the angle is passed there
    // unnormalised.
    if (dialog.InFrames() && dialog.FrameCount() > 0) {
        RotateAsAnimation(view, double(dialog.Angle()), dialog.FrameCount(), dialog.Options());
        return;
    }
    int64_t angle = dialog.Angle();
    // 370 becomes 10, and 720 becomes 0.
    if (angle > kFullTurn - 1) angle %= kFullTurn;
    // Negative angles wrap upward: -90 gives 359 - (449 % 360) = 270, -1 gives 359, and -360 gives
    // 0.
    if (angle < 0) angle = kFullTurn - 1 - ((kFullTurn - 1 - angle) % kFullTurn);
    // A whole turn changes nothing, so no edit and no undo entry follow.
    if (angle == 0) return;
    const proc::ParamValue args[] = {Number(double(angle))};
    view.Executor().Run(kRotate, args);
}

void FrameRate(Context& c, int)
{
    CIconView& view = c.editor;
    // Pausing keeps the current frame fixed while the dialog shows its delay.
    view.PauseAnimation();
    const int32_t index = view.GetCurrentFrame();
    const CFrameImage* frame = CurrentFrame(view);
    if (!frame) return;
    CFrameRateDialog dialog(frame->GetFrameDelay(), index, TimingUnitOf(view.GetFileType()), &view);
    dialog.SetPrompt(EditorPrompt(view));
    // An unchanged delay pushes no undo entry.
    if (RunModalDialog(dialog) != QDialog::Accepted || dialog.Delay() == frame->GetFrameDelay()) return;
    // The undo label names the frame and the new delay, e.g. "Change Frame #2 to Rate 100".
    const std::string label =
        QStringLiteral("Change Frame #%1 to Rate %2").arg(index).arg(dialog.Delay()).toStdString();
    if (!view.Executor().BeginEdit(label, false)) return;
    view.GetImage().GetFrame(index)->SetFrameDelay(dialog.Delay());
    view.Executor().EditChanged();
    view.Executor().EndEdit(index);
}

void SaveAsNewFrame(Context& c, int)
{
    CIconView& view = c.editor;
    view.CommitFloatingSelection();
    const int32_t index = view.GetCurrentFrame();
    const CFrameImage* frame = CurrentFrame(view);
    if (!frame || !frame->IsValid()) return;
    // What a cancelled dialog goes back to: the record pushed here is
    // dropped, not undone, so Redo cannot bring the cancelled frame back.
    const CEditableImage imageBefore = view.GetImage();
    const CUndoHistory historyBefore = view.History();
    const bool modifiedBefore = view.IsModified();
    if (!view.Executor().BeginEdit("Insert Frame", false)) return;
    // The current frame stays as edited, its delay included; the copy after
    // it starts with the new-frame delay.
    CEditableImage& image = view.GetImage();
    // The copy is taken after BeginEdit, so the inserted frame is part of the recorded edit.
    CFrameImage copy(*std::as_const(image).GetFrame(index));
    copy.SetFrameDelay(kNewFrameDelay);
    image.Insert(index + 1, copy);
    view.Executor().EditChanged();
    view.SelectFrame(index + 1);

    CPropertiesDialog dialog(view.GetImage(), index + 1, &view);
    dialog.SetPrompt(EditorPrompt(view));
    // Cancel restores the image, history, modified flag and selected frame from before the insert,
    // and still calls EndEdit to close the edit that BeginEdit opened.
    if (RunModalDialog(dialog) != QDialog::Accepted) {
        view.GetImage() = imageBefore;
        view.History() = historyBefore;
        view.SetModified(modifiedBefore);
        view.SelectFrame(index);
        view.Executor().EndEdit(-1);
        return;
    }
    // Without changes in the dialog the inserted copy stays as it is.
    if (dialog.Changed()) {
        view.GetImage() = dialog.TakeFrames();
        view.SelectFrame(dialog.Index());
    }
    view.Executor().EndEdit(-1);
}

void ImageProperties(Context& c, int)
{
    CIconView& view = c.editor;
    // An out-of-range current frame gets a message instead of the dialog.
    if (!view.GetImage().IsValidIndex(view.GetCurrentFrame())) {
        CPropertiesDialog::TellInvalid(EditorPrompt(view), &view);
        return;
    }
    CPropertiesDialog dialog(view.GetImage(), view.GetCurrentFrame(), &view);
    dialog.SetPrompt(EditorPrompt(view));
    if (RunModalDialog(dialog) != QDialog::Accepted || !dialog.Changed()) return;
    // BeginEdit runs only after OK with changes, so opening and closing the dialog leaves the undo
    // history alone.
    if (!view.Executor().BeginEdit("Property Changes", false)) return;
    view.GetImage() = dialog.TakeFrames();
    view.Executor().EditChanged();
    view.SelectFrame(dialog.Index());
    view.Executor().EndEdit(-1);
}

// Enables the frame-rate command only for animated images.
bool Animated(Context& c, int) { return c.editor.IsAnimated(); }

void AddSizes(Context& c, int)
{
    CIconView& view = c.editor;
    std::vector<FrameSize> present;
    // Only valid frames contribute their sizes to the list the dialog shows; invalid frames are
    // skipped.
    for (int32_t i = 0; i < int32_t(view.FrameCount()); ++i) {
        const CFrameImage* f = std::as_const(view.GetImage()).GetFrame(i);
        if (f && f->IsValid()) present.push_back({f->GetWidth(), f->GetHeight()});
    }
    CAddSizesDialog dialog(present, &view);
    if (RunModalDialog(dialog) == QDialog::Accepted) view.AddSizes(dialog.Sizes(), dialog.Method());
}

} // namespace

// Each row pairs a command id with its enabling test and its handler; frame rate needs an animated
// image and every other row needs frames.
std::vector<ChildCommandRow> DialogCommandRows()
{
    return {
        {kCmdResize, &HasFrames, nullptr, &Resize},
        {kCmdAddBorder, &HasFrames, nullptr, &AddBorder},
        {kCmdResizeCanvas, &HasFrames, nullptr, &ResizeCanvas},
        {kCmdShear, &HasFrames, nullptr, &Shear},
        {kCmdRotateAngle, &HasFrames, nullptr, &RotateByAngle},
        {kCmdAddRotateFrame, &HasFrames, nullptr, &AddRotateFrame},
        {kCmdFrameRate, &Animated, nullptr, &FrameRate},
        {kCmdSaveAsNewFrame, &HasFrames, nullptr, &SaveAsNewFrame},
        {kCmdAddSizes, &HasFrames, nullptr, &AddSizes},
        {kCmdImageProperties, &HasFrames, nullptr, &ImageProperties},
    };
}

} // namespace vex
