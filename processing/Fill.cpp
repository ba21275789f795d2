// Flood fill: the 4-connected region of one colour around a pixel takes
// another colour. The walk runs on a working copy that replaces the image
// only when the whole region is done, so escape leaves the image as it was.

#include <algorithm>
#include <new>
#include <vector>

#include "image/Raster.h"
#include "processing/Fill.h"
#include "processing/ProcessingCommon.h"

namespace vex {
namespace {

struct Pos {
    int64_t x, y;
};

// Depth-first walk: the top pixel is filled, then the first neighbour (right,
// left, above, below) still of the old colour is pushed; with none left the
// top is popped. A pixel is pushed once at most, even where the stored fill
// reads back as the old colour (a palette without the fill colour), so the
// stack never outgrows the image and the walk always ends.
bool Walk(Raster& target, Raster& work, Pos start, RgbQuad fill, RgbQuad old)
{
    const int64_t w = work.GetWidth(), area = w * work.GetHeight();
    std::vector<bool> pushed(static_cast<size_t>(area));
    std::vector<Pos> stack;
    stack.reserve(static_cast<size_t>(std::min<int64_t>(area, 1 << 16)));
    stack.push_back(start);
    pushed[static_cast<size_t>(start.y * w + start.x)] = true;
    const bool alpha = work.AlphaIsValid();
    while (!stack.empty()) {
        if (target.GetEscape()) return false;
        const Pos p = stack.back();
        if (alpha) work.AlphaSet(p.x, p.y, 255);
        else work.SetPixelIndex(p.x, p.y, 255);
        work.SetPixelColor(p.x, p.y, fill);
        const Pos next[4] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
        bool grew = false;
        for (const Pos& n : next) {
            if (!work.IsInside(n.x, n.y) || work.GetPixelColor(n.x, n.y) != old) continue;
            const auto at = static_cast<size_t>(n.y * w + n.x);
            if (pushed[at]) continue;
            pushed[at] = true;
            stack.push_back(n);
            grew = true;
            break;
        }
        if (!grew) {
            stack.pop_back();
            target.SetProgress(static_cast<int>(100 - 100 * static_cast<int64_t>(stack.size()) / area));
        }
    }
    return true;
}

} // namespace

bool FloodFill(Raster& img, int64_t x, int64_t y, RgbQuad fill, RgbQuad old)
{
    if (!img.IsValid() || !img.IsInside(x, y)) return false;
    // Filling with the colour being replaced changes nothing, so it is done at once.
    if (fill == old) return true;
    Raster work;
    if (!proc::WorkingCopy(img, work)) return false;
    try {
        if (!Walk(img, work, Pos{x, y}, fill, old)) return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    img.Transfer(work);
    return true;
}

} // namespace vex
