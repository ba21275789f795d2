#pragma once
// The animated cursor file layout, read and written here for the image codec
// (image/codecs/icon/RasterANI.cpp) and the theme converter (theme/AniFile.cpp):
// a RIFF "ACON" form holding a header ("anih"), optional per-step rates
// ("rate", in 1/60 s) and icon order ("seq "), and the icons themselves as
// complete icon or cursor files in a "LIST"/"fram".

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace vex {

struct AniHeader {
    uint32_t headerSize = 36;
    uint32_t frames = 0;
    uint32_t steps = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bitCount = 0;
    uint32_t planes = 0;
    uint32_t rate = 0;
    uint32_t flags = 0;
};
inline constexpr uint32_t kAniHeaderSize = 36;
inline constexpr uint32_t kAniFlagIcon = 1;
inline constexpr uint32_t kAniFlagSequence = 2;
// Display time of a step when the file gives none, in 1/60 s.
inline constexpr uint32_t kAniDefaultRate = 10;

// Whether 4 bytes are the chunk tag `tag`.
bool IsAniTag(const uint8_t* p, const char* tag);

// Whether the first 12 bytes open a RIFF "ACON" form.
bool IsAniForm(const uint8_t* head);

// The fields of an "anih" chunk's first kAniHeaderSize bytes.
AniHeader ReadAniHeader(const uint8_t* raw);

// Appends a whole file: the header, a "rate" chunk when `rates` is not empty,
// a "seq " chunk when `sequence` is not empty, and one "icon" chunk per icon
// in that order. False, with nothing appended, when the file would pass the
// 4 GiB a RIFF size can say.
bool AppendAniFile(const AniHeader& header, std::span<const uint32_t> rates, std::span<const uint32_t> sequence,
                   std::span<const std::vector<uint8_t>* const> icons, std::vector<uint8_t>& out);

} // namespace vex
