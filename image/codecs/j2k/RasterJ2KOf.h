#pragma once
// The JPEG-2000 family's codec fixed to one type id, for the codec table.

#include <cstdint>

#include "image/codecs/j2k/RasterJ2K.h"

namespace vex {

// One registration per type id; the id tells the writer what to produce.
template <uint32_t Type>
class RasterJ2KOf : public RasterJ2K {
public:
    RasterJ2KOf() : RasterJ2K(Type) {}
};

} // namespace vex
