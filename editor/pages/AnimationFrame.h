#pragma once
// What the Ani and Gif pages read of the active editor's current frame.

#include <QString>

namespace vex {

class CFrameImage;
class CSheetHost;

// The current frame of the active editor; none without a valid one.
const CFrameImage* CurrentFrameOf(const CSheetHost& bar);
// The decoder's frame count as the pages show it.
QString DecodedFrameCount(const CFrameImage& frame);

} // namespace vex
