#include "image/codecs/gif/GifLzw.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "image/BufferedReader.h"

namespace vex {
namespace {

constexpr int kMaxCodes = 4096;

uint64_t LoadLe64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap64(v);
    return v;
}

// Codes read least significant bit first from the data sub-blocks, which
// are gathered a few at a time into one run of bytes.
class CodeReader {
public:
    CodeReader(BufferedReader& in, const volatile int* escape) : in_(in), escape_(escape) {}

    // The next code, or -1 at the terminator (ended), at the end of the
    // stream (truncated) or when cancelled.
    int Next(int width)
    {
        if (bits_ < width) {
            if (end_ - p_ >= 8) {
                // Whole bytes up to 56 bits; the bits past the count are the
                // stream's next ones, so loading them again changes nothing.
                acc_ |= LoadLe64(p_) << bits_;
                p_ += (63 - bits_) >> 3;
                bits_ |= 56;
            } else if (!RefillSlowly(width)) {
                return -1;
            }
        }
        const int code = static_cast<int>(acc_ & ((1u << width) - 1));
        acc_ >>= width;
        bits_ -= width;
        return code;
    }

    // Skips what is left of the data up to the terminator.
    bool Finish()
    {
        if (source_ == Source::Ended) return true;
        if (source_ == Source::Truncated) return false;
        return GifSkipSubBlocks(in_);
    }

    bool Truncated() const { return truncated_; }
    bool Cancelled() const { return cancelled_; }

private:
    enum class Source { More, Ended, Truncated };

    bool RefillSlowly(int width)
    {
        while (bits_ < width) {
            if (p_ == end_ && !Gather()) return false;
            acc_ |= uint64_t{*p_++} << bits_;
            bits_ += 8;
        }
        return true;
    }

    // The next sub-blocks into the chunk; false when there are none.
    bool Gather()
    {
        size_t n = 0;
        if (escape_ && *escape_) {
            cancelled_ = true;
            return false;
        }
        while (source_ == Source::More && n + 255 <= kChunk) {
            const int length = in_.GetC();
            if (length <= 0) {
                source_ = length < 0 ? Source::Truncated : Source::Ended;
                break;
            }
            const size_t got = in_.Read(chunk_.data() + n, static_cast<size_t>(length));
            n += got;
            if (got < static_cast<size_t>(length)) source_ = Source::Truncated;
        }
        p_ = chunk_.data();
        end_ = p_ + n;
        // Only a code that needs bytes past the end makes the data truncated.
        if (n == 0) truncated_ = source_ == Source::Truncated;
        return n > 0;
    }

    static constexpr size_t kChunk = 16 * 1024;
    BufferedReader& in_;
    const volatile int* escape_;
    std::array<uint8_t, kChunk> chunk_;
    const uint8_t* p_ = nullptr;
    const uint8_t* end_ = nullptr;
    uint64_t acc_ = 0;
    int bits_ = 0;
    Source source_ = Source::More;
    bool truncated_ = false;
    bool cancelled_ = false;
};

// Copies a string the output already holds to its end. Where room allows,
// 16 bytes at a time: the bytes past the string are written over later.
inline void CopyString(uint8_t* out, size_t to, size_t from, size_t length, size_t size)
{
    uint8_t* dst = out + to;
    const uint8_t* src = out + from;
    if (size - to >= length + 16) {
        for (size_t i = 0; i < length; i += 16) {
            uint8_t block[16];
            std::memcpy(block, src + i, 16);
            std::memcpy(dst + i, block, 16);
        }
        return;
    }
    length = std::min(length, size - to);
    for (size_t i = 0; i < length; ++i) dst[i] = src[i];
}

} // namespace

bool GifSkipSubBlocks(BufferedReader& in)
{
    for (;;) {
        const int length = in.GetC();
        if (length < 0) return false;
        if (length == 0) return true;
        const int64_t here = in.Tell();
        const int64_t size = in.Size();
        if (here < 0 || size < 0 || size - here < length) return false;
        if (!in.Seek(length, 1)) return false;
    }
}

