// Picking the transparent colour: on release the colour under the pointer
// becomes the transparent colour of every frame. Points off the frame are
// ignored.

#include "editing/EditableImage.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolSupport.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

// The index a frame takes for the picked pixel: the same index where its
// palette has it, else the entry nearest the colour; 0 without a palette,
// which keys the colour instead.
int32_t IndexFor(CFrameImage& frame, bool sourceHasPalette, uint8_t index, RgbQuad colour)
{
    if (frame.GetNumColors() == 0) return 0;
    if (sourceHasPalette && index < frame.GetNumColors()) return index;
    return frame.GetNearestIndex(colour);
}

class TransparentTool : public Tool {
public:
    TransparentTool() : Tool(ToolTransparent) {}

    void Release(ToolContext& c) override
    {
        const QPoint at = c.PointUnderCursor(true);
        const CFrameImage* source = c.ReadCurrentFrame();
        if (!source || !source->IsValid() || !OnFrame(*source, at)) return;
        const QPoint p = ToFrame(*source, at);
        const int64_t row = RowOf(*source, p.y());
        RgbQuad colour = source->GetPixelColor(p.x(), row);
        colour.reserved = 0;
        const bool paletted = source->GetNumColors() != 0;
        const uint8_t index = paletted ? source->GetPixelIndex(p.x(), row) : 0;
        if (!c.BeginEdit("Updated Transparent Color.", false)) return;
        CEditableImage& image = c.EditImage();
        for (int32_t i = 0; i < image.GetFrameCount(); ++i) {
            CFrameImage* frame = image.GetFrame(i);
            if (!frame || !frame->IsValid()) continue;
            frame->SetTransIndex(IndexFor(*frame, paletted, index, colour));
            frame->SetTransColor(colour);
        }
        c.EditChanged();
        c.EndEditAllFrames();
    }
};

} // namespace

std::unique_ptr<Tool> MakeTransparentTool() { return std::make_unique<TransparentTool>(); }

} // namespace vex
