#pragma once
// Every frame of a file, read in one pass: the images of an icon or cursor
// file, the steps of an animated cursor, the pages of a TIFF file, the
// frames of a GIF animation (each decoded once and composed on the logical
// screen, so every frame has the screen's size), the components
// JPEG 2000 shows as frames, and the images of one icon group of a program
// or library.
//
// Errors: when the first frame cannot be read, nothing is returned and the
// error is the codec's message. When a later frame fails, the list ends
// there: the frames before it are kept and `failedFrame` and `error` say
// which frame stopped the list and why. The list also ends when one more
// frame would pass the frame-count limit or, with the frames already read,
// the memory cap for images.

#include <cstdint>
#include <string>
#include <vector>

#include "image/ByteStream.h"
#include "image/Raster.h"

namespace vex {

struct FrameList {
    std::vector<Raster> frames;
    // The type the frames were read as (guessing may find another than the
    // name says); program icons are TypeUnknown.
    uint32_t type = TypeUnknown;
    // How often a GIF source plays (0 for ever, 1 once, n times); 0 for
    // every other type.
    int loops = 0;
    // The frame that ended the list early and why; -1 and empty when every
    // frame of the file was read.
    int failedFrame = -1;
    std::string error;
    // Bytes of pixels, alpha and selection the frames hold together.
    uint64_t bytes = 0;

    bool Complete() const { return failedFrame < 0; }
};

// What one frame holds in memory: its pixel block and its planes.
uint64_t FrameBytes(const Raster& frame);

// Appends a frame unless the list is at the frame-count limit or the frame
// would take the total past the memory cap; frames without pixels are
// ignored. False, with the reason in `error`, when it does not fit.
bool AppendFrame(FrameList& list, Raster&& frame, std::string& error);

// Reads the file at `path` as `type` (1 to kLastImageType; anything else is
// guessed, and a file the named type's reader refuses is guessed too, as
// Load does).
// True when at least the first frame was read.
bool ReadFrames(const std::string& path, uint32_t type, FrameList& out);
// The same over a stream, from its current position.
bool ReadFrames(ByteStream& stream, uint32_t type, FrameList& out);

// Every image of icon group `group` of a program or library, in the order
// the group's icon file holds them, as frames of type TypeUnknown. A group
// index outside the groups reads group 0.
bool ReadProgramFrames(const std::string& path, int group, FrameList& out);
// The same for one group already taken from a program (its icon file).
bool ReadIconGroupFrames(const std::vector<uint8_t>& ico, FrameList& out);

} // namespace vex
