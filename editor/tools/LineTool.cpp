// The line: a straight line from the press to the release in the
// foreground colour and the pen width.

#include "editor/tools/ShapeTool.h"
#include "editor/tools/ToolTable.h"

namespace vex {
namespace {

class LineTool : public ShapeTool {
public:
    LineTool() : ShapeTool(ToolLine, "Line") {}

protected:
    bool Draw(CFrameImage& frame, QPoint a, QPoint b, const ShapeStyle& s) const override
    {
        return frame.DrawLine(a.x(), a.y(), b.x(), b.y(), s.line, s.pen);
    }
    bool Covers(QPoint a, QPoint b) const override { return a != b; }
};

} // namespace

std::unique_ptr<Tool> MakeLineTool() { return std::make_unique<LineTool>(); }

} // namespace vex
