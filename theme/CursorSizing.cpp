/*
 * Builds a cursor at a list of nominal sizes. SizeCursor first rejects the request from an
 * estimate made of the sizes and the step count. Then, for each step and each size, it picks a
 * source image with PickSourceImage and scales it with ScaleImage, keeping a running byte count.
 * ScaleImage copies an image whose nominal size already matches. Otherwise it converts the image
 * to a Raster, shrinks or enlarges it, converts it back and places the hotspot with ScaleHotspot.
 */
#include "theme/CursorSizing.h"

#include <algorithm>

#include "image/Limits.h"
#include "image/Shrink.h"
#include "processing/Resize.h"

namespace vex {
namespace {

// round(side * to / from), at least 1.
uint32_t ScaledSide(uint32_t side, uint32_t to, uint32_t from)
{
    // Adding `from` before dividing by 2 * from rounds half up, and the 64-bit terms cannot
    // overflow. Example: side 32, to 48, from 32 gives (3072 + 32) / 64 = 48.
    const uint64_t v = (2 * uint64_t{side} * to + from) / (2 * uint64_t{from});
    return static_cast<uint32_t>(std::max<uint64_t>(1, v));
}

} // namespace

uint32_t ScaleHotspot(uint32_t h, uint32_t to, uint32_t from, uint32_t side)
{
    // A zero `from` would divide by zero, and a zero `side` would make side - 1 wrap around, so
    // both give 0.
    if (from == 0 || side == 0) return 0;
    // Example: h 31, to 24, from 32 gives (1488 + 32) / 64 = 23, which min keeps at 23 for a side
    // of 24.
    const uint64_t v = (2 * uint64_t{h} * to + from) / (2 * uint64_t{from});
    return static_cast<uint32_t>(std::min<uint64_t>(v, side - 1));
}

int PickSourceImage(const std::vector<XcursorImage>& images, uint32_t size)
{
    int larger = -1, smaller = -1;
    for (size_t i = 0; i < images.size(); ++i) {
        const uint32_t n = images[i].nominalSize;
        if (n == size) return static_cast<int>(i);
        // The comparisons are strict, so among images of equal nominal size the first one found
        // wins.
        if (n > size && (larger < 0 || n < images[static_cast<size_t>(larger)].nominalSize)) larger = static_cast<int>(i);
        if (n < size && (smaller < 0 || n > images[static_cast<size_t>(smaller)].nominalSize)) smaller = static_cast<int>(i);
    }
    // Example: with nominal sizes 24, 48 and 96, size 32 picks 48 and size 128 picks 96. An empty
    // list gives -1.
    return larger >= 0 ? larger : smaller;
}

bool ScaleImage(const XcursorImage& source, uint32_t size, XcursorImage& out, std::string& error)
{
    const uint32_t from = source.nominalSize;
    if (from == 0 || size == 0) {
        error = "a cursor image has no size";
        return false;
    }
    if (from == size) {
        // Xcursor readers accept a hotspot on the far edge; writers do not.
        out = source;
        // A hotspot equal to the width or height is pulled back onto the last pixel.
        out.xhot = std::min(out.xhot, out.width - 1);
        out.yhot = std::min(out.yhot, out.height - 1);
        return true;
    }
    const uint32_t w = ScaledSide(source.width, size, from), h = ScaledSide(source.height, size, from);
    // The area must also fit within an eighth of RasterMemoryLimit(). This is checked before any
    // raster is made.
    if (!SideInRange(w) || !SideInRange(h) || !CheckedMul(w, h) || uint64_t{w} * h > RasterMemoryLimit() / 8) {
        error = "a cursor image would be too large at size " + std::to_string(size);
        return false;
    }
    Raster picture;
    if (!RasterFromImage(source, picture)) {
        error = "cannot make a picture of a cursor image";
        return false;
    }
    // Shrinking is given only the longer side, while enlarging is given both exact sides by
    // nearest pixel.
    const bool done = size < from ? ShrinkTo(picture, std::max(w, h))
                                  : Resize(picture, static_cast<int32_t>(w), static_cast<int32_t>(h),
                                           ResizeMethod::NearestPixel);
    if (!done || !ImageFromRaster(picture, out, error)) {
        // An error already set by ImageFromRaster is kept. Otherwise the raster's own message is
        // used when it is non-empty, else a generic one.
        if (error.empty()) error = picture.GetLastError()[0] ? picture.GetLastError() : "cannot resize a cursor image";
        return false;
    }
    out.nominalSize = size;
    out.delayMs = source.delayMs;
    // The hotspot uses the nominal ratio but is clamped to the actual output sides, which can
    // differ from the nominal size.
    out.xhot = ScaleHotspot(source.xhot, size, from, out.width);
    out.yhot = ScaleHotspot(source.yhot, size, from, out.height);
    return true;
}

bool SizeCursor(const ThemeCursor& cursor, const std::vector<uint32_t>& sizes, ThemeCursor& out, std::string& error)
{
    // Cleared first, so earlier contents never mix with this result. On failure, out may still
    // hold the steps finished before it.
    out.steps.clear();
    // Known before any work: every step at every size.
    uint64_t bytes = 0;
    for (uint32_t size : sizes) bytes += uint64_t{size} * size * 4;
    if (!CheckedMul(bytes, cursor.steps.size()) || bytes * cursor.steps.size() > kMaxCursorBytes) {
        error = "the cursor at these sizes would be larger than a cursor may be";
        return false;
    }
    out.steps.reserve(cursor.steps.size());
    uint64_t made = 0;
    for (const CursorStep& step : cursor.steps) {
        CursorStep sized;
        sized.delayMs = step.delayMs;
        for (uint32_t size : sizes) {
            const int pick = PickSourceImage(step.images, size);
            if (pick < 0) {
                error = "a cursor step has no image";
                return false;
            }
            XcursorImage image;
            if (!ScaleImage(step.images[static_cast<size_t>(pick)], size, image, error)) return false;
            // Sources wider than their nominal size stay wider when scaled.
            made += ImageBytes(image);
            if (made > kMaxCursorBytes) {
                error = "the cursor at these sizes would be larger than a cursor may be";
                return false;
            }
            image.delayMs = step.delayMs;
            sized.images.push_back(std::move(image));
        }
        out.steps.push_back(std::move(sized));
    }
    return true;
}

} // namespace vex
