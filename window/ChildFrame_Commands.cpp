// The child frame's commands as rows: the view, playback, history, file and
// clipboard commands of the frame itself, the tool rows and the image-command
// rows. Rows without a handler wait for the feature named in them.

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>

#include "browser/ShellIconListView.h"
#include "window/ChildCommands.h"
#include "window/ChildFrame.h"
#include "editor/ClipboardFormats.h"
#include "editor/IconView.h"
#include "printing/PrintCommands.h"
#include "editor/views/TestCursorWindow.h"
#include "editor/pages/GeneralInfoBar.h"
#include "resources/Commands.h"

namespace vex {
namespace {

using Context = ChildCommandContext;

// Rules take the command id as their int so one function can serve many rows; zooming in needs
// frames and a zoom that CanZoomIn allows, while zooming out leaves the whole test to the editor.
bool ZoomInRule(Context& c, int) { return c.editor.HasFrames() && CanZoomIn(c.editor.GetZoom()); }
bool ZoomOutRule(Context& c, int) { return c.editor.CanZoomOutFurther(); }
// Exact float comparison: any zoom other than exactly 1.0f, such as 0.5f or 2.0f, enables the
// reset.
bool ZoomOneRule(Context& c, int) { return c.editor.HasFrames() && c.editor.GetZoom() != 1.0f; }
bool Animated(Context& c, int) { return c.editor.IsAnimated(); }
bool UndoRule(Context& c, int) { return c.editor.CanUndo(); }
bool RedoRule(Context& c, int) { return c.editor.CanRedo(); }
bool SeveralFrames(Context& c, int) { return c.editor.HasFrames() && c.editor.FrameCount() >= 2; }
// A template index of 0 or more counts as selected; negative values, including the selection's -2,
// do not.
bool TemplateSelected(Context& c, int) { return c.editor.HasFrames() && c.editor.GetCurrentTemplate() >= 0; }
// A selected template, or the selection (-2), can be cleared.
bool ClearSelectionRule(Context& c, int)
{
    // Unlike TemplateSelected there is no frame check, and negative values other than -2 leave the
    // command disabled.
    return c.editor.GetCurrentTemplate() >= 0 || c.editor.GetCurrentTemplate() == -2;
}
bool HasSelectionRect(Context& c, int) { return c.editor.GetImage().HasSelectionRect(); }
bool Modified(Context& c, int) { return c.editor.IsModified(); }
// The rule looks at the editor's path, while DeleteFiles acts on the file list's selection.
bool HasPath(Context& c, int) { return c.editor.GetPathName().has_value(); }
// Keeps kCmdLightContrast visible in the menu but disabled in every state.
bool Never(Context&, int) { return false; }
// A picture or a list of files.
bool PasteRule(Context&, int) { return ClipboardHoldsPicture(QGuiApplication::clipboard()->mimeData()); }

// The check mark follows the StyleGrid bit of the editor's draw style.
bool GridShown(Context& c, int) { return (c.editor.GetDrawStyle() & StyleGrid) != 0; }

// Before the tool sheet exists the command builds it; afterwards it needs frames.
bool InfoBarRule(Context& c, int)
{
    // Without a bar the command is disabled; with an unbuilt bar it is enabled even with no
    // frames; once built it needs frames.
    const CGeneralInfoBar* bar = c.frame.InfoBar();
    return bar && (!bar->IsBuilt() || c.editor.HasFrames());
}
bool InfoBarShown(Context& c, int)
{
    const CGeneralInfoBar* bar = c.frame.InfoBar();
    return bar && bar->IsSheetVisible();
}
void ToggleInfoBar(Context& c, int)
{
    CGeneralInfoBar* bar = c.frame.InfoBar();
    if (!bar) return;
    // The sheet is built for the editor's path and frame on the stored page before being toggled,
    // so ShowBar always acts on a built sheet.
    if (!bar->IsBuilt())
        bar->Update(c.editor.GetPathName(), c.editor.GetCurrentFrame(), CGeneralInfoBar::StoredPageIndex());
    // Showing it records the bar as shown by default; hiding it clears that.
    bar->ShowBar(!bar->IsSheetVisible());
}

// Builds the sheet when missing, shows it when hidden, then brings the
// palette page to the front.
void EditPalette(Context& c, int)
{
    CGeneralInfoBar* bar = c.frame.InfoBar();
    if (!bar) return;
    if (!bar->IsBuilt()) {
        bar->Update(c.editor.GetPathName(), c.editor.GetCurrentFrame(), CGeneralInfoBar::StoredPageIndex());
        // A freshly built sheet goes through ShowBar, while an existing hidden one is shown on its
        // window directly, without ShowBar.
        bar->ShowBar(true);
    } else if (!bar->IsSheetVisible()) {
        bar->BarWindow()->show();
    }
    bar->ShowPalettePage();
}

void ZoomIn(Context& c, int) { c.editor.ZoomIn(); }
void ZoomOut(Context& c, int) { c.editor.ZoomOut(); }
void ZoomOne(Context& c, int) { c.editor.ZoomReset(); }
void ZoomFit(Context& c, int) { c.editor.FitToWindow(); }
// IsZoomKept takes no editor, so the check mark reads one shared setting, which the toggle sets to
// its opposite through this editor.
bool ZoomKept(Context&, int) { return IsZoomKept(); }
void ToggleKeepZoom(Context& c, int) { c.editor.SetKeepZoom(!IsZoomKept()); }
void Play(Context& c, int) { c.editor.PlayAnimation(); }
void Pause(Context& c, int) { c.editor.PauseAnimation(); }
void Stop(Context& c, int) { c.editor.StopAnimation(); }
void NextFrame(Context& c, int) { c.editor.StepFrame(1); }
void PreviousFrame(Context& c, int) { c.editor.StepFrame(-1); }
void ToggleGrid(Context& c, int) { c.editor.ToggleGrid(); }
// The toolbar command steps once; the drop-down history list runs several steps at a time.
void Undo(Context& c, int) { c.editor.Undo(1); }
void Redo(Context& c, int) { c.editor.Redo(1); }
void DeleteFiles(Context& c, int)
{
    // Does nothing where the file list pane is absent.
    if (CMyShellIconListView* list = c.frame.FileList()) list->DeleteSelectedFiles();
}
void RefreshFolder(Context& c, int) { c.frame.RefreshFolder(); }
// The save result is dropped here; the command only starts the flow.
void Save(Context& c, int) { c.frame.Save(); }
void SaveAs(Context& c, int) { c.frame.SaveAs(); }
void Copy(Context& c, int) { c.editor.CopyToClipboard(); }
void Cut(Context& c, int) { c.editor.CutSelection(); }
void Paste(Context& c, int) { c.editor.PasteFromClipboard(); }
void RemoveFrame(Context& c, int) { c.editor.RemoveCurrentFrame(); }
bool ArrowShown(Context& c, int) { return c.editor.IsTemplateArrowShown(); }
void ToggleArrow(Context& c, int) { c.editor.ToggleTemplateArrow(); }
void ClearSelection(Context& c, int) { c.editor.ClearSelection(); }
void Crop(Context& c, int) { c.editor.CropToSelection(); }
void Print(Context& c, int) { RunPrintCommand(c.editor, &c.frame); }
// A window of its own beside the editor, closed when no longer wanted.
void TestCursor(Context& c, int)
{
    // Each run opens a new window parented to the frame, built from the current frame and file
    // type.
    auto* window = new CTestCursorWindow(
        TestCursorFrames(c.editor.GetImage(), c.editor.GetCurrentFrame(), c.editor.GetFileType()), &c.frame);
    // Edits made while it is open reach it from the document.
    window->FollowDocument(c.frame.SharedDocument(), [editor = QPointer<CIconView>(&c.editor)] {
        return editor ? int(editor->GetCurrentFrame()) : 0;
    });
    // Closing the window deletes it, so windows do not pile up hidden.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
}
void PrintPreview(Context& c, int) { RunPrintPreviewCommand(c.editor, &c.frame); }

// The row's id picks its tool entry; the tool is checked when its bit is set in the draw style,
// and an unknown id is unchecked.
bool ToolChosen(Context& c, int id)
{
    const ToolEntry* tool = ToolByCommand(id);
    return tool && (c.editor.GetDrawStyle() & tool->bit) != 0;
}
void ChooseTool(Context& c, int id)
{
    const ToolEntry* tool = ToolByCommand(id);
    // SelectTool receives the style ToolForCommand builds from the current draw style and the
    // tool's bit.
    if (tool) c.editor.SelectTool(ToolForCommand(c.editor.GetDrawStyle(), tool->bit));
}

// The histogram bar's corrections change the current frame alone, without
// the multi-frame question.
const EditCommand kHistogramEdits[] = {
    {kCmdHistogramEqualize, "HistogramEqualize", nullptr, "Histogram Equalize", "Histogram Equalize", EditRun::Direct},
    {kCmdHistogramLog, "HistogramLog", nullptr, "Histogram Log", "Histogram Log", EditRun::Direct},
    {kCmdHistogramNormalize, "HistogramNormalize", nullptr, "Histogram Normalize", "Histogram Normalize",
     EditRun::Direct},
    {kCmdHistogramRoot, "HistogramRoot", nullptr, "Histogram Root", "Histogram Root", EditRun::Direct},
    {kCmdHistogramStretch, "HistogramStretch", nullptr, "Histogram Stretch", "Histogram Stretch", EditRun::Direct},
};

// A linear search over the five histogram edits; an id outside the table does nothing, and the
// edit runs with an empty argument list.
void RunHistogramEdit(Context& c, int id)
{
    for (const EditCommand& edit : kHistogramEdits)
        if (edit.id == id) c.editor.Executor().Run(edit, {});
}

// Each row holds the id, the enable rule, the check rule, the handler and, for rows without a
// handler, a note.
constexpr ChildCommandRow kFrameRows[] = {
    {kCmdZoomIn, &ZoomInRule, nullptr, &ZoomIn},
    {kCmdZoomOut, &ZoomOutRule, nullptr, &ZoomOut},
    {kCmdZoomOne, &ZoomOneRule, nullptr, &ZoomOne},
    {kCmdZoomFit, &HasFrames, nullptr, &ZoomFit},
    {kCmdKeepZoom, nullptr, &ZoomKept, &ToggleKeepZoom},
    {kCmdPlay, &Animated, nullptr, &Play},
    {kCmdPause, &Animated, nullptr, &Pause},
    {kCmdStop, &Animated, nullptr, &Stop},
    {kCmdNextFrame, &Animated, nullptr, &NextFrame},
    {kCmdPrevFrame, &Animated, nullptr, &PreviousFrame},
    {kCmdGrid, &HasFrames, &GridShown, &ToggleGrid},
    {kCmdTestCursor, &HasFrames, nullptr, &TestCursor},
    {kCmdUndo, &UndoRule, nullptr, &Undo},
    {kCmdRedo, &RedoRule, nullptr, &Redo},
    {kCmdRemoveFrame, &SeveralFrames, nullptr, &RemoveFrame},
    // The menu keeps the item, which no state enables.
    {kCmdLightContrast, &Never, nullptr, nullptr, "no action of its own"},
    {kCmdTemplateArrow, &TemplateSelected, &ArrowShown, &ToggleArrow},
    {kCmdArrowProperties, &TemplateSelected, nullptr, nullptr, "template pop-ups"},
    {kCmdClearSelection, &ClearSelectionRule, nullptr, &ClearSelection},
    {kCmdEditCut, &HasSelectionRect, nullptr, &Cut},
    {kCmdCrop, &HasSelectionRect, nullptr, &Crop},
    {kCmdSaveAs, &HasFrames, nullptr, &SaveAs},
    {kCmdSave, &Modified, nullptr, &Save},
    {kCmdEditCopy, &HasFrames, nullptr, &Copy},
    {kCmdEditPaste, &PasteRule, nullptr, &Paste},
    {kCmdDelete, &HasPath, nullptr, &DeleteFiles},
    {kCmdRefresh, nullptr, nullptr, &RefreshFolder},
    {kCmdFilePrint, &HasFrames, nullptr, &Print},
    {kCmdFilePrintPreview, &HasFrames, nullptr, &PrintPreview},
    {kCmdViewInfoBar, &InfoBarRule, &InfoBarShown, &ToggleInfoBar},
    {kCmdEditPalette, &HasFrames, nullptr, &EditPalette},
};

} // namespace

// Every tool gets one row sharing the same three functions, which find the tool again from the id.
std::vector<ChildCommandRow> ToolCommandRows()
{
    std::vector<ChildCommandRow> rows;
    for (const ToolEntry& tool : ToolTable()) rows.push_back({tool.commandId, &HasFrames, &ToolChosen, &ChooseTool});
    return rows;
}

const ChildCommandRows& CChildFrame::Commands()
{
    // The function-local static builds the table once, on the first call, in this order: frame
    // rows, tools, image, dialog and transform rows, then the histogram buttons.
    static const ChildCommandRows rows = [] {
        ChildCommandRows r;
        r.Add(kFrameRows).Add(ToolCommandRows()).Add(ImageCommandRows()).Add(DialogCommandRows()).Add(TransformCommandRows());
        // Histogram buttons get a handler but no enable or check rule.
        for (int id : HistogramBarButtons()) r.Add({id, nullptr, nullptr, &RunHistogramEdit});
        return r;
    }();
    return rows;
}

std::optional<ChildCommandContext> CChildFrame::CommandContext()
{
    CIconView* e = GetEditor();
    // Without an editor there is no context, and the table is asked with a null one.
    if (!e) return std::nullopt;
    return ChildCommandContext{*this, *e};
}

bool CChildFrame::CommandRuleEnabled(int id)
{
    // Each query builds a fresh context, so it always refers to the editor the frame has now.
    auto context = CommandContext();
    return Commands().RuleEnabled(context ? &*context : nullptr, id);
}

bool CChildFrame::OnUpdateCommand(int id, CommandState& state)
{
    auto context = CommandContext();
    return Commands().Update(context ? &*context : nullptr, id, state);
}

bool CChildFrame::OnCommand(int id)
{
    auto context = CommandContext();
    return Commands().Run(context ? &*context : nullptr, id);
}

} // namespace vex
