/*
 * Creates images that stand beside a source. MakeLike builds an empty image of a new size with the
 * source's depth, settings and palette. WorkingCopy duplicates the whole image.
 */
#include "image/RasterLike.h"

namespace vex {

bool MakeLike(const Raster& src, Raster& out, uint32_t width, uint32_t height, bool withAlpha)
{
    // Must come before Create, because CopyInfo is ignored once out has a block.
    out.CopyInfo(src);
    if (!out.Create(width, height, src.GetBpp(), src.GetType())) return false;
    if (src.GetNumColors()) out.SetPalette(src.GetPalette(), src.GetNumColors());
    out.SetClrImportant(src.GetClrImportant());
    if (withAlpha && src.AlphaIsValid()) {
        if (!out.AlphaCreate()) return false;
        out.SetAlphaMax(src.GetAlphaMax());
    }
    return true;
}

bool WorkingCopy(const Raster& src, Raster& out)
{
    out.Copy(src);
    // Succeeds only if every part the source had, selection and alpha included, came across.
    return out.IsValid() && (!src.SelectionIsValid() || out.SelectionIsValid()) &&
           (!src.AlphaIsValid() || out.AlphaIsValid());
}

} // namespace vex
