// The direct TIFF reader: palettes, strips and tiles (clipped at the image
// edges) copied row by row from the top.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "image/Limits.h"
#include "image/codecs/RasterTIF.h"
#include "image/codecs/TiffClient.h"
#include "image/codecs/TiffTone.h"

namespace vex {
namespace {

// Returns null for a zero size, for a size over the raster memory limit, or when the allocation
// fails, so callers test only for null.
std::unique_ptr<uint8_t[]> TryBuffer(uint64_t bytes)
{
    if (bytes == 0 || bytes > RasterMemoryLimit()) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes]()); // zeroed: decoders may skip bytes
}

} // namespace

// Fills the page palette from the colour map for palette photometric, else builds a grey ramp; an
// image with no palette is left as it is and counts as success.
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
        bool wide = false;
        for (uint32_t i = 0; i < n; ++i) wide = wide || red[i] > 255 || green[i] > 255 || blue[i] > 255;
        const auto scale = [&](uint16_t v) { return static_cast<uint8_t>(wide ? v * 255u / 65535u : v); };
        for (uint32_t i = 0; i < n; ++i) SetPaletteColor(uint8_t(i), scale(red[i]), scale(green[i]), scale(blue[i]));
        return true;
    }
    // Min-is-white reverses the ramp so index 0 is white.
    const bool inverted = photometric == PHOTOMETRIC_MINISWHITE;
    if (colours == 2) {
        SetPaletteColor(inverted ? 1 : 0, 0, 0, 0);
        SetPaletteColor(inverted ? 0 : 1, 255, 255, 255);
        return true;
    }
    // Integer steps reach 255 when 255 is divisible by colours - 1: 16 colours give a step of 17
    // and a last entry of 15 * 17 = 255; 256 colours give a step of 1.
    const uint32_t step = 255 / (colours - 1);
    for (uint32_t i = 0; i < colours; ++i) {
        const auto v = static_cast<uint8_t>(inverted ? 255 - i * step : i * step);
        SetPaletteColor(uint8_t(i), v, v, v);
    }
    return true;
}

// `top` counts rows from the top of the file, while the picture's rows run from the bottom, so
// file row 0 lands in row height - 1.
void RasterTIF::CopyRow(uint32_t top, const uint8_t* src, uint32_t bits, uint32_t samples, uint32_t photometric,
                        bool associated)
{
    const uint32_t w = GetWidth();
    const uint32_t row = GetHeight() - 1 - top;
    uint8_t* dst = GetBits(row);
    uint8_t* alpha = AlphaIsValid() ? AlphaGetPointer() + uint64_t{row} * w : nullptr;
    // L is unsigned and a and b are signed bytes; a fourth sample, when present, is alpha.
    if (photometric == PHOTOMETRIC_CIELAB) {
        for (uint32_t x = 0; x < w; ++x, src += samples, dst += 3) {
            const RgbQuad c = LabToRgb(src[0], static_cast<int8_t>(src[1]), static_cast<int8_t>(src[2]));
            dst[0] = c.blue, dst[1] = c.green, dst[2] = c.red;
            if (alpha && samples == 4) alpha[x] = src[3];
        }
    } else if (samples == 4) { // 8-bit red, green, blue, alpha
        for (uint32_t x = 0; x < w; ++x, src += 4, dst += 3) {
            const uint8_t a = src[3];
            const bool straighten = associated && a < 255;
            dst[0] = straighten ? Unpremultiply(src[2], a) : src[2];
            dst[1] = straighten ? Unpremultiply(src[1], a) : src[1];
            dst[2] = straighten ? Unpremultiply(src[0], a) : src[0];
            if (alpha) alpha[x] = a;
        }
    } else if (samples == 2) {
        for (uint32_t x = 0; x < w; ++x, src += 2) {
            dst[x] = src[0];
            if (alpha) alpha[x] = src[1];
        }
    } else if (bits == 12) { // two pixels in three bytes; the high eight bits are kept
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* p = src + uint64_t{x / 2} * 3;
            const uint32_t v = x % 2 == 0 ? uint32_t(p[0]) << 4 | p[1] >> 4 : uint32_t(p[1] & 15) << 8 | p[2];
            dst[x] = static_cast<uint8_t>(v >> 4);
        }
    } else if (bits == 16) {
        for (uint32_t x = 0; x < w; ++x) {
            uint16_t v;
            std::memcpy(&v, src + 2 * x, 2);
            // Flipping the sign bit maps -32768 to 0 and 32767 to 65535, so the lowest value shows
            // darkest; only the high byte is kept.
            if (signedSamples_) v = static_cast<uint16_t>(v ^ 0x8000);
            dst[x] = static_cast<uint8_t>(v >> 8);
        }
    } else {
        // The remaining depths are copied packed, as the picture holds them.
        const uint64_t bytes = (uint64_t{w} * bits + 7) / 8;
        std::memcpy(dst, src, bytes);
        // Bits past the last pixel are not part of the picture.
        const uint32_t used = static_cast<uint32_t>((uint64_t{w} * bits) % 8);
        // For 10 one-bit pixels, bytes is 2 and used is 2, so the mask is 0xC0 and only the top
        // two bits of the last byte survive.
        if (used) dst[bytes - 1] &= static_cast<uint8_t>(0xFF00 >> used);
    }
}

