#include "platform/SaneScan.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <new>

#include "image/Limits.h"
#include "platform/SaneFrames.h"

namespace vex {
namespace {

constexpr SANE_Int kReadChunk = 64 * 1024;
constexpr uint64_t kReserveBytes = 16ull * 1024 * 1024;
constexpr const char* kTooLarge = "The scanned image is too large.";
constexpr const char* kBadData = "The scanner sent more data than it announced.";
constexpr const char* kNoMemory = "There is not enough memory for the scanned image.";

ScanImage Failed(SANE_Status status, std::string error = {})
{
    ScanImage result;
    result.status = status;
    result.error = std::move(error);
    return result;
}

// Reads one frame to its end. `done` and `passes` place it in the image for
// the progress figure; `room` is what the batch can still hold, and a frame
// that passes it sets `overRoom`.
SANE_Status ReadFrame(ScanDevice& device, ScanControl& control, ScanFrame& frame, int done, int passes,
                      uint64_t room, bool& overRoom, std::string& error)
{
    const uint64_t announced = frame.bytesPerLine * frame.lines;
    // A scanner that does not know its height may send up to the limits.
    uint64_t limit = announced;
    if (frame.lines == 0) limit = std::min(RasterMemoryLimit(), CheckedMul(frame.bytesPerLine, kMaxSide).value_or(UINT64_MAX));
    // Room is taken as data comes, never on the announcement alone.
    frame.data.reserve(std::min<uint64_t>(announced, kReserveBytes));
    auto chunk = std::make_unique<SANE_Byte[]>(kReadChunk);
    for (;;) {
        if (control.cancel.load()) return SANE_STATUS_CANCELLED;
        SANE_Int length = 0;
        const SANE_Status status = device.Read(chunk.get(), kReadChunk, length);
        if (status == SANE_STATUS_EOF) break;
        if (status != SANE_STATUS_GOOD) return status;
        if (length < 0 || length > kReadChunk) {
            error = kBadData;
            return SANE_STATUS_INVAL;
        }
        if (frame.data.size() + uint64_t(length) > limit) {
            error = frame.lines ? kBadData : kTooLarge;
            return SANE_STATUS_INVAL;
        }
        if (frame.data.size() + uint64_t(length) > room) {
            overRoom = true;
            error = kTooLarge;
            return SANE_STATUS_INVAL;
        }
        frame.data.insert(frame.data.end(), chunk.get(), chunk.get() + length);
        if (announced) {
            const uint64_t part = frame.data.size() * 100 / announced;
            control.progress.store(int((uint64_t(done) * 100 + part) / uint64_t(passes)));
        }
    }
    // A frame that ends early keeps its whole lines.
    const uint64_t lines = frame.data.size() / frame.bytesPerLine;
    if (lines == 0) {
        error = "The scanner sent no image.";
        return SANE_STATUS_INVAL;
    }
    frame.lines = uint32_t(frame.lines ? std::min<uint64_t>(lines, frame.lines) : lines);
    frame.data.resize(frame.lines * frame.bytesPerLine);
    return SANE_STATUS_GOOD;
}

// The memory a scanned picture holds: its rows and its palette.
uint64_t ScanImageBytes(const Raster& image)
{
    return uint64_t{image.GetEffWidth()} * image.GetHeight() + uint64_t{image.GetNumColors()} * 4;
}

} // namespace

ScanImage ReadScanImage(ScanDevice& device, ScanControl& control, uint64_t room)
{
    control.progress.store(0);
    std::vector<ScanFrame> frames;
    uint64_t read = 0;
    // One frame for grey or colour, three for a pass per colour.
    for (int pass = 0;; ++pass) {
        if (pass == 3) return Failed(SANE_STATUS_INVAL, "The scanner sent a kind of picture this program cannot read.");
        if (control.cancel.load()) return Failed(SANE_STATUS_CANCELLED);
        SANE_Status status = device.Start();
        if (status != SANE_STATUS_GOOD) return Failed(status);
        SANE_Parameters params{};
        status = device.GetParameters(params);
        if (status != SANE_STATUS_GOOD) return Failed(status);
        ScanFrame frame;
        std::string error;
        if (!ScanFrameShape(params, frame, error)) return Failed(SANE_STATUS_INVAL, error);
        const bool single = frame.format == SANE_FRAME_GRAY || frame.format == SANE_FRAME_RGB;
        bool overRoom = false;
        status = ReadFrame(device, control, frame, pass, single ? 1 : 3, room - read, overRoom, error);
        if (status != SANE_STATUS_GOOD) {
            ScanImage failed = Failed(status, error);
            failed.overRoom = overRoom;
            return failed;
        }
        read += frame.data.size();
        frames.push_back(std::move(frame));
        if (params.last_frame || single) break;
    }
    ScanImage result;
    if (!BuildScanRaster(frames, result.image, result.error)) return Failed(SANE_STATUS_INVAL, result.error);
    control.progress.store(100);
    return result;
}

ScanBatch RunScanBatch(ScanDevice& device, bool feeder, size_t cap, ScanControl& control)
{
    ScanBatch batch;
    cap = std::clamp<size_t>(cap, 1, kMaxScanBatch);
    // The pictures of one batch together take no more memory than one image may.
    const uint64_t budget = RasterMemoryLimit();
    uint64_t used = 0;
    for (;;) {
        if (control.cancel.load()) {
            batch.status = SANE_STATUS_CANCELLED;
            break;
        }
        if (batch.images.size() >= cap) {
            batch.capped = true;
            break;
        }
        ScanImage one;
        try {
            one = ReadScanImage(device, control, budget - used);
        } catch (const std::bad_alloc&) {
            // The system had no memory for the page: like a page past the
            // batch's room, it ends the batch, or is told when it is the first.
            one.status = SANE_STATUS_NO_MEM;
            one.error = kNoMemory;
            one.overRoom = true;
        }
        const uint64_t bytes = one.status == SANE_STATUS_GOOD ? ScanImageBytes(one.image) : 0;
        // A page the batch has no room for ends it as the cap does; the
        // pages before it are kept.
        if (!batch.images.empty() && (one.overRoom || bytes > budget - used)) {
            batch.capped = true;
            break;
        }
        if (one.status != SANE_STATUS_GOOD) {
            batch.status = one.status;
            batch.error = std::move(one.error);
            break;
        }
        used += std::min(bytes, budget - used);
        batch.images.push_back(std::move(one.image));
        if (!feeder) break;
    }
    if (batch.status == SANE_STATUS_CANCELLED || control.cancel.load()) {
        batch.cancelled = true;
        batch.status = SANE_STATUS_CANCELLED;
        batch.images.clear();
    }
    device.Cancel();
    return batch;
}

bool IsFeederSource(std::string_view source)
{
    std::string lower(source);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("adf") != std::string::npos || lower.find("feeder") != std::string::npos ||
           lower.find("duplex") != std::string::npos;
}

} // namespace vex
