/*
 * Connects the in-memory Xcursor model to frames. For reading, ReadFile parses the whole stream
 * into an XcursorFile, and then either the requested image, the first image of the largest size or
 * every image in turn becomes a 24-bit frame with an alpha plane. For writing, each frame is
 * turned back into an image, the images are grouped by nominal size and the file is built in
 * memory and written at once. ReadFile is the shared entry for every decode path and leaves its
 * message in the last error. Conversion flips row order, since the file is top-down and frames are
 * bottom-up, and moves between premultiplied and plain colour.
 */
#include "image/codecs/icon/RasterXCUR.h"

#include <algorithm>

#include "image/Limits.h"

namespace vex {

namespace {

// Rounds channel * 255 / alpha to nearest by adding half the divisor; e.g. channel 64 with alpha
// 128 gives (16320 + 64) / 128 = 128. Zero alpha carries no colour, so 0 is returned instead of
// dividing, and the min holds a channel above its alpha to 255.
uint8_t Unpremultiply(uint32_t channel, uint32_t alpha)
{
    if (alpha == 0) return 0;
    return static_cast<uint8_t>(std::min<uint32_t>(255, (channel * 255 + alpha / 2) / alpha));
}

// round(colour * alpha / 255); never exactly halfway, since 255 is odd.
uint32_t Premultiply(uint32_t colour, uint32_t alpha) { return (colour * alpha + 127) / 255; }

// With no alpha plane, a paletted pixel equal to the transparent index counts as fully transparent
// and every other pixel as opaque.
uint8_t FrameAlpha(const Raster& frame, uint32_t x, uint32_t y)
{
    if (frame.AlphaIsValid()) return frame.AlphaGet(x, y);
    if (frame.GetTransIndex() >= 0 && frame.GetBpp() <= 8 &&
        frame.GetPixelIndex(x, y) == static_cast<uint8_t>(frame.GetTransIndex()))
        return 0;
    return 255;
}

} // namespace

bool XcursorImageToFrame(const XcursorImage& image, Raster& frame)
{
    // Both the colour bits and the alpha plane must exist before the loop writes into them; on
    // failure the callers report the frame's last error.
    if (!frame.Create(image.width, image.height, 24, TypeXcur) || !frame.AlphaCreate()) return false;
    for (uint32_t row = 0; row < image.height; ++row) {
        // The file runs top-down, frames bottom-up.
        const uint32_t y = image.height - 1 - row;
        uint8_t* bgr = frame.GetBits(y);
        const uint32_t* src = image.pixels.data() + size_t{row} * image.width;
        for (uint32_t x = 0; x < image.width; ++x) {
            // Each word is 0xAARRGGBB, so its low byte is blue and lands first in the BGR triple.
            const uint32_t px = src[x], a = px >> 24;
            bgr[3 * x] = Unpremultiply(px & 0xFF, a);
            bgr[3 * x + 1] = Unpremultiply(px >> 8 & 0xFF, a);
            bgr[3 * x + 2] = Unpremultiply(px >> 16 & 0xFF, a);
            frame.AlphaSet(x, y, static_cast<uint8_t>(a));
        }
    }
    frame.SetHotspot(image.xhot, image.yhot);
    frame.SetNominalSize(image.nominalSize);
    frame.SetFrameDelay(image.delayMs);
    return true;
}

XcursorImage FrameToXcursorImage(const Raster& frame)
{
    XcursorImage image;
    image.width = frame.GetWidth();
    image.height = frame.GetHeight();
    // A frame with no nominal size is written as its longer side; e.g. 24 x 32 becomes 32.
    image.nominalSize = frame.GetNominalSize() ? frame.GetNominalSize() : std::max(image.width, image.height);
    // A hotspot on the far edge, which libXcursor reads, is written on the
    // last pixel so the file stays within what every reader takes.
    image.xhot = std::min<uint32_t>(frame.GetHotspotX(), image.width ? image.width - 1 : 0);
    image.yhot = std::min<uint32_t>(frame.GetHotspotY(), image.height ? image.height - 1 : 0);
    image.delayMs = FrameDelayToMs(frame.GetFrameDelay(), frame.GetType());
    image.pixels.resize(size_t{image.width} * image.height);
    for (uint32_t row = 0; row < image.height; ++row) {
        const uint32_t y = image.height - 1 - row;
        uint32_t* dst = image.pixels.data() + size_t{row} * image.width;
        for (uint32_t x = 0; x < image.width; ++x) {
            const RgbQuad c = frame.GetPixelColor(x, y);
            const uint32_t a = FrameAlpha(frame, x, y);
            // With alpha 0 every premultiplied channel becomes 0, so a fully transparent pixel is
            // written as the word 0.
            dst[x] = a << 24 | Premultiply(c.red, a) << 16 | Premultiply(c.green, a) << 8 | Premultiply(c.blue, a);
        }
    }
    return image;
}

bool RasterXCUR::ReadFile(ByteStream* stream, XcursorFile& file)
{
    // A null stream or a negative position is reported as not an Xcursor file.
    const int64_t start = stream ? stream->Tell() : -1;
    uint8_t magic[4];
    if (start < 0 || !stream->ReadExact(magic, 4) || !LooksLikeXcursor(magic, 4)) {
        SetLastError("Not an Xcursor file");
        return false;
    }
    const int64_t end = stream->Size();
    // The span from the start to the stream's end is refused above kMaxChunkBytes before the
    // buffer is allocated.
    if (end < start + 4 || static_cast<uint64_t>(end - start) > kMaxChunkBytes) {
        SetLastError("Xcursor file too large for this program");
        return false;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(end - start));
    // The four signature bytes already consumed go back at the front, so ParseXcursor sees the
    // file from its header.
    std::copy(magic, magic + 4, bytes.begin());
    if (!stream->ReadExact(bytes.data() + 4, bytes.size() - 4)) {
        SetLastError("Xcursor file is truncated");
        return false;
    }
    std::string error;
    if (!ParseXcursor(bytes.data(), bytes.size(), file, error)) {
        SetLastError(error.c_str());
        return false;
    }
    // DecodePreview relies on this check: XcursorSizes(...).back() and XcursorFrames(...).front()
    // need at least one image.
    if (file.images.empty()) {
        SetLastError("Xcursor file holds no image");
        return false;
    }
    return true;
}

bool RasterXCUR::DecodeStream(ByteStream* stream)
{
    XcursorFile file;
    if (!ReadFile(stream, file)) return false;
    // At most kMaxFrames images are exposed; any beyond that are neither counted nor reachable by
    // index.
    const int32_t count = static_cast<int32_t>(std::min<size_t>(file.images.size(), kMaxFrames));
    SetNumFrames(count);
    const int32_t index = GetFrame();
    if (index < 0 || index >= count) {
        SetLastError("No such frame in the Xcursor file");
        return false;
    }
    Raster frame;
    if (!XcursorImageToFrame(file.images[static_cast<size_t>(index)], frame)) {
        SetLastError(frame.GetLastError());
        return false;
    }
    frame.SetFrame(index);
    frame.SetNumFrames(count);
    Transfer(frame);
    return true;
}

bool RasterXCUR::DecodePreview(ByteStream* stream)
{
    XcursorFile file;
    if (!ReadFile(stream, file)) return false;
    // The largest nominal size, whose first image in file order becomes the preview; both lists
    // are non-empty because ReadFile refuses a file with no image.
    const uint32_t largest = XcursorSizes(file).back();
    Raster frame;
    if (!XcursorImageToFrame(*XcursorFrames(file, largest).front(), frame)) {
        SetLastError(frame.GetLastError());
        return false;
    }
    Transfer(frame);
    return true;
}

bool RasterXCUR::DecodeAllFrames(ByteStream* stream, const FrameSink& sink)
{
    XcursorFile file;
    if (!ReadFile(stream, file)) return false;
    const int32_t count = static_cast<int32_t>(std::min<size_t>(file.images.size(), kMaxFrames));
    SetNumFrames(count);
    for (int32_t i = 0; i < count; ++i) {
        Raster frame;
        if (!XcursorImageToFrame(file.images[static_cast<size_t>(i)], frame)) {
            SetLastError(frame.GetLastError());
            // A failure after at least one frame reached the sink still returns true, with the
            // last error set; only a failure on the first image returns false.
            return i > 0;
        }
        frame.SetFrame(i);
        frame.SetNumFrames(count);
        // A false from the sink ends the pass early and is not treated as an error.
        if (!sink(frame)) break;
    }
    return true;
}

bool RasterXCUR::WriteFile(ByteStream* stream, Raster* const* frames, int count)
{
    if (!stream || count <= 0) {
        SetLastError("No valid image");
        return false;
    }
    XcursorFile file;
    for (int i = 0; i < count; ++i) {
        const Raster* frame = frames[i];
        if (!frame || !frame->IsValid()) {
            SetLastError("No valid image");
            return false;
        }
        // Checked here so the message names the limit before any conversion work is done.
        if (frame->GetWidth() > kXcursorMaxSide || frame->GetHeight() > kXcursorMaxSide) {
            SetLastError("Xcursor images are at most 32767 pixels on a side");
            return false;
        }
        file.images.push_back(FrameToXcursorImage(*frame));
    }
    // Stable, so the frames of one nominal size keep the order they were given in.
    GroupXcursorBySize(file);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!SerializeXcursor(file, bytes, error)) {
        SetLastError(error.c_str());
        return false;
    }
    // The whole file goes out in a single write; anything short of the full byte count is an
    // error.
    if (stream->Write(bytes.data(), 1, bytes.size()) != bytes.size()) {
        SetLastError("Error writing the image data");
        return false;
    }
    return true;
}

bool RasterXCUR::EncodeStream(ByteStream* stream)
{
    Raster* self = this;
    return WriteFile(stream, &self, 1);
}

bool RasterXCUR::EncodeFrames(ByteStream* stream, Raster* const* frames, int count)
{
    return WriteFile(stream, frames, count);
}

} // namespace vex
