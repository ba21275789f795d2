#pragma once
// A drawing tool: turns left-button presses, drags and releases on the canvas
// into edits of the current frame. Each tool is one file in this folder and
// sees only ToolContext (editor/tools/ToolContext.h), never the window.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <QPoint>
#include <QRect>

#include "editor/tools/TextSettings.h"
#include "editor/tools/ToolContext.h"

namespace vex {

class Tool {
public:
    explicit Tool(uint32_t bit) : bit_(bit) {}
    virtual ~Tool() = default;
    uint32_t Bit() const { return bit_; }

    // A tool that is not built yet is a plain Tool: it shows its cursor and
    // ignores the mouse.
    virtual void Press(ToolContext&) {}
    // A move with the left button down.
    virtual void Move(ToolContext&) {}
    virtual void Release(ToolContext&) {}
    // The drag ends without its release (another tool was chosen, the image
    // was replaced): what the tool has not applied yet is dropped; edits
    // already made keep their undo entry.
    virtual void Cancel(ToolContext&) {}
    // While a drag runs the canvas may paint this frame in place of the
    // current one (the shapes' live preview); null: the frame itself.
    virtual const CFrameImage* Preview(const ToolContext&) { return nullptr; }
    // The cursor over the canvas at a point with the given handle hit code:
    // the tool table's cursor, or its object cursor over its object.
    virtual int Cursor(int hitCode) const;

private:
    uint32_t bit_;
};

std::unique_ptr<Tool> MakeMoveTool();
std::unique_ptr<Tool> MakePencilTool();
std::unique_ptr<Tool> MakeEraserTool();
std::unique_ptr<Tool> MakeLineTool();
std::unique_ptr<Tool> MakeRectangleTool();
std::unique_ptr<Tool> MakeRoundRectTool();
std::unique_ptr<Tool> MakeEllipseTool();
std::unique_ptr<Tool> MakeFillTool();
std::unique_ptr<Tool> MakeSelectTool();
std::unique_ptr<Tool> MakeHotspotTool();
std::unique_ptr<Tool> MakeTransparentTool();
std::unique_ptr<Tool> MakeTextTool();

// Half the side of the square the eraser clears for an eraser size of the
// line-style page; its cursor shows the same square.
int EraserHalfSide(int32_t eraserSize);


} // namespace vex