namespace {

// Every string a code stands for was written to the output when it was
// first seen, just before the string that completed it: a code is kept as
// where its string starts in the output and how long it is, and decoding it
// is a copy. A new code is the previous code's string and one more byte, so
// it starts where that string started.
//
// Without kStore only the lengths of the strings are followed: the same
// codes, the same checks and the same status, with nothing written.
template <bool kStore>
GifLzwStatus DecodeCodes(BufferedReader& in, uint8_t* out, size_t size, const volatile int* escape)
{
    const int codeSize = in.GetC();
    if (codeSize < 0) return GifLzwStatus::Truncated;
    if (codeSize < 2 || codeSize > 9) return GifLzwStatus::BadCodeSize;

    std::array<size_t, kMaxCodes> starts;
    std::array<uint32_t, kMaxCodes> lengths;
    const int clear = 1 << codeSize, end = clear + 1;
    int width = codeSize + 1, limit = 1 << width, next = clear + 2;
    int previous = -1; // -1: just cleared (also at the start)
    size_t previousStart = 0;
    uint32_t previousLength = 0;
    size_t filled = 0;
    CodeReader reader(in, escape);
    GifLzwStatus status = GifLzwStatus::Ok;

    while (filled < size) {
        const int code = reader.Next(width);
        if (code < 0) break;
        if (code == clear) {
            width = codeSize + 1;
            limit = 1 << width;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (code == end) break;
        if (previous < 0) {
            const int literal = code < next ? code : 0;
            if (literal >= clear) {
                status = GifLzwStatus::BadCode;
                break;
            }
            if constexpr (kStore) out[filled] = static_cast<uint8_t>(literal);
            previousStart = filled++;
            previousLength = 1;
            previous = literal;
            continue;
        }
        // A code past the next free one has no meaning; the frame stops here.
        if (code > next) {
            status = GifLzwStatus::BadCode;
            break;
        }
        uint32_t length;
        if (code < clear) {
            length = 1;
            if constexpr (kStore) out[filled] = static_cast<uint8_t>(code);
        } else if (code < next) {
            length = lengths[code];
            if constexpr (kStore) CopyString(out, filled, starts[code], length, size);
        } else {
            // The code being defined: the previous string and its own first byte.
            length = previousLength + 1;
            if constexpr (kStore) {
                CopyString(out, filled, previousStart, previousLength, size);
                if (filled + previousLength < size) out[filled + previousLength] = out[previousStart];
            }
        }
        if (next < kMaxCodes) {
            starts[next] = previousStart;
            lengths[next] = previousLength + 1;
            ++next;
            if (next >= limit && width < 12) {
                ++width;
                limit <<= 1;
            }
        }
        previousStart = filled;
        previousLength = length;
        filled += std::min<size_t>(length, size - filled);
        previous = code;
    }
    if (reader.Cancelled()) return GifLzwStatus::Cancelled;
    if (status != GifLzwStatus::Ok) return status;
    if (reader.Truncated()) return GifLzwStatus::Truncated;
    // Pixels the code stream never gave are not made up; this also keeps the
    // work of a frame proportional to its data.
    if (filled < size) return GifLzwStatus::Short;
    // Whatever follows the last pixel is skipped; a file cut there is still whole.
    reader.Finish();
    return GifLzwStatus::Ok;
}

} // namespace

GifLzwStatus GifLzwDecode(BufferedReader& in, uint8_t* out, size_t size, const volatile int* escape)
{
    return DecodeCodes<true>(in, out, size, escape);
}

GifLzwStatus GifLzwMeasure(BufferedReader& in, size_t size, const volatile int* escape)
{
    return DecodeCodes<false>(in, nullptr, size, escape);
}

} // namespace vex
