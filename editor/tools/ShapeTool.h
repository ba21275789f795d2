#pragma once
// The family of the line, rectangle, rounded rectangle and ellipse: a drag
// from the press to the pointer shows the shape live on a copy of the frame,
// and the release draws it on the frame as one undo entry. Each member says
// only how its shape is drawn.

#include <memory>
#include <optional>
#include <string>

#include "editing/FrameImage.h"
#include "editor/tools/Tool.h"

namespace vex {

struct ShapeStyle {
    uint32_t line;                // 0x00BBGGRR
    std::optional<uint32_t> fill; // none: an outline
    int32_t pen;
};

class ShapeTool : public Tool {
public:
    ShapeTool(uint32_t bit, const char* label) : Tool(bit), label_(label) {}

    void Press(ToolContext& c) override;
    void Move(ToolContext& c) override;
    void Release(ToolContext& c) override;
    void Cancel(ToolContext& c) override;
    const CFrameImage* Preview(const ToolContext& c) override;

protected:
    // Draws the shape from `a` to `b` (the frame's own top-down pixels).
    virtual bool Draw(CFrameImage& frame, QPoint a, QPoint b, const ShapeStyle& style) const = 0;
    // Whether a shape from `a` to `b` covers any pixel; a line needs two
    // different ends, a figure a box of some width and height.
    virtual bool Covers(QPoint a, QPoint b) const { return a.x() != b.x() && a.y() != b.y(); }

private:
    static ShapeStyle StyleOf(const ToolContext& c);
    // The canvas cells a shape from a to b may touch.
    static QRect Reach(QPoint a, QPoint b, int32_t pen);

    const char* label_;
    bool active_ = false;
    QPoint shownEnd_;
    // The preview and what it was built from.
    std::unique_ptr<CFrameImage> preview_;
    struct Key {
        const CFrameImage* frame = nullptr;
        QPoint start, end;
        uint32_t line = 0;
        std::optional<uint32_t> fill;
        int32_t pen = 0;
        bool operator==(const Key&) const = default;
    } key_;
};

// The rectangle spanned by two points, normalised (right and bottom excluded).
inline void Span(QPoint a, QPoint b, int32_t& left, int32_t& top, int32_t& right, int32_t& bottom)
{
    left = std::min(a.x(), b.x());
    right = std::max(a.x(), b.x());
    top = std::min(a.y(), b.y());
    bottom = std::max(a.y(), b.y());
}

} // namespace vex
