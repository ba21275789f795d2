#pragma once
// Reading a TIFF page's decoded strips or tiles, one band of rows at a time
// (tiles clipped at the image edges), for any set of planes, and handing the
// rows over from the top down.

#include <cstdint>
#include <functional>
#include <vector>

#include <tiffio.h>

namespace vex {

enum class TiffBandStatus { Ok, NoMemory, BadStrip, BadTile, Stopped };

// Gets image row `top` (0 is the first stored row) as one pointer per plane
// asked for; returns false to stop the read.
using TiffRowSink = std::function<bool(uint32_t top, const uint8_t* const* rows)>;

// `planes` are the plane numbers to read (just 0 when the samples are
// contiguous), `pixelBits` the bits one pixel takes in each of them.
TiffBandStatus ReadTiffBands(TIFF* tif, uint32_t width, uint32_t height, const std::vector<uint16_t>& planes,
                             uint32_t pixelBits, const TiffRowSink& sink);

} // namespace vex
