/*
 * Reads a bitmap from a stream, with or without its 14-byte file header, and writes one back.
 * DecodeStream reads the file header, then the information header through ReadBmpInfo, and rejects
 * bad sizes, depths, masks and short files before it creates the raster. It then reads the palette
 * and sends the pixels, by bit count, to a direct copy, DecodeRle8, DecodeRle4 or DecodeBitFields,
 * and finally flips top-down rows. EncodeStream writes a file header in front of the raster's DIB
 * block, after SyncHeaderToBlock.
 */
#include "image/ByteOrder.h"
#include "image/codecs/RasterBMP.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "image/Limits.h"

namespace vex {
namespace {

constexpr uint16_t kBmSignature = 0x4D42; // "BM"
constexpr uint32_t kBiRgb = 0, kBiRle8 = 1, kBiRle4 = 2, kBiJpeg = 4, kBiPng = 5;

int32_t DpiFromPelsPerMeter(int32_t ppm)
{
    // Metres to inches with rounding to the nearest whole value: 3780 pels per metre gives 96.012,
    // so floor(96.512) is 96.
    return static_cast<int32_t>(std::floor(ppm * 0.0254 + 0.5));
}

// Reverses the row order of the pixel rows (top-down files).
void FlipRows(uint8_t* rows, uint32_t stride, uint32_t height)
{
    std::vector<uint8_t> tmp(stride);
    // Only height / 2 pairs are swapped, so the middle row of an odd height stays where it is.
    for (uint32_t y = 0; y < height / 2; ++y) {
        uint8_t* a = rows + uint64_t{y} * stride;
        uint8_t* b = rows + uint64_t{height - 1 - y} * stride;
        std::memcpy(tmp.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, tmp.data(), stride);
    }
}

} // namespace

bool RasterBMP::DecodeStream(ByteStream* stream)
{
    auto fail = [this](const char* message) {
        SetLastError(message);
        return false;
    };
    if (!stream) return fail("Not a BMP");

    // The pixel offset in the file header counts from this starting position, not from the start
    // of the stream.
    const int64_t p0 = stream->Tell();
    uint8_t fileHeader[14];
    if (!stream->ReadExact(fileHeader, sizeof fileHeader)) return fail("Not a BMP");
    uint32_t pixelOffset = Le32(fileHeader + 10);
    // Without the "BM" signature the stream is taken as a bare DIB. It is rewound to re-read those
    // bytes as the information header, and an offset of 0 means the pixels follow the palette.
    if ((fileHeader[0] | fileHeader[1] << 8) != kBmSignature) {
        pixelOffset = 0;
        if (!stream->Seek(p0, 0)) return fail("Not a BMP");
    }

    BmpInfo info;
    if (!ReadBmpInfo(stream, info)) return fail("Error reading BMP info");
    const BitmapInfoHeader& h = info.header;

    const uint32_t compression = h.compression;
    const uint32_t bitCount = h.bitCount;
    const bool topDown = h.height < 0;
    // Widened to 64 bits before negating, so a height of INT32_MIN turns into a positive value
    // instead of overflowing.
    const int64_t height = topDown ? -int64_t{h.height} : int64_t{h.height};
    if (!SideInRange(h.width) || !SideInRange(height)) return fail("Error reading BMP info");
    // JPEG and PNG pictures inside a bitmap have no bit count of their own.
    if (bitCount == 0 && (compression == kBiJpeg || compression == kBiPng))
        return fail("compression type not supported");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return fail("BMP bit count not supported");
    if (info.bitFields && !BmpMasksUsable(info.masks, bitCount)) return fail("BMP bit fields not supported");

    // A file far too short for its uncompressed pixels is refused before
    // anything is allocated for them.
    if (compression == kBiRgb || info.bitFields) {
        const uint64_t w = static_cast<uint64_t>(h.width), rows = static_cast<uint64_t>(height);
        const uint64_t rowBytes = bitCount == 16 || bitCount == 32 ? BitfieldRowBytes(static_cast<uint32_t>(w), bitCount)
                                                                 : RowStride(w, bitCount).value_or(0);
        // Every row but the last needs its full stride, and the last only its pixel bytes. For
        // example, 10 pixels at 24 bpp over 4 rows have a stride of 32, so 32 * 3 + 30 = 126
        // bytes.
        const uint64_t minBytes = rowBytes * (rows - 1) + (w * bitCount + 7) / 8;
        const int64_t size = stream->Size(), here = stream->Tell();
        // When the size or position is unknown (negative), the check is skipped.
        if (size >= 0 && here >= 0 && static_cast<uint64_t>(size - here) < minBytes)
            return fail("BMP file is truncated");
    }

    if (!Create(static_cast<uint32_t>(h.width), static_cast<uint32_t>(height), bitCount, TypeBmp)) {
        // Create's own message tells the memory cap apart from any other allocation failure, and
        // that message is passed on.
        const bool overCap = std::strcmp(GetLastError(), "RASTER_MAX_MEMORY exceeded") == 0;
        return fail(overCap ? "RASTER_MAX_MEMORY exceeded" : "Can't allocate memory");
    }
    MutableHeader().xPelsPerMeter = h.xPelsPerMeter;
    MutableHeader().yPelsPerMeter = h.yPelsPerMeter;
    MutableInfo().xDpi = DpiFromPelsPerMeter(h.xPelsPerMeter);
    MutableInfo().yDpi = DpiFromPelsPerMeter(h.yPelsPerMeter);
    SyncHeaderToBlock();

    if (GetEscape()) return fail("Cancelled");

    // Core headers store blue, green, red triples, and all other headers store four-byte quads.
    const uint32_t entryBytes = info.core ? 3 : 4;
    if (RgbQuad* pal = GetPalette()) {
        // Only the stored entries are read; the rest of the palette stays
        // black. A short palette is tolerated: the pixel offset may still
        // find the pixels.
        const uint32_t entries = std::min(info.paletteEntries, GetNumColors());
        auto* raw = reinterpret_cast<uint8_t*>(pal);
        stream->Read(raw, 1, uint64_t{entries} * entryBytes);
        if (info.core) {
            // The three-byte entries are widened in place, so the loop runs backwards: entry i is
            // written to bytes 4i to 4i+3, and the source bytes 3i onward of the lower entries it
            // still needs are never overwritten first.
            for (int64_t i = entries - 1; i >= 0; --i) {
                const uint8_t b = raw[3 * i], g = raw[3 * i + 1], r = raw[3 * i + 2];
                pal[i] = RgbQuad{b, g, r, 0};
            }
        } else {
            for (uint32_t i = 0; i < entries; ++i) pal[i].reserved = 0;
        }
    }

    if (GetEscape()) return fail("Cancelled");

    // Without a pixel offset the pixels follow the palette, which colour
    // pictures may carry too.
    auto seekPixels = [&]() {
        // The offset counts from p0, where the file header began.
        if (pixelOffset != 0) return stream->Seek(p0 + pixelOffset, 0);
        // A paletted image has already read its palette. A true-colour image with a colours-used
        // count skips that many entries, but only if they fit in what remains of the stream.
        if (GetPalette() || h.clrUsed == 0) return true;
        const auto skip = CheckedMul(h.clrUsed, entryBytes);
        const int64_t size = stream->Size(), here = stream->Tell();
        return skip && size >= 0 && here >= 0 && *skip <= static_cast<uint64_t>(size - here) &&
               stream->Seek(static_cast<int64_t>(*skip), 1);
    };
    const uint32_t stride = GetEffWidth();
    const uint32_t rows = GetHeight();
    const uint64_t rowsBytes = uint64_t{stride} * rows;
    // Bytes that carry pixels: a missing pad at the end of the last row is harmless.
    auto enoughRead = [&](uint64_t got, uint64_t want, uint64_t rowPixelBytes, uint64_t rowStride) {
        // Width 10 at 8 bpp has a stride of 12 and 10 pixel bytes, so 3 rows want 36 bytes and 34
        // are enough.
        return got >= want - (rowStride - rowPixelBytes);
    };

    switch (bitCount) {
    case 1:
    case 4:
    case 8: {
        if (compression == kBiRgb) {
            if (!seekPixels()) return fail("BMP file is truncated");
            const uint64_t got = stream->Read(GetBits(), 1, rowsBytes);
            const uint64_t pixelBytes = (uint64_t{GetWidth()} * bitCount + 7) / 8;
            if (!enoughRead(got, rowsBytes, pixelBytes, stride)) return fail("BMP file is truncated");
        } else if (compression == kBiRle8 && bitCount == 8) {
            if (!seekPixels()) return fail("BMP file is truncated");
            if (!DecodeRle8(stream)) return false;
        } else if (compression == kBiRle4 && bitCount == 4) {
            if (!seekPixels()) return fail("BMP file is truncated");
            if (!DecodeRle4(stream)) return false;
        } else {
            return fail("compression type not supported");
        }
        break;
    }
    case 16:
    case 32:
        // Plain 16 and 32 bpp pixels without masks go through DecodeBitFields too, which supplies
        // default masks for them.
        if (compression != kBiRgb && !info.bitFields) return fail("unknown compression");
        if (!seekPixels()) return fail("BMP file is truncated");
        if (!DecodeBitFields(stream, info)) return false;
        break;
    case 24: {
        if (compression != kBiRgb) return fail("unknown compression");
        if (!seekPixels()) return fail("BMP file is truncated");
        const uint64_t got = stream->Read(GetBits(), 1, rowsBytes);
        if (!enoughRead(got, rowsBytes, uint64_t{GetWidth()} * 3, stride)) return fail("BMP file is truncated");
        break;
    }
    default: break;
    }

    // Top-down rows are reversed into the raster's order, and AlphaFlip reverses the alpha plane
    // so it stays aligned with the colour rows.
    if (topDown) {
        FlipRows(GetBits(), stride, rows);
        AlphaFlip();
    }
    return true;
}

bool RasterBMP::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    SyncHeaderToBlock();
    const uint64_t blockSize = GetSize();
    // The pixels start after the 14-byte file header, the information header and the palette.
    const uint32_t offset = kInfoHeaderSize + 14 + GetPaletteSize();
    uint8_t fileHeader[14] = {'B', 'M'};
    const uint64_t fileSize = blockSize + 14;
    // Bytes 2–5 hold the file size and bytes 10–13 the pixel offset, little-endian; bytes 6–9 stay
    // zero. Only the low 32 bits of the file size are written.
    for (int i = 0; i < 4; ++i) {
        fileHeader[2 + i] = static_cast<uint8_t>(fileSize >> (8 * i));
        fileHeader[10 + i] = static_cast<uint8_t>(offset >> (8 * i));
    }
    if (!stream->WriteExact(fileHeader, sizeof fileHeader) || !stream->WriteExact(GetDIB(), blockSize)) {
        SetLastError("Error writing the image data");
        return false;
    }
    return true;
}

} // namespace vex
