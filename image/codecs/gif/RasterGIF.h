#pragma once
// GIF files: every frame of GIF87a/GIF89a read with our own LZW decoder
// (interlace, graphic control, comments, looping, each frame composed on the
// logical screen over what its predecessor's disposal left, flattening of
// animations made of partial frames without a palette);
// written as GIF89a with one of three code streams (LZW by default), reduced
// to 256 colours or as tiles with their own palettes above 8 bpp, keeping
// transparency, and as animations.

#include <cstdint>
#include <functional>
#include <vector>

#include "image/Raster.h"

namespace vex {

class BufferedReader;
struct GifControl;
struct GifScreen;
struct GifImageBlock;
struct GifFrame;
struct GifFrameArea;

class RasterGIF : public Raster {
public:
    RasterGIF() : Raster(TypeGif) {}

    bool DecodeStream(ByteStream* stream) override;
    // Receives the frames of a pass in order, each exactly as decoding that
    // frame alone gives it (composed, with type, frame index, frame count and
    // comment set); returning false ends the pass early.
    using FrameSink = std::function<bool(Raster& frame)>;
    // Reads every frame of the stream in one pass, decoding each once. False,
    // with the last error set, when the stream is not a GIF or a frame cannot
    // be read; the frames handed on before that stay valid. While the sink
    // runs, the loop count is the one read so far.
    bool DecodeAllFrames(ByteStream* stream, const FrameSink& sink);
    bool EncodeStream(ByteStream* stream) override;
    bool HasMultiFrameWriter() const override { return true; }
    // The editor's animations are written with local colour tables.
    bool EncodeFrames(ByteStream* stream, Raster* const* frames, int count) override
    {
        return EncodeFrames(stream, frames, count, true);
    }
    bool EncodeFrames(ByteStream* stream, Raster* const* frames, int count, bool localColorTables);

    // Number of times an animation plays: 0 for ever, 1 once (no looping
    // extension), n > 1 for n plays (n - 1 repetitions in the file).
    int GetLoops() const { return loops_; }
    void SetLoops(int loops) { loops_ = loops; }
    uint8_t GetDisposalMethod() const { return disposal_; }
    void SetDisposalMethod(uint8_t method) { disposal_ = static_cast<uint8_t>(method & 7); }
    // Pictures above 8 bpp: reduced to 256 colours with the error diffused
    // (the default), or kept exact as tiles of 17 x 15 pixels, each with a
    // palette of its own (larger files, which some programs show tile by
    // tile).
    void SetTrueColorTiles(bool on) { trueColorTiles_ = on; }
    // Animations whose frames are whole pictures of one size: each frame
    // after the first written as the rectangle where it differs from the one
    // before, with the disposal that keeps or clears what it does not cover;
    // off (the default), every frame is written whole with the disposal method.
    void SetChangedAreas(bool on) { changedAreas_ = on; }

private:
    bool Fail(const char* message);
    // The frames up to `requested` (every frame when it is -1, each handed
    // to sink); the requested one stays in this image.
    bool RunPass(BufferedReader& in, int requested, const FrameSink* sink);
    bool ReadScreen(BufferedReader& in, GifScreen& screen);
    int CountFrames(BufferedReader& in);
    bool ReadExtension(BufferedReader& in, GifControl& control, bool store);
    bool ReadColorTable(BufferedReader& in, int entries, std::vector<uint8_t>& table);
    bool ReadImageBlock(BufferedReader& in, const GifScreen& screen, GifImageBlock& block);
    // The pixels of one image block with the colours of its table.
    bool DecodeImage(BufferedReader& in, const GifScreen& screen, const GifImageBlock& block,
                     const GifControl& control, GifFrame& frame);
    // A graphic control extension, the comment when given, and the area of
    // the image, placed at (left, top) plus the area's corner.
    bool WriteImage(ByteStream* stream, const Raster& image, const GifFrameArea& area, int left, int top,
                    bool localTable, const char* comment, uint16_t delay);
    bool WriteTrueColor(ByteStream* stream);

    char commentBuffer_[kCommentSize] = {};
    int loops_ = 0;
    uint8_t disposal_ = 0;
    bool trueColorTiles_ = false;
    bool changedAreas_ = false;
};

} // namespace vex
