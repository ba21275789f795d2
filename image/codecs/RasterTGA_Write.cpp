// Targa writing: 8 bpp colour-mapped, 24-bit true colour, or 32-bit true
// colour when the picture holds any transparency, raw rows from the bottom up.

#include <cstring>
#include <vector>

#include "image/ByteOrder.h"
#include "image/Shrink.h"
#include "image/codecs/RasterTGA.h"

namespace vex {

bool RasterTGA::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    if (GetBpp() < 8) {
        SetLastError("Bit depth must be 8 or 24");
        return false;
    }
    if (GetWidth() > 65535 || GetHeight() > 65535) {
        SetLastError("TGA sides are limited to 65535 pixels");
        return false;
    }
    // An alpha plane, palette alpha or a transparent colour survives as 32-bit colour.
    const bool alpha =
        AlphaIsValid() || (IsAlphaPaletteEnabled() && AlphaPaletteIsValid()) || GetTransIndex() >= 0;
    const bool paletted = GetBpp() == 8 && !alpha;
    Raster rgba;
    if (alpha) {
        rgba = *this;
        if (!rgba.IsValid() || !ToRgbAlpha(rgba) || !rgba.AlphaIsValid()) {
            SetLastError("Error writing TGA file");
            return false;
        }
    }
    const int64_t start = stream->Tell();
    uint8_t head[18] = {};
    head[1] = paletted ? 1 : 0;
    head[2] = paletted ? 1 : 2;
    if (paletted) {
        StoreLe16(head + 5, 256);
        head[7] = 24;
    }
    StoreLe16(head + 12, GetWidth());
    StoreLe16(head + 14, GetHeight());
    head[16] = paletted ? 8 : alpha ? 32 : 24;
    head[17] = alpha ? 8 : 0; // eight alpha bits
    bool ok = stream->WriteExact(head, sizeof head);
    if (paletted) {
        uint8_t map[256 * 3];
        for (int i = 0; i < 256; ++i) {
            const RgbQuad c = GetPaletteColor(static_cast<uint8_t>(i));
            map[3 * i] = c.blue;
            map[3 * i + 1] = c.green;
            map[3 * i + 2] = c.red;
        }
        ok = ok && stream->WriteExact(map, sizeof map);
    }
    const uint32_t w = GetWidth();
    std::vector<uint8_t> row(uint64_t{w} * 4);
    const uint8_t alphaMax = GetAlphaMax();
    for (uint32_t y = 0; ok && y < GetHeight(); ++y) {
        if (!alpha) {
            ok = stream->WriteExact(GetBits(y), uint64_t{w} * (paletted ? 1 : 3));
            continue;
        }
        const uint8_t* src = rgba.GetBits(y);
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(&row[4 * uint64_t{x}], src + 3 * uint64_t{x}, 3);
            row[4 * uint64_t{x} + 3] = static_cast<uint8_t>(rgba.AlphaGet(x, y) * alphaMax / 255);
        }
        ok = stream->WriteExact(row.data(), uint64_t{w} * 4);
    }
    const int64_t end = stream->Tell();
    if (ok && alpha) ok = start >= 0 && end > start && WriteAlphaFooter(stream, static_cast<uint64_t>(end - start));
    if (!ok || stream->Error() > 0) {
        SetLastError("Error writing TGA file");
        return false;
    }
    return true;
}

// Readers take the fourth byte as alpha only where the file says so: an
// extension area with attributes type "alpha" and the footer that finds it,
// so that even a picture that is wholly transparent reads back as written.
bool RasterTGA::WriteAlphaFooter(ByteStream* stream, uint64_t extensionAt)
{
    if (extensionAt > UINT32_MAX) return true; // beyond the footer's reach; the descriptor still counts the bits
    uint8_t extension[tga::kExtensionSize] = {};
    StoreLe16(extension, tga::kExtensionSize);
    extension[tga::kAttributesTypeAt] = tga::kAttributesAlpha;
    uint8_t footer[tga::kFooterSize] = {};
    StoreLe32(footer, static_cast<uint32_t>(extensionAt));
    std::memcpy(footer + 8, tga::kSignature, 16);
    footer[24] = '.';
    return stream->WriteExact(extension, sizeof extension) && stream->WriteExact(footer, sizeof footer);
}

} // namespace vex
