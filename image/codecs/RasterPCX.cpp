#include "image/ByteOrder.h"
#include "image/codecs/RasterPCX.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/BufferedReader.h"
#include "image/Limits.h"

namespace vex {
namespace {

constexpr int kHeaderSize = 128;
constexpr uint8_t kPaletteMarker = 12;

uint32_t Luminance(RgbQuad c)
{
    return (117u * c.blue + 601u * c.green + 306u * c.red) >> 10;
}

// Run-length bytes: runs of equal bytes of at most 63; a lone byte below
// 0xC0 as itself. out has room for 2 n bytes; returns the end of what it wrote.
uint8_t* PutRuns(uint8_t* out, const uint8_t* bytes, size_t n)
{
    const uint8_t* const end = bytes + n;
    while (bytes < end) {
        const uint8_t v = *bytes;
        const uint8_t* const limit = bytes + std::min<size_t>(63, static_cast<size_t>(end - bytes));
        const uint8_t* p = bytes + 1;
        while (p < limit && *p == v) ++p;
        const size_t run = static_cast<size_t>(p - bytes);
        if (run > 1 || v >= 0xC0) *out++ = static_cast<uint8_t>(0xC0 | run);
        *out++ = v;
        bytes = p;
    }
    return out;
}

// A growing byte buffer that is written through a pointer: the room for a
// line is made first, then filled without a check per byte.
class ByteSink {
public:
    ByteSink() = default;
    ByteSink(const ByteSink&) = delete;
    ByteSink& operator=(const ByteSink&) = delete;
    ~ByteSink() { std::free(data_); }

    // At least n bytes of room past the end, or null when memory ran out.
    uint8_t* Room(size_t n)
    {
        if (capacity_ - size_ < n) {
            const size_t want = std::max(capacity_ * 2, size_ + n);
            auto* grown = static_cast<uint8_t*>(std::realloc(data_, want));
            if (!grown) return nullptr;
            data_ = grown;
            capacity_ = want;
        }
        return data_ + size_;
    }
    void Grow(uint8_t* end) { size_ = static_cast<size_t>(end - data_); }
    const uint8_t* Data() const { return data_; }
    size_t Size() const { return size_; }

private:
    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// One line of packed pixels (1, 2, 4 or 8 bits, the leftmost highest) into
// a row of the picture, whose depth is 1, 4 or 8; bits past the last pixel
// stay zero.
void UnpackLine(const uint8_t* line, int bits, uint32_t w, uint8_t* dst)
{
    switch (bits) {
    case 8: std::memcpy(dst, line, w); break;
    case 4:
        std::memcpy(dst, line, (w + 1) / 2);
        if (w & 1) dst[w / 2] &= 0xF0;
        break;
    case 2:
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = static_cast<uint8_t>((line[x / 4] >> (6 - 2 * (x % 4))) & 3);
            dst[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
        }
        break;
    default:
        std::memcpy(dst, line, (w + 7) / 8);
        if (w % 8) dst[w / 8] &= static_cast<uint8_t>(0xFF00 >> (w % 8));
    }
}

// One line of 2 to 4 bit planes (one bit each, plane 0 the lowest) into a
// row of 4-bit pixels.
void UnpackPlanes(const uint8_t* line, uint64_t bytesPerLine, int planes, uint32_t w, uint8_t* dst)
{
    for (uint32_t x = 0; x < w; ++x) {
        uint8_t v = 0;
        for (int p = 0; p < planes; ++p)
            v = static_cast<uint8_t>(v | ((line[p * bytesPerLine + x / 8] >> (7 - x % 8)) & 1) << p);
        dst[x / 2] |= static_cast<uint8_t>(x % 2 ? v : v << 4);
    }
}

// Of eight bytes loaded in memory order, how many come before the first
// whose top two bits are set (a run count); `counts` holds those top bits.
unsigned LoneBytes(uint64_t counts)
{
    if (counts == 0) return 8;
    const int before = std::endian::native == std::endian::little ? std::countr_zero(counts) : std::countl_zero(counts);
    return static_cast<unsigned>(before) / 8;
}

// The run-length data, a line at a time: a run may go on into the next line.
class RunReader {
public:
    RunReader(BufferedReader& in, uint64_t total) : in_(in), left_(total) {}

