/*
 * Converts cursors between the Xcursor layout, a flat list of images each tagged with a nominal
 * size, and the step layout of ThemeCursor, in which each animation step holds one image per size.
 * It also moves single frames between a Raster, whose rows are addressed bottom-up and whose
 * straight alpha lies in a separate plane, and premultiplied ARGB pixels stored top row first.
 * Delay helpers turn jiffies into milliseconds and back.
 */
#include "image/Shrink.h"
#include "theme/CursorImages.h"

#include "image/FrameDelay.h"

#include <algorithm>
#include <map>

namespace vex {
namespace {

// Rounds to nearest: 200 at alpha 128 gives (25600 + 127) / 255 = 100.
uint32_t Premultiply(uint32_t straight, uint32_t alpha) { return (straight * alpha + 127) / 255; }

uint32_t Unpremultiply(uint32_t premultiplied, uint32_t alpha)
{
    // A fully transparent pixel has no colour to recover and becomes black.
    if (alpha == 0) return 0;
    // 100 at alpha 128 gives (25500 + 64) / 128 = 199; the clamp holds a colour value larger than
    // its alpha to 255.
    return std::min<uint32_t>(255, (premultiplied * 255 + alpha / 2) / alpha);
}

} // namespace

bool CursorFromXcursor(const XcursorFile& file, ThemeCursor& out, std::string& error)
{
    std::map<uint32_t, std::vector<const XcursorImage*>> bySize;
    // The map keeps the sizes ascending.
    for (const XcursorImage& image : file.images) bySize[image.nominalSize].push_back(&image);
    size_t steps = 0;
    uint32_t timingSize = 0;
    // The >= lets a later, larger size win a tie, so with 24 and 32 both holding 4 frames the
    // times come from 32.
    for (const auto& [size, frames] : bySize)
        if (frames.size() >= steps) {
            steps = frames.size();
            timingSize = size;
        }
    out.steps.assign(steps, CursorStep{});
    uint64_t bytes = 0;
    for (size_t k = 0; k < steps; ++k) {
        for (const auto& [size, frames] : bySize) {
            // A size with fewer frames cycles through them: 2 frames over 5 steps show 0, 1, 0, 1,
            // 0.
            const XcursorImage& image = *frames[k % frames.size()];
            // The running total spans every step and size, so each repeat of one large frame
            // counts again.
            bytes += ImageBytes(image);
            if (bytes > kMaxCursorBytes) {
                error = "the cursor's frames together are larger than a cursor may be";
                out.steps.clear();
                return false;
            }
            out.steps[k].images.push_back(image);
        }
        // timingSize has exactly steps frames, so index k is in range; a file with no images
        // yields zero steps and true.
        out.steps[k].delayMs = steps > 1 ? bySize[timingSize][k]->delayMs : 0;
    }
    return true;
}

XcursorFile XcursorFromCursor(const ThemeCursor& cursor)
{
    XcursorFile file;
    std::vector<uint32_t> sizes;
    for (const CursorStep& step : cursor.steps)
        for (const XcursorImage& image : step.images) sizes.push_back(image.nominalSize);
    std::sort(sizes.begin(), sizes.end());
    // Sorted and deduplicated so each size is written once, with all its steps together.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    for (uint32_t size : sizes)
        for (const CursorStep& step : cursor.steps)
            for (const XcursorImage& image : step.images)
                if (image.nominalSize == size) {
                    file.images.push_back(image);
                    file.images.back().delayMs = cursor.Animated() ? step.delayMs : 0;
                }
    return file;
}

bool ImageFromRaster(const Raster& frame, XcursorImage& out, std::string& error)
{
    // A copy, since ToRgbAlpha changes the raster in place.
    Raster rgb(frame);
    if (!rgb.IsValid() || !ToRgbAlpha(rgb) || rgb.GetBpp() != 24) {
        error = rgb.GetLastError()[0] ? rgb.GetLastError() : "cannot read the cursor's colours";
        return false;
    }
    const uint32_t w = rgb.GetWidth(), h = rgb.GetHeight();
    out = XcursorImage{};
    out.width = w;
    out.height = h;
    // A 48 by 32 frame gets nominal size 48.
    out.nominalSize = std::max(w, h);
    // A hotspot outside the frame is pulled onto its last column or row.
    out.xhot = std::min<uint32_t>(frame.GetHotspotX(), w - 1);
    out.yhot = std::min<uint32_t>(frame.GetHotspotY(), h - 1);
    out.pixels.resize(size_t{w} * h);
    for (uint32_t row = 0; row < h; ++row) {
        // Raster row h - 1 holds the image's top row.
        const uint32_t y = h - 1 - row;
        const uint8_t* bgr = rgb.GetBits(y);
        for (uint32_t x = 0; x < w; ++x, bgr += 3) {
            // Without an alpha plane every pixel is opaque.
            const uint32_t a = rgb.AlphaIsValid() ? rgb.AlphaGet(x, y) : 255;
            out.pixels[size_t{row} * w + x] = a << 24 | Premultiply(bgr[2], a) << 16 | Premultiply(bgr[1], a) << 8 |
                                              Premultiply(bgr[0], a);
        }
    }
    return true;
}

bool RasterFromImage(const XcursorImage& image, Raster& out)
{
    const uint32_t w = image.width, h = image.height;
    // Refuses an empty image or one whose pixel count does not match its sides.
    if (w == 0 || h == 0 || image.pixels.size() != size_t{w} * h) return false;
    if (!out.Create(w, h, 24) || !out.AlphaCreate()) return false;
    for (uint32_t row = 0; row < h; ++row) {
        const uint32_t y = h - 1 - row;
        uint8_t* bgr = out.GetBits(y);
        for (uint32_t x = 0; x < w; ++x, bgr += 3) {
            const uint32_t p = image.pixels[size_t{row} * w + x], a = p >> 24;
            bgr[0] = static_cast<uint8_t>(Unpremultiply(p & 0xFF, a));
            bgr[1] = static_cast<uint8_t>(Unpremultiply((p >> 8) & 0xFF, a));
            bgr[2] = static_cast<uint8_t>(Unpremultiply((p >> 16) & 0xFF, a));
            out.AlphaSet(x, y, static_cast<uint8_t>(a));
        }
    }
    out.SetHotspot(image.xhot, image.yhot);
    return true;
}

uint32_t JiffiesToMs(uint32_t jiffies)
{
    return ConvertDelay(jiffies, DelayUnit::Sixtieths, DelayUnit::Milliseconds);
}

uint32_t MsToJiffies(uint32_t ms)
{
    // If the conversion gives 0, as a few milliseconds may, one jiffy is used.
    return std::max<uint32_t>(1, ConvertDelay(ms, DelayUnit::Milliseconds, DelayUnit::Sixtieths));
}

} // namespace vex
