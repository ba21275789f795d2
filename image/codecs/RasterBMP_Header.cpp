// The information header in all its versions: core (12 bytes), the short
// OS/2 form (16), the 40-byte header, the one with colour masks (52), with an
// alpha mask as well (56), OS/2 (64) and versions 4 (108) and 5 (124).

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <optional>

#include "image/ByteOrder.h"
#include "image/Limits.h"
#include "image/codecs/RasterBMP.h"

namespace vex {
namespace {

constexpr uint32_t kCoreSize = 12, kOs2ShortSize = 16, kOs2Size = 64;
constexpr uint32_t kBiBitfields = 3, kBiAlphaBitfields = 6;

// Headers from 52 bytes on (except OS/2's 64) carry the masks themselves.
bool HoldsMasks(uint32_t size)
{
    return size >= 52 && size != kOs2Size;
}

bool KnownSize(uint32_t size)
{
    return size == 40 || size == 52 || size == 56 || size == kOs2Size || size == 108 || size == 124;
}

std::optional<uint64_t> RowsBytes(const BitmapInfoHeader& h)
{
    const auto rowBytes = RowStride(static_cast<uint32_t>(h.width), h.bitCount);
    return rowBytes ? CheckedMul(*rowBytes, static_cast<uint64_t>(std::abs(int64_t{h.height}))) : std::nullopt;
}

} // namespace

bool ReadBmpInfo(ByteStream* stream, BmpInfo& info)
{
    info = BmpInfo{};
    BitmapInfoHeader& h = info.header;
    uint8_t raw[124] = {};
    // The size comes first so that tiny core-header files, shorter than a
    // 40-byte header, still read.
    if (!stream->ReadExact(raw, 4)) return false;
    const uint32_t size = Le32(raw);
    if (size == kCoreSize || size == kOs2ShortSize) {
        if (!stream->ReadExact(raw + 4, size - 4)) return false;
        info.core = size == kCoreSize;
        h.size = size;
        h.width = info.core ? Le16(raw + 4) : static_cast<int32_t>(Le32(raw + 4));
        h.height = info.core ? Le16(raw + 6) : static_cast<int32_t>(Le32(raw + 8));
        h.planes = Le16(raw + (info.core ? 8 : 12));
        h.bitCount = Le16(raw + (info.core ? 10 : 14));
    } else if (KnownSize(size)) {
        if (!stream->ReadExact(raw + 4, size - 4)) return false;
        h = LoadInfoHeader(raw);
        if (HoldsMasks(size))
            for (int i = 0; i < (size >= 56 ? 4 : 3); ++i) info.masks[i] = Le32(raw + 40 + 4 * i);
    } else {
        // A header of no known version is taken only when it cannot mislead:
        // uncompressed, no palette length, and an image size that checks out.
        if (size < 40 || !stream->ReadExact(raw + 4, 36)) return false;
        h = LoadInfoHeader(raw);
        const auto exact = RowsBytes(h);
        if (h.planes != 1 || h.compression != 0 || h.clrUsed != 0 || !exact || *exact != h.sizeImage) return false;
        if (!stream->Seek(int64_t{size} - 40, 1)) return false;
    }

    const bool direct = h.bitCount == 16 || h.bitCount == 32;
    info.bitFields = direct && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields);
    if (info.bitFields && !HoldsMasks(size)) {
        // Masks follow a 40-byte (or OS/2) header: red, green, blue, and alpha for its own compression.
        const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
        uint8_t m[16];
        if (!stream->ReadExact(m, 4 * count)) return false;
        for (int i = 0; i < count; ++i) info.masks[i] = Le32(m + 4 * i);
    }
    // Without bit-field compression the masks of a larger header describe nothing.
    if (!info.bitFields) std::fill(std::begin(info.masks), std::end(info.masks), 0u);

    if (h.sizeImage == 0) {
        const auto total = RowsBytes(h);
        h.sizeImage = total && *total <= UINT32_MAX ? static_cast<uint32_t>(*total) : 0;
    }
    const uint32_t full = h.bitCount <= 8 ? (1u << h.bitCount) : 0;
    // The colours-used count says how long the stored palette is; a count
    // beyond the depth is read as the depth's full palette.
    info.paletteEntries = !info.core && h.clrUsed > 0 && h.clrUsed < full ? h.clrUsed : full;
    if (h.clrUsed == 0) h.clrUsed = full;
    return true;
}

bool BmpMasksUsable(const uint32_t masks[4], uint32_t bitCount)
{
    const uint32_t width = bitCount == 16 ? 0xFFFFu : 0xFFFFFFFFu;
    for (int i = 0; i < 4; ++i) {
        const uint32_t m = masks[i] & width;
        if (m == 0) continue;
        const uint32_t run = m >> std::countr_zero(m);
        if ((run & (run + 1)) != 0) return false; // a gap inside the field
    }
    return true;
}

} // namespace vex
