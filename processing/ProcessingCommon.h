#pragma once
// Pieces shared by the operation families: the visited area, progress and
// byte clamping.

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "image/Raster.h"
#include "image/RasterLike.h"

namespace vex::proc {

inline uint8_t Clamp255(int64_t v)
{
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}

// Truncates toward zero and clamps; NaN gives 0.
inline uint8_t ClampTrunc(double v)
{
    if (!(v > 0)) return 0;
    if (v >= 255) return 255;
    return static_cast<uint8_t>(v);
}

// Grey value used by grey scale, histograms and median ordering.
inline uint8_t Grey(RgbQuad c)
{
    return static_cast<uint8_t>((306 * c.red + 601 * c.green + 117 * c.blue) >> 10);
}

inline int Percent(int64_t done, int64_t total)
{
    return total > 0 ? static_cast<int>(done * 100 / total) : 0;
}

// Pixels an operation visits: the selection box when a mask exists (each
// pixel still tested with SelectionIsInside), otherwise the whole image.
struct Area {
    int64_t left = 0, bottom = 0, rightExcl = 0, topExcl = 0;
    bool Empty() const { return left >= rightExcl || bottom >= topExcl; }
};

inline Area SelectedArea(const Raster& img)
{
    const int64_t w = img.GetWidth(), h = img.GetHeight();
    if (!img.SelectionIsValid()) return Area{0, 0, w, h};
    const RasterRect r = img.GetSelectionBox();
    return Area{std::clamp<int64_t>(r.left, 0, w), std::clamp<int64_t>(r.bottom, 0, h),
                std::clamp<int64_t>(r.right, 0, w), std::clamp<int64_t>(r.top, 0, h)};
}

// Shared with the image layer, which builds results the same way.
using vex::MakeLike;
using vex::WorkingCopy;

// A working copy whose pixel rows the caller then writes whole, padding
// included: the stored header, palette, alpha and mask are as a full copy
// has them, without copying the rows first.
inline bool WorkingCopyWithoutRows(const Raster& src, Raster& out)
{
    out.Copy(src, false);
    if (!out.IsValid() || (src.SelectionIsValid() && !out.SelectionIsValid()) ||
        (src.AlphaIsValid() && !out.AlphaIsValid()))
        return false;
    const uint8_t* from = src.GetDIB();
    const auto head = static_cast<size_t>(src.GetBits(0) - from);
    std::memcpy(out.GetBits(0) - head, from, head);
    return true;
}

} // namespace vex::proc

namespace vex::proc {

// Calls visit(x, y) for each selected pixel of img, rows from the bottom of
// the area upward, with progress against progressTotal and escape per row.
// Returns false when escape stopped it.
template <class Visit>
bool VisitSelected(Raster& img, int64_t progressTotal, Visit&& visit)
{
    const Area a = SelectedArea(img);
    const bool masked = img.SelectionIsValid();
    for (int64_t y = a.bottom; y < a.topExcl; ++y) {
        img.SetProgress(Percent(y, progressTotal));
        if (img.GetEscape()) return false;
        for (int64_t x = a.left; x < a.rightExcl; ++x)
            if (!masked || img.SelectionIsInside(x, y)) visit(x, y);
    }
    return true;
}

} // namespace vex::proc