    // The next n bytes into out, which has 64 bytes of room past them; the
    // error, or null.
    const char* Line(uint8_t* out, uint64_t n)
    {
        uint64_t at = std::min(carried_, n);
        std::memset(out, carriedValue_, at);
        carried_ -= at;
        while (at < n) {
            // Walked in place while a run's count and value are both buffered.
            if (in_.Buffered() >= 2) {
                const uint8_t* const start = in_.Peek();
                const uint8_t* const end = start + in_.Buffered();
                const uint8_t* p = start;
                while (p + 1 < end && at < n) {
                    // A stretch of lone bytes is copied eight at a time, up
                    // to the first run count among them.
                    if (p[0] < 0xC0 && end - p >= 8 && n - at >= 8) {
                        uint64_t eight;
                        std::memcpy(&eight, p, 8);
                        std::memcpy(out + at, p, 8);
                        const uint64_t counts = eight & (eight << 1) & 0x8080808080808080ull;
                        const unsigned lone = LoneBytes(counts);
                        p += lone;
                        at += lone;
                        continue;
                    }
                    // A lone byte is a run of one: runs and lone bytes mix
                    // unpredictably, so both take the same path.
                    const uint8_t b = p[0];
                    const bool run = b >= 0xC0;
                    const uint64_t count = run ? b & 0x3F : 1;
                    const uint8_t value = run ? p[1] : b;
                    p += run ? 2 : 1;
                    if (count > n - at) {
                        if (const char* error = Run(out, at, n, count, value)) {
                            in_.Advance(static_cast<size_t>(p - start));
                            return error;
                        }
                        continue;
                    }
                    // Most runs are short: one small store, and the room of
                    // the longest run only when needed.
                    std::memset(out + at, value, 16);
                    if (count > 16) std::memset(out + at, value, 64);
                    at += count;
                }
                in_.Advance(static_cast<size_t>(p - start));
                continue;
            }
            const int b = in_.GetC();
            if (b < 0) return "corrupted PCX";
            if (b < 0xC0) {
                out[at++] = static_cast<uint8_t>(b);
                continue;
            }
            const int value = in_.GetC();
            if (value < 0) return "corrupted PCX";
            if (const char* error = Run(out, at, n, b & 0x3F, static_cast<uint8_t>(value))) return error;
        }
        left_ -= n;
        return nullptr;
    }

private:
    const char* Run(uint8_t* out, uint64_t& at, uint64_t n, uint64_t count, uint8_t value)
    {
        if (count > left_ - at) return "repeat count spans end of image";
        const uint64_t here = std::min(count, n - at);
        // A run is at most 63 bytes: one fixed store, into the room past the line if need be.
        std::memset(out + at, value, 64);
        at += here;
        carried_ = count - here;
        carriedValue_ = value;
        return nullptr;
    }

