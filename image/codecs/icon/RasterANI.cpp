// Animated cursor reader and writer.

#include "image/ByteOrder.h"
#include "image/codecs/icon/RasterANI.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <numeric>

#include "image/codecs/icon/RasterCUR.h"
#include "image/FormatTable.h"
#include "image/Limits.h"
#include "image/codecs/icon/RasterICO.h"
#include "image/MemoryStream.h"
#include "image/FileStream.h"

namespace vex {
namespace {

// Shorter local name for IsAniTag, used for every chunk and list-type check below.
bool IsTag(const uint8_t* p, const char* tag) { return IsAniTag(p, tag); }

// Moves forward; a skip that would pass the end of the stream fails.
bool Skip(ByteStream* stream, uint64_t n)
{
    // When the stream cannot report its size or position (negative), the bound is not checked and
    // the seek alone decides; for example, size 100, position 90 and n 12 fails before any seek.
    const int64_t size = stream->Size(), here = stream->Tell();
    if (size >= 0 && here >= 0 && n > static_cast<uint64_t>(size - here)) return false;
    // A zero skip succeeds without touching the stream.
    return n == 0 || stream->Seek(static_cast<int64_t>(n), 1);
}

uint64_t BytesLeft(ByteStream* stream)
{
    const int64_t size = stream->Size(), here = stream->Tell();
    // Zero when the size or position is unknown or the position is already past the end.
    return size >= here && here >= 0 ? static_cast<uint64_t>(size - here) : 0;
}

// The image of an icon directory best suited to a 32 x 32 cursor: the
// closest size, then the deepest colour.
int ChooseEntry(const std::vector<IconDirEntry>& entries, uint16_t dirType)
{
    // Lower score wins. Because the comparison is strict, the first entry is kept on ties, and
    // cursor entries, whose depth counts as 0, tie on equal size.
    int best = -1;
    int64_t bestScore = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        // A stored side of 0 means 256. For example, 32x32 at 8 bits scores -8, while 48x48 at 32
        // bits scores 32*1024-32 = 32736.
        const int64_t w = entries[i].width ? entries[i].width : 256, h = entries[i].height ? entries[i].height : 256;
        const int64_t depth = dirType == kIconDirIcon ? entries[i].bitCountOrHotspotY : 0;
        const int64_t score = (std::abs(w - 32) + std::abs(h - 32)) * 1024 - depth;
        if (best < 0 || score < bestScore) {
            best = static_cast<int>(i);
            bestScore = score;
        }
    }
    return best;
}

} // namespace

bool RasterANI::Fail(const char* message)
{
    // Records the message as the last error and returns false so callers can write `return
    // Fail(...)`.
    SetLastError(message);
    return false;
}

bool RasterANI::DecodeFile(const char* fileName)
{
    FileStream file(fileName, "rb");
    if (!file.IsOpen()) return Fail("Can't open the file");
    return DecodeRiff(&file);
}

int RasterANI::AddIcon(std::vector<uint8_t>&& bytes)
{
    // The byte sum wraps modulo 2^32 and only screens candidates; a match also needs equal bytes,
    // so identical icon files share one cache index.
    const uint32_t sum = std::accumulate(bytes.begin(), bytes.end(), 0u);
    for (size_t i = 0; i < cache_.size(); ++i)
        if (cache_[i].checksum == sum && cache_[i].bytes == bytes) return static_cast<int>(i);
    // New entries start unreferenced and without a write index; ReadRiff and WriteFrames fill
    // these in.
    cache_.push_back(IconEntry{std::move(bytes), sum, 0, -1});
    return static_cast<int>(cache_.size() - 1);
}

