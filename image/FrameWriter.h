#pragma once
// Writing a list of frames to a file of one type: as a frame list when the
// type has a multi-frame writer and there is more than one frame (an
// animated cursor always, even of one frame), otherwise as a single image.
// Files are written beside the target and renamed over it only when
// complete, so a refusal or a failed write leaves an existing file as it was.

#include <cstdint>
#include <span>
#include <string>

#include "image/ByteStream.h"
#include "image/Raster.h"
#include "image/SafeFile.h"

namespace vex {

struct WriteOptions {
    // GIF animations: how often they play (0 for ever, 1 once, n times) and
    // the disposal method of every frame. Frames are whole pictures, so each
    // clears the area of the one before it (2) by default.
    int gifLoops = 0;
    uint8_t gifDisposal = 2;
};

// Whether files of the type can hold a list of frames.
bool HasFrameListWriter(uint32_t type);

// Writes the frames to the stream as `type`. False, with the reason in
// `error`, when the type cannot hold them or a write fails. Sizes are
// checked before anything is written.
bool EncodeFrameList(ByteStream& stream, uint32_t type, std::span<Raster* const> frames, const WriteOptions& options,
                     std::string& error);

// The same into the file at `path`, through a temporary file beside it.
// `outcome`, when given, tells a file that could not be created from a
// writer or a disk that failed.
bool WriteFrames(const std::string& path, uint32_t type, std::span<Raster* const> frames, const WriteOptions& options,
                 std::string& error, SafeWriteResult* outcome = nullptr);

} // namespace vex
