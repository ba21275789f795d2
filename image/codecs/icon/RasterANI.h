#pragma once
// Animated cursors (.ani), laid out as image/codecs/icon/AniLayout.h reads and
// writes them. Read only by file name; never found by format guessing.

#include <cstdint>
#include <vector>

#include "image/Raster.h"
#include "image/codecs/icon/AniLayout.h"

namespace vex {

class RasterANI : public Raster {
public:
    RasterANI() : Raster(TypeAni) {}

    bool DecodeFile(const char* fileName) override;
    // The same reader over any stream (tests and fuzzing); format guessing
    // never reaches it.
    bool DecodeRiff(ByteStream* stream);
    // Which image of a step's icon file is read: by default the one suited
    // to a 32 x 32 cursor on screen; with a side, the one a tile or
    // thumbnail of that side shows (BestIconEntry).
    void SetEntrySide(uint32_t side) { entrySide_ = side; }
    bool HasMultiFrameWriter() const override { return true; }
    bool EncodeFrames(ByteStream* stream, Raster* const* frames, int count) override;

    // What the last read found, for tests and the information pages.
    const AniHeader& Header() const { return header_; }
    int DistinctIcons() const { return static_cast<int>(cache_.size()); }
    const char* Title() const { return title_; }
    const char* Author() const { return author_; }

private:
    struct IconEntry {
        std::vector<uint8_t> bytes;
        uint32_t checksum = 0;
        int refCount = 0;
        int writeIndex = -1;
    };

    bool Fail(const char* message);
    int AddIcon(std::vector<uint8_t>&& bytes);
    bool ReadList(ByteStream* stream, uint64_t listBytes, std::vector<int>& iconOrder);
    bool BuildFrame(const std::vector<uint8_t>& chunk);
    bool ReadRiff(ByteStream* stream);
    bool WriteFrames(ByteStream* stream, Raster* const* frames, int count);

    AniHeader header_;
    std::vector<IconEntry> cache_;
    char title_[81] = {};
    char author_[81] = {};
    uint32_t entrySide_ = 0;
};

} // namespace vex
