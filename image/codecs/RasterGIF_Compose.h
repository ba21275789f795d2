#pragma once
// The pieces of one reading pass over a GIF stream that the reader shares
// between its files: the logical screen, the graphic control in force, one
// image block as read, and the composer that turns the decoded frames into
// the pictures the reader hands out.

#include <cstdint>
#include <vector>

#include "image/Raster.h"

namespace vex {

struct GifControl {
    bool hasTransparency = false;
    uint8_t transIndex = 0;
    uint16_t delay = 0;
    uint8_t disposal = 0;
    bool seen = false;
};

struct GifScreen {
    uint16_t width = 0;
    uint16_t height = 0;
    int globalEntries = 0;
    bool hasGlobal = false;
    std::vector<uint8_t> globalTable; // red, green, blue triples
    uint8_t background = 0;
    RgbQuad backgroundColor;
};

// One image descriptor with the colour table that applies to it.
struct GifImageBlock {
    uint32_t left = 0, top = 0, width = 0, height = 0;
    uint8_t flags = 0;
    int entries = 0;
    std::vector<uint8_t> localTable;

    bool Interlaced() const { return flags & 0x40; }
    const std::vector<uint8_t>& Table(const GifScreen& screen) const
    {
        return (flags & 0x80) ? localTable : screen.globalTable;
    }
};

// Lays each decoded frame over what the previous frame's disposal left (in
// colour when the palettes differ), or, in flatten mode, paints every frame
// onto one true-colour canvas of the screen's size. Errors come back as the
// text the reader stores; null means success.
class GifComposer {
public:
    GifComposer(const GifScreen& screen, int64_t streamSize) : screen_(screen), streamSize_(streamSize) {}

    // Decided by the first image: no global table and a first image smaller
    // than the screen in either direction.
    void SetFlatten(bool flatten) { flatten_ = flatten; }
    bool Flatten() const { return flatten_; }

    // A frame that is skipped still ends with its disposal.
    void Skip(const GifControl& control) { previousDisposal_ = control.disposal; }
    // Adds frame number k (its rectangle, offset and delay set); the frame
    // may be consumed.
    const char* Add(Raster& frame, const GifControl& control, int entries, int k);
    // Flatten mode: the canvas becomes the picture, keyed when the last
    // graphic control asked for transparency.
    const char* FinishFlatten(const GifControl& last);

    // The picture as composed so far.
    Raster& Picture() { return picture_; }

private:
    const char* Paint(const Raster& frame, const GifControl& control);
    const char* Compose(const Raster& frame, const GifControl& control, int entries);

    const GifScreen& screen_;
    int64_t streamSize_;
    bool flatten_ = false;
    Raster picture_;              // the current picture, composed so far
    Raster restore_;              // the picture before a frame that restores it (disposal 3)
    RasterRect previousArea_;     // where the previous frame lay on the screen
    uint8_t previousDisposal_ = 0;
    int32_t firstTransIndex_ = -1;
    Raster canvas_;               // flatten mode
    std::vector<uint8_t> painted_; // flatten: 0 untouched, 1 transparent fill, 2 opaque
};

} // namespace vex
