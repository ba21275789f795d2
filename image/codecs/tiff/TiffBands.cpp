/*
 * Reads a page's decoded data into one band buffer per plane and passes it on row by row.
 * ReadTiffBands works out the byte width of a row, checks it against the library's, and picks the
 * tile or strip path. Both paths fill a band of rows (one strip, or one row of tiles), then
 * HandOver gives the sink a pointer per plane for each row in it. Buffers are zeroed, capped by
 * RasterMemoryLimit and freed on return, and a sink returning false ends the read with Stopped.
 */
#include "image/codecs/tiff/TiffBands.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "image/Limits.h"

namespace vex {
namespace {

// Memory from calloc must go back through free, hence this deleter.
struct FreeBuffer {
    void operator()(uint8_t* p) const { std::free(p); }
};
using Buffer = std::unique_ptr<uint8_t[], FreeBuffer>;

// Zeroed, as decoders may skip bytes; from calloc, so the pages of a large
// strip cost memory only once the data fills them: a header declaring one
// strip of a gigabyte over a few bytes of data fails at the first read
// having taken little.
Buffer TryBuffer(std::optional<uint64_t> bytes)
{
    // Gives null for an overflowed size, zero, anything over the cap, or a failed calloc.
    if (!bytes || *bytes == 0 || *bytes > RasterMemoryLimit()) return nullptr;
    return Buffer(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(*bytes), 1)));
}

// One band buffer per plane, `bytes` each, within the memory cap together.
bool MakeBands(std::vector<Buffer>& bands, size_t planes, std::optional<uint64_t> bytes)
{
    // The cap applies to all planes together before anything is taken, so four planes can fail
    // even where each alone is under it.
    const auto all = bytes ? CheckedMul(*bytes, planes) : std::nullopt;
    if (!all || *all > RasterMemoryLimit()) return false;
    for (size_t i = 0; i < planes; ++i) {
        bands.push_back(TryBuffer(bytes));
        // On failure, the buffers already made are freed along with the vector.
        if (!bands.back()) return false;
    }
    return true;
}

bool HandOver(const std::vector<Buffer>& bands, uint64_t lineBytes, uint32_t top, uint32_t rows,
              const TiffRowSink& sink)
{
    // This vector is reused for every row: plane i's pointer for row r is that band's start plus r
    // row lengths.
    std::vector<const uint8_t*> at(bands.size());
    for (uint32_t r = 0; r < rows; ++r) {
        for (size_t i = 0; i < bands.size(); ++i) at[i] = bands[i].get() + uint64_t{r} * lineBytes;
        if (!sink(top + r, at.data())) return false;
    }
    return true;
}

TiffBandStatus ReadStrips(TIFF* tif, uint32_t height, const std::vector<uint16_t>& planes, uint64_t lineBytes,
                          const TiffRowSink& sink)
{
    uint32_t rowsPerStrip = height;
    TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    // A zero would never advance the loop below. A value past the height would size the bands for
    // rows the page lacks.
    rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
    std::vector<Buffer> bands;
    if (!MakeBands(bands, planes.size(), CheckedMul(lineBytes, rowsPerStrip))) return TiffBandStatus::NoMemory;
    // Example: height 1000 with 64 rows a strip gives 16 bands, the last of 40 rows.
    for (uint32_t top = 0; top < height; top += rowsPerStrip) {
        const uint32_t rows = std::min(rowsPerStrip, height - top);
        const auto want = static_cast<tmsize_t>(lineBytes * rows);
        for (size_t i = 0; i < planes.size(); ++i) {
            const tstrip_t strip = TIFFComputeStrip(tif, top, planes[i]);
            // A strip number outside the file, or fewer bytes than the band needs, counts as
            // corrupt.
            if (strip >= TIFFNumberOfStrips(tif) || TIFFReadEncodedStrip(tif, strip, bands[i].get(), want) < want)
                return TiffBandStatus::BadStrip;
        }
        if (!HandOver(bands, lineBytes, top, rows, sink)) return TiffBandStatus::Stopped;
    }
    return TiffBandStatus::Ok;
}

