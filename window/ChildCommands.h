#pragma once
// The rows of the commands the child frame handles. Each row works on the
// active child frame and its editor; the frame adds the rows of its own
// commands to the tool rows and the image-command rows declared here.

#include <vector>

#include "platform/CommandTable.h"

namespace vex {

class CChildFrame;
class CIconView;

struct ChildCommandContext {
    CChildFrame& frame;
    CIconView& editor;
};

using ChildCommandRow = CommandRow<ChildCommandContext>;
using ChildCommandRows = CommandRows<ChildCommandContext>;

// Enabled while the editor's image has at least one frame.
bool HasFrames(ChildCommandContext& c, int id);

// One row per tool of the tool table: enabled with frames, checked while
// the tool's bit is set, choosing it with the toggle rule.
std::vector<ChildCommandRow> ToolCommandRows();

// The commands that change the image as a whole, enabled with frames.
std::vector<ChildCommandRow> ImageCommandRows();

// The image commands that ask for their values in a dialog first.
std::vector<ChildCommandRow> DialogCommandRows();

// The colour commands that open the colour transform sheet.
std::vector<ChildCommandRow> TransformCommandRows();

} // namespace vex
