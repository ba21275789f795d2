// Commands on the current frame and its selection: removing the frame,
// select all, clear and crop, the template arrow, and the change of bit depth
// and the image comment that the information pages run.

#include <utility>

#include "editing/FramePaint.h"
#include "editing/templates/TemplateRender.h"
#include "editor/IconView.h"
#include "image/DepthChange.h"
#include "image/ShownDepth.h"
#include "resources/Commands.h"

namespace vex {
namespace {

bool IsEditableDepth(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32; }

} // namespace

bool ChangeFrameDepth(CFrameImage& frame, uint32_t bits)
{
    if (!IsEditableDepth(bits) || !frame.IsValid()) return false;
    // Template pictures keep their own key handling; 32 bits is 24 for them.
    for (int32_t i = 0; i < frame.GetLayerCount(); ++i) {
        CFrameImage& picture = frame.GetLayer(i)->picture;
        if (picture.IsValid() && !picture.ChangeDepth(bits == 32 ? 24 : bits)) return false;
    }
    return ChangeDepthKeepingTransparency(frame, bits, false);
}

std::string CutAtCharacter(const std::string& text, size_t maxBytes)
{
    if (text.size() <= maxBytes) return text;
    size_t end = maxBytes;
    // Back over continuation bytes (10xxxxxx) to the start of the cut character.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

bool CIconView::ChangeBitDepth(uint32_t bits)
{
    const CFrameImage* current = std::as_const(image_).GetFrame(currentFrame_);
    if (!current || !current->IsValid() || ShownBpp(*current) == bits) return false;
    const uint32_t old = ShownBpp(*current);
    CFrameImage converted(*current);
    if (!ChangeFrameDepth(converted, bits)) return false;
    // Only an increase names itself in the history.
    const std::string label =
        bits > old ? QString::asprintf("Increase Bpp From %d to %d", int(old), int(bits)).toStdString() : std::string();
    if (!executor_.BeginEdit(label, false)) return false;
    image_.SetFrame(currentFrame_, std::move(converted));
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
    return true;
}

bool CIconView::SetImageComment(const QString& text, bool* truncated)
{
    const std::string bytes = text.toStdString();
    if (truncated) *truncated = bytes.size() > kCommentSize - 1;
    if (!HasFrames()) return false;
    StopAnimation();
    if (!executor_.BeginEdit("Changed the Comment.", false)) return false;
    image_.GetFrame(0)->SetComment(CutAtCharacter(bytes, kCommentSize - 1).c_str());
    executor_.EditChanged();
    executor_.EndEdit(0);
    return true;
}

bool CIconView::AddSizes(const std::vector<FrameSize>& sizes, int method)
{
    if (!HasFrames() || sizes.empty()) return false;
    PauseAnimation();
    CommitFloatingSelection();
    std::vector<const Raster*> sources;
    for (int32_t i = 0; i < image_.GetFrameCount(); ++i) sources.push_back(std::as_const(image_).GetFrame(i));
    // Every frame is made before the edit opens: a size that cannot be made
    // leaves the image and its history as they were.
    std::vector<CFrameImage> made;
    for (const FrameSize& size : SortedSizes(sizes)) {
        const int best = BestSourceFrame(sources, size);
        if (best < 0) return false;
        const Raster sized = MakeSizedFrame(*sources[size_t(best)], size, method);
        if (!sized.IsValid()) return false;
        const RasterRect at = static_cast<const CFrameImage*>(sources[size_t(best)])->GetPlacement();
        CFrameImage frame;
        frame.Place(sized, at.left, at.top);
        made.push_back(std::move(frame));
    }
    if (!executor_.BeginEdit("Add Sizes", false)) return false;
    int32_t shown = currentFrame_;
    for (const CFrameImage& frame : made) {
        // Before the first frame that is larger, so sorted frames stay sorted.
        int32_t at = image_.GetFrameCount();
        for (int32_t i = 0; i < image_.GetFrameCount(); ++i) {
            const CFrameImage* f = std::as_const(image_).GetFrame(i);
            if (f->GetWidth() > frame.GetWidth() || (f->GetWidth() == frame.GetWidth() && f->GetHeight() > frame.GetHeight())) {
                at = i;
                break;
            }
        }
        image_.Insert(at, frame);
        if (at <= shown) ++shown;
    }
    currentFrame_ = shown;
    executor_.EditChanged();
    executor_.EndEdit(-1);
    emit CurrentFrameChanged(currentFrame_);
    return true;
}

bool CIconView::RemoveCurrentFrame()
{
    if (image_.GetFrameCount() < 2 || !image_.IsValidIndex(currentFrame_)) return false;
    // Paused, not stopped: stopping would show frame 0 and remove that one.
    PauseAnimation();
    CommitFloatingSelection();
    if (!executor_.BeginEdit("Remove Frame", false)) return false;
    image_.RemoveRange(currentFrame_, currentFrame_ + 1);
    currentFrame_ = std::min(currentFrame_, image_.GetFrameCount() - 1);
    executor_.EditChanged();
    executor_.EndEdit(-1);
    emit CurrentFrameChanged(currentFrame_);
    return true;
}

void CIconView::SelectAll()
{
    CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->IsValid()) return;
    SelectTool(ToolSelect);
    const RasterRect place = frame->GetPlacement();
    image_.SetSelectionRect(place.left, place.top, place.left + int32_t(frame->GetWidth()),
                            place.top + int32_t(frame->GetHeight()), false);
    if (LiftSelection()) SetCurrentTemplate(-2);
    UpdateScrollSizes();
    viewport()->update();
}

bool CIconView::ClearSelection()
{
    if (currentTemplate_ == -2) {
        if (!image_.HasSelectionRect()) return false;
        CommitFloatingSelection();
        const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
        if (!frame || !frame->IsValid()) return false;
        const RasterRect on = SelectionOnFrame(image_.GetSelectionRect(true), *frame);
        if (on.right <= on.left || on.bottom <= on.top) return false;
        // Delete clears without copying: only Cut fills the clipboard.
        if (!executor_.BeginEdit("Cut to selection", false)) return false;
        ClearRectangle(image_, currentFrame_, on, BackgroundColour());
        executor_.EditChanged();
        executor_.EndEdit(currentFrame_);
        return true;
    }
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (currentTemplate_ < 0 || !frame || currentTemplate_ >= frame->GetLayerCount()) return false;
    if (!executor_.BeginEdit("Clear Selection, (Template)", false)) return false;
    CFrameImage* edited = image_.GetFrame(currentFrame_);
    edited->RemoveLayer(currentTemplate_);
    if (currentTemplate_ >= edited->GetLayerCount()) currentTemplate_ = -1;
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
    return true;
}

bool CIconView::CropToSelection()
{
    if (!image_.HasSelectionRect()) return false;
    // The lifted pixels land first, so the crop keeps them.
    CommitFloatingSelection();
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->IsValid()) return false;
    const RasterRect on = SelectionOnFrame(image_.GetSelectionRect(true), *frame);
    if (on.right <= on.left || on.bottom <= on.top) return false;
    // The crop changes the current frame alone: the row asks no question.
    static constexpr EditCommand kCrop{kCmdCrop, "Crop", nullptr, "Crop to selection", "Crop to selection",
                                       EditRun::Direct};
    std::vector<proc::ParamValue> edges(4);
    edges[0].number = on.left;
    edges[1].number = on.top;
    edges[2].number = on.right;
    edges[3].number = on.bottom;
    if (!executor_.Run(kCrop, edges)) return false;
    image_.SetSelectionRect(-1, -1, -1, -1, true);
    if (currentTemplate_ == -2) currentTemplate_ = -1;
    UpdateScrollSizes();
    viewport()->update();
    return true;
}

bool CIconView::IsTemplateArrowShown() const
{
    // Read through the const image: the mutable access would give the frame
    // its own copy of the pixels (shared with the saved state) on every
    // menu update.
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    const CTemplateLayer* layer = frame ? frame->GetLayer(currentTemplate_) : nullptr;
    return layer && !(layer->description.arrowStyle & kArrowHidden);
}

bool CIconView::ToggleTemplateArrow()
{
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (!frame || !frame->GetLayer(currentTemplate_)) return false;
    const bool shown = IsTemplateArrowShown();
    if (!executor_.BeginEdit(shown ? "Hide the Arrow" : "Show the Arrow", false)) return false;
    image_.GetFrame(currentFrame_)->GetLayer(currentTemplate_)->description.arrowStyle ^= kArrowHidden;
    executor_.EditChanged();
    executor_.EndEdit(currentFrame_);
    return true;
}

} // namespace vex
