// Composing the frames of a GIF on its logical screen: each over what its
// predecessor's disposal left, handed out as a picture of the screen's size.

#include "image/codecs/gif/RasterGIF_Compose.h"

#include <algorithm>
#include <utility>

#include "image/Limits.h"
#include "image/codecs/gif/GifLzw.h"

namespace vex {
namespace {

bool SameRgb(RgbQuad a, RgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

} // namespace

int GifComposer::FindEntry(RgbQuad c, int preferred) const
{
    if (preferred >= 0 && static_cast<size_t>(preferred) < palette_.size() && SameRgb(palette_[preferred], c))
        return preferred;
    for (size_t i = 0; i < palette_.size(); ++i)
        if (SameRgb(palette_[i], c)) return static_cast<int>(i);
    return -1;
}

const char* GifComposer::Start(const GifFrame& first)
{
    const uint64_t W = screen_.width, H = screen_.height;
    const auto pixels = CheckedMul(W, H);
    if (!pixels || (streamSize_ >= 0 && *pixels > GifMostPixels(static_cast<uint64_t>(streamSize_)) + 65536))
        return "GIF logical screen too large for its data";
    const auto bytes = CheckedMul(*pixels, sizeof(RgbQuad) + 1);
    if (!bytes || *bytes > RasterMemoryLimit()) return "GIF logical screen too large";
    palette_ = first.palette;
    firstTransIndex_ = first.transIndex;
    started_ = true;
    anyTransparency_ = first.transIndex >= 0;
    return nullptr;
}

void GifComposer::Materialize()
{
    if (!firstPending_) return;
    firstPending_ = false;
    const uint64_t pixels = uint64_t{screen_.width} * screen_.height;
    colors_.assign(pixels, RgbQuad{});
    indices_.assign(pixels, 0);
    // Before the first frame the screen is as a cleared area: see Clear.
    Clear(0, 0, screen_.width, screen_.height);
    Draw(first_);
    first_ = GifFrame{};
}

void GifComposer::Skip(const GifControl& control)
{
    previousDisposal_ = control.disposal;
    prevLeft_ = prevTop_ = prevRight_ = prevBottom_ = 0;
    savedValid_ = false;
}

const char* GifComposer::Add(GifFrame&& frame)
{
    if (flatten_) return Paint(frame);
    const bool first = !started_;
    if (first) {
        if (const char* error = Start(frame)) return error;
    } else {
        Materialize();
        anyTransparency_ = anyTransparency_ || frame.transIndex >= 0;
        Dispose();
    }
    const uint32_t right = std::min(frame.left + frame.width, screen_.width);
    const uint32_t bottom = std::min(frame.top + frame.height, screen_.height);
    const uint32_t left = std::min(frame.left, right), top = std::min(frame.top, bottom);
    // A first frame restores nothing: its area is cleared instead.
    savedValid_ = frame.disposal == 3 && !first;
    if (savedValid_) {
        savedColors_.clear();
        savedIndices_.clear();
        for (uint32_t y = top; y < bottom; ++y) {
            const uint64_t at = uint64_t{y} * screen_.width;
            savedColors_.insert(savedColors_.end(), colors_.begin() + at + left, colors_.begin() + at + right);
            savedIndices_.insert(savedIndices_.end(), indices_.begin() + at + left, indices_.begin() + at + right);
        }
    }
    prevLeft_ = left;
    prevTop_ = top;
    prevRight_ = right;
    prevBottom_ = bottom;
    previousDisposal_ = frame.disposal;
    lastTransIndex_ = frame.transIndex;
    delay_ = frame.delay;
    if (first) {
        first_ = std::move(frame);
        firstPending_ = true;
    } else {
        Draw(frame);
    }
    return nullptr;
}

// What the previous frame leaves: everything (0, 1), its area cleared (2),
// or its area as it was before it (3; cleared when that was the first frame).
void GifComposer::Dispose()
{
    if (previousDisposal_ == 3 && savedValid_) {
        size_t i = 0;
        for (uint32_t y = prevTop_; y < prevBottom_; ++y) {
            const uint64_t at = uint64_t{y} * screen_.width;
            for (uint32_t x = prevLeft_; x < prevRight_; ++x, ++i) {
                colors_[at + x] = savedColors_[i];
                indices_[at + x] = savedIndices_[i];
            }
        }
    } else if (previousDisposal_ == 2 || previousDisposal_ == 3) {
        Clear(prevLeft_, prevTop_, prevRight_, prevBottom_);
    }
    savedValid_ = false;
}

// A cleared area is hidden once the animation has a transparent index,
// otherwise the screen's background colour (hidden without one).
void GifComposer::ClearedPixel(RgbQuad& fill, uint8_t& index) const
{
    fill = RgbQuad{};
    index = 0;
    if (!anyTransparency_ && screen_.HasBackground()) {
        fill = screen_.BackgroundColor();
        const int entry = FindEntry(fill, screen_.background);
        fill.reserved = entry >= 0 ? kIndexed : kOwnColor;
        index = static_cast<uint8_t>(std::max(entry, 0));
    }
}

void GifComposer::Clear(uint32_t left, uint32_t top, uint32_t right, uint32_t bottom)
{
    RgbQuad fill;
    uint8_t index;
    ClearedPixel(fill, index);
    for (uint32_t y = top; y < bottom; ++y) {
        const uint64_t at = uint64_t{y} * screen_.width;
        std::fill(colors_.begin() + at + left, colors_.begin() + at + right, fill);
        std::fill(indices_.begin() + at + left, indices_.begin() + at + right, index);
    }
}

void GifComposer::Draw(const GifFrame& frame)
{
    // Each entry of the frame's table once: the first frame's entry of the
    // same colour, so the picture keeps that palette where it can.
    RgbQuad colors[256];
    uint8_t entries[256];
    for (size_t i = 0; i < frame.palette.size(); ++i) {
        const int entry = FindEntry(frame.palette[i], static_cast<int>(i));
        colors[i] = frame.palette[i];
        colors[i].reserved = entry >= 0 ? kIndexed : kOwnColor;
        entries[i] = static_cast<uint8_t>(std::max(entry, 0));
    }
    const uint32_t W = screen_.width, H = screen_.height;
    const uint32_t across = frame.left < W ? std::min(frame.width, W - frame.left) : 0;
    // Never equal to an index when the frame has no transparent one.
    const int hidden = frame.transIndex;
    for (uint32_t fy = 0; across > 0 && fy < frame.height && frame.top + fy < H; ++fy) {
        const uint8_t* src = frame.indices.data() + uint64_t{fy} * frame.width;
        const uint64_t at = uint64_t{frame.top + fy} * W + frame.left;
        RgbQuad* screenColors = colors_.data() + at;
        uint8_t* screenIndices = indices_.data() + at;
        for (uint32_t fx = 0; fx < across; ++fx) {
            const uint8_t i = src[fx];
            if (i == hidden) continue;
            screenColors[fx] = colors[i];
            screenIndices[fx] = entries[i];
        }
    }
}

} // namespace vex
