#pragma once
// The depth a person is shown for a picture. A 24-bit picture with an alpha
// plane holds 32 bits a pixel in its file (a 32-bit icon, a PNG or Targa
// with alpha): it is shown as 32 bpp everywhere a depth is shown, while the
// stored depth stays 24.

#include <cstdint>

#include "image/Raster.h"

namespace vex {

inline uint32_t ShownBpp(const Raster& picture)
{
    const uint32_t bpp = picture.GetBpp();
    return bpp == 24 && picture.AlphaIsValid() ? 32 : bpp;
}

} // namespace vex
