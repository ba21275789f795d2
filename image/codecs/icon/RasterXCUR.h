#pragma once
// X11 cursor files (Xcursor) as frames: every image of the file, of every
// nominal size, is one frame in file order, with its hotspot, its nominal
// size and its delay in milliseconds. Pixels are premultiplied in the file
// and plain (24-bit colour with an alpha plane) in the frame.

#include <functional>
#include <string>
#include <vector>

#include "image/Raster.h"
#include "image/codecs/icon/XcursorFile.h"

namespace vex {

class RasterXCUR : public Raster {
public:
    using FrameSink = std::function<bool(Raster& frame)>;

    RasterXCUR() : Raster(TypeXcur) {}

    // The image GetFrame() names; GetNumFrames() tells how many there are.
    bool DecodeStream(ByteStream* stream) override;
    // This one image as a file of one image.
    bool EncodeStream(ByteStream* stream) override;
    bool HasMultiFrameWriter() const override { return true; }
    // The frames grouped by nominal size, ascending, as cursor themes lay
    // them out; the frames of one size keep their order.
    bool EncodeFrames(ByteStream* stream, Raster* const* frames, int count) override;

    // The picture that stands for the file: the first frame of its largest
    // nominal size.
    bool DecodePreview(ByteStream* stream);

    // Every image in one pass, handed to `sink` in file order until it
    // returns false. False when the file cannot be read at all.
    bool DecodeAllFrames(ByteStream* stream, const FrameSink& sink);

private:
    bool ReadFile(ByteStream* stream, XcursorFile& file);
    bool WriteFile(ByteStream* stream, Raster* const* frames, int count);
};

// One Xcursor image as a frame of type TypeXcur (plain colour, alpha plane,
// bottom row first as every frame), and back. Colours are divided by alpha
// with rounding, and multiplied back with rounding, so every premultiplied
// value (channel <= alpha) survives the round trip exactly.
bool XcursorImageToFrame(const XcursorImage& image, Raster& frame);
XcursorImage FrameToXcursorImage(const Raster& frame);

} // namespace vex
