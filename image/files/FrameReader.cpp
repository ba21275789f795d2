/*
 * Reads every frame of an image into a FrameList and picks a strategy by format. GIF and Xcursor
 * are read in one pass, with each frame handed to a callback. Animated cursors decode the step
 * list again for each step. Every other format decodes frame 0 by name, then by guessing, then
 * seeks back to the start and decodes frame k by index. Each frame goes through AppendFrame, which
 * caps the total bytes and the frame count. Nothing read returns false with the frames cleared; a
 * read that stops part way returns true with failedFrame and error set.
 */
#include "image/files/FrameReader.h"

#include <algorithm>

#include "image/FormatTable.h"
#include "image/Limits.h"
#include "image/files/ProgramIcons.h"
#include "image/codecs/icon/RasterANI.h"
#include "image/codecs/gif/RasterGIF.h"
#include "image/codecs/icon/RasterXCUR.h"
#include "image/MemoryStream.h"
#include "image/FileStream.h"

namespace vex {
namespace {

constexpr const char* kUnreadable = "Decode: Unknown or wrong format";

// Frames are cleared, so a read that fails never leaves part of its frames behind. An empty or
// null reason becomes kUnreadable.
bool NothingRead(FrameList& out, const char* error)
{
    out.frames.clear();
    out.error = error && error[0] ? error : kUnreadable;
    return false;
}

// Frames already read are kept. failedFrame is their count, which is the index of the frame that
// failed: three frames read give 3.
void EndedAt(FrameList& out, const std::string& error)
{
    out.failedFrame = static_cast<int>(out.frames.size());
    out.error = error.empty() ? kUnreadable : error;
}

// Frames 0 .. count - 1 counted by the first, capped at the frame limit.
int FramesOf(const Raster& first) { return std::clamp(first.GetNumFrames(), 1, kMaxFrames); }

// Every GIF frame in one pass over the stream.
bool ReadGifFrames(ByteStream& stream, FrameList& out)
{
    // A message from AppendFrame takes precedence over the decoder's error, since it tells why
    // frames stopped.
    RasterGIF gif;
    std::string limit;
    const bool ok = gif.DecodeAllFrames(&stream, [&](Raster& frame) {
        // The looping read before the first frame is the animation's, as
        // players take it.
        if (out.frames.empty()) out.loops = gif.GetLoops();
        return AppendFrame(out, std::move(frame), limit);
    });
    if (out.frames.empty()) return NothingRead(out, limit.empty() ? gif.GetLastError() : limit.c_str());
    out.type = TypeGif;
    if (!limit.empty()) EndedAt(out, limit);
    else if (!ok) EndedAt(out, gif.GetLastError());
    return true;
}

// Every image of an Xcursor file from one reading of it.
bool ReadXcursorFrames(ByteStream& stream, FrameList& out)
{
    RasterXCUR codec;
    std::string limit;
    const bool ok = codec.DecodeAllFrames(&stream, [&](Raster& frame) { return AppendFrame(out, std::move(frame), limit); });
    if (out.frames.empty()) return NothingRead(out, limit.empty() ? codec.GetLastError() : limit.c_str());
    out.type = TypeXcur;
    if (!limit.empty()) EndedAt(out, limit);
    else if (!ok || static_cast<int>(out.frames.size()) < codec.GetNumFrames()) EndedAt(out, codec.GetLastError());
    return true;
}

// The formats read in one pass, each by its own reader.
bool ReadInOnePass(ByteStream& stream, uint32_t type, FrameList& out)
{
    // Any type other than GIF goes to the Xcursor reader, so only the two one-pass types may be
    // passed.
    return type == TypeGif ? ReadGifFrames(stream, out) : ReadXcursorFrames(stream, out);
}

// Animated cursors hold few, small steps: the step list is read again for each.
bool ReadAniSteps(ByteStream& stream, int64_t start, FrameList& out)
{
    RasterANI codec;
    codec.SetFrame(0);
    if (!codec.DecodeRiff(&stream)) return NothingRead(out, codec.GetLastError());
    const int count = FramesOf(codec);
    std::string limit;
    Raster first;
    // The decoded step moves into a plain Raster, so the list holds no codec.
    first.Transfer(codec);
    if (!AppendFrame(out, std::move(first), limit)) return NothingRead(out, limit.c_str());
    out.type = TypeAni;
    for (int k = 1; k < count; ++k) {
        RasterANI step;
        step.SetFrame(k);
        // Each step seeks back to where the stream started, because the previous decode consumed
        // it.
        if (!stream.Seek(start, 0) || !step.DecodeRiff(&stream)) {
            EndedAt(out, step.GetLastError());
            break;
        }
        Raster frame;
        frame.Transfer(step);
        if (!AppendFrame(out, std::move(frame), limit)) {
            EndedAt(out, limit);
            break;
        }
    }
    return true;
}

// Frame 0 as Load reads it: by the named type's reader, then by guessing,
// keeping the named reader's message when both fail.
bool DecodeFirst(ByteStream& stream, int64_t start, uint32_t type, Raster& first)
{
    first.SetFrame(0);
    if (type != TypeUnknown) {
        if (first.Decode(&stream, type)) return true;
        // A failed named decode moved the stream, so the guess starts from start again.
        if (!stream.Seek(start, 0)) return false;
    }
    // The named reader's message is saved before guessing overwrites it, and restored at 759 when
    // both fail.
    const std::string named = first.GetLastError();
    if (first.Decode(&stream, TypeUnknown)) return true;
    if (type != TypeUnknown && !named.empty()) first.SetLastError(named.c_str());
    return false;
}

} // namespace

// Example: a 100 x 50 frame with both alpha and selection counts GetSize() + 5000 + 5000.
uint64_t FrameBytes(const Raster& frame)
{
    const uint64_t plane = uint64_t{frame.GetWidth()} * frame.GetHeight();
    return frame.GetSize() + (frame.AlphaIsValid() ? plane : 0) + (frame.SelectionIsValid() ? plane : 0);
}

bool AppendFrame(FrameList& list, Raster&& frame, std::string& error)
{
    // An invalid frame is skipped yet reported as success, so reading goes on.
    if (!frame.IsValid()) return true;
    // Many frames may each fit the image cap while their sum does not.
    const auto total = CheckedAdd(list.bytes, FrameBytes(frame));
    // CheckedAdd is empty on overflow, which is refused like a sum over the limit.
    if (!total || *total > RasterMemoryLimit()) {
        error = "The frames together are larger than the memory limit for images";
        return false;
    }
    if (list.frames.size() >= static_cast<size_t>(kMaxFrames)) {
        error = "The file holds more frames than can be read";
        return false;
    }
    list.bytes = *total;
    list.frames.push_back(std::move(frame));
    return true;
}

bool ReadFrames(ByteStream& stream, uint32_t type, FrameList& out)
{
    out = FrameList{};
    // Out-of-range types are treated as unknown, so guessing takes over.
    if (type > kLastImageType) type = TypeUnknown;
    // Every later read seeks to this position rather than to 0.
    const int64_t start = stream.Tell();
    const FormatRow* named = FindFormat(type);
    if (named && named->reads == FrameReads::Steps) return ReadAniSteps(stream, start, out);
    if (named && named->reads == FrameReads::OnePass) {
        // A failed one-pass read falls back to the general path from the start.
        if (ReadInOnePass(stream, type, out)) return true;
        if (!stream.Seek(start, 0)) return false;
    }

    Raster first;
    if (!DecodeFirst(stream, start, type, first)) return NothingRead(out, first.GetLastError());
    const FormatRow* found = FindFormat(first.GetType());
    // A file named as one type but found by guessing to be GIF or Xcursor is read again in one
    // pass.
    if (found && found->reads == FrameReads::OnePass && first.GetType() != type) {
        // Found by guessing: read again, every frame in one pass.
        if (!stream.Seek(start, 0)) return NothingRead(out, nullptr);
        return ReadInOnePass(stream, first.GetType(), out);
    }
    // The type is taken before first is moved into the list.
    const uint32_t actual = first.GetType();
    const int count = FramesOf(first);
    std::string limit;
    if (!AppendFrame(out, std::move(first), limit)) return NothingRead(out, limit.c_str());
    out.type = actual;
    for (int k = 1; k < count; ++k) {
        Raster frame;
        frame.SetFrame(k);
        // Each later frame is decoded from the start by the type found for frame 0, without
        // guessing.
        if (!stream.Seek(start, 0) || !frame.Decode(&stream, actual)) {
            EndedAt(out, frame.GetLastError());
            break;
        }
        if (!AppendFrame(out, std::move(frame), limit)) {
            EndedAt(out, limit);
            break;
        }
    }
    return true;
}

bool ReadFrames(const std::string& path, uint32_t type, FrameList& out)
{
    FileStream file(path.c_str(), "rb");
    if (!file.IsOpen()) {
        out = FrameList{};
        return NothingRead(out, "cannot open the file");
    }
    return ReadFrames(file, type, out);
}

bool ReadProgramFrames(const std::string& path, int group, FrameList& out)
{
    out = FrameList{};
    std::vector<ProgramIconGroup> groups;
    std::string error;
    if (!ReadProgramIcons(path.c_str(), groups, error)) return NothingRead(out, error.c_str());
    if (groups.empty()) return NothingRead(out, "No icons in the file");
    // A group out of range falls back to the first group instead of failing.
    if (group < 0 || static_cast<size_t>(group) >= groups.size()) group = 0;
    return ReadIconGroupFrames(groups[static_cast<size_t>(group)].ico, out);
}

bool ReadIconGroupFrames(const std::vector<uint8_t>& ico, FrameList& out)
{
    MemoryStream stream(ico.data(), ico.size());
    if (!ReadFrames(stream, TypeIco, out)) return false;
    for (Raster& frame : out.frames) {
        // The frames lose the ICO type and get a frame rectangle covering the whole frame.
        frame.SetType(TypeUnknown);
        frame.SetFrameRect(RasterRect{0, 0, int32_t(frame.GetWidth()), int32_t(frame.GetHeight())});
    }
    out.type = TypeUnknown;
    return true;
}

} // namespace vex
