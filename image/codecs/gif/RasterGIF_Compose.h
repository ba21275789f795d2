#pragma once
// The pieces of one reading pass over a GIF stream that the reader shares
// between its files: the logical screen, the graphic control in force, one
// image block as read, one decoded frame, and the composer that turns the
// decoded frames into the pictures the reader hands out.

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
    // The logical screen; the first image widens it when it reaches past it.
    uint32_t width = 0;
    uint32_t height = 0;
    int globalEntries = 0;
    bool hasGlobal = false;
    std::vector<uint8_t> globalTable; // red, green, blue triples
    uint8_t background = 0;

    // The background entry of the global table, when there is one.
    bool HasBackground() const { return hasGlobal && background < globalEntries; }
    RgbQuad BackgroundColor() const
    {
        const uint8_t* c = globalTable.data() + 3 * background;
        return MakeRgb(c[0], c[1], c[2]);
    }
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

// The pixels of one image block as decoded: one index per pixel, rows from
// the top, with the colours its indices stand for.
struct GifFrame {
    uint32_t left = 0, top = 0, width = 0, height = 0;
    std::vector<uint8_t> indices;
    // 2, 16 or 256 entries (the table's depth); entries past the table are
    // white when the frame has a transparent index, black otherwise.
    std::vector<RgbQuad> palette;
    int32_t transIndex = -1;
    uint16_t delay = 0;
    uint8_t disposal = 0;

    bool Hidden(uint8_t index) const { return transIndex >= 0 && index == transIndex; }
};

// Lays each decoded frame on the logical screen over what the previous
// frame's disposal left, or, in flatten mode, paints every frame onto one
// true-colour canvas of the screen's size. Errors come back as the text the
// reader stores; null means success.
class GifComposer {
public:
    GifComposer(const GifScreen& screen, int64_t streamSize) : screen_(screen), streamSize_(streamSize) {}

    // Decided by the first image: no global table and a first image smaller
    // than the screen in either direction.
    void SetFlatten(bool flatten) { flatten_ = flatten; }
    bool Flatten() const { return flatten_; }

    // A frame that is skipped still ends with its disposal.
    void Skip(const GifControl& control);
    // Lays the next frame on the screen. The first is kept as it is until a
    // second one comes: a picture of one frame is rendered from it directly.
    const char* Add(GifFrame&& frame);
    // The screen as composed so far, as a picture of its own: with the
    // first frame's palette while every visible pixel has a colour of it and
    // an entry is free for the hidden ones, otherwise in true colour with an
    // alpha plane where pixels are hidden.
    const char* Render(Raster& out) const;
    // Flatten mode: the canvas becomes the picture, keyed when the last
    // graphic control asked for transparency.
    const char* FinishFlatten(const GifControl& last, Raster& out);

private:
    // What the fourth byte of a screen colour says about the pixel.
    static constexpr uint8_t kHidden = 0, kOwnColor = 1, kIndexed = 2;

    // What a rendered screen holds: whether any pixel is hidden or has a
    // colour of its own, and which entries of the first palette are shown.
    struct Summary {
        bool anyHidden = false, anyOwn = false;
        bool used[256] = {};
    };

    // Checks the screen against the data and the memory cap, and takes the
    // first frame's palette.
    const char* Start(const GifFrame& first);
    // Lays the kept first frame on a screen of colours and indices.
    void Materialize();
    // A pixel of a cleared area: its colour with the fourth byte saying what
    // it is, and its entry.
    void ClearedPixel(RgbQuad& fill, uint8_t& index) const;
    Summary SummariseScreen() const;
    Summary SummariseFirst() const;
    // One row of the screen while only the first frame is kept: its entries,
    // with `cleared` where the frame does not show; or its colours as the
    // composed screen would hold them.
    void FirstRowIndices(uint32_t y, uint8_t cleared, uint8_t* row) const;
    void FirstRowColors(uint32_t y, RgbQuad* row) const;
    const char* Paint(const GifFrame& frame);
    void Dispose();
    void Draw(const GifFrame& frame);
    void Clear(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom);
    // The first frame's palette entry of a colour, or -1.
    int FindEntry(RgbQuad c, int preferred) const;

    const GifScreen& screen_;
    int64_t streamSize_;
    bool flatten_ = false;
    bool started_ = false;
    // The first frame, kept until a second one is laid over it.
    bool firstPending_ = false;
    GifFrame first_;

    // The screen, one colour per pixel; its fourth byte says whether the
    // pixel is hidden, visible in a colour of the first frame's palette (its
    // entry in indices_) or visible in a colour of its own.
    std::vector<RgbQuad> colors_;
    std::vector<uint8_t> indices_;
    std::vector<RgbQuad> palette_; // the first frame's
    int32_t firstTransIndex_ = -1;
    int32_t lastTransIndex_ = -1;
    bool anyTransparency_ = false;
    uint16_t delay_ = 0;

    // Where the previous frame lay and how it ends.
    uint32_t prevLeft_ = 0, prevTop_ = 0, prevRight_ = 0, prevBottom_ = 0;
    uint8_t previousDisposal_ = 0;
    // The area under a frame that restores it (disposal 3), as it was.
    bool savedValid_ = false;
    std::vector<RgbQuad> savedColors_;
    std::vector<uint8_t> savedIndices_;

    Raster canvas_;                // flatten mode
    std::vector<uint8_t> painted_; // flatten: 0 untouched, 1 transparent fill, 2 opaque
};

} // namespace vex
