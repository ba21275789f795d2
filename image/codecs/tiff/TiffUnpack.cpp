/*
 * Turns decoded TIFF rows into 8-bit grey or blue-green-red rows, plus an optional alpha row.
 * Configure must run first: it reads a TiffPage once and records the plane list, each channel's
 * plane slot, stride and offset, and lookup tables when they apply. Row then picks one of three
 * paths. ByteRow copies straight 8-bit RGB, shuffled in blocks where SSSE3 is present. Table
 * lookups serve straight integer samples of up to 16 bits. GeneralRow turns every sample into a
 * fraction, which covers floats, wide integers, ink and premultiplied alpha. RawSample and
 * Fraction do the sample extraction these paths share.
 */
#include "image/codecs/tiff/TiffUnpack.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace vex {
namespace {

// The library hands whole-byte samples over in the machine's byte order and
// packed ones as a bit stream, first sample in the high bits.
uint64_t RawSample(const uint8_t* row, uint64_t index, uint32_t bits)
{
    // Whole-byte widths are read with memcpy, so unaligned samples load without an unaligned
    // access. Every other width falls through to the bit loop below.
    switch (bits) {
    case 8: return row[index];
    case 16: {
        uint16_t v;
        std::memcpy(&v, row + index * 2, 2);
        return v;
    }
    case 24: {
        const uint8_t* p = row + index * 3;
        // No native 24-bit type exists, so the three bytes are assembled in the machine's order,
        // as memcpy gives for the other widths.
        if constexpr (std::endian::native == std::endian::little) return p[0] | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
        else return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    case 32: {
        uint32_t v;
        std::memcpy(&v, row + index * 4, 4);
        return v;
    }
    case 64: {
        uint64_t v;
        std::memcpy(&v, row + index * 8, 8);
        return v;
    }
    default: break;
    }
    // A packed sample may cross bytes, so each pass takes at most what is left in the current
    // byte. Example with bits 12 and index 1: bit is 12, so the low 4 bits of byte 1 are taken
    // first, then all of byte 2, giving v = nibble << 8 | byte 2.
    uint64_t bit = index * bits, v = 0;
    for (uint32_t done = 0; done < bits;) {
        const uint32_t inByte = static_cast<uint32_t>(bit % 8);
        const uint32_t take = std::min(8 - inByte, bits - done);
        v = v << take | ((row[bit / 8] >> (8 - inByte - take)) & ((1u << take) - 1));
        bit += take;
        done += take;
    }
    return v;
}

double HalfToDouble(uint16_t h)
{
    // Example h = 0x3C00: exponent 15, mantissa 0, so ldexp(1024, -10) = 1.0. With exponent 0
    // there is no implicit leading bit, so the mantissa alone is scaled by 2^-24.
    const int exponent = (h >> 10) & 31, mantissa = h & 1023;
    double v;
    if (exponent == 0) v = std::ldexp(mantissa, -24);
    else if (exponent == 31) v = mantissa ? std::numeric_limits<double>::quiet_NaN() : HUGE_VAL;
    else v = std::ldexp(mantissa + 1024, exponent - 25);
    return (h & 0x8000) ? -v : v;
}

uint8_t ToByte(double fraction)
{
    // The negated test also catches NaN, which compares false with everything.
    if (!(fraction > 0)) return 0;
    // Examples: 0.5 becomes 128, and 0.999 becomes 255.7, which is clamped to 255 and then
    // truncated by the cast.
    return fraction >= 1 ? 255 : static_cast<uint8_t>(std::min(255.0, fraction * 256));
}

// Red, green and blue bytes `step` apart (RGB and RGBA pixels) to our blue,
// green, red. On little-endian machines a pixel is loaded as one word and
// turned with a byte swap, stored as a word the next pixel overwrites; the
// last pixel, where a word would reach past either row, goes byte by byte.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#define VEX_BYTE_SHUFFLE 1
using Bytes16 = uint8_t __attribute__((vector_size(16)));

// One byte shuffle moves a block of pixels: five RGB pixels (15 of 16
// bytes) or four RGBA pixels (12 colour bytes, the alpha bytes last). Each
// 16-byte store runs past the block into bytes the next block rewrites, so
// blocks stop where a load or store would leave either row.
__attribute__((target("ssse3"))) uint32_t ShuffleBlocks(const uint8_t* s, uint32_t width, uint8_t* d,
                                                         uint8_t* alpha, uint32_t step)
{
    const Bytes16 rgb = {2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15};
    const Bytes16 rgba = {2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, 3, 7, 11, 15};
    // Five RGB pixels fill 15 bytes of the 16; four RGBA pixels fill all 16.
    const uint32_t perBlock = step == 3 ? 5 : 4;
    uint32_t x = 0;
    // Example with RGB and width 7: 0 + 5 + 2 <= 7, so one block runs. At x = 5 the test fails,
    // and pixels 5 and 6 go through SwapPixels' own loop.
    for (; uint64_t{x} + perBlock + 2 <= width; x += perBlock, s += perBlock * step, d += perBlock * 3) {
        Bytes16 v;
        std::memcpy(&v, s, 16);
        const Bytes16 out = __builtin_shuffle(v, step == 3 ? rgb : rgba);
        std::memcpy(d, &out, 16);
        // With step 3, ByteRow always passes a null alpha, so only the RGBA shuffle reaches this
        // copy.
        if (alpha) std::memcpy(alpha + x, reinterpret_cast<const uint8_t*>(&out) + 12, 4);
    }
    return x;
}

bool HasByteShuffle()
{
    // The static local runs the CPU check once, on the first call.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}
#endif

// Red, green and blue bytes `step` apart (RGB and RGBA pixels) to our blue,
// green, red, and the fourth byte of RGBA to `alpha` when given. Blocks of
// pixels go through one byte shuffle where the processor has it; the rest,
// one pixel at a time.
void SwapPixels(const uint8_t* s, uint32_t width, uint32_t step, uint8_t* d, uint8_t* alpha)
{
    uint32_t x = 0;
#ifdef VEX_BYTE_SHUFFLE
    // x comes back as the count of pixels already done, and stays 0 without the shuffle.
    if (HasByteShuffle()) x = ShuffleBlocks(s, width, d, alpha, step);
#endif
    // Widening to 64 bits keeps x * step from wrapping.
    s += uint64_t{x} * step, d += uint64_t{x} * 3;
    for (; x < width; ++x, s += step, d += 3) {
        d[0] = s[2];
        d[1] = s[1];
        d[2] = s[0];
        if (alpha) alpha[x] = s[3];
    }
}

} // namespace

bool TiffUnpacker::Configure(const TiffPage& page)
{
    colours_ = page.ColourSamples();
    if (colours_ == 0 || !UnpackableSamples(page.bits, page.sampleFormat)) return false;
    // Every colour sample and the alpha index must fall within the page's samples per pixel. A
    // negative alphaSample means no alpha.
    if (page.samples < colours_ || page.alphaSample >= page.samples) return false;
    bits_ = page.bits;
    floating_ = page.sampleFormat == SAMPLEFORMAT_IEEEFP;
    signed_ = page.sampleFormat == SAMPLEFORMAT_INT;
    minIsWhite_ = page.photometric == PHOTOMETRIC_MINISWHITE;
    ink_ = page.photometric == PHOTOMETRIC_SEPARATED;
    // Reset so that a previous page's alpha settings never carry over.
    alpha_ = Channel{};
    alpha_.used = page.alphaSample >= 0;
    associated_ = alpha_.used && page.associated;

    planes_.clear();
    const auto place = [&](Channel& c, uint16_t sample) {
        c.used = true;
        if (page.Contiguous()) {
            c.slot = 0, c.stride = page.samples, c.offset = sample;
        } else {
            // Only the planes in use are read.
            c.slot = static_cast<uint16_t>(planes_.size()), c.stride = 1, c.offset = 0;
            planes_.push_back(sample);
        }
    };
    // Contiguous pages keep every sample in plane 0, so slot 0 exists before place runs. Separate
    // planes list only the used samples: RGB with alpha at sample 3 gives {0, 1, 2, 3}, each with
    // stride 1 and offset 0.
    if (page.Contiguous()) planes_.push_back(0);
    for (uint16_t i = 0; i < colours_; ++i) place(colour_[i], i);
    if (alpha_.used) place(alpha_, static_cast<uint16_t>(page.alphaSample));
    // Example: contiguous 8-bit RGBA takes 4 * 8 = 32 bits; separate planes take bits_.
    pixelBits_ = page.Contiguous() ? uint32_t{page.samples} * bits_ : bits_;

    colourTable_.clear();
    alphaTable_.clear();
    // Tables apply only when each output byte depends on its own sample alone. Ink and
    // premultiplied alpha mix channels, while floats and wider integers go through Fraction.
    if (!floating_ && bits_ <= 16 && !ink_ && !associated_) {
        // At 16 bits this is 65536 entries.
        const uint32_t n = 1u << bits_;
        colourTable_.resize(n);
        if (alpha_.used) alphaTable_.resize(n);
        for (uint32_t v = 0; v < n; ++v) {
            // The top-bit flip turns two's complement into a count from the lowest value. At 8
            // bits, 0x80 (-128) becomes level 0 and 0x7F (127) becomes 255.
            const uint32_t level = signed_ ? v ^ (1u << (bits_ - 1)) : v;
            const double f = static_cast<double>(level) / (n - 1);
            colourTable_[v] = ToByte(minIsWhite_ ? 1 - f : f);
            // Alpha is never inverted by min-is-white.
            if (alpha_.used) alphaTable_[v] = ToByte(f);
        }
    }
    const auto identity = [](const std::vector<uint8_t>& t) {
        for (size_t v = 0; v < t.size(); ++v)
            if (t[v] != v) return false;
        return true;
    };
    // For unsigned straight 8-bit samples the table maps v to floor(v * 256 / 255), which is v
    // below 255 and 255 at 255, so it is the identity. Signed or min-is-white samples break it and
    // keep the table path.
    bytesAsHeld_ = bits_ == 8 && colours_ == 3 && !colourTable_.empty() && identity(colourTable_) &&
                   (!alpha_.used || identity(alphaTable_));
    return true;
}

double TiffUnpacker::Fraction(const uint8_t* row, uint64_t index) const
{
    if (floating_) {
        double f;
        if (bits_ == 16) {
            f = HalfToDouble(static_cast<uint16_t>(RawSample(row, index, 16)));
        } else if (bits_ == 32) {
            float v;
            std::memcpy(&v, row + index * 4, 4);
            f = v;
        } else {
            std::memcpy(&f, row + index * 8, 8);
        }
        if (!(f > 0)) return 0; // NaN too
        return std::min(f, 1.0);
    }
    uint64_t v = RawSample(row, index, bits_);
    // This is the same flip as the tables use. Example: a 12-bit raw 4095 gives 4095 / 4095 = 1.0.
    if (signed_) v ^= uint64_t{1} << (bits_ - 1);
    return static_cast<double>(v) / static_cast<double>((uint64_t{1} << bits_) - 1);
}

uint8_t TiffUnpacker::TableByte(const std::vector<uint8_t>& table, const uint8_t* const* rows, const Channel& c,
                                uint32_t x) const
{
    // The table has 1 << bits_ entries, so every raw value of that width indexes inside it.
    return table[RawSample(rows[c.slot], uint64_t{x} * c.stride + c.offset, bits_)];
}

void TiffUnpacker::ByteRow(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const
{
    const Channel &r = colour_[0], &g = colour_[1], &b = colour_[2];
    // This holds for red, green and blue side by side in one contiguous plane. Separate planes
    // fail it and take the strided loop.
    const bool interleaved = r.slot == g.slot && g.slot == b.slot && r.stride == g.stride && g.stride == b.stride &&
                             r.offset + 1 == g.offset && g.offset + 1 == b.offset;
    const bool alphaAfter = alpha && alpha_.used && alpha_.slot == r.slot && alpha_.stride == r.stride &&
                            alpha_.offset == r.offset + 3;
    // RGBA with alpha directly after blue: colour and alpha come out of one pass.
    if (interleaved && r.stride == 4 && alphaAfter) {
        SwapPixels(rows[r.slot] + r.offset, width, 4, out, alpha);
        return;
    }
    // A stride of 4 lands here when alpha is elsewhere or not asked for; the alpha loop below then
    // fills it.
    if (interleaved && (r.stride == 3 || r.stride == 4)) {
        SwapPixels(rows[r.slot] + r.offset, width, r.stride, out, nullptr);
    } else {
        // This covers wider strides (such as 5 samples per pixel) and separate planes, each read
        // through its own pointer and stride.
        const uint8_t *sr = rows[r.slot] + r.offset, *sg = rows[g.slot] + g.offset, *sb = rows[b.slot] + b.offset;
        for (uint32_t x = 0; x < width; ++x, out += 3) {
            out[0] = sb[uint64_t{x} * b.stride];
            out[1] = sg[uint64_t{x} * g.stride];
            out[2] = sr[uint64_t{x} * r.stride];
        }
    }
    if (alpha && alpha_.used) {
        const uint8_t* sa = rows[alpha_.slot] + alpha_.offset;
        for (uint32_t x = 0; x < width; ++x) alpha[x] = sa[uint64_t{x} * alpha_.stride];
    }
}

void TiffUnpacker::Row(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const
{
    // bytesAsHeld_ is set only when the colour table is non-empty, so this test has to come before
    // the table test.
    if (bytesAsHeld_) {
        ByteRow(rows, width, out, alpha);
        return;
    }
    if (colourTable_.empty()) {
        GeneralRow(rows, width, out, alpha);
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        if (colours_ == 1) {
            out[x] = TableByte(colourTable_, rows, colour_[0], x);
        } else {
            uint8_t* d = out + uint64_t{x} * 3;
            // Output order is blue, green, red.
            d[0] = TableByte(colourTable_, rows, colour_[2], x);
            d[1] = TableByte(colourTable_, rows, colour_[1], x);
            d[2] = TableByte(colourTable_, rows, colour_[0], x);
        }
        if (alpha && alpha_.used) alpha[x] = TableByte(alphaTable_, rows, alpha_, x);
    }
}

void TiffUnpacker::GeneralRow(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const
{
    const auto sample = [&](const Channel& c, uint32_t x) {
        return Fraction(rows[c.slot], uint64_t{x} * c.stride + c.offset);
    };
    for (uint32_t x = 0; x < width; ++x) {
        // Zeroed so that unused slots read as 0.
        double c[4] = {};
        for (uint16_t i = 0; i < colours_; ++i) c[i] = sample(colour_[i], x);
        const double a = alpha_.used ? sample(alpha_, x) : 1.0;
        // Premultiplied colour is divided by alpha. Example: a = 0.5 and c = 0.25 give 0.5. Zero
        // alpha gives black.
        if (associated_)
            for (uint16_t i = 0; i < colours_; ++i) c[i] = a > 0 ? std::min(1.0, c[i] / a) : 0.0;
        // Only the first channel is inverted, which is the grey sample.
        if (minIsWhite_) c[0] = 1 - c[0];
        if (ink_) {
            // The fourth sample is the black ink. Example: C = M = Y = 0 and K = 0.5 make each
            // colour 0.5.
            const double k = 1 - c[3];
            c[0] = (1 - c[0]) * k, c[1] = (1 - c[1]) * k, c[2] = (1 - c[2]) * k;
        }
        if (colours_ == 1) {
            out[x] = ToByte(c[0]);
        } else {
            uint8_t* d = out + uint64_t{x} * 3;
            d[0] = ToByte(c[2]), d[1] = ToByte(c[1]), d[2] = ToByte(c[0]);
        }
        if (alpha && alpha_.used) alpha[x] = ToByte(a);
    }
}

} // namespace vex