TiffBandStatus ReadTiles(TIFF* tif, uint32_t width, uint32_t height, const std::vector<uint16_t>& planes,
                         uint32_t pixelBits, uint64_t lineBytes, const TiffRowSink& sink)
{
    uint32_t tileW = 0, tileH = 0;
    TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tileW);
    TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileH);
    const auto tileRowBits = CheckedMul(tileW, pixelBits);
    // Missing tile sizes, or a tile row width that overflows, are treated as corrupt.
    if (tileW == 0 || tileH == 0 || !tileRowBits) return TiffBandStatus::BadTile;
    const uint64_t tileRowBytes = (*tileRowBits + 7) / 8;
    const auto tileBytes = CheckedMul(tileRowBytes, tileH);
    Buffer tile = TryBuffer(tileBytes);
    std::vector<Buffer> bands;
    if (!tile || !MakeBands(bands, planes.size(), CheckedMul(lineBytes, tileH))) return TiffBandStatus::NoMemory;
    // The library's tile size must cover a full tile as we compute it, or every read below would
    // come back short.
    if (static_cast<uint64_t>(TIFFTileSize64(tif)) < *tileBytes) return TiffBandStatus::BadTile;
    for (uint32_t top = 0; top < height; top += tileH) {
        const uint32_t rows = std::min(tileH, height - top);
        for (size_t i = 0; i < planes.size(); ++i) {
            for (uint32_t left = 0; left < width; left += tileW) {
                const uint64_t startBits = uint64_t{left} * pixelBits;
                // A tile that starts mid-byte cannot be placed with memcpy, so the page is
                // rejected.
                if (startBits % 8 != 0 ||
                    TIFFReadEncodedTile(tif, TIFFComputeTile(tif, left, top, 0, planes[i]), tile.get(),
                                        static_cast<tmsize_t>(*tileBytes)) < static_cast<tmsize_t>(*tileBytes))
                    return TiffBandStatus::BadTile;
                // Only the part of the tile inside the image is copied.
                const uint64_t at = startBits / 8;
                // Example: width 100 at 8 bits with 64-pixel tiles. The second tile starts at byte
                // 64, and only 36 bytes of each of its rows fit. Rows below the image in the last
                // band are never copied.
                const uint64_t n = std::min(tileRowBytes, lineBytes - at);
                for (uint32_t r = 0; r < rows; ++r)
                    std::memcpy(bands[i].get() + r * lineBytes + at, tile.get() + r * tileRowBytes, n);
            }
        }
        if (!HandOver(bands, lineBytes, top, rows, sink)) return TiffBandStatus::Stopped;
    }
    return TiffBandStatus::Ok;
}

} // namespace

TiffBandStatus ReadTiffBands(TIFF* tif, uint32_t width, uint32_t height, const std::vector<uint16_t>& planes,
                             uint32_t pixelBits, const TiffRowSink& sink)
{
    const auto lineBits = CheckedMul(width, pixelBits);
    // An overflowing row width, no planes or an empty image all end as NoMemory.
    if (!lineBits || planes.empty() || width == 0 || height == 0) return TiffBandStatus::NoMemory;
    // Rounded up to whole bytes: 10 one-bit pixels take 2.
    const uint64_t lineBytes = (*lineBits + 7) / 8;
    // The library's own idea of a row must hold ours, or the tags disagree.
    if (static_cast<uint64_t>(TIFFScanlineSize64(tif)) < lineBytes) return TiffBandStatus::BadStrip;
    if (TIFFIsTiled(tif)) return ReadTiles(tif, width, height, planes, pixelBits, lineBytes, sink);
    return ReadStrips(tif, height, planes, lineBytes, sink);
}

} // namespace vex
