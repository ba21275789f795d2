/*
 * Parses and writes Xcursor files held wholly in memory. ParseXcursor checks the header and the
 * table, has ChunkExtent validate each image or comment chunk against the file size and the memory
 * cap, refuses chunks whose byte ranges overlap, and only after all of that copies pixels and text
 * out through ReadImage. ReadXcursorFile loads a path and passes its bytes on. SerializeXcursor
 * first checks every image and comment and totals the file size, then writes the header, the
 * table, the image chunks and the comment chunks, with table positions computed in that same
 * order. The remaining helpers order images by nominal size and list sizes and frames.
 */
#include "image/codecs/icon/XcursorFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "image/ByteOrder.h"
#include "image/Limits.h"
#include "image/SafeFile.h"

namespace vex {

namespace {

// A known chunk taken from the table: type and position come from the table, extentEnd from
// ChunkExtent, and index only serves messages.
struct TableEntry {
    uint32_t type = 0;
    uint32_t position = 0;
    uint64_t extentEnd = 0; // one past the chunk's last byte
    size_t index = 0;       // place in the table
};

// Returns false so callers can return its result directly.
bool Refuse(std::string& error, const std::string& message)
{
    error = "Xcursor: " + message;
    return false;
}

std::string Entry(size_t index) { return "table entry " + std::to_string(index); }

// The bytes a known chunk spans, from its own header, or 0. What libXcursor
// ignores (the chunk's header-size and version words) is ignored here too;
// what it refuses is refused, with `error` set. A comment chunk libXcursor
// would never look at is dropped (0 with `error` empty) instead of failing
// the cursors around it.
uint64_t ChunkExtent(const uint8_t* data, size_t size, const TableEntry& e, std::string& error)
{
    const bool image = e.type == kXcursorImageType;
    const uint64_t pos = e.position;
    const uint32_t headerBytes = image ? kXcursorImageHeaderSize : kXcursorCommentHeaderSize;
    // Compared in 64 bits, so a position near the 32-bit limit plus the header length cannot wrap
    // around to a small value.
    if (pos + headerBytes > size) {
        if (image) Refuse(error, Entry(e.index) + " points past the end of the file");
        return 0;
    }
    const uint8_t* c = data + pos;
    // The second word of a chunk header repeats its type; a mismatch is refused for an image and
    // drops a comment.
    if (Le32(c + 4) != e.type) {
        if (image) Refuse(error, Entry(e.index) + ": the chunk there is not an image");
        return 0;
    }
    uint64_t body = 0;
    if (image) {
        const uint32_t width = Le32(c + 16), height = Le32(c + 20);
        if (width == 0 || height == 0 || width > kXcursorMaxSide || height > kXcursorMaxSide) {
            Refuse(error, Entry(e.index) + ": image size " + std::to_string(width) + " x " +
                              std::to_string(height) + " out of range 1..32767");
            return 0;
        }
        // libXcursor takes a hotspot on the far edge (xhot == width) and
        // refuses one past it; so do we.
        if (Le32(c + 24) > width || Le32(c + 28) > height) {
            Refuse(error, Entry(e.index) + ": hotspot outside the image");
            return 0;
        }
        // At the largest side, 32767 x 32767 x 4 is 4294705156 bytes; CheckedMul guards the
        // product, which is then held to RasterMemoryLimit().
        auto bytes = CheckedMul(uint64_t{width} * height, 4);
        if (!bytes || *bytes > RasterMemoryLimit()) {
            Refuse(error, Entry(e.index) + ": image too large for this program");
            return 0;
        }
        body = *bytes;
    } else {
        // A comment of unknown kind, or longer than kXcursorMaxComment, is dropped by returning 0
        // with `error` left empty.
        const uint32_t kind = Le32(c + 8);
        body = Le32(c + 16);
        if (kind < XcursorCopyright || kind > XcursorOther || body > kXcursorMaxComment) return 0;
    }
    // A chunk that passes always has an extent above 0, since it includes its header, so 0 can
    // stand for a refusal or a drop.
    const uint64_t end = pos + headerBytes + body;
    if (end > size) {
        if (image) Refuse(error, Entry(e.index) + ": image runs past the end of the file");
        return 0;
    }
    return end;
}

// Runs only on chunks ChunkExtent has accepted, so every read stays inside the file; pixels start
// after the 36-byte header.
void ReadImage(const uint8_t* c, XcursorImage& img)
{
    img.nominalSize = Le32(c + 8);
    img.width = Le32(c + 16);
    img.height = Le32(c + 20);
    img.xhot = Le32(c + 24);
    img.yhot = Le32(c + 28);
    img.delayMs = Le32(c + 32);
    const size_t count = size_t{img.width} * img.height;
    img.pixels.resize(count);
    const uint8_t* p = c + kXcursorImageHeaderSize;
    for (size_t i = 0; i < count; ++i, p += 4) img.pixels[i] = Le32(p);
}

} // namespace

bool LooksLikeXcursor(const uint8_t* data, size_t size)
{
    return size >= 4 && Le32(data) == kXcursorMagic;
}

bool ParseXcursor(const uint8_t* data, size_t size, XcursorFile& out, std::string& error)
{
    // Every refusal below happens before any chunk is copied, so a failed parse leaves `out`
    // empty.
    out = {};
    error.clear();
    if (!LooksLikeXcursor(data, size)) return Refuse(error, "not an Xcursor file (no \"Xcur\" signature)");
    if (size < kXcursorHeaderSize) return Refuse(error, "file shorter than its header");
    // libXcursor reads the table where the header says it ends and ignores the
    // version word; it refuses a header shorter than its own 16 bytes.
    const uint32_t headerSize = Le32(data + 4);
    const uint32_t ntoc = Le32(data + 12);
    if (headerSize < kXcursorHeaderSize)
        return Refuse(error, "header size " + std::to_string(headerSize) + " below 16");
    if (ntoc > kXcursorMaxEntries) return Refuse(error, "table of " + std::to_string(ntoc) + " entries, above 65536");
    // ntoc is capped at 65536, so this sum cannot overflow; e.g. a 16-byte header with 3 entries
    // ends the table at 52.
    const uint64_t tableEnd = uint64_t{headerSize} + uint64_t{ntoc} * 12;
    if (tableEnd > size) return Refuse(error, "table runs past the end of the file");

    // Only known chunks are read. Their extents must lie apart from each
    // other, so the images taken out never outweigh the file: a table listing
    // one chunk many times, which libXcursor would repeat, is refused.
    std::vector<TableEntry> known;
    for (size_t i = 0; i < ntoc; ++i) {
        const uint8_t* t = data + headerSize + i * 12;
        // The table's second word, the subtype, is not kept: an image's nominal size is read from
        // its own chunk header.
        TableEntry e{Le32(t), Le32(t + 8), 0, i};
        // Entries of any other type are skipped without looking at the bytes they point to.
        if (e.type != kXcursorImageType && e.type != kXcursorCommentType) continue;
        e.extentEnd = ChunkExtent(data, size, e, error);
        if (e.extentEnd == 0) {
            // A zero extent with `error` set refuses the whole file; with `error` empty it is a
            // dropped comment.
            if (!error.empty()) return false;
            continue;
        }
        known.push_back(e);
    }
    std::vector<const TableEntry*> byPosition;
    // The pointers stay valid because `known` is not changed after this point.
    for (const auto& e : known) byPosition.push_back(&e);
    // Sorted by position, each chunk need only be compared with its neighbour: it must start at or
    // after the previous extentEnd. Two entries naming one position fail at once, as do pixels
    // that run into the next chunk.
    std::sort(byPosition.begin(), byPosition.end(),
              [](const TableEntry* a, const TableEntry* b) { return a->position < b->position; });
    for (size_t i = 1; i < byPosition.size(); ++i)
        if (byPosition[i]->position < byPosition[i - 1]->extentEnd)
            return Refuse(error, Entry(byPosition[i]->index) + " overlaps " + Entry(byPosition[i - 1]->index));

    // Copied in table order, not position order, so the images keep the order the table lists them
    // in.
    for (const auto& e : known) {
        const uint8_t* c = data + e.position;
        if (e.type == kXcursorImageType) {
            ReadImage(c, out.images.emplace_back());
        } else {
            auto& comment = out.comments.emplace_back();
            comment.kind = Le32(c + 8);
            // ChunkExtent has already checked that this length ends inside the file.
            comment.text.assign(reinterpret_cast<const char*>(c + kXcursorCommentHeaderSize), Le32(c + 16));
        }
    }
    return true;
}

bool ReadXcursorFile(const std::string& path, XcursorFile& out, std::string& error)
{
    out = {};
    // fclose runs on every return path.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!f) return Refuse(error, "cannot open " + path);
    if (std::fseek(f.get(), 0, SEEK_END) != 0) return Refuse(error, "cannot read " + path);
    const long length = std::ftell(f.get());
    if (length < 0 || std::fseek(f.get(), 0, SEEK_SET) != 0) return Refuse(error, "cannot read " + path);
    // A cursor file holds at most 65536 chunks of images the memory cap allows;
    // anything beyond the cap is refused before it is read in.
    if (static_cast<uint64_t>(length) > kMaxChunkBytes) return Refuse(error, "file too large for this program");
    std::vector<uint8_t> bytes(static_cast<size_t>(length));
    // An empty file skips fread and is then refused by ParseXcursor for lacking the signature.
    if (!bytes.empty() && std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size())
        return Refuse(error, "cannot read " + path);
    return ParseXcursor(bytes.data(), bytes.size(), out, error);
}

bool SerializeXcursor(const XcursorFile& file, std::vector<uint8_t>& out, std::string& error)
{
    out.clear();
    // Images take the first table entries and comments the rest; chunk data follows in the same
    // order.
    const size_t ntoc = file.images.size() + file.comments.size();
    if (ntoc > kXcursorMaxEntries) return Refuse(error, "more than 65536 chunks");
    // The size is summed before anything is written; e.g. one 32 x 32 image gives 16 + 12 + 36 +
    // 4096 = 4160 bytes.
    uint64_t total = kXcursorHeaderSize + uint64_t{ntoc} * 12;
    for (size_t i = 0; i < file.images.size(); ++i) {
        const auto& img = file.images[i];
        const std::string which = "image " + std::to_string(i);
        if (img.width == 0 || img.height == 0 || img.width > kXcursorMaxSide || img.height > kXcursorMaxSide)
            return Refuse(error, which + ": size out of range 1..32767");
        if (img.pixels.size() != size_t{img.width} * img.height)
            return Refuse(error, which + ": pixel count does not match its size");
        // The hotspot must lie on a pixel, so xhot equal to width, which the parser accepts, is
        // refused here; FrameToXcursorImage clamps it to the last pixel.
        if (img.xhot >= img.width || img.yhot >= img.height) return Refuse(error, which + ": hotspot outside the image");
        total += kXcursorImageHeaderSize + img.pixels.size() * 4;
    }
    for (size_t i = 0; i < file.comments.size(); ++i) {
        const auto& c = file.comments[i];
        if (c.kind < XcursorCopyright || c.kind > XcursorOther)
            return Refuse(error, "comment " + std::to_string(i) + ": unknown kind");
        if (c.text.size() > kXcursorMaxComment)
            return Refuse(error, "comment " + std::to_string(i) + ": longer than 1 MiB");
        total += kXcursorCommentHeaderSize + c.text.size();
    }
    // Once the total fits 32 bits, every position cast to 32 bits below is exact.
    if (total > UINT32_MAX) return Refuse(error, "file would pass 4 GiB");
    out.reserve(static_cast<size_t>(total));

    AppendLe32(out, kXcursorMagic);
    AppendLe32(out, kXcursorHeaderSize);
    AppendLe32(out, kXcursorVersion);
    AppendLe32(out, static_cast<uint32_t>(ntoc));
    // The first chunk starts right after the table; each position then advances by a chunk's full
    // size, in the order the chunks are written below.
    uint64_t position = kXcursorHeaderSize + uint64_t{ntoc} * 12;
    for (const auto& img : file.images) {
        AppendLe32(out, kXcursorImageType);
        AppendLe32(out, img.nominalSize);
        AppendLe32(out, static_cast<uint32_t>(position));
        position += kXcursorImageHeaderSize + img.pixels.size() * 4;
    }
    for (const auto& c : file.comments) {
        AppendLe32(out, kXcursorCommentType);
        AppendLe32(out, c.kind);
        AppendLe32(out, static_cast<uint32_t>(position));
        position += kXcursorCommentHeaderSize + c.text.size();
    }
    for (const auto& img : file.images) {
        // Nine words make the 36-byte header: header size, type, subtype (the nominal size),
        // version, then width, height, hotspot and delay.
        for (uint32_t v : {kXcursorImageHeaderSize, kXcursorImageType, img.nominalSize, kXcursorImageVersion,
                           img.width, img.height, img.xhot, img.yhot, img.delayMs})
            AppendLe32(out, v);
        for (uint32_t px : img.pixels) AppendLe32(out, px);
    }
    for (const auto& c : file.comments) {
        for (uint32_t v : {kXcursorCommentHeaderSize, kXcursorCommentType, c.kind, kXcursorCommentVersion,
                           static_cast<uint32_t>(c.text.size())})
            AppendLe32(out, v);
        out.insert(out.end(), c.text.begin(), c.text.end());
    }
    return true;
}

bool WriteXcursorFile(const std::string& path, const XcursorFile& file, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!SerializeXcursor(file, bytes, error)) return false;
    const auto result = WriteFileSafely(
        path, [&](std::FILE* f) { return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size(); });
    // Any result from WriteFileSafely other than Written is reported as a failure to write the
    // path.
    if (result != SafeWriteResult::Written) return Refuse(error, "cannot write " + path);
    return true;
}

// Stable, so images sharing a size keep their relative order; e.g. sizes 48, 24, 48 become 24, 48,
// 48, with the two 48s in their old order.
void GroupXcursorBySize(XcursorFile& file)
{
    std::stable_sort(file.images.begin(), file.images.end(),
                     [](const XcursorImage& a, const XcursorImage& b) { return a.nominalSize < b.nominalSize; });
}

std::vector<uint32_t> XcursorSizes(const XcursorFile& file)
{
    std::vector<uint32_t> sizes;
    for (const auto& img : file.images) sizes.push_back(img.nominalSize);
    std::sort(sizes.begin(), sizes.end());
    // Sort followed by unique leaves each size once, ascending; the list is empty for a file with
    // no images.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::vector<const XcursorImage*> XcursorFrames(const XcursorFile& file, uint32_t nominalSize)
{
    // These point into file.images and stay valid only while that vector is not changed or
    // destroyed.
    std::vector<const XcursorImage*> frames;
    for (const auto& img : file.images)
        if (img.nominalSize == nominalSize) frames.push_back(&img);
    return frames;
}

} // namespace vex
