/*
 * Maps each tool's draw-style bit to its command, canvas cursor, object hit code and factory
 * through one fixed table, searched linearly by bit or by command id. MakeTool and Tool::Cursor
 * both look a tool up by its own bit, and ToolForCommand decides which bit a tool command selects,
 * given the current draw-style word.
 */
#include "editor/tools/ToolTable.h"

#include <algorithm>

#include "editor/tools/Tool.h"
#include "resources/Commands.h"

namespace vex {
namespace {

const ToolEntry kTools[] = {
    {ToolMove, kCmdToolMove, kCursorMove, 16, kCursorMoveObject, &MakeMoveTool},
    {ToolPencil, kCmdToolPencil, kCursorPencil, 0, 0, &MakePencilTool},
    {ToolLine, kCmdToolLine, kCursorLine, 0, 0, &MakeLineTool},
    {ToolText, kCmdToolText, kCursorText, 0, 0, &MakeTextTool},
    {ToolFill, kCmdToolFill, kCursorFill, 0, 0, &MakeFillTool},
    {ToolEllipse, kCmdToolEllipse, kCursorEllipse, 0, 0, &MakeEllipseTool},
    {ToolRectangle, kCmdToolRectangle, kCursorRectangle, 0, 0, &MakeRectangleTool},
    {ToolRoundRect, kCmdToolRoundRect, kCursorRectangle, 0, 0, &MakeRoundRectTool},
    {ToolSelect, kCmdToolSelect, kCursorRectangle, 17, kCursorMoveObject, &MakeSelectTool},
    {ToolEraser, kCmdToolEraser, kCursorEraser, 0, 0, &MakeEraserTool},
    {ToolHotspot, kCmdToolHotspot, kCursorHotspot, 0, 0, &MakeHotspotTool},
    {ToolTransparent, kCmdToolTransparent, kCursorLine, 0, 0, &MakeTransparentTool},
};

} // namespace

std::span<const ToolEntry> ToolTable() { return kTools; }

const ToolEntry* ToolByBit(uint32_t bit)
{
    // Compares the whole value, so a word that still carries StyleGrid (ToolLine | StyleGrid =
    // 0xC) matches no entry; the tool bit must be isolated first.
    const auto found = std::find_if(std::begin(kTools), std::end(kTools), [bit](const ToolEntry& t) { return t.bit == bit; });
    return found == std::end(kTools) ? nullptr : &*found;
}

const ToolEntry* ToolByCommand(int commandId)
{
    const auto found = std::find_if(std::begin(kTools), std::end(kTools),
                                    [commandId](const ToolEntry& t) { return t.commandId == commandId; });
    return found == std::end(kTools) ? nullptr : &*found;
}

std::unique_ptr<Tool> MakeTool(uint32_t bit)
{
    const ToolEntry* entry = ToolByBit(bit);
    if (!entry) return nullptr;
    // An unknown bit gives null; an entry without a factory gives a plain Tool holding the bit, so
    // its cursor still comes from the table.
    return entry->make ? entry->make() : std::make_unique<Tool>(bit);
}

int Tool::Cursor(int hitCode) const
{
    const ToolEntry* entry = ToolByBit(bit_);
    if (!entry) return kCursorArrow;
    // For the select tool, hit code 17 gives kCursorMoveObject and a handle code such as 3 gives
    // kCursorRectangle; an entry with objectHit 0 keeps its one cursor.
    return entry->objectHit != 0 && hitCode == entry->objectHit ? entry->objectCursor : entry->cursor;
}

uint32_t ToolForCommand(uint32_t drawStyle, uint32_t bit)
{
    // With drawStyle 0xC (line plus grid), the line command gives ToolMove and the fill command
    // (0x20) gives 0x20.
    if ((drawStyle & bit) == 0) return bit;
    return bit == ToolMove ? uint32_t{ToolPencil} : uint32_t{ToolMove};
}

} // namespace vex
