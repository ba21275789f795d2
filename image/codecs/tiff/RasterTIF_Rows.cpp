// The direct TIFF reader (palettes, grey and CIE L*a*b* rows copied as held)
// and the unpacking reader, both row by row from the top.

#include <algorithm>
#include <cstring>

#include "image/codecs/tiff/RasterTIF.h"
#include "image/codecs/tiff/TiffBands.h"
#include "image/codecs/tiff/TiffClient.h"
#include "image/codecs/tiff/TiffLayout.h"
#include "image/codecs/tiff/TiffTone.h"
#include "image/codecs/tiff/TiffUnpack.h"

namespace vex {

// With no palette entries there is nothing to set. A colour-map page copies its map, and any other
// page gets a grey ramp, reversed for min-is-white.
bool RasterTIF::SetPagePalette(TIFF* tif, uint32_t bits, uint32_t photometric)
{
    const uint32_t colours = GetNumColors();
    if (colours == 0) return true;
    if (photometric == PHOTOMETRIC_PALETTE) {
        uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue) {
            SetLastError("Unable to allocate TIFF palette");
            return false;
        }
        // The map has 2^bits entries; never more than the image holds.
        const uint32_t n = std::min<uint32_t>(colours, bits >= 16 ? 65536 : 1u << bits);
        // If every entry fits in 8 bits the map is taken as it is. If any entry exceeds 255, the
        // whole map is treated as 16-bit and scaled, so 65535 becomes 255 and 32768 becomes 127.
        bool wide = false;
        for (uint32_t i = 0; i < n; ++i) wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
        const auto scale = [&](uint16_t v) { return static_cast<uint8_t>(wide ? v * 255u / 65535u : v); };
        for (uint32_t i = 0; i < n; ++i) SetPaletteColor(uint8_t(i), scale(red[i]), scale(green[i]), scale(blue[i]));
        return true;
    }
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
    // Two colours make index 0 black and index 1 white, swapped when the page is min-is-white.
    if (colours == 2) {
        SetPaletteColor(inverted ? 1 : 0, 0, 0, 0);
        SetPaletteColor(inverted ? 0 : 1, 255, 255, 255);
        return true;
    }
    // Levels are evenly spaced: 16 colours give step 17 and levels 0, 17 … 255. Min-is-white
    // reverses them, so index 0 becomes 255.
    const uint32_t step = 255 / (colours - 1);
    for (uint32_t i = 0; i < colours; ++i) {
        const auto v = static_cast<uint8_t>(inverted ? 255 - i * step : i * step);
        SetPaletteColor(uint8_t(i), v, v, v);
    }
    return true;
}

void RasterTIF::CopyRow(uint32_t top, const uint8_t* src, const TiffPage& page)
{
    const uint32_t w = GetWidth();
    // Stored rows arrive from the top, but raster rows are indexed the other way: with height 100,
    // stored row 0 goes to raster row 99.
    const uint32_t row = GetHeight() - 1 - top;
    uint8_t* dst = GetBits(row);
    // The alpha plane holds w bytes per row and uses the same row index as the pixels.
    uint8_t* alpha = AlphaIsValid() ? AlphaGetPointer() + uint64_t{row} * w : nullptr;
    if (page.photometric == PHOTOMETRIC_CIELAB) {
        for (uint32_t x = 0; x < w; ++x, src += page.samples, dst += 3) {
            // Each L*a*b* pixel is converted and written blue, green, red. A fourth sample goes to
            // alpha when the image has an alpha plane.
            const RgbQuad c = LabToRgb(src[0], static_cast<int8_t>(src[1]), static_cast<int8_t>(src[2]));
            dst[0] = c.blue, dst[1] = c.green, dst[2] = c.red;
            if (alpha && page.samples == 4) alpha[x] = src[3];
        }
    } else if (page.samples == 2) {
        // With two 8-bit samples, the first is the value (grey or palette index). The second goes
        // to alpha if there is an alpha plane and is dropped otherwise.
        for (uint32_t x = 0; x < w; ++x, src += 2) {
            dst[x] = src[0];
            if (alpha) alpha[x] = src[1];
        }
    } else {
        // Other layouts are already packed the way a raster row holds them, so the row is copied
        // byte for byte.
        const uint64_t bytes = (uint64_t{w} * page.bits + 7) / 8;
        std::memcpy(dst, src, bytes);
        // Bits past the last pixel are not part of the picture.
        const uint32_t used = static_cast<uint32_t>((uint64_t{w} * page.bits) % 8);
        // Example: 10 one-bit pixels take 2 bytes, with 2 bits used in the last. 0xFF00 >> 2, cast
        // to a byte, is 0xC0, which keeps those two bits and clears the rest.
        if (used) dst[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> used);
    }
}

// Turns a band reader status into the image's last error. Only Ok gives true.
bool RasterTIF::RowsRead(TiffBandStatus status)
{
    switch (status) {
    case TiffBandStatus::Ok: return true;
    case TiffBandStatus::NoMemory: SetLastError("No space for raster buffer"); break;
    case TiffBandStatus::BadStrip: SetLastError("Corrupted TIFF file!"); break;
    case TiffBandStatus::BadTile: SetLastError("Corrupted tiled TIFF file!"); break;
    case TiffBandStatus::Stopped: SetLastError("Cancelled"); break;
    }
    return false;
}

bool RasterTIF::ReadDirect(TIFF* tif, const TiffPage& page)
{
    // The palette is set first. Plane 0 is then read at samples × bits per pixel, and each row is
    // copied as it arrives.
    if (!SetPagePalette(tif, page.bits, page.photometric)) return false;
    const uint32_t h = GetHeight();
    return RowsRead(ReadTiffBands(tif, GetWidth(), h, {0}, uint32_t{page.samples} * page.bits,
                                  [&](uint32_t top, const uint8_t* const* rows) {
                                      // Returning false ends the read with Stopped, which RowsRead
                                      // reports as cancelled.
                                      if (GetEscape()) return false;
                                      CopyRow(top, rows[0], page);
                                      // Progress is the share of stored rows done. The 100ull
                                      // keeps 100 × top from overflowing 32 bits.
                                      SetProgress(static_cast<int>(100ull * top / h));
                                      return true;
                                  }));
}

// Works like ReadDirect, but the unpacker says which planes to read and how many bits a pixel
// takes in each. It also turns each set of plane rows into one raster row and its alpha.
bool RasterTIF::ReadUnpacked(TIFF* tif, const TiffUnpacker& unpacker)
{
    if (unpacker.Grey()) SetGrayPalette();
    const uint32_t w = GetWidth(), h = GetHeight();
    return RowsRead(ReadTiffBands(tif, w, h, unpacker.Planes(), unpacker.PixelBits(),
                                  [&](uint32_t top, const uint8_t* const* rows) {
                                      if (GetEscape()) return false;
                                      const uint32_t row = h - 1 - top;
                                      uint8_t* alpha = AlphaIsValid() ? AlphaGetPointer() + uint64_t{row} * w : nullptr;
                                      unpacker.Row(rows, w, GetBits(row), alpha);
                                      SetProgress(static_cast<int>(100ull * top / h));
                                      return true;
                                  }));
}

} // namespace vex