bool RasterANI::ReadList(ByteStream* stream, uint64_t listBytes, std::vector<int>& iconOrder)
{
    uint8_t type[4];
    if (listBytes < 4 || !stream->ReadExact(type, 4)) return Fail("Animated cursor list is truncated");
    uint64_t remaining = listBytes - 4;
    // Only "fram" and "INFO" lists are walked; any other list type skips the loop and is passed
    // over whole by the final Skip.
    const bool fram = IsTag(type, "fram"), info = IsTag(type, "INFO");
    while ((fram || info) && remaining >= 8) {
        uint8_t sub[8];
        if (!stream->ReadExact(sub, 8)) return Fail("Animated cursor list is truncated");
        remaining -= 8;
        const uint32_t size = Le32(sub + 4);
        // A sub-chunk may not claim more than its list holds. Its padding byte is capped at what
        // remains, so an odd last sub-chunk without padding still fits.
        if (size > remaining) return Fail("Animated cursor chunk size is larger than its list");
        const uint64_t padded = std::min<uint64_t>(size + (size & 1), remaining);
        if (fram && IsTag(sub, "icon")) {
            std::vector<uint8_t> bytes(size);
            if (!stream->ReadExact(bytes.data(), size)) return Fail("Animated cursor icon is truncated");
            // Each icon's cache index is recorded in file order; "seq " entries index this order,
            // not the cache.
            iconOrder.push_back(AddIcon(std::move(bytes)));
            if (!Skip(stream, padded - size)) return Fail("Animated cursor icon is truncated");
        } else if (info && (IsTag(sub, "INAM") || IsTag(sub, "IART"))) {
            char* field = IsTag(sub, "INAM") ? title_ : author_;
            // At most 80 bytes are kept and the 81-byte field is zeroed first, so the text is
            // always NUL-terminated; the rest of the sub-chunk is skipped.
            const uint32_t keep = std::min<uint32_t>(size, 80);
            std::memset(field, 0, 81);
            if (!stream->ReadExact(field, keep) || !Skip(stream, padded - keep))
                return Fail("Animated cursor list is truncated");
        } else if (!Skip(stream, padded)) {
            return Fail("Animated cursor list is truncated");
        }
        remaining -= padded;
    }
    // Trailing bytes shorter than a sub-chunk header, or the whole body of an unwalked list, are
    // skipped here.
    if (!Skip(stream, remaining)) return Fail("Animated cursor list is truncated");
    return true;
}

bool RasterANI::DecodeRiff(ByteStream* stream)
{
    // Vectors sized from file fields can fail to allocate; that is reported as an error instead of
    // escaping.
    try {
        return ReadRiff(stream);
    } catch (const std::bad_alloc&) {
        return Fail("Can't allocate memory");
    }
}

