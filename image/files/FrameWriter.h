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
    // GIF animations: how often they play (0 for ever, 1 once, n times).
    int gifLoops = 0;
    // GIF animations: -1 (the default) writes each frame after the first as
    // the rectangle where it differs from the one before, with a disposal
    // chosen per frame, when the frames are whole pictures of one size;
    // 0 to 7 writes every frame whole with that disposal method.
    int gifDisposal = -1;
    // GIF pictures above 8 bpp: reduced to 256 colours with the error
    // diffused (the default), or, when true, kept exact as tiles that each
    // carry a palette of their own (single pictures only: the frames of an
    // animation are always reduced).
    bool gifTrueColor = false;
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
