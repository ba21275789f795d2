#pragma once
// A stream read through a buffer of its own, for decoders that take a few
// bytes at a time: reads and skips are inline and reach the stream once a
// buffer-full, not once a byte. Seeks within what is buffered stay in the
// buffer; others go to the stream. The stream's size is read once.
// When the reader ends, the stream is left at the reader's position.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "image/ByteStream.h"

namespace vex {

class BufferedReader {
public:
    explicit BufferedReader(ByteStream* stream, size_t capacity = 64 * 1024);
    ~BufferedReader() { Sync(); }
    BufferedReader(const BufferedReader&) = delete;
    BufferedReader& operator=(const BufferedReader&) = delete;

    // 0-255, or -1 at the end.
    int GetC()
    {
        if (pos_ == end_ && !Refill()) return -1;
        return buffer_[pos_++];
    }
    // Returns the number of bytes read (fewer only at the end).
    size_t Read(void* out, size_t n)
    {
        if (end_ - pos_ >= n) {
            std::memcpy(out, buffer_.data() + pos_, n);
            pos_ += n;
            return n;
        }
        return ReadSlow(static_cast<uint8_t*>(out), n);
    }
    bool ReadExact(void* out, size_t n) { return Read(out, n) == n; }
    // The bytes buffered and not yet read, for decoders that walk them in
    // place; Advance moves past those used. Buffered is 0 until the next
    // GetC or Read fills the buffer again.
    size_t Buffered() const { return end_ - pos_; }
    const uint8_t* Peek() const { return buffer_.data() + pos_; }
    void Advance(size_t n) { pos_ += n < Buffered() ? n : Buffered(); }
    // origin: 0 from the start, 1 from here, 2 from the end, as the stream's.
    bool Seek(int64_t offset, int origin);
    int64_t Tell() const { return base_ + static_cast<int64_t>(pos_); }
    int64_t Size() const { return size_; }
    // Leaves the stream at the reader's position.
    void Sync();

private:
    bool Refill();
    size_t ReadSlow(uint8_t* out, size_t n);

    ByteStream* stream_;
    std::vector<uint8_t> buffer_;
    int64_t base_ = 0; // stream position of buffer_[0]
    size_t pos_ = 0, end_ = 0;
    int64_t size_ = -1;
    bool streamMoved_ = false;
};

} // namespace vex
