/*
 * Serves reads from a buffer that Refill fills from the stream, keeping base_ as the stream offset
 * of buffer_[0] so that Tell is base_ plus pos_. Refill and the direct read in ReadSlow set
 * streamMoved_, and Sync uses it to put the stream back at the reader's position.
 */
#include "image/BufferedReader.h"

#include <algorithm>

namespace vex {

BufferedReader::BufferedReader(ByteStream* stream, size_t capacity)
    : stream_(stream), buffer_(std::max<size_t>(capacity, 16)), base_(stream->Tell()), size_(stream->Size())
{
}

bool BufferedReader::Refill()
{
    // Callers reach here only with every buffered byte read, so base_ moves past the whole buffer.
    base_ += static_cast<int64_t>(end_);
    pos_ = end_ = 0;
    streamMoved_ = true;
    end_ = stream_->Read(buffer_.data(), 1, buffer_.size());
    return end_ > 0;
}

size_t BufferedReader::ReadSlow(uint8_t* out, size_t n)
{
    size_t done = 0;
    while (done < n) {
        if (pos_ == end_) {
            // Large reads go straight to the caller's memory.
            if (n - done >= buffer_.size()) {
                base_ += static_cast<int64_t>(end_);
                pos_ = end_ = 0;
                streamMoved_ = true;
                const size_t got = stream_->Read(out + done, 1, n - done);
                base_ += static_cast<int64_t>(got);
                return done + got;
            }
            if (!Refill()) break;
        }
        const size_t take = std::min(n - done, end_ - pos_);
        std::memcpy(out + done, buffer_.data() + pos_, take);
        pos_ += take;
        done += take;
    }
    return done;
}

bool BufferedReader::Seek(int64_t offset, int origin)
{
    // Origin 2 counts from the size read at construction.
    const int64_t from = origin == 0 ? 0 : origin == 1 ? Tell() : size_;
    const int64_t target = from + offset;
    if (target < 0) return false;
    // A target at the buffer's end stays here too: with base_ 100 and end_ 50, target 150 leaves
    // pos_ 50 and nothing buffered.
    if (target >= base_ && target <= base_ + static_cast<int64_t>(end_)) {
        pos_ = static_cast<size_t>(target - base_);
        return true;
    }
    if (!stream_->Seek(target, 0)) return false;
    base_ = target;
    pos_ = end_ = 0;
    streamMoved_ = false;
    return true;
}

void BufferedReader::Sync()
{
    // An unmoved stream with pos_ 0 already sits at Tell.
    if (streamMoved_ || pos_ != 0) stream_->Seek(Tell(), 0);
    streamMoved_ = false;
}

} // namespace vex
