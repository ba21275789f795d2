#pragma once
// Palette files (".pal"): the JASC text palette, read only, and the RIFF
// "PAL data" palette, read and written. A file is parsed whole into a buffer
// of its own before anything takes its colours, so a file that breaks its
// form, its count or its length changes nothing.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "image/Raster.h"

namespace vex {

// The most colours a palette of ours holds.
inline constexpr uint32_t kPaletteMaxColours = 256;
// The largest file read. A complete RIFF palette of the largest 16-bit count
// and a JASC palette of 65535 lines of "255 255 255" both fit.
inline constexpr uint64_t kPaletteFileMaxBytes = 1u << 20;

enum class PaletteFileStatus {
    Read,           // a well-formed file of at most 256 colours
    TooManyColours, // a well-formed file of more than 256 colours
    Problem,        // another form, a bad count, short data, a value above 255
    CannotOpen,     // the file could not be opened or read
};

struct PaletteFile {
    PaletteFileStatus status = PaletteFileStatus::Problem;
    // RIFF entries carry their fourth byte; JASC lines only red, green, blue.
    bool carriesAlpha = false;
    // The colours of a file that was Read (0..256 of them).
    std::vector<RgbQuad> entries;
};

PaletteFile ParsePaletteFile(std::span<const uint8_t> bytes);
PaletteFile ReadPaletteFile(const std::string& path);

// Copies min(file colours, count) colours of a Read file over `entries`:
// all four bytes from a RIFF file, red, green and blue from a JASC file (the
// fourth bytes stay). Returns how many were copied; 0 unless Read.
uint32_t CopyPaletteEntries(const PaletteFile& file, RgbQuad* entries, uint32_t count);

// The RIFF palette of `count` entries (red, green, blue, fourth byte each),
// followed by four zero bytes that both size fields count. Empty when count
// is above 256.
std::vector<uint8_t> EncodeRiffPalette(const RgbQuad* entries, uint32_t count);
// Writes the RIFF palette through the safe save; false when nothing was
// written (the file that was there stays as it was).
bool WritePaletteFile(const std::string& path, const RgbQuad* entries, uint32_t count);

} // namespace vex
