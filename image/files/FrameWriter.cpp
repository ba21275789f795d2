/*
 * Refuses frame lists that cannot be written before any byte goes out, then picks one of three
 * encoders: a GIF writer carrying the options, the frame's own single-image encoder, or the type's
 * frame-list codec from the registry. WriteFrames runs EncodeFrameList inside WriteFileSafely, so
 * the checks run once before the temporary file and again within it. Afterwards it turns the
 * safe-write result and the system error code into one message. The encoder's text in `error`
 * survives unless the file could not be opened or the disk refused finished data.
 */
#include "image/files/FrameWriter.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "image/CodecRegistry.h"
#include "image/Limits.h"
#include "image/SafeFile.h"
#include "image/codecs/gif/RasterGIF.h"
#include "image/FileStream.h"

namespace vex {
namespace {

// True for types whose format row marks them as written only as frame lists; an unknown type gives
// false.
bool ListsOnly(uint32_t type)
{
    const FormatRow* row = FindFormat(type);
    return row && row->writes == FrameWrites::ListsOnly;
}

// Refusals that are known before anything is written.
bool CheckFrames(uint32_t type, std::span<Raster* const> frames, std::string& error)
{
    // Zero frames, or more than kMaxFrames, count as no image at all.
    if (frames.empty() || frames.size() > static_cast<size_t>(kMaxFrames)) {
        error = "No valid image";
        return false;
    }
    for (const Raster* frame : frames) {
        if (!frame || !frame->IsValid()) {
            error = "No valid image";
            return false;
        }
        const FormatRow* row = FindFormat(type);
        // Only rows marked as an icon family limit the side; a type without a row has no size
        // check.
        if (row && row->holds.iconFamily && (frame->GetWidth() > row->holds.maxSide || frame->GetHeight() > row->holds.maxSide)) {
            const std::string side = std::to_string(row->holds.maxSide);
            error = "icons and cursors are at most " + side + " \u00D7 " + side + " pixels; this image is " +
                    std::to_string(frame->GetWidth()) + " \u00D7 " + std::to_string(frame->GetHeight());
            return false;
        }
    }
    // Several frames, or one frame of a list-only type, need a registered frame-list writer.
    if ((frames.size() > 1 || ListsOnly(type)) && !HasFrameListWriter(type)) {
        error = "the " + TypeExtension(type, 0) + " format has no multi-frame writer";
        return false;
    }
    return true;
}

std::unique_ptr<Raster> ListWriter(uint32_t type, const WriteOptions& options)
{
    if (type == TypeGif) {
        auto gif = std::make_unique<RasterGIF>();
        gif->SetLoops(options.gifLoops);
        // A negative gifDisposal turns on changed areas and passes disposal 0; for example 2
        // writes whole frames with disposal 2.
        gif->SetChangedAreas(options.gifDisposal < 0);
        gif->SetDisposalMethod(static_cast<uint8_t>(std::max(options.gifDisposal, 0)));
        gif->SetTrueColorTiles(options.gifTrueColor);
        return gif;
    }
    const CodecFactory make = FindCodec(type);
    return make ? make() : nullptr;
}

} // namespace

bool HasFrameListWriter(uint32_t type)
{
    return WritesFrameLists(type) && FindCodec(type);
}

bool EncodeFrameList(ByteStream& stream, uint32_t type, std::span<Raster* const> frames, const WriteOptions& options,
                     std::string& error)
{
    if (!CheckFrames(type, frames, error)) return false;
    // A single GIF picture goes through the writer that holds the options.
    if (frames.size() == 1 && type == TypeGif) {
        const std::unique_ptr<Raster> writer = ListWriter(type, options);
        writer->Ghost(*frames[0]);
        // Success needs the encode, the flush and a stream error of zero or less.
        if (writer->EncodeStream(&stream) && stream.Flush() && stream.Error() <= 0) return true;
        // An empty last error falls back to a generic message.
        error = writer->GetLastError()[0] ? writer->GetLastError() : "Error writing the image data";
        return false;
    }
    // Animated cursors exist only as frame lists, even of one frame.
    if (frames.size() == 1 && !ListsOnly(type)) {
        Raster& frame = *frames[0];
        if (frame.Encode(&stream, type)) return true;
        error = frame.GetLastError()[0] ? frame.GetLastError() : "cannot write the file";
        return false;
    }
    const std::unique_ptr<Raster> writer = ListWriter(type, options);
    if (!writer || !writer->EncodeFrames(&stream, frames.data(), static_cast<int>(frames.size()))) {
        error = writer && writer->GetLastError()[0] ? writer->GetLastError() : "cannot write the file";
        return false;
    }
    if (!stream.Flush() || stream.Error() > 0) {
        error = "Error writing the image data";
        return false;
    }
    return true;
}

bool WriteFrames(const std::string& path, uint32_t type, std::span<Raster* const> frames, const WriteOptions& options,
                 std::string& error, SafeWriteResult* outcome)
{
    // Preset so that a refusal by CheckFrames still reports a writer failure.
    if (outcome) *outcome = SafeWriteResult::WriterFailed;
    if (!CheckFrames(type, frames, error)) return false;
    bool encoded = false;
    int systemError = 0;
    const SafeWriteResult result = WriteFileSafely(
        path,
        [&](std::FILE* file) {
            FileStream stream(file);
            // encoded records whether the data was complete, so a later failure can be put down to
            // the disk.
            encoded = EncodeFrameList(stream, type, frames, options, error);
            return encoded;
        },
        &systemError);
    if (outcome) *outcome = result;
    if (result == SafeWriteResult::Written) return true;
    // The system's own words for what it refused (no permission, disk full,
    // no such folder).
    const std::string reason = systemError != 0 ? std::string(": ") + std::strerror(systemError) : std::string();
    // The data was complete but the disk refused it (full, gone, read-only).
    if (encoded) error = "Error writing the image data" + reason;
    else if (result == SafeWriteResult::CannotOpen) error = "cannot write the file" + reason;
    // Any other failure keeps the message the encoder left in error.
    return false;
}

} // namespace vex