bool RasterTIF::ReadDirect(TIFF* tif, uint32_t bits, uint32_t samples, uint32_t photometric, bool associated)
{
    if (!SetPagePalette(tif, bits, photometric)) return false;
    const uint32_t w = GetWidth(), h = GetHeight();
    const uint64_t lineBytes = (uint64_t{w} * samples * bits + 7) / 8;
    // Every buffer below is sized from lineBytes, so a scanline shorter than that means the tags
    // disagree.
    if (static_cast<uint64_t>(TIFFScanlineSize64(tif)) < lineBytes) {
        SetLastError("Corrupted TIFF file!");
        return false;
    }
    if (!TIFFIsTiled(tif)) {
        uint32_t rowsPerStrip = h;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // A zero would make the strip loop below step by nothing; a value above h is cut down so
        // that the buffer covers only real rows.
        rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, h);
        const auto stripBytes = CheckedMul(lineBytes, rowsPerStrip);
        auto buffer = stripBytes ? TryBuffer(*stripBytes) : nullptr;
        if (!buffer) {
            SetLastError("No space for raster buffer");
            return false;
        }
        for (uint32_t top = 0; top < h; top += rowsPerStrip) {
            if (GetEscape()) {
                SetLastError("Cancelled");
                return false;
            }
            const uint32_t rows = std::min(rowsPerStrip, h - top);
            const tmsize_t want = static_cast<tmsize_t>(lineBytes * rows);
            const tstrip_t strip = TIFFComputeStrip(tif, top, 0);
            // A negative or short result is treated as damage, since the copy below reads `rows`
            // whole lines.
            if (TIFFReadEncodedStrip(tif, strip, buffer.get(), want) < want) {
                SetLastError("Corrupted TIFF file!");
                return false;
            }
            for (uint32_t r = 0; r < rows; ++r)
                CopyRow(top + r, buffer.get() + r * lineBytes, bits, samples, photometric, associated);
            SetProgress(static_cast<int>(100ull * top / h));
        }
        return true;
    }

    // Each row of tiles is assembled into a band of full-width lines, and the band is then copied
    // row by row like a strip.
    uint32_t tileW = 0, tileH = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH);
    const uint64_t tileRowBytes = (uint64_t{tileW} * samples * bits + 7) / 8;
    const auto tileBytes = CheckedMul(tileRowBytes, tileH);
    const auto bandBytes = CheckedMul(lineBytes, tileH);
    auto tile = tileBytes && tileW && tileH ? TryBuffer(*tileBytes) : nullptr;
    auto band = bandBytes && tile ? TryBuffer(*bandBytes) : nullptr;
    // A null tile also leaves band null, so both memory failures get the same message; a library
    // tile size below the computed size is treated as corruption.
    if (!band || static_cast<uint64_t>(TIFFTileSize64(tif)) < *tileBytes) {
        SetLastError(band ? "Corrupted tiled TIFF file!" : "No space for raster buffer");
        return false;
    }
    for (uint32_t top = 0; top < h; top += tileH) {
        if (GetEscape()) {
            SetLastError("Cancelled");
            return false;
        }
        const uint32_t rows = std::min(tileH, h - top);
        for (uint32_t left = 0; left < w; left += tileW) {
            const uint64_t startBits = uint64_t{left} * samples * bits;
            // Tiles are copied as whole bytes, so a tile whose left edge falls inside a byte is
            // rejected.
            if (startBits % 8 != 0 ||
                TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, 0), tile.get(),
                                    static_cast<tmsize_t>(*tileBytes)) < static_cast<tmsize_t>(*tileBytes)) {
                SetLastError("Corrupted tiled TIFF file!");
                return false;
            }
            // Only the part of the tile inside the image is copied.
            const uint64_t at = startBits / 8;
            // This clips tiles that reach past the right edge: with w = 100, tileW = 64 and 8-bit
            // grey, the second tile has at = 64 and copies min(64, 36) = 36 bytes.
            const uint64_t n = std::min(tileRowBytes, lineBytes - at);
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(band.get() + r * lineBytes + at, tile.get() + r * tileRowBytes, n);
        }
        // `rows` stops at the image bottom, so the padding rows of the last tile row are dropped.
        for (uint32_t r = 0; r < rows; ++r)
            CopyRow(top + r, band.get() + r * lineBytes, bits, samples, photometric, associated);
        SetProgress(static_cast<int>(100ull * top / h));
    }
    return true;
}

} // namespace vex