    BufferedReader& in_;
    uint64_t left_;
    uint64_t carried_ = 0;
    uint8_t carriedValue_ = 0;
};

} // namespace

bool RasterPCX::DecodeStream(ByteStream* stream)
{
    auto fail = [this](const char* message) {
        SetLastError(message);
        return false;
    };
    uint8_t h[kHeaderSize];
    if (!stream || !stream->ReadExact(h, sizeof h)) return fail("Can't read PCX image");
    if (h[0] != 10) return fail("Error: Not a PCX file");
    if (h[2] != 1) return fail("PCX file has unknown encoding scheme");
    const int bits = h[3];
    const int planes = h[65];
    const int64_t width = int64_t{Le16(h + 8)} - Le16(h + 4) + 1;
    const int64_t height = int64_t{Le16(h + 10)} - Le16(h + 6) + 1;
    if (planes > 4) return fail("Can't handle image with more than 4 planes");
    if (planes < 1 || (bits != 1 && bits != 2 && bits != 4 && bits != 8)) return fail("Error: Not a PCX file");
    if (planes > 1 && bits != 1 && bits != 8) return fail("Can't handle packed pixels with more than 1 plane.");
    if (planes > 1 && bits == 8 && planes < 3) return fail("Can't handle more than 1 bit per pixel");
    if (!SideInRange(width) || !SideInRange(height)) return fail("Error: Not a PCX file");
    // A line must hold its pixels, whatever the header says.
    const uint64_t bytesPerLine = Le16(h + 66);
    if (bytesPerLine < (uint64_t(width) * bits + 7) / 8) return fail("Error: Not a PCX file");

    const bool rgb = bits == 8 && planes >= 3;
    const uint32_t depth = rgb ? 24 : planes > 1 ? 4 : static_cast<uint32_t>(bits);
    if (!Create(static_cast<uint32_t>(width), static_cast<uint32_t>(height), depth, TypePcx))
        return fail(GetLastError());
    if (rgb && planes == 4 && !AlphaCreate()) return fail("Can't allocate memory");
    SetXDPI(Le16(h + 12));
    SetYDPI(Le16(h + 14));
    if (GetEscape()) return fail("Cancelled");

    const auto lineBytes = CheckedMul(bytesPerLine, static_cast<uint64_t>(planes));
    const auto total = lineBytes ? BlockSize(*lineBytes, static_cast<uint64_t>(height)) : std::nullopt;
    if (!total) return fail("RASTER_MAX_MEMORY exceeded");
    const int64_t available = stream->Size() - stream->Tell();
    // Each encoded byte gives at most 63 decoded ones.
    if (available >= 0 && static_cast<uint64_t>(available) * 63 < *total) return fail("corrupted PCX");
    // Lines are decoded one at a time, with room for a run written whole.
    std::vector<uint8_t> line(*lineBytes + 64);
    BufferedReader in(stream);
    RunReader runs(in, *total);
    uint8_t* alpha = AlphaGetPointer();
    const uint32_t w = GetWidth(), ht = GetHeight();
    for (uint32_t row = 0; row < ht; ++row) {
        if (GetEscape()) return fail("Cancelled");
        if (const char* error = runs.Line(line.data(), *lineBytes)) return fail(error);
        const uint32_t y = ht - 1 - row;
        uint8_t* dst = GetBits(y);
        if (rgb) {
            const uint8_t *red = line.data(), *green = red + bytesPerLine, *blue = red + 2 * bytesPerLine;
            for (uint32_t x = 0; x < w; ++x, dst += 3) {
                dst[0] = blue[x];
                dst[1] = green[x];
                dst[2] = red[x];
            }
            if (alpha) std::memcpy(alpha + uint64_t{y} * w, red + 3 * bytesPerLine, w);
        } else if (planes == 1) {
            UnpackLine(line.data(), bits, w, dst);
        } else {
            UnpackPlanes(line.data(), bytesPerLine, planes, w, dst);
        }
    }

    if (depth <= 8) {
        for (int i = 0; i < 16 && i < static_cast<int>(GetNumColors()); ++i)
            SetPaletteColor(static_cast<uint8_t>(i), h[16 + 3 * i], h[17 + 3 * i], h[18 + 3 * i]);
        if (bits == 8) {
            uint8_t palette[1 + 768];
            bool found = in.ReadExact(palette, sizeof palette) && palette[0] == kPaletteMarker;
            // Some writers pad the data; the palette then ends the file.
            if (!found && in.Seek(-769, 2)) found = in.ReadExact(palette, sizeof palette) && palette[0] == kPaletteMarker;
            if (!found) return fail("bad color map signature");
            SetPaletteRgbTriplets(256, palette + 1);
        } else if (bits == 1 && planes == 1 && std::memcmp(h + 16, h + 19, 3) == 0) {
            // Two equal header colours (most often zeros) mean no colours were
            // written: plain black and white. Otherwise they are the picture's two.
            SetPaletteColor(0, 0, 0, 0);
            SetPaletteColor(1, 255, 255, 255);
        }
    }

    return true;
}

bool RasterPCX::IsPlainBlackAndWhite() const
{
    const RgbQuad a = GetPaletteColor(0), b = GetPaletteColor(1);
    auto is = [](RgbQuad c, uint8_t v) { return c.red == v && c.green == v && c.blue == v; };
    return (is(a, 0) && is(b, 255)) || (is(a, 255) && is(b, 0));
}

bool RasterPCX::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    const uint32_t w = GetWidth(), ht = GetHeight(), depth = GetBpp();
    if (w > 65535 || ht > 65535) {
        SetLastError("PCX sides are limited to 65535 pixels");
        return false;
    }
    // Readers take a one-bit picture for black and white whatever colours
    // the header gives: one in two other colours is written with 8 bits per
    // pixel and the 256-colour palette at the end, which they all show.
    const bool twoColours = depth == 1 && !IsPlainBlackAndWhite();
    const uint32_t written = twoColours ? 8 : depth;
    const bool bitPlanes = written < 8;
    const int planes = written == 24 ? (AlphaIsValid() ? 4 : 3) : written == 4 ? 4 : 1;
    uint32_t bytesPerLine = bitPlanes ? (w + 7) / 8 : w;
    bytesPerLine += bytesPerLine & 1;

