#pragma once
// Every drawing tool in one table: its draw-style bit, the command that
// chooses it, the cursor it shows over the canvas and the object that makes
// it. The draw-style word holds exactly one tool bit plus the grid bit.

#include <cstdint>
#include <memory>
#include <span>

namespace vex {

class Tool;

enum DrawStyleBits : uint32_t {
    ToolMove = 0x1,
    ToolPencil = 0x2,
    StyleGrid = 0x4,
    ToolLine = 0x8,
    ToolText = 0x10,
    ToolFill = 0x20,
    ToolEllipse = 0x40,
    ToolRectangle = 0x80,
    ToolRoundRect = 0x100,
    ToolSelect = 0x200,
    ToolEraser = 0x400,
    ToolHotspot = 0x800,
    ToolTransparent = 0x1000,
};
inline constexpr uint32_t kToolBits = 0x1FFF & ~uint32_t{StyleGrid};

// Cursor resources over the canvas; the eraser's cursor is built for the
// eraser size and zoom, and handles take the system's size cursors.
inline constexpr int kCursorArrow = 0, kCursorEraser = -1, kCursorHandle = -2;
inline constexpr int kCursorMove = 149, kCursorPencil = 150, kCursorMoveObject = 153, kCursorLine = 154,
                     kCursorText = 155, kCursorFill = 156, kCursorEllipse = 157, kCursorRectangle = 158,
                     kCursorHotspot = 165;

struct ToolEntry {
    uint32_t bit;
    int commandId;
    int cursor;
    // Over its object (hit code 16 a template, 17 the selection) the tool
    // shows objectCursor instead; 0: no such object.
    int objectHit;
    int objectCursor;
    // Null while the tool is not built: the canvas then holds a plain Tool,
    // which shows the cursor and ignores the mouse.
    std::unique_ptr<Tool> (*make)();
};

std::span<const ToolEntry> ToolTable();
const ToolEntry* ToolByBit(uint32_t bit);
const ToolEntry* ToolByCommand(int commandId);
// The tool object of a bit (a plain Tool for tools not built yet); null for
// a bit that is not a tool.
std::unique_ptr<Tool> MakeTool(uint32_t bit);

// The tool a tool command chooses: the command's own, except that choosing
// the active tool again gives the move tool and choosing the active move
// tool gives the pencil.
uint32_t ToolForCommand(uint32_t drawStyle, uint32_t bit);

} // namespace vex