bool RasterANI::ReadRiff(ByteStream* stream)
{
    // All state from an earlier read is reset first, so a failed read never mixes with it.
    cache_.clear();
    header_ = AniHeader{};
    title_[0] = author_[0] = '\0';
    uint8_t riff[12];
    if (!stream || !stream->ReadExact(riff, 12) || !IsAniForm(riff))
        return Fail("Not an animated cursor");

    bool haveHeader = false;
    std::vector<uint32_t> rates, sequence;
    std::vector<int> iconOrder; // cache entry of each "icon" chunk, in file order
    const uint64_t fileBytes = stream->Size() > 0 ? static_cast<uint64_t>(stream->Size()) : 0;
    uint8_t chunk[8];
    while (stream->ReadExact(chunk, 8)) {
        const uint32_t size = Le32(chunk + 4);
        const uint64_t left = BytesLeft(stream);
        if (size > left) return Fail("Animated cursor chunk is larger than the file");
        // A final odd chunk may lack its padding byte.
        const uint64_t padded = std::min<uint64_t>(size + (size & 1), left);
        if (IsTag(chunk, "anih")) {
            uint8_t raw[kAniHeaderSize];
            if (size < kAniHeaderSize || !stream->ReadExact(raw, kAniHeaderSize))
                return Fail("Animated cursor header is truncated");
            header_ = ReadAniHeader(raw);
            if (!(header_.flags & kAniFlagIcon) || header_.frames == 0)
                return Fail("Animated cursor header is not supported");
            // Each step later costs at least 4 bytes, so a step count above a quarter of the file
            // size, or above kMaxFrames, is rejected before the per-step vectors are allocated.
            if (header_.steps > fileBytes / 4 || header_.steps > static_cast<uint32_t>(kMaxFrames))
                return Fail("Animated cursor step count is larger than the file allows");
            // Defaults apply until "rate" or "seq " chunks arrive: every step gets the header
            // rate, and step i shows icon i.
            rates.assign(header_.steps, header_.rate);
            sequence.resize(header_.steps);
            std::iota(sequence.begin(), sequence.end(), 0u);
            haveHeader = true;
            if (!Skip(stream, padded - kAniHeaderSize)) return Fail("Animated cursor header is truncated");
        } else if (IsTag(chunk, "rate") || IsTag(chunk, "seq ")) {
            if (!haveHeader) return Fail("Animated cursor step list comes before its header");
            std::vector<uint32_t>& target = IsTag(chunk, "rate") ? rates : sequence;
            // Only as many entries as there are steps are read; extra ones are skipped. For
            // example, 3 steps and a 20-byte "rate" chunk read 12 bytes and skip 8.
            const uint32_t n = std::min<uint32_t>(size / 4, static_cast<uint32_t>(target.size()));
            std::vector<uint8_t> raw(uint64_t{n} * 4);
            if (!stream->ReadExact(raw.data(), raw.size())) return Fail("Animated cursor step list is truncated");
            for (uint32_t i = 0; i < n; ++i) target[i] = Le32(raw.data() + 4 * i);
            if (!Skip(stream, padded - raw.size())) return Fail("Animated cursor step list is truncated");
        } else if (IsTag(chunk, "LIST")) {
            if (!ReadList(stream, size, iconOrder)) return false;
            // Skips the list's padding byte, if any, after ReadList has consumed exactly `size`
            // bytes.
            if (!Skip(stream, padded - size)) return Fail("Animated cursor list is truncated");
        } else if (!Skip(stream, padded)) {
            return Fail("Animated cursor chunk is larger than the file");
        }
    }

    if (!haveHeader) return Fail("Animated cursor has no header");
    // The frame count becomes the number of icons actually found, replacing the header's claim.
    header_.frames = static_cast<uint32_t>(iconOrder.size());
    // Steps are bound to icons only now: the chunks may come in any order.
    std::vector<int> stepIcon(header_.steps, -1);
    for (uint32_t i = 0; i < header_.steps; ++i) {
        // For example, icons [A,B] with sequence [0,1,0] bind the steps to A, B, A; a sequence
        // value of 2 would fail here.
        if (sequence[i] >= iconOrder.size()) return Fail("Animated cursor step shows an icon the file does not hold");
        stepIcon[i] = iconOrder[sequence[i]];
        ++cache_[static_cast<size_t>(stepIcon[i])].refCount;
    }
    // The step count is recorded before the empty and range checks, so it is also set when those
    // checks fail.
    SetNumFrames(static_cast<int32_t>(header_.steps));
    const int32_t frame = GetFrame();
    if (header_.steps == 0) return Fail("Animated cursor has no steps");
    if (frame < 0 || static_cast<uint32_t>(frame) >= header_.steps) return Fail("No image with this index in the file");
    // Only the requested step's icon is decoded; the other steps stay as raw bytes in cache_.
    if (!BuildFrame(cache_[static_cast<size_t>(stepIcon[frame])].bytes)) return false;
    // Type and count are set again because the icon file decoded in BuildFrame sets its own
    // directory's entry count.
    SetType(TypeAni);
    SetFrame(frame);
    SetNumFrames(static_cast<int32_t>(header_.steps));
    // The delay stays in 1/60 s units, taken from the chosen step's rate.
    SetFrameDelay(rates[frame]);
    return true;
}

bool RasterANI::BuildFrame(const std::vector<uint8_t>& chunk)
{
    MemoryStream stream(chunk.data(), chunk.size());
    uint16_t dirType = 0;
    std::vector<IconDirEntry> entries;
    if (!RasterICO::ReadDirectory(&stream, dirType, entries) || entries.empty())
        return Fail("Animated cursor icon is not an icon or cursor file");
    // With no entry side set, ChooseEntry's 32x32 preference is used; otherwise BestIconEntry
    // selects the entry.
    const int chosen =
        entrySide_ ? BestIconEntry(entries, dirType == kIconDirCursor, entrySide_) : ChooseEntry(entries, dirType);
    const uint32_t type = dirType == kIconDirCursor ? TypeCur : TypeIco;
    Raster image(type);
    image.SetFrame(chosen);
    // ReadDirectory left the stream past the directory, but the icon codec reads the whole file
    // from its start.
    stream.Seek(0, 0);
    if (!image.Decode(&stream, type)) return Fail(image.GetLastError());
    // The step index is saved before Transfer and restored after it, so the step index, not the
    // icon's entry index, remains current.
    const int32_t frame = GetFrame();
    Transfer(image);
    SetFrame(frame);
    return true;
}

