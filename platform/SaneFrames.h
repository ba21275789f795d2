#pragma once
// The bytes of a scanned frame as the device sent them, and the picture
// they make.

#include <cstdint>
#include <string>
#include <vector>

#include <sane/sane.h>

#include "image/Raster.h"

namespace vex {

struct ScanFrame {
    SANE_Frame format = SANE_FRAME_GRAY;
    int depth = 8;
    uint32_t width = 0;
    // 0 while a scanner that does not know its height is still sending.
    uint32_t lines = 0;
    uint64_t bytesPerLine = 0;
    std::vector<uint8_t> data;
};

// The frame's shape from the announced parameters; false, with the reason,
// for a kind of frame the program does not read or a size past the limits.
bool ScanFrameShape(const SANE_Parameters& params, ScanFrame& frame, std::string& error);

// One grey or colour frame, or the red, green and blue frames of one image:
// 1-bit grey stays 1 bit (index 0 black), other grey becomes 8 bits, colour
// 24 bits; 16-bit samples keep their high byte.
bool BuildScanRaster(const std::vector<ScanFrame>& frames, Raster& out, std::string& error);

} // namespace vex
