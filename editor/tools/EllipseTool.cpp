// The ellipse inscribed in the rectangle spanned by the press and the
// release; border and fill as for the rectangle.

#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

class EllipseTool : public ShapeTool {
public:
    EllipseTool() : ShapeTool(ToolEllipse, "Ellipse") {}

protected:
    bool Draw(CFrameImage& frame, QPoint a, QPoint b, const ShapeStyle& s) const override
    {
        int32_t l, t, r, bottom;
        Span(a, b, l, t, r, bottom);
        return frame.DrawEllipse(l, t, r, bottom, s.line, s.fill, s.pen);
    }
};

} // namespace

std::unique_ptr<Tool> MakeEllipseTool() { return std::make_unique<EllipseTool>(); }

} // namespace vex
