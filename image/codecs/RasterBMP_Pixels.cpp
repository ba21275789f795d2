// Bitmap pixels that are not simply copied: run-length rows and bit-field pixels.

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>
#include <new>

#include "image/Limits.h"
#include "image/codecs/RasterBMP.h"

namespace vex {
namespace {

// One channel of a bit-field pixel. Fields up to 8 bits widen by repeating
// their bits (five bits of 31 read 255, one bit of 1 reads 255); wider ones
// keep their top 8 bits.
class Field {
public:
    Field(uint32_t mask, uint32_t bitCount)
    {
        mask_ = bitCount == 16 ? mask & 0xFFFFu : mask;
        if (!mask_) return;
        low_ = std::countr_zero(mask_);
        bits_ = std::bit_width(mask_ >> low_);
        for (uint32_t v = 0; bits_ <= 8 && v < (1u << bits_); ++v) {
            uint32_t wide = 0;
            int filled = 0;
            for (; filled < 8; filled += bits_) wide = (wide << bits_) | v;
            table_[v] = static_cast<uint8_t>(wide >> (filled - 8));
        }
    }
    bool Present() const { return mask_ != 0; }
    uint8_t operator()(uint32_t pixel) const
    {
        if (!mask_) return 0;
        const uint32_t v = (pixel & mask_) >> low_;
        return bits_ <= 8 ? table_[v] : static_cast<uint8_t>(v >> (bits_ - 8));
    }

private:
    uint32_t mask_ = 0;
    int low_ = 0;
    int bits_ = 0;
    std::array<uint8_t, 256> table_{};
};

std::unique_ptr<uint8_t[]> TryAllocate(uint64_t bytes)
{
    if (bytes > kMaxChunkBytes) return nullptr;
    return std::unique_ptr<uint8_t[]>(new (std::nothrow) uint8_t[bytes ? bytes : 1]);
}

} // namespace

bool RasterBMP::DecodeBitFields(ByteStream* stream, const BmpInfo& info)
{
    const uint32_t bitCount = info.header.bitCount;
    uint32_t masks[4] = {info.masks[0], info.masks[1], info.masks[2], info.masks[3]};
    if (!info.bitFields) {
        // Without masks: 5-5-5 at 16 bpp; blue, green, red and an unused byte at 32.
        masks[0] = bitCount == 16 ? 0x7C00 : 0x00FF0000;
        masks[1] = bitCount == 16 ? 0x03E0 : 0x0000FF00;
        masks[2] = bitCount == 16 ? 0x001F : 0x000000FF;
        masks[3] = 0;
    }
    const Field red(masks[0], bitCount), green(masks[1], bitCount), blue(masks[2], bitCount),
        alpha(masks[3], bitCount);
    const uint32_t w = GetWidth(), h = GetHeight();
    const uint64_t srcStride = BitfieldRowBytes(w, bitCount);
    const uint64_t want = srcStride * h;
    auto src = TryAllocate(want);
    if (!src) {
        SetLastError("can't allocate memory");
        return false;
    }
    std::memset(src.get(), 0, want);
    // A missing pad at the end of the last row is harmless.
    if (stream->Read(src.get(), 1, want) < want - (srcStride - uint64_t{w} * (bitCount / 8))) {
        SetLastError("BMP file is truncated");
        return false;
    }
    if (alpha.Present() && !AlphaCreate()) {
        SetLastError("Can't allocate memory");
        return false;
    }
    uint8_t* plane = AlphaGetPointer();
    bool anyAlpha = false;
    const uint32_t bytes = bitCount / 8;
    for (uint32_t y = 0; y < h; ++y) {
        const uint8_t* s = src.get() + uint64_t{y} * srcStride;
        uint8_t* d = GetBits(y);
        for (uint32_t x = 0; x < w; ++x, s += bytes, d += 3) {
            uint32_t v = uint32_t{s[0]} | uint32_t{s[1]} << 8;
            if (bytes == 4) v |= uint32_t{s[2]} << 16 | uint32_t{s[3]} << 24;
            d[0] = blue(v);
            d[1] = green(v);
            d[2] = red(v);
            if (plane) {
                const uint8_t a = alpha(v);
                plane[uint64_t{y} * w + x] = a;
                anyAlpha = anyAlpha || a != 0;
            }
        }
    }
    // An alpha field that is 0 everywhere was left unset by its writer: the
    // picture is opaque, not invisible.
    if (plane && !anyAlpha) AlphaDelete();
    return true;
}

namespace {

// The run-length escapes both RLE kinds share: a count and a value repeat it,
// 0 0 ends a row, 0 1 ends the picture, 0 2 dx dy moves, 0 n gives n pixels
// as they are (padded to whole 16-bit words). `perByte` pixels fit a byte
// (1: RLE8, 2: RLE4, high nibble first); every run starts on a byte's first
// pixel, wherever it lands in the row.
bool DecodeRle(Raster& image, ByteStream* stream, int perByte)
{
    const int64_t w = image.GetWidth(), h = image.GetHeight();
    int64_t x = 0, y = 0;
    auto put = [&](int i, int value) {
        const int pixel = perByte == 1 ? value : (i & 1) ? (value & 0x0F) : (value >> 4);
        if (x < w) image.SetPixelIndex(x, y, static_cast<uint8_t>(pixel));
        ++x;
    };
    while (y < h) {
        const int count = stream->GetC();
        if (count < 0) break; // the data ends: keep what was decoded
        if (count > 0) {
            const int value = stream->GetC();
            if (value < 0) break;
            for (int i = 0; i < count; ++i) put(i, value);
            continue;
        }
        const int code = stream->GetC();
        if (code < 0 || code == 1) break;
        if (code == 0) {
            x = 0;
            ++y;
            if (image.GetEscape()) {
                image.SetLastError("Cancelled");
                return false;
            }
        } else if (code == 2) {
            const int dx = stream->GetC(), dy = stream->GetC();
            if (dx < 0 || dy < 0) break;
            x += dx;
            y += dy;
        } else {
            int value = 0;
            for (int i = 0; i < code; ++i) {
                if (i % perByte == 0) {
                    value = stream->GetC();
                    if (value < 0) return true;
                }
                put(i, value);
            }
            if (((code + perByte - 1) / perByte) & 1) stream->GetC();
        }
    }
    return true;
}

} // namespace

bool RasterBMP::DecodeRle8(ByteStream* stream) { return DecodeRle(*this, stream, 1); }

bool RasterBMP::DecodeRle4(ByteStream* stream) { return DecodeRle(*this, stream, 2); }

} // namespace vex
