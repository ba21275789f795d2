// The three code streams of the GIF writer: every pixel as a literal code,
// the classic hashed LZW compressor, and the run-length compressor that
// builds runs of one pixel in the decoder's table.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "image/codecs/gif/GifLzw.h"

namespace vex {
namespace {

constexpr int kMaxCode = 4096;

// Packs codes least significant bit first into length-prefixed sub-blocks.
class CodeWriter {
public:
    CodeWriter(std::vector<uint8_t>& out, size_t packetSize) : out_(out), packetSize_(packetSize) {}

    void Put(int code, int width)
    {
        acc_ |= static_cast<uint64_t>(code) << bits_;
        bits_ += width;
        if (bits_ < 32) return;
        // Four whole bytes at once while they fit the packet.
        if (count_ + 4 < packetSize_) {
            for (int i = 0; i < 4; ++i) packet_[count_ + i] = static_cast<uint8_t>(acc_ >> (8 * i));
            count_ += 4;
        } else {
            for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(acc_ >> (8 * i)));
        }
        acc_ >>= 32;
        bits_ -= 32;
    }

    void Finish()
    {
        for (; bits_ > 0; bits_ -= 8, acc_ >>= 8) Byte(static_cast<uint8_t>(acc_));
        acc_ = 0;
        bits_ = 0;
        Emit();
    }

private:
    void Byte(uint8_t b)
    {
        packet_[count_++] = b;
        if (count_ == packetSize_) Emit();
    }
    void Emit()
    {
        if (count_ == 0) return;
        const size_t at = out_.size();
        out_.resize(at + 1 + count_);
        out_[at] = static_cast<uint8_t>(count_);
        std::memcpy(out_.data() + at + 1, packet_, count_);
        count_ = 0;
    }

    std::vector<uint8_t>& out_;
    size_t packetSize_;
    uint8_t packet_[256] = {};
    size_t count_ = 0;
    uint64_t acc_ = 0;
    int bits_ = 0;
};

// Width bookkeeping shared by the plain and LZW modes. The width grows when
// the next free code has passed the limit, checked before the code count
// moves on, which is when the decoder grows it too.
struct Widths {
    int minCodeSize;
    int width;
    int limit;
    explicit Widths(int m) : minCodeSize(m), width(m + 1), limit((1 << (m + 1)) - 1) {}
    void Reset()
    {
        width = minCodeSize + 1;
        limit = (1 << width) - 1;
    }
    void Check(int nextFree)
    {
        if (nextFree > limit) {
            ++width;
            limit = width == 12 ? kMaxCode : (1 << width) - 1;
        }
    }
};

void EncodePlain(const uint8_t* pixels, size_t n, int m, CodeWriter& out)
{
    const int clear = 1 << m, end = clear + 1;
    Widths w(m);
    int next = clear + 2;
    out.Put(clear, w.width);
    for (size_t i = 0; i < n; ++i) {
        out.Put(pixels[i], w.width);
        w.Check(next);
        if (next > kMaxCode - 1) {
            out.Put(clear, w.width);
            w.Reset();
            next = clear + 2;
        } else {
            ++next;
        }
    }
    out.Put(end, w.width);
}

// The LZW compressor. Its string table is an open-addressed hash: each slot
// holds a (pixel, prefix) key above its code in one word, so a probe is one
// load; zero is empty, as no code of a string is below 6. The loop over the
// pixels keeps only the table and the string so far in registers; a miss,
// once per code written, goes out of line.
class LzwEncoder {
public:
    LzwEncoder(int m, CodeWriter& out) : out_(out), widths_(m), clear_(1 << m), next_(clear_ + 2), slots_(kSlots, 0) {}

    void Encode(const uint8_t* p, size_t n)
    {
        out_.Put(clear_, widths_.width);
        if (n == 0) {
            out_.Put(clear_ + 1, widths_.width);
            return;
        }
        uint32_t* const slots = slots_.data();
        uint32_t prefix = p[0];
        const uint8_t* end = p + n;
        for (const uint8_t* q = p + 1; q < end; ++q) {
            const uint32_t c = *q;
            const uint32_t key = c << 12 | prefix;
            uint32_t slot = (key * 2654435761u) >> (32 - kBits);
            uint32_t s;
            while ((s = slots[slot]) != 0 && s >> 12 != key) slot = (slot + 1) & (kSlots - 1);
            if (s != 0) {
                prefix = s & 0xFFF;
                continue;
            }
            Miss(prefix, key, slot);
            prefix = c;
        }
        out_.Put(static_cast<int>(prefix), widths_.width);
        widths_.Check(next_);
        out_.Put(clear_ + 1, widths_.width);
    }

private:
    // About eight times the most strings a table holds: fewer collisions pay
    // for more than the wider wipe at each clear.
    static constexpr int kBits = 15;
    static constexpr uint32_t kSlots = 1u << kBits;

    // The string so far is written; the longer one enters the table, or
    // the full table starts over.
    [[gnu::noinline]] void Miss(uint32_t prefix, uint32_t key, uint32_t slot)
    {
        out_.Put(static_cast<int>(prefix), widths_.width);
        widths_.Check(next_);
        if (next_ < kMaxCode) {
            slots_[slot] = key << 12 | static_cast<uint32_t>(next_++);
        } else {
            std::fill(slots_.begin(), slots_.end(), 0u);
            out_.Put(clear_, widths_.width);
            widths_.Reset();
            next_ = clear_ + 2;
        }
    }

