#pragma once
// The Xcursor file layout of X11 cursor themes, as plain data: a header, a
// table of chunks, image chunks (premultiplied ARGB, top-down, with nominal
// size, hotspot and delay in milliseconds) and comment chunks. Every field is
// a little-endian 32-bit word. Kept apart from Raster so theme conversion can
// read and write cursors without the editor's image model.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vex {

inline constexpr uint32_t kXcursorMagic = 0x72756358; // "Xcur" read as a little-endian word
inline constexpr uint32_t kXcursorHeaderSize = 16;
inline constexpr uint32_t kXcursorVersion = 0x00010000;
inline constexpr uint32_t kXcursorMaxEntries = 0x10000;
inline constexpr uint32_t kXcursorImageType = 0xFFFD0002;
inline constexpr uint32_t kXcursorImageHeaderSize = 36;
inline constexpr uint32_t kXcursorImageVersion = 1;
inline constexpr uint32_t kXcursorMaxSide = 0x7FFF;
inline constexpr uint32_t kXcursorCommentType = 0xFFFE0001;
inline constexpr uint32_t kXcursorCommentHeaderSize = 20;
inline constexpr uint32_t kXcursorCommentVersion = 1;
inline constexpr uint32_t kXcursorMaxComment = 0x100000;

enum XcursorCommentKind : uint32_t {
    XcursorCopyright = 1,
    XcursorLicense = 2,
    XcursorOther = 3,
};

struct XcursorImage {
    uint32_t nominalSize = 0; // the size this image stands for (the chunk's subtype)
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t xhot = 0;
    uint32_t yhot = 0;
    uint32_t delayMs = 0;
    // width * height premultiplied ARGB words (0xAARRGGBB), top row first.
    std::vector<uint32_t> pixels;
};

struct XcursorComment {
    uint32_t kind = XcursorOther;
    std::string text; // UTF-8
};

// Images in file order: every frame of one nominal size follows the other,
// as the table lists them.
struct XcursorFile {
    std::vector<XcursorImage> images;
    std::vector<XcursorComment> comments;
};

// True when the bytes start with the Xcursor signature.
bool LooksLikeXcursor(const uint8_t* data, size_t size);

// Parses a whole file held in memory. Hostile input is refused with a
// message before anything large is allocated; false with `error` set.
bool ParseXcursor(const uint8_t* data, size_t size, XcursorFile& out, std::string& error);
bool ReadXcursorFile(const std::string& path, XcursorFile& out, std::string& error);

// The file bytes for `file`, images in the given order. Refuses (false,
// `error`) an image whose side is 0 or above kXcursorMaxSide, whose pixel
// count does not match, or whose hotspot lies outside it.
bool SerializeXcursor(const XcursorFile& file, std::vector<uint8_t>& out, std::string& error);
bool WriteXcursorFile(const std::string& path, const XcursorFile& file, std::string& error);

// Orders the images as cursor themes lay them out: grouped by nominal size,
// ascending, the frames of each size keeping their order.
void GroupXcursorBySize(XcursorFile& file);

// The nominal sizes present, ascending, each once.
std::vector<uint32_t> XcursorSizes(const XcursorFile& file);
// The frames of one nominal size, in file order.
std::vector<const XcursorImage*> XcursorFrames(const XcursorFile& file, uint32_t nominalSize);

} // namespace vex