bool RasterANI::EncodeFrames(ByteStream* stream, Raster* const* frames, int count)
{
    try {
        return WriteFrames(stream, frames, count);
    } catch (const std::bad_alloc&) {
        return Fail("Can't allocate memory");
    }
}

bool RasterANI::WriteFrames(ByteStream* stream, Raster* const* frames, int count)
{
    if (!frames || count <= 0) return Fail("No valid image");
    if (!stream) return Fail("null file handler");
    // The cache is rebuilt from the frames, so icons from an earlier read are never written out.
    cache_.clear();
    std::vector<int> stepIcon(static_cast<size_t>(count));
    std::vector<uint32_t> stepRate(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        if (!frames[i] || !frames[i]->IsValid()) return Fail("No valid image");
        // Each step becomes a one-image cursor file carrying the frame's hotspot.
        RasterCUR cursor;
        MemoryStream bytes;
        Raster* one = frames[i];
        if (!cursor.EncodeFrames(&bytes, &one, 1)) return Fail(cursor.GetLastError());
        std::vector<uint8_t> data(bytes.GetBuffer(), bytes.GetBuffer() + bytes.Size());
        // Frames that encode to identical cursor files share one cache entry, and so are stored
        // once.
        stepIcon[i] = AddIcon(std::move(data));
        // Steps last whole 1/60 s, from the unit of the file the frame came from.
        stepRate[i] = DelayIn(frames[i]->GetFrameDelay(), frames[i]->GetType(), DelayUnit::Sixtieths);
    }

    bool needSequence = false, needRates = false;
    std::vector<int> order; // cache entries in write-index order
    std::vector<uint32_t> sequence(static_cast<size_t>(count));
    // Icons are numbered in the order their first step appears. For example, frames A,B,A give
    // order [A,B] and sequence [0,1,0], and the reuse of A makes needSequence true.
    for (int i = 0; i < count; ++i) {
        IconEntry& icon = cache_[static_cast<size_t>(stepIcon[i])];
        if (icon.writeIndex < 0) {
            icon.writeIndex = static_cast<int>(order.size());
            order.push_back(stepIcon[i]);
        } else {
            needSequence = true;
        }
        sequence[i] = static_cast<uint32_t>(icon.writeIndex);
        // A "rate" chunk is written only when some step differs from the header's default of 10.
        needRates = needRates || stepRate[i] != kAniDefaultRate;
    }

    // Records the written layout in header_: distinct icons as frames, one step per frame, nominal
    // 32x32, and the sequence flag only when icons repeat.
    header_ = AniHeader{kAniHeaderSize, static_cast<uint32_t>(order.size()), static_cast<uint32_t>(count), 32, 32, 0, 0,
                        kAniDefaultRate, needSequence ? kAniFlagIcon | kAniFlagSequence : kAniFlagIcon};
    std::vector<const std::vector<uint8_t>*> icons;
    for (int e : order) icons.push_back(&cache_[static_cast<size_t>(e)].bytes);
    std::vector<uint8_t> out;
    // Empty spans tell AppendAniFile to leave out the "rate" or "seq " chunk.
    if (!AppendAniFile(header_, needRates ? std::span<const uint32_t>(stepRate) : std::span<const uint32_t>(),
                       needSequence ? std::span<const uint32_t>(sequence) : std::span<const uint32_t>(), icons, out))
        return Fail("The animation is too large for one file");
    // The file is built in memory first, so nothing reaches the stream when AppendAniFile refuses
    // the size.
    if (!stream->WriteExact(out.data(), out.size())) return Fail("Error writing the image data");
    return true;
}

} // namespace vex