    uint8_t h[kHeaderSize] = {};
    h[0] = 10;
    h[1] = 5;
    h[2] = 1;
    h[3] = bitPlanes ? 1 : 8;
    auto put16 = [&](int at, uint32_t v) {
        h[at] = static_cast<uint8_t>(v);
        h[at + 1] = static_cast<uint8_t>(v >> 8);
    };
    put16(8, w - 1);
    put16(10, ht - 1);
    put16(12, static_cast<uint32_t>(std::clamp(GetXDPI(), 0, 65535)));
    put16(14, static_cast<uint32_t>(std::clamp(GetYDPI(), 0, 65535)));
    // 1 bpp is written with the darker colour at 0, as readers that ignore
    // the header's colours show it black; the header keeps the two colours.
    const bool invert = written == 1 && Luminance(GetPaletteColor(0)) > Luminance(GetPaletteColor(1));
    for (int i = 0; written <= 4 && i < static_cast<int>(GetNumColors()); ++i) {
        const RgbQuad c = GetPaletteColor(static_cast<uint8_t>(invert ? i ^ 1 : i));
        h[16 + 3 * i] = c.red;
        h[17 + 3 * i] = c.green;
        h[18 + 3 * i] = c.blue;
    }
    h[65] = static_cast<uint8_t>(planes);
    put16(66, bytesPerLine);
    put16(68, 1);

    // The whole file is built first, then handed to the stream at once.
    ByteSink out;
    uint8_t* o = out.Room(kHeaderSize);
    if (!o) {
        SetLastError("Can't allocate memory");
        return false;
    }
    std::memcpy(o, h, kHeaderSize);
    out.Grow(o + kHeaderSize);
    std::vector<uint8_t> line(bytesPerLine);
    const uint8_t* alpha = AlphaIsValid() ? AlphaGetPointer() : nullptr;
    for (uint32_t row = 0; row < ht; ++row) {
        if (GetEscape()) {
            SetLastError("Cancelled");
            return false;
        }
        const uint32_t y = ht - 1 - row;
        const uint8_t* src = GetBits(y);
        for (int p = 0; p < planes; ++p) {
            // Each line's bytes, then its runs: at most two bytes out per byte in.
            const uint8_t* bytes = line.data();
            if (written == 24 && p == 3) {
                bytes = alpha + uint64_t{y} * w;
            } else if (written == 24) {
                for (uint32_t x = 0; x < w; ++x) line[x] = src[3 * x + 2 - p];
            } else if (depth == 8) {
                bytes = src;
            } else if (written == 8) {
                for (uint32_t x = 0; x < w; ++x) line[x] = (src[x >> 3] >> (7 - (x & 7))) & 1;
            } else if (depth == 1) {
                // One plane of the row's own bits, the darker colour at 0,
                // nothing past the last pixel.
                const uint32_t full = w / 8;
                const uint8_t flip = invert ? 0xFF : 0x00;
                for (uint32_t i = 0; i < full; ++i) line[i] = src[i] ^ flip;
                if (w % 8) line[full] = static_cast<uint8_t>((src[full] ^ flip) & (0xFF00 >> (w % 8)));
                std::fill(line.begin() + (w + 7) / 8, line.end(), 0);
            } else {
                std::fill(line.begin(), line.end(), 0);
                for (uint32_t x = 0; depth == 4 && x < w; ++x) {
                    const uint8_t index = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
                    if ((index >> p) & 1) line[x / 8] = static_cast<uint8_t>(line[x / 8] | 0x80 >> (x % 8));
                }
            }
            o = out.Room(2 * uint64_t{bytesPerLine} + 1);
            if (!o) {
                SetLastError("Can't allocate memory");
                return false;
            }
            if (bitPlanes) {
                o = PutRuns(o, bytes, bytesPerLine);
            } else {
                o = PutRuns(o, bytes, w);
                if (w & 1) *o++ = 0;
            }
            out.Grow(o);
        }
    }
    if (written == 8) {
        o = out.Room(1 + 3 * 256);
        if (!o) {
            SetLastError("Can't allocate memory");
            return false;
        }
        *o++ = kPaletteMarker;
        for (int i = 0; i < 256; ++i) {
            const RgbQuad c = i < static_cast<int>(GetNumColors()) ? GetPaletteColor(static_cast<uint8_t>(i)) : RgbQuad{};
            *o++ = c.red;
            *o++ = c.green;
            *o++ = c.blue;
        }
        out.Grow(o);
    }
    if (!stream->WriteExact(out.Data(), out.Size()) || stream->Error() > 0) {
        SetLastError("Error writing PCX file");
        return false;
    }
    return true;
}

} // namespace vex
