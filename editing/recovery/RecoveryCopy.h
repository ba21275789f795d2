#pragma once
// The recovery copy of an unsaved image: every frame with everything the
// editor holds of it (pixels, palette, alpha and selection planes, the
// information record, placement, template layers with their descriptions and
// texts), the image's original path and type, and the time it was taken.
//
// Our own little-endian format: a magic, a version, then bounded fields and
// an end mark. The reader takes files left by a crashed program, or anyone's:
// every count and size is checked against a cap and against the bytes that
// remain before anything is allocated. No Qt and no file system here.

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "editing/EditableImage.h"

namespace vex {

inline constexpr char kRecoveryMagic[8] = {'V', 'X', 'M', 'R', 'E', 'C', 'O', 'V'};
inline constexpr uint32_t kRecoveryVersion = 1;
// Caps of the reader; what the writer emits stays well inside them.
inline constexpr uint32_t kRecoveryMaxPathBytes = 16384;
inline constexpr uint32_t kRecoveryMaxNameBytes = 1024;
inline constexpr uint32_t kRecoveryMaxTextBytes = 65536;
inline constexpr uint32_t kRecoveryMaxLayers = 4096;

struct RecoveryCopy {
    std::string originalPath; // UTF-8; empty for an image that never had a file
    std::string untitledName; // "Untitled-N" of an image without a file, else empty
    uint32_t type = 0;        // the type Save writes
    int64_t savedAtMs = 0;    // milliseconds since 1970 (UTC)
    CEditableImage image;
};

// Writes the copy through `put` (bytes, count); false as soon as put fails.
// Reads the frames only (const access): a copy that shares them with the
// live image stays shared.
bool EncodeRecoveryCopy(const RecoveryCopy& copy, const std::function<bool(const uint8_t*, size_t)>& put);

// Reads a copy. With `headerOnly` the frames are skipped (path, name, type,
// time and frame count only). False with a reason for a damaged, truncated or
// over-large copy; `out` is then unspecified.
bool DecodeRecoveryCopy(std::span<const uint8_t> bytes, RecoveryCopy& out, std::string& error,
                        bool headerOnly = false, uint32_t* frameCount = nullptr);

} // namespace vex
