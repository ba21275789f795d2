#pragma once
// The picture that stands for a file in a tile of the file list or in a
// desktop thumbnail, chosen for a side of so many pixels:
// - an icon or cursor: its entry for the side (BestIconEntry) shrunk to the
//   side; only that entry is decoded;
// - an animated cursor: that entry of its first step;
// - a program or library: that entry of each icon group, in the order the
//   shell numbers them;
// - anything else: its first frame, a JPEG decoded at the smallest scale
//   that still covers the side, a PNG stored row by row kept as every n-th
//   pixel of every n-th row while it is read (still covering the side).
// The content decides before the name, so a renamed icon, cursor, animated
// cursor or program is still recognised.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "image/Raster.h"

namespace vex {

struct PreviewRequest {
    uint32_t side = 32;
    // Whether a file whose name gives no picture type is tried with every
    // reader. The thumbnailer is asked only about files of our types; the
    // file list meets every file of a folder and shows only the pictures its
    // names promise, programs and icons.
    bool guessUnnamed = false;
};

// Receives the pictures in turn: index 0, 1, ... for the icon groups of a
// program, only 0 for anything else. Returns false to stop.
using PreviewVisitor = std::function<bool(int index, Raster& picture)>;

// The pictures of the regular file at path, named name (its type comes from
// the name where the content leaves it open). True when at least one picture
// was visited, otherwise false with the reason in error. The icon groups of
// a program are visited up to the first that does not read.
bool ReadPreviews(const std::string& path, const std::string& name, const PreviewRequest& request,
                  const PreviewVisitor& visit, std::string& error);
// The same from the bytes of a file held in memory.
bool ReadPreviews(const uint8_t* data, size_t size, const std::string& name, const PreviewRequest& request,
                  const PreviewVisitor& visit, std::string& error);

// The first picture of the bytes of a file held in memory.
bool ReadPreview(const uint8_t* data, size_t size, const std::string& name, const PreviewRequest& request,
                 Raster& picture, std::string& error);

} // namespace vex
