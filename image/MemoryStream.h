#pragma once
// A byte stream over memory: an owned buffer that grows as it is written, or
// a view of bytes the caller keeps.

#include <cstddef>
#include <cstdint>

#include "image/ByteStream.h"

namespace vex {

class MemoryStream : public ByteStream {
public:
    // An empty, owned, growable buffer.
    MemoryStream() = default;
    // A writable buffer the caller keeps; it becomes owned (a copy) on growth.
    MemoryStream(uint8_t* buffer, size_t size);
    // A read-only view of bytes the caller keeps; writes fail.
    MemoryStream(const uint8_t* buffer, size_t size);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    const uint8_t* GetBuffer() const { return buffer_; }
    size_t GetCapacity() const { return capacity_; }
    // Hands the buffer to the caller (free with std::free) and empties the stream.
    uint8_t* Detach();

    bool Close() override;
    size_t Read(void* buffer, size_t itemSize, size_t itemCount) override;
    size_t Write(const void* buffer, size_t itemSize, size_t itemCount) override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    bool Flush() override;
    bool Eof() override;
    int Error() override;
    bool PutC(uint8_t byte) override;
    int GetC() override;

private:
    bool Grow(size_t needed);

    uint8_t* buffer_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
    size_t position_ = 0;
    bool owned_ = true;
    bool readOnly_ = false;
};

} // namespace vex
