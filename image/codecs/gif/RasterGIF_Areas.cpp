// The area each frame of an animation of whole pictures changes, so the
// file holds each frame's rectangle rather than the whole screen again.

#include <algorithm>

#include "image/codecs/gif/RasterGIF_Writer.h"

namespace vex {
namespace {

struct Bounds {
    uint32_t left = UINT32_MAX, top = UINT32_MAX, right = 0, bottom = 0;

    bool Empty() const { return right <= left || bottom <= top; }
    void Add(uint32_t x, uint32_t y)
    {
        left = std::min(left, x);
        top = std::min(top, y);
        right = std::max(right, x + 1);
        bottom = std::max(bottom, y + 1);
    }
    void Add(const GifFrameArea& a)
    {
        if (a.right <= a.left || a.bottom <= a.top) return;
        left = std::min(left, a.left);
        top = std::min(top, a.top);
        right = std::max(right, a.right);
        bottom = std::max(bottom, a.bottom);
    }
};

// One row of a palette picture from the top: each pixel's colour, with the
// fourth byte 0 where it is transparent and 255 where it shows.
void ReadRow(const Raster& f, uint32_t y, std::vector<RgbQuad>& out)
{
    const uint32_t w = f.GetWidth();
    const int32_t trans = f.GetTransIndex();
    out.resize(w);
    for (uint32_t x = 0; x < w; ++x) {
        const uint8_t index = f.GetPixelIndex(x, f.GetHeight() - 1 - y);
        RgbQuad c = f.GetPaletteColor(index);
        c.reserved = trans >= 0 && index == trans ? 0 : 255;
        if (c.reserved == 0) c = RgbQuad{};
        out[x] = c;
    }
}

} // namespace

std::vector<GifFrameArea> GifChangedAreas(const std::vector<const Raster*>& frames)
{
    std::vector<GifFrameArea> areas(frames.size());
    if (frames.empty()) return areas;
    const uint32_t w = frames[0]->GetWidth(), h = frames[0]->GetHeight();
    areas[0] = GifFrameArea{0, 0, w, h, 1};
    std::vector<RgbQuad> before, now;
    for (size_t k = 1; k < frames.size(); ++k) {
        Bounds changed, uncovered;
        for (uint32_t y = 0; y < h; ++y) {
            ReadRow(*frames[k - 1], y, before);
            ReadRow(*frames[k], y, now);
            for (uint32_t x = 0; x < w; ++x) {
                if (before[x] == now[x]) continue;
                changed.Add(x, y);
                if (before[x].reserved && !now[x].reserved) uncovered.Add(x, y);
            }
        }
        GifFrameArea& previous = areas[k - 1];
        if (!uncovered.Empty()) {
            // Only clearing shows transparency again: the frame before clears
            // an area holding every such pixel, and this frame repaints it.
            Bounds grown = uncovered;
            grown.Add(previous);
            previous = GifFrameArea{grown.left, grown.top, grown.right, grown.bottom, 2};
            changed.Add(previous);
        }
        if (changed.Empty()) changed.Add(0, 0); // a frame holds at least one pixel
        areas[k] = GifFrameArea{changed.left, changed.top, changed.right, changed.bottom, 1};
    }
    return areas;
}

int32_t GifFreeIndex(const Raster& frame, const GifFrameArea& area)
{
    std::vector<bool> used(frame.GetNumColors(), false);
    const uint32_t h = frame.GetHeight();
    for (uint32_t y = area.top; y < area.bottom; ++y)
        for (uint32_t x = area.left; x < area.right; ++x) {
            const uint8_t index = frame.GetPixelIndex(x, h - 1 - y);
            if (index < used.size()) used[index] = true;
        }
    const auto free = std::find(used.begin(), used.end(), false);
    return free == used.end() ? -1 : static_cast<int32_t>(free - used.begin());
}

} // namespace vex
