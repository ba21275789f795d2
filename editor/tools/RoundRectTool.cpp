// The rounded rectangle spanned by the press and the release, with corners
// of a 10 x 10 pixel ellipse; border and fill as for the rectangle.

#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

constexpr int32_t kCorner = 10;

class RoundRectTool : public ShapeTool {
public:
    RoundRectTool() : ShapeTool(ToolRoundRect, "Round Rectangle") {}

protected:
    bool Draw(CFrameImage& frame, QPoint a, QPoint b, const ShapeStyle& s) const override
    {
        int32_t l, t, r, bottom;
        Span(a, b, l, t, r, bottom);
        return frame.DrawRoundRect(l, t, r, bottom, kCorner, kCorner, s.line, s.fill, s.pen);
    }
};

} // namespace

std::unique_ptr<Tool> MakeRoundRectTool() { return std::make_unique<RoundRectTool>(); }

} // namespace vex
