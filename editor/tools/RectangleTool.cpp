// The rectangle spanned by the press and the release: the border in the
// foreground colour and the pen width, filled by the fill mode.

#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

class RectangleTool : public ShapeTool {
public:
    RectangleTool() : ShapeTool(ToolRectangle, "Rectangle") {}

protected:
    bool Draw(CFrameImage& frame, QPoint a, QPoint b, const ShapeStyle& s) const override
    {
        int32_t l, t, r, bottom;
        Span(a, b, l, t, r, bottom);
        return frame.DrawRectangle(l, t, r, bottom, s.line, s.fill, s.pen);
    }
};

} // namespace

std::unique_ptr<Tool> MakeRectangleTool() { return std::make_unique<RectangleTool>(); }

} // namespace vex
