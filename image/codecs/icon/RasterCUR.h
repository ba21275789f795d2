#pragma once
// The cursor (.cur) codec: the icon codec with the cursor directory type,
// whose entries hold a hotspot where icons hold planes and bit count.

#include "image/codecs/icon/RasterICO.h"

namespace vex {

class RasterCUR : public RasterICO {
public:
    RasterCUR() : RasterICO(TypeCur, kIconDirCursor) {}
};

} // namespace vex
