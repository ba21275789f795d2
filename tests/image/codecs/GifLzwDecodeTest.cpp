// The GIF code stream decoder against a plain one written here from the
// format's rules (a table of prefix and last byte per code, each string
// walked back to its root), over code streams our encoders write and over
// noise: the same pixels, the same verdict and the stream left at the same
// place, for every code size, string length, clear code, full table and
// damage.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/BufferedReader.h"
#include "image/codecs/gif/GifLzw.h"
#include "image/MemoryStream.h"

namespace vex {
namespace {

struct Lcg {
    uint32_t s;
    uint32_t Next()
    {
        s = s * 1664525u + 1013904223u;
        return s >> 8;
    }
};

struct Decoded {
    GifLzwStatus status;
    std::vector<uint8_t> pixels;
    int64_t endsAt; // where the stream is left (Ok only)
};

// The plain decoder: one byte of the data at a time.
Decoded Plain(const std::vector<uint8_t>& file, size_t size)
{
    Decoded d{GifLzwStatus::Ok, std::vector<uint8_t>(size, 0), -1};
    size_t at = 0;
    auto get = [&]() { return at < file.size() ? int{file[at++]} : -1; };
    const int codeSize = get();
    if (codeSize < 0) return {GifLzwStatus::Truncated, {}, -1};
    if (codeSize < 2 || codeSize > 9) return {GifLzwStatus::BadCodeSize, {}, -1};
    int left = 0;
    bool ended = false, truncated = false;
    uint32_t acc = 0;
    int bits = 0;
    auto code = [&](int width) {
        while (bits < width) {
            if (left == 0) {
                const int length = get();
                if (length <= 0) {
                    (length < 0 ? truncated : ended) = true;
                    return -1;
                }
                left = length;
            }
            const int byte = get();
            if (byte < 0) {
                truncated = true;
                return -1;
            }
            --left;
            acc |= static_cast<uint32_t>(byte) << bits;
            bits += 8;
        }
        const int c = static_cast<int>(acc & ((1u << width) - 1));
        acc >>= width;
        bits -= width;
        return c;
    };
    std::vector<int> prefix(4096, 0);
    std::vector<uint8_t> last(4096, 0);
    const int clear = 1 << codeSize;
    int width = codeSize + 1, next = clear + 2, previous = -1;
    uint8_t first = 0;
    size_t filled = 0;
    while (filled < size) {
        const int c = code(width);
        if (c < 0 || c == clear + 1) break;
        if (c == clear) {
            width = codeSize + 1;
            next = clear + 2;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            // The first code after a clear: a code not yet defined reads as 0.
            const int literal = c < next ? c : 0;
            if (literal >= clear) return {GifLzwStatus::BadCode, {}, -1};
            d.pixels[filled++] = static_cast<uint8_t>(literal);
            first = static_cast<uint8_t>(literal);
            previous = literal;
            continue;
        }
        if (c > next) return {GifLzwStatus::BadCode, {}, -1};
        std::vector<uint8_t> string;
        int walk = c;
        if (c == next) {
            string.push_back(first);
            walk = previous;
        }
        while (walk >= clear) {
            string.push_back(last[walk]);
            walk = prefix[walk];
        }
        string.push_back(static_cast<uint8_t>(walk));
        first = static_cast<uint8_t>(walk);
        for (auto it = string.rbegin(); it != string.rend() && filled < size; ++it) d.pixels[filled++] = *it;
        if (next < 4096) {
            prefix[next] = previous;
            last[next] = first;
            if (++next >= (1 << width) && width < 12) ++width;
        }
        previous = c;
    }
    if (truncated) return {GifLzwStatus::Truncated, {}, -1};
    if (filled < size) return {GifLzwStatus::Short, {}, -1};
    // The rest of the data is skipped up to its terminator; a sub-block
    // longer than what is left of the file stops the skip after its length.
    if (!ended) {
        at += static_cast<size_t>(left);
        for (int length = get(); length > 0 && at <= file.size(); length = get()) {
            if (file.size() - at < static_cast<size_t>(length)) break;
            at += static_cast<size_t>(length);
        }
    }
    d.endsAt = static_cast<int64_t>(std::min(at, file.size()));
    return d;
}

Decoded Ours(const std::vector<uint8_t>& file, size_t size)
{
    MemoryStream stream(file.data(), file.size());
    Decoded d{GifLzwStatus::Ok, std::vector<uint8_t>(size, 0), -1};
    {
        BufferedReader in(&stream, 64);
        d.status = GifLzwDecode(in, d.pixels.data(), size);
    }
    if (d.status != GifLzwStatus::Ok) return {d.status, {}, -1};
    d.endsAt = std::min(stream.Tell(), stream.Size());
    return d;
}

// Data sub-blocks of the given lengths around a code stream.
std::vector<uint8_t> SubBlocks(int codeSize, const std::vector<uint8_t>& codes, Lcg& rng, bool terminator)
{
    std::vector<uint8_t> out{static_cast<uint8_t>(codeSize)};
    for (size_t at = 0; at < codes.size();) {
        const size_t n = std::min<size_t>(1 + rng.Next() % 255, codes.size() - at);
        out.push_back(static_cast<uint8_t>(n));
        out.insert(out.end(), codes.begin() + static_cast<std::ptrdiff_t>(at), codes.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    if (terminator) out.push_back(0);
    return out;
}

void ExpectSame(const std::vector<uint8_t>& file, size_t size, const std::string& what)
{
    const Decoded want = Plain(file, size), have = Ours(file, size);
    EXPECT_EQ(static_cast<int>(have.status), static_cast<int>(want.status)) << what;
    EXPECT_TRUE(have.pixels == want.pixels) << what;
    EXPECT_EQ(have.endsAt, want.endsAt) << "have the stream left at " << have.endsAt << ", want " << want.endsAt << ": " << what;
    // Measuring, which stores nothing, gives the verdict decoding gives.
    MemoryStream stream(file.data(), file.size());
    BufferedReader in(&stream, 64);
    EXPECT_EQ(static_cast<int>(GifLzwMeasure(in, size)), static_cast<int>(want.status)) << "measured: " << what;
}

TEST(GifLzwDecode, MatchesThePlainDecoderOnWrittenStreams)
{
    const struct {
        int codeSize;
        size_t pixels;
        int runs; // 0: noise; n: runs of up to n equal pixels
    } shapes[] = {{2, 1, 0},     {2, 7, 3},       {2, 5000, 0},   {3, 999, 40},  {4, 4096, 0},
                  {5, 20000, 8}, {7, 100000, 0},  {8, 1, 0},      {8, 300, 0},   {8, 70000, 0},
                  {8, 70000, 200}, {8, 250000, 5}, {6, 40000, 1000}};
    Lcg rng{3};
    for (const auto& s : shapes) {
        std::vector<uint8_t> pixels(s.pixels);
        for (size_t i = 0; i < pixels.size();) {
            const uint8_t v = static_cast<uint8_t>(rng.Next() % (1u << s.codeSize));
            for (size_t run = s.runs ? 1 + rng.Next() % s.runs : 1; run > 0 && i < pixels.size(); --run) pixels[i++] = v;
        }
        for (GifCodeMode mode : {GifCodeMode::Lzw, GifCodeMode::Plain, GifCodeMode::RunLength}) {
            const std::vector<uint8_t> codes = GifLzwEncode(pixels, s.codeSize, mode);
            const std::string what = "code size " + std::to_string(s.codeSize) + ", " + std::to_string(s.pixels) +
                                     " pixels, mode " + std::to_string(static_cast<int>(mode));
            // The encoded length already has its sub-blocks; they are laid out anew at random lengths.
            std::vector<uint8_t> payload;
            for (size_t at = 0; at < codes.size();) {
                const size_t n = codes[at];
                payload.insert(payload.end(), codes.begin() + static_cast<std::ptrdiff_t>(at + 1),
                               codes.begin() + static_cast<std::ptrdiff_t>(at + 1 + n));
                at += 1 + n;
            }
            const std::vector<uint8_t> file = SubBlocks(s.codeSize, payload, rng, true);
            ExpectSame(file, pixels.size(), what);
            const Decoded whole = Ours(file, pixels.size());
            EXPECT_TRUE(whole.pixels == pixels) << what;
            // Fewer pixels asked for than written, more, a stream cut short and data after the terminator.
            ExpectSame(file, pixels.size() / 2, what + ", half read");
            ExpectSame(file, pixels.size() + 1, what + ", one more asked");
            ExpectSame(std::vector<uint8_t>(file.begin(), file.end() - 1 - static_cast<std::ptrdiff_t>(file.size() / 3)),
                       pixels.size(), what + ", cut");
            std::vector<uint8_t> trailing = file;
            trailing.insert(trailing.end(), {0x21, 0xF9, 4});
            ExpectSame(trailing, pixels.size(), what + ", data after");
        }
    }
}

// Codes as a decoder keeps count of them, mostly defined ones (the next
// free one too), with clear codes (clears in 10000; none lets the table
// fill), end codes and codes past the table between.
std::vector<uint8_t> RandomCodes(int codeSize, size_t count, uint32_t clears, Lcg& rng)
{
    std::vector<uint8_t> out;
    uint32_t acc = 0;
    int bits = 0;
    const int clear = 1 << codeSize;
    int width = codeSize + 1, next = clear + 2;
    bool fresh = true;
    for (size_t k = 0; k < count; ++k) {
        const uint32_t r = rng.Next() % 10000;
        int code;
        if (r < clears) code = clear;
        else if (r >= 9000 && r < 9003) code = clear + 1;
        else if (r >= 9003 && r < 9004) code = std::min(next + 1 + static_cast<int>(rng.Next() % 5), (1 << width) - 1);
        else if (r >= 8000) code = next;
        else {
            // A defined code: a literal or one of the table, never clear or end.
            code = static_cast<int>(rng.Next() % static_cast<uint32_t>(std::min(next, 1 << width) - 2));
            if (code >= clear) code += 2;
        }
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, acc >>= 8) out.push_back(static_cast<uint8_t>(acc));
        if (code == clear) {
            width = codeSize + 1;
            next = clear + 2;
            fresh = true;
        } else if (fresh) {
            fresh = false;
        } else if (next < 4096 && ++next >= (1 << width) && width < 12) {
            ++width;
        }
    }
    if (bits > 0) out.push_back(static_cast<uint8_t>(acc));
    return out;
}

TEST(GifLzwDecode, MatchesThePlainDecoderOnNoise)
{
    Lcg rng{11};
    for (int trial = 0; trial < 2000; ++trial) {
        const int codeSize = 2 + static_cast<int>(rng.Next() % 8);
        std::vector<uint8_t> codes;
        if (trial % 4 == 0) {
            codes.resize(rng.Next() % 3000);
            for (uint8_t& b : codes) b = static_cast<uint8_t>(rng.Next());
        } else {
            codes = RandomCodes(codeSize, rng.Next() % 9000, trial % 2 ? 60 : 0, rng);
        }
        const std::vector<uint8_t> file = SubBlocks(codeSize, codes, rng, trial % 3 != 0);
        const size_t size = 1 + rng.Next() % (rng.Next() % 2 ? codes.size() + 1 : 40000);
        ExpectSame(file, size, "trial " + std::to_string(trial));
    }
    // Code sizes out of range and streams with no data.
    for (int codeSize : {0, 1, 10, 255}) ExpectSame({static_cast<uint8_t>(codeSize), 1, 0, 0}, 4, "bad code size");
    ExpectSame({}, 4, "empty");
    ExpectSame({8}, 4, "no sub-blocks");
    ExpectSame({8, 0}, 4, "only the terminator");
}

// The densest stream there is: one pixel, then each code the one being
// defined (every string one longer than the last) until the table is full,
// then the longest string again and again. The most pixels a stream can
// give stays at or above what it gives, and not far above.
TEST(GifLzwDecode, TheMostPixelsOfTheDensestStreamAreBounded)
{
    const int codeSize = 2, clear = 1 << codeSize;
    std::vector<uint8_t> codes;
    uint32_t acc = 0;
    int bits = 0, width = codeSize + 1, next = clear + 2;
    auto put = [&](int code) {
        acc |= static_cast<uint32_t>(code) << bits;
        bits += width;
        for (; bits >= 8; bits -= 8, acc >>= 8) codes.push_back(static_cast<uint8_t>(acc));
    };
    put(0);
    uint64_t pixels = 1, length = 1;
    for (int k = 0; k < 20000; ++k) {
        if (next < 4096) {
            put(next);
            ++length;
            if (++next >= (1 << width) && width < 12) ++width;
        } else {
            put(4095);
        }
        pixels += length;
    }
    if (bits > 0) codes.push_back(static_cast<uint8_t>(acc));
    Lcg rng{5};
    const std::vector<uint8_t> file = SubBlocks(codeSize, codes, rng, true);
    ExpectSame(file, pixels, "densest stream");
    EXPECT_LE(pixels, GifMostPixels(file.size()));
    EXPECT_GE(pixels, GifMostPixels(file.size()) / 5 * 4) << "the bound is within a fifth of the densest stream";
}

} // namespace
} // namespace vex