    CodeWriter& out_;
    Widths widths_;
    int clear_;
    int next_;
    std::vector<uint32_t> slots_;
};

// The run-length compressor: after a clear the decoder's table can be made
// to hold runs of one pixel of length 2, 3, ... at base, base + 1, ...
class RunLengthEncoder {
public:
    RunLengthEncoder(int m, CodeWriter& out)
        : out_(out), m_(m), clear_(1 << m), base_(clear_ + 2), bumpInit_(clear_ - 1),
          clearInit_(m + 1 <= 3 ? 9 : clear_ - 2), maxCodes_(4093 - clear_)
    {
    }

    void Encode(const uint8_t* pixels, size_t n)
    {
        Reset();
        out_.Put(clear_, width_);
        size_t i = 0;
        while (i < n) {
            size_t j = i + 1;
            while (j < n && pixels[j] == pixels[i]) ++j;
            FlushRun(pixels[i], static_cast<int64_t>(j - i));
            i = j;
        }
        out_.Put(clear_ + 1, width_);
    }

private:
    void Reset()
    {
        width_ = m_ + 1;
        bump_ = bumpInit_;
        clearLimit_ = clearInit_;
        emitted_ = 0;
        tableMax_ = 0;
        justCleared_ = true;
    }

    void WriteClear()
    {
        out_.Put(clear_, width_);
        Reset();
    }

    void Emit(int code)
    {
        justCleared_ = false;
        out_.Put(code, width_);
        ++emitted_;
        if (emitted_ >= bump_) {
            ++width_;
            bump_ += 1 << (width_ - 1);
        }
        if (emitted_ >= clearLimit_) WriteClear();
    }

    // Codes needed to send n pixels as runs of growing length.
    int64_t Triangle(int64_t n) const
    {
        const int64_t q = maxCodes_;
        const int64_t full = q * (q + 1) / 2;
        int64_t cost = 0;
        while (n >= full) {
            cost += q;
            n -= full;
        }
        if (n > 0) {
            int64_t j = static_cast<int64_t>(std::sqrt(static_cast<double>(2 * n)));
            while (j > 0 && (j - 1) * j >= 2 * n) --j;
            while (j * (j + 1) < 2 * n) ++j;
            cost += j;
        }
        return cost;
    }

    void RestoreLimit()
    {
        clearLimit_ = clearInit_;
        if (emitted_ >= clearLimit_) WriteClear();
    }

    void FlushFromClear(int pixel, int64_t n)
    {
        clearLimit_ = maxCodes_;
        tablePixel_ = pixel;
        int64_t j = 1;
        while (n > 0) {
            if (j == 1) {
                tableMax_ = 1;
                Emit(pixel);
                n -= 1;
            } else if (n >= j) {
                tableMax_ = static_cast<int>(j);
                Emit(base_ + static_cast<int>(j) - 2);
                n -= j;
            } else if (n == 1) {
                ++tableMax_;
                Emit(pixel);
                n = 0;
            } else {
                ++tableMax_;
                Emit(base_ + static_cast<int>(n) - 2);
                n = 0;
            }
            j = emitted_ == 0 ? 1 : j + 1;
        }
        RestoreLimit();
    }

    void FlushRun(int pixel, int64_t n)
    {
        if (n == 1) {
            Emit(pixel);
        } else if (justCleared_) {
            FlushFromClear(pixel, n);
        } else if (tableMax_ < 2 || tablePixel_ != pixel) {
            if (1 + Triangle(n) < n) {
                WriteClear();
                FlushFromClear(pixel, n);
            } else {
                for (int64_t i = 0; i < n; ++i) Emit(pixel);
            }
        } else {
            int64_t r = n / tableMax_;
            int64_t left = n % tableMax_;
            int64_t extra = left > 0 ? 1 : 0;
            if (emitted_ + r + extra > maxCodes_) {
                r = maxCodes_ - emitted_;
                left = n - r * tableMax_;
                extra = 1 + Triangle(left);
            }
            if (1 + Triangle(n) < r + extra) {
                WriteClear();
                FlushFromClear(pixel, n);
                return;
            }
            clearLimit_ = maxCodes_;
            for (int64_t i = 0; i < r; ++i) Emit(base_ + tableMax_ - 2);
            // Nothing is left over when the run was a whole number of table runs.
            if (left > 0) {
                if (justCleared_) FlushFromClear(pixel, left);
                else if (left == 1) Emit(pixel);
                else Emit(base_ + static_cast<int>(left) - 2);
            }
            RestoreLimit();
        }
    }

    CodeWriter& out_;
    int m_, clear_, base_, bumpInit_, clearInit_, maxCodes_;
    int width_ = 0, bump_ = 0, clearLimit_ = 0, emitted_ = 0, tablePixel_ = 0, tableMax_ = 0;
    bool justCleared_ = true;
};

} // namespace

void GifLzwEncodeTo(const uint8_t* pixels, size_t count, int minCodeSize, GifCodeMode mode, std::vector<uint8_t>& out)
{
    CodeWriter writer(out, mode == GifCodeMode::RunLength ? 255 : 254);
    switch (mode) {
    case GifCodeMode::Plain: EncodePlain(pixels, count, minCodeSize, writer); break;
    case GifCodeMode::Lzw: LzwEncoder(minCodeSize, writer).Encode(pixels, count); break;
    default: RunLengthEncoder(minCodeSize, writer).Encode(pixels, count); break;
    }
    writer.Finish();
}

std::vector<uint8_t> GifLzwEncode(const std::vector<uint8_t>& pixels, int minCodeSize, GifCodeMode mode)
{
    std::vector<uint8_t> out;
    GifLzwEncodeTo(pixels.data(), pixels.size(), minCodeSize, mode, out);
    return out;
}

} // namespace vex
