// The hotspot: the pressed pixel of the current frame becomes the cursor's
// hotspot. Points off the frame are ignored.

#include "editing/EditableImage.h"
#include "editor/tools/Tool.h"
#include "editor/tools/ToolSupport.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

class HotspotTool : public Tool {
public:
    HotspotTool() : Tool(ToolHotspot) {}

    void Press(ToolContext& c) override
    {
        const QPoint at = c.PointUnderCursor(false);
        const CFrameImage* frame = c.ReadCurrentFrame();
        if (at.x() < 0 || at.y() < 0 || !frame || !frame->IsValid() || !OnFrame(*frame, at)) return;
        if (!c.BeginEdit("Set Hotspot", true)) return;
        const QPoint p = ToFrame(*frame, at);
        c.EditCurrentFrame()->SetHotspot(uint32_t(p.x()), uint32_t(p.y()));
        c.EditChanged();
        c.EndEdit();
    }
};

} // namespace

std::unique_ptr<Tool> MakeHotspotTool() { return std::make_unique<HotspotTool>(); }

} // namespace vex
