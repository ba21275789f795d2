#pragma once
// Margins around a frame, as the Border and Resize Canvas dialogs give them,
// and the bound those dialogs set on a margin or a side.

#include <cstdint>

namespace vex {

struct Margins {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Margins&) const = default;
};

// The dialogs' own bound on a margin or a canvas side.
inline constexpr int64_t kDialogSideLimit = 5000;

} // namespace vex
