#pragma once
// The drawing colours carry their transparency in the top byte of the
// editor's 0x00BBGGRR words (255 minus the alpha), so every colour stored
// before alpha existed still means an opaque one.

#include <cstdint>

namespace vex {

inline uint8_t ColorRefAlpha(uint32_t colorRef) { return uint8_t(255 - (colorRef >> 24)); }
inline uint32_t ColorRefWithAlpha(uint32_t colorRef, uint8_t alpha)
{
    return (colorRef & 0x00FFFFFFu) | uint32_t(255 - alpha) << 24;
}

} // namespace vex
