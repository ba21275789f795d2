#pragma once
// A cursor as the conversion carries it between the two theme forms: the
// steps of its animation (one for a still cursor), each holding the step's
// images at one or more nominal sizes, in premultiplied ARGB as Xcursor keeps
// them, and the step's display time in milliseconds.

#include <cstdint>
#include <string>
#include <vector>

#include "image/Raster.h"
#include "image/codecs/icon/XcursorFile.h"

namespace vex {

// What one cursor may hold in memory, steps and sizes together: far above
// any real cursor, but a small animated file that repeats one large icon in
// many steps stops here instead of taking every byte there is.
inline constexpr uint64_t kMaxCursorBytes = 256ull * 1024 * 1024;

inline uint64_t ImageBytes(const XcursorImage& image) { return uint64_t{image.width} * image.height * 4; }

struct CursorStep {
    std::vector<XcursorImage> images; // one per nominal size
    uint32_t delayMs = 0;
};

struct ThemeCursor {
    std::vector<CursorStep> steps;
    bool Animated() const { return steps.size() > 1; }
};

// The steps of an Xcursor file. Sizes with fewer frames than the longest
// repeat theirs in turn; the step times come from the largest size that has
// every frame. False with `error` past kMaxCursorBytes.
bool CursorFromXcursor(const XcursorFile& file, ThemeCursor& out, std::string& error);
// Every size's frames in order, sizes ascending; a still cursor's delay is 0.
XcursorFile XcursorFromCursor(const ThemeCursor& cursor);

// One frame of an icon or cursor file as an image: straight alpha made
// premultiplied, the hotspot kept, the nominal size its longer side.
bool ImageFromRaster(const Raster& frame, XcursorImage& out, std::string& error);
// A 24-bit picture with an alpha plane (straight alpha) and the hotspot.
bool RasterFromImage(const XcursorImage& image, Raster& out);

// Animated cursor steps last whole 1/60 s ("jiffies"). A step of at least one
// jiffy never becomes 0 ms; a time in milliseconds becomes the nearest whole
// number of jiffies, at least one.
uint32_t JiffiesToMs(uint32_t jiffies);
uint32_t MsToJiffies(uint32_t ms);

} // namespace vex
