#pragma once
// Windows bitmap files (and bare device-independent bitmaps): core, OS/2,
// 40-byte and version 3, 4 and 5 headers, 3- and 4-byte palettes of the
// stated length, RLE4/RLE8, 16 and 32 bpp bit fields with alpha masks and
// top-down rows. Writing is the pixel block behind a file header.

#include "image/Raster.h"

namespace vex {

// The information header of any version, as the pixels need it.
struct BmpInfo {
    BitmapInfoHeader header;     // the 40-byte fields; those a shorter header lacks are 0
    bool core = false;           // 12-byte header: palette entries of three bytes
    bool bitFields = false;      // 16 or 32 bpp pixels described by the masks
    uint32_t masks[4] = {};      // red, green, blue, alpha
    uint32_t paletteEntries = 0; // palette entries stored before the pixels
};

class RasterBMP : public Raster {
public:
    RasterBMP() : Raster(TypeBmp) {}

    bool DecodeStream(ByteStream* stream) override;
    bool EncodeStream(ByteStream* stream) override;

private:
    bool DecodeRle8(ByteStream* stream);
    bool DecodeRle4(ByteStream* stream);
    // Reads 16 or 32 bpp rows and turns them into colour and, with an alpha
    // mask, an alpha plane; false with the message set.
    bool DecodeBitFields(ByteStream* stream, const BmpInfo& info);
};

// Reads the information header (and the masks that follow a 40-byte one)
// from the stream's position; false when it is short or of no known shape.
bool ReadBmpInfo(ByteStream* stream, BmpInfo& info);

// Whether the masks can be read as fields: each a run of adjacent bits, or empty.
bool BmpMasksUsable(const uint32_t masks[4], uint32_t bitCount);

} // namespace vex
