#pragma once
// "Rotate as animation": a new frame list of rotated copies, turning from 0
// to the angle in steps, either around the selected frame only (the other
// frames kept around it) or across every frame of the image.

#include <cstdint>
#include <optional>
#include <string>

#include "editing/EditableImage.h"

namespace vex {

struct RotateAnimationRequest {
    double angle = 0;   // degrees
    int64_t count = 0;  // N, the number of turning steps
    int32_t current = 0;
    bool onlySelected = false;
    bool centre = false;
    // The frame list may hold at most this many bytes of pixels.
    uint64_t memoryCap = 0;
};

struct RotateAnimationResult {
    std::optional<CEditableImage> frames;
    // Why there is no result (empty when there was nothing to do).
    std::string refusal;
};

// The rotated frame list; the image itself is not changed. N below 1 counts
// as 1; 360 degrees drop the repeated last picture only when N > 1; N is
// capped so the list stays within the frame-count limit.
RotateAnimationResult BuildRotateAnimation(const CEditableImage& image, const RotateAnimationRequest& request);

} // namespace vex
