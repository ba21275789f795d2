// Flood fill: the region of one colour around the pressed pixel takes the
// foreground colour, run through the edit route as one undo entry.

#include <array>

#include "editing/EditableImage.h"
#include "editing/FramePaint.h"
#include "editor/EditExecutor.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolSupport.h"
#include "editor/tools/ToolTable.h"
#include "image/ColourRef.h"
#include "processing/OperationTable.h"

namespace vex {
namespace {

const EditCommand kFloodFill{0, "FloodFill", nullptr, "FloodFill", "FloodFill", EditRun::Workers, false};

// The foreground colour as the frame would store it: on a paletted frame the
// transparent entry for a colour under half opacity, else the nearest other
// entry (as the pencil paints), so an opaque fill never turns transparent;
// the fourth byte as its pixels read back.
RgbQuad StoredColour(const CFrameImage& frame, uint32_t colorRef, RgbQuad old)
{
    RgbQuad c = ColorRefToRgb(colorRef);
    if (frame.GetNumColors() != 0) {
        const int32_t trans = frame.GetTransIndex();
        const bool clear = trans >= 0 && ColorRefAlpha(colorRef) < 128;
        c = frame.GetPaletteColor(clear ? uint8_t(trans) : NearestOpaqueIndex(frame, c));
    } else {
        // Every pixel of a frame without a palette reads back the same byte.
        c.reserved = old.reserved;
    }
    if (frame.AlphaIsValid()) c.reserved = ColorRefAlpha(colorRef);
    return c;
}

class FillTool : public Tool {
public:
    FillTool() : Tool(ToolFill) {}

    void Press(ToolContext& c) override
    {
        const QPoint at = c.PointUnderCursor(false);
        const CFrameImage* frame = c.ReadCurrentFrame();
        if (at == QPoint(-1, -1) || !frame || !frame->IsValid() || !OnFrame(*frame, at)) return;
        const QPoint p = ToFrame(*frame, at);
        const int64_t row = RowOf(*frame, p.y());
        std::array<proc::ParamValue, 4> args;
        args[0].number = p.x();
        args[1].number = double(row);
        args[3].colour = frame->GetPixelColor(p.x(), row);
        args[2].colour = StoredColour(*frame, c.ForegroundColour(), args[3].colour);
        c.RunCommand(kFloodFill, args);
    }
};

} // namespace

std::unique_ptr<Tool> MakeFillTool() { return std::make_unique<FillTool>(); }

} // namespace vex
