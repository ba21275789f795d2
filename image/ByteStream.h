#pragma once
// The byte stream every codec reads and writes through (image/FileStream.h
// and image/MemoryStream.h hold its two kinds).

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace vex {

class ByteStream {
public:
    virtual ~ByteStream() = default;
    virtual bool Close() = 0;
    // Returns the number of whole items read.
    virtual size_t Read(void* buffer, size_t itemSize, size_t itemCount) = 0;
    virtual size_t Write(const void* buffer, size_t itemSize, size_t itemCount) = 0;
    // origin: 0 from start, 1 from current, 2 from end.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;   // -1 when not open
    virtual int64_t Size() = 0;   // -1 when not open
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;       // true when not open
    virtual int Error() = 0;      // 1 or 0; -1 when not open
    virtual bool PutC(uint8_t byte) = 0;
    virtual int GetC() = 0;       // 0-255, or -1 at the end or when not open

    // Reads exactly n bytes or reports false; codecs use it for headers.
    bool ReadExact(void* buffer, size_t n) { return n == 0 || Read(buffer, 1, n) == n; }
    bool WriteExact(const void* buffer, size_t n) { return n == 0 || Write(buffer, 1, n) == n; }
};

} // namespace vex
