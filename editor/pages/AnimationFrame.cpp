/*
 * Reads the active editor's current frame for the Ani and Gif pages and writes the decoder's frame
 * count as text.
 */
#include "editor/pages/AnimationFrame.h"

#include <algorithm>

#include "editor/IconView.h"
#include "editor/pages/SheetHost.h"

namespace vex {

const CFrameImage* CurrentFrameOf(const CSheetHost& bar)
{
    const CIconView* editor = bar.ActiveEditor();
    if (!editor) return nullptr;
    const CFrameImage* frame = editor->GetImage().ReadFrame(editor->GetCurrentFrame());
    // A frame that exists but is not valid counts as none.
    return frame && frame->IsValid() ? frame : nullptr;
}

QString DecodedFrameCount(const CFrameImage& frame)
{
    // Negative counts show as 0, and the text ends with a space; for example, 12 frames give "12
    // ".
    return QString::asprintf("%lu ", static_cast<unsigned long>(std::max(frame.GetNumFrames(), 0)));
}

} // namespace vex
