// Commands on the current frame that the information pages run: the change
// of bit depth and the image comment.

#include "editor/IconView.h"

namespace vex {
namespace {

bool IsEditableDepth(uint32_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 24; }

} // namespace

bool ChangeFrameDepth(CFrameImage& frame, uint32_t bits)
{
    if (!IsEditableDepth(bits) || !frame.IsValid()) return false;
    for (int32_t i = 0; i < frame.GetLayerCount(); ++i) {
        CFrameImage& picture = frame.GetLayer(i)->picture;
        if (picture.IsValid() && !picture.ChangeDepth(bits)) return false;
    }
    return frame.ChangeDepth(bits);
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
    if (!current || !current->IsValid() || current->GetBpp() == bits) return false;
    const uint32_t old = current->GetBpp();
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

} // namespace vex
