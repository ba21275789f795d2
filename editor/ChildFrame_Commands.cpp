// The child frame's command routing: which editor command is enabled and
// checked, and what each one does.

#include <algorithm>
#include <iterator>

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include "browser/ShellIconListView.h"
#include "editor/ChildFrame.h"
#include "editor/EditorCommands.h"
#include "editor/IconView.h"

namespace vex {
namespace {

// Linear search of a fixed id table; N is deduced from the array, so any constant table can be
// passed without a size.
template <size_t N>
bool In(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// The six animation commands form one group, so IsEditorCommand claims them and CommandRuleEnabled
// enables them together whenever the editor is animated.
bool IsPlaybackCommand(int id)
{
    return id == cmd::Play || id == cmd::Pause || id == cmd::Stop || id == cmd::NextFrame ||
           id == cmd::PreviousFrame || id == cmd::SetFrameRate;
}

// Ids whose action comes with later work: routed here, shown disabled.
// Opening a new window is left to the main frame.
constexpr int kOtherCommands[] = {cmd::RemoveFrame, cmd::ShowArrow, cmd::ArrowProperties, cmd::ClearSelection,
                                  cmd::Cut,         cmd::Crop,      cmd::SaveAs,          cmd::Save,
                                  cmd::Copy,        cmd::Paste,     cmd::DeleteFile,      cmd::Print,
                                  cmd::PrintPreview, cmd::GeneralInfoBar, cmd::EditPalette};

} // namespace

// Writes `bit` only when a tool matches the id and leaves it untouched otherwise, which is why
// every caller sets it to 0 first.
bool CChildFrame::ToolCommand(int id, uint32_t& bit) const
{
    const ToolEntry* tool = ToolByCommand(id);
    if (tool) bit = tool->bit;
    return tool != nullptr;
}

// Decides whether this frame claims the id at all; ids not listed here, such as NewWindow, return
// false and are left to other handlers.
bool CChildFrame::IsEditorCommand(int id) const
{
    uint32_t bit = 0;
    return id == cmd::ZoomIn || id == cmd::ZoomOut || id == cmd::ZoomOne || IsPlaybackCommand(id) ||
           ToolCommand(id, bit) || id == cmd::ShowGrid || id == cmd::Undo || id == cmd::Redo ||
           In(cmd::kImageCommands, id) || In(cmd::kHistogramButtons, id) || In(kOtherCommands, id) ||
           id == cmd::RefreshFolder;
}

// A narrower set than IsEditorCommand: the ids with an action in OnCommand. Ids that are claimed
// but missing here (Cut, Paste, the image commands, SetFrameRate) are always shown disabled,
// whatever CommandRuleEnabled says.
bool CChildFrame::IsCommandAvailable(int id)
{
    return ToolByCommand(id) != nullptr || id == cmd::ZoomIn || id == cmd::ZoomOut || id == cmd::ZoomOne || id == cmd::Play ||
           id == cmd::Pause || id == cmd::Stop || id == cmd::NextFrame || id == cmd::PreviousFrame ||
           id == cmd::ShowGrid || id == cmd::Undo || id == cmd::Redo || id == cmd::DeleteFile ||
           id == cmd::RefreshFolder;
}

// Answers from the editor's current state, and false when there is no editor. For example, ZoomOne
// is enabled at zoom 2.0 with frames loaded, but not at 1.0 or with no frames.
bool CChildFrame::CommandRuleEnabled(int id)
{
    CIconView* e = GetEditor();
    if (!e) return false;
    const bool frames = e->HasFrames();
    uint32_t bit = 0;
    if (id == cmd::ZoomIn) return frames && CanZoomIn(e->GetZoom());
    if (id == cmd::ZoomOut) return frames && CanZoomOut(e->GetZoom());
    if (id == cmd::ZoomOne) return frames && e->GetZoom() != 1.0f;
    if (IsPlaybackCommand(id)) return e->IsAnimated();
    if (ToolCommand(id, bit) || id == cmd::ShowGrid) return frames;
    if (id == cmd::Undo) return e->CanUndo();
    if (id == cmd::Redo) return e->CanRedo();
    if (In(cmd::kImageCommands, id)) return frames;
    if (id == cmd::RemoveFrame) return frames && e->FrameCount() >= 2;
    if (id == cmd::ShowArrow || id == cmd::ArrowProperties) return frames && e->GetCurrentTemplate() >= 0;
    // Unlike the arrow commands, this one does not require frames; it accepts any non-negative
    // template or exactly -2.
    if (id == cmd::ClearSelection) return e->GetCurrentTemplate() >= 0 || e->GetCurrentTemplate() == -2;
    if (id == cmd::Cut || id == cmd::Crop) return e->GetImage().HasSelectionRect();
    if (In(cmd::kHistogramButtons, id)) return true;
    if (id == cmd::SaveAs) return frames;
    if (id == cmd::Save) return e->IsModified();
    if (id == cmd::Copy) return frames;
    // The clipboard is read on every update, so Paste follows clipboard changes made outside the
    // application.
    if (id == cmd::Paste) {
        const QMimeData* data = QGuiApplication::clipboard()->mimeData();
        return data && (data->hasImage() || data->hasUrls() || data->hasFormat(QStringLiteral("image/bmp")));
    }
    if (id == cmd::DeleteFile) return e->GetPathName().has_value();
    if (id == cmd::RefreshFolder || id == cmd::NewWindow) return true;
    if (id == cmd::Print || id == cmd::PrintPreview || id == cmd::EditPalette) return frames;
    // The info bar is unchecked while its sheet does not exist.
    if (id == cmd::GeneralInfoBar) return true;
    return false;
}

// Returns false only for ids it does not claim. The state is reset before the editor check, so a
// claimed id with no editor comes back disabled and unchecked and is not passed on.
bool CChildFrame::OnUpdateCommand(int id, CommandState& state)
{
    if (!IsEditorCommand(id)) return false;
    state = CommandState{};
    CIconView* e = GetEditor();
    if (!e) return true;
    state.enabled = IsCommandAvailable(id) && CommandRuleEnabled(id);
    uint32_t bit = 0;
    // Tools are checked when their bit is set in the draw style, and the grid when StyleGrid is
    // set. All other commands stay unchecked.
    if (ToolCommand(id, bit)) state.checked = (e->GetDrawStyle() & bit) != 0;
    else if (id == cmd::ShowGrid) state.checked = (e->GetDrawStyle() & StyleGrid) != 0;
    return true;
}

// Repeats the enable checks, so a disabled command that arrives anyway does nothing but is still
// consumed by returning true.
bool CChildFrame::OnCommand(int id)
{
    if (!IsEditorCommand(id)) return false;
    CIconView* e = GetEditor();
    if (!e || !IsCommandAvailable(id) || !CommandRuleEnabled(id)) return true;
    uint32_t bit = 0;
    if (ToolCommand(id, bit)) {
        // The tool is chosen from the current draw style together with the command's bit, not from
        // the bit alone.
        e->SelectTool(ToolForCommand(e->GetDrawStyle(), bit));
        return true;
    }
    switch (id) {
    case cmd::ZoomIn: e->ZoomIn(); break;
    case cmd::ZoomOut: e->ZoomOut(); break;
    case cmd::ZoomOne: e->ZoomReset(); break;
    case cmd::Play: e->PlayAnimation(); break;
    case cmd::Pause: e->PauseAnimation(); break;
    case cmd::Stop: e->StopAnimation(); break;
    case cmd::NextFrame: e->StepFrame(1); break;
    case cmd::PreviousFrame: e->StepFrame(-1); break;
    case cmd::ShowGrid: e->ToggleGrid(); break;
    case cmd::Undo: e->Undo(1); break;
    case cmd::Redo: e->Redo(1); break;
    case cmd::DeleteFile:
        // Acts on the browser list rather than the editor; with no list it does nothing, even
        // though the path rule enabled it.
        if (list_) list_->DeleteSelectedFiles();
        break;
    case cmd::RefreshFolder: RefreshFolder(); break;
    // Claimed ids that have no action here end up in this case and are consumed without effect.
    default: break;
    }
    return true;
}

} // namespace vex
