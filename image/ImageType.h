#pragma once
// Format type ids and the lookups most code needs: extensions, descriptions,
// the filter strings of the open and save dialogs. The facts behind them are
// the rows of image/FormatTable.h.

#include <cstdint>
#include <string>
#include <string_view>

#include "image/ImageTypeId.h"

namespace vex {

// Type id from the text after the last "." of a name (case-insensitive);
// 0 for anything unknown, "dib" included.
uint32_t TypeFromName(std::string_view name);

// The k-th extension of a type (k from 0), or empty.
std::string TypeExtension(uint32_t type, int k);

// The description shown in dialog filters, or empty.
std::string TypeDescription(uint32_t type);

// One dialog filter entry; every pattern is also appended to allPatterns.
std::string FilterEntry(uint32_t type, std::string& allPatterns);

// filterIndex -1: the whole open/save filter text. filterIndex >= 0: the
// default extension of that filter position (empty past the end).
std::string FileDialogFilter(int filterIndex);

// Multi-frame formats keep the requested frame and report a frame count
// (JPEG 2000 presents extra components as frames).
bool IsMultiFrameType(uint32_t type);

// Frame delays are kept in the unit of the file they came from: GIF in
// 1/100 s, animated cursors in 1/60 s, and Xcursor files in milliseconds,
// exactly, since their timing has no coarser unit to round to.
bool FrameDelayIsMilliseconds(uint32_t type);

// A frame delay in milliseconds, from the unit of its type (frames of types
// without delays, as every other frame the editor times, count 1/60 s),
// rounded to the nearest millisecond, so no step becomes zero.
uint32_t FrameDelayToMs(uint32_t delay, uint32_t type);

} // namespace vex
