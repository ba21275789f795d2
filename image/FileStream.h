#pragma once
// A byte stream over a C file: one the caller opened, or one it opens and
// closes itself.

#include <cstdio>

#include "image/ByteStream.h"

namespace vex {

class FileStream : public ByteStream {
public:
    // Wraps an open file; the stream never closes it.
    explicit FileStream(std::FILE* file) : file_(file), ownsFile_(false) {}
    // Opens the named file itself; Close and destruction close it.
    FileStream(const char* name, const char* mode);
    ~FileStream() override;
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    bool IsOpen() const { return file_ != nullptr; }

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
    std::FILE* file_;
    bool ownsFile_;
};

} // namespace vex
