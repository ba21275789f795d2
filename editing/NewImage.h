#pragma once
// Images made in the program: the frames of a new image (one per size, of
// one kind, depth and background) and a frame of a new size made from the
// frames an image already has.

#include <cstdint>
#include <vector>

#include "image/Raster.h"

namespace vex {

// The sizes an icon or cursor usually carries, offered as a multi-choice.
inline constexpr uint32_t kUsualIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96, 128, 256};

struct FrameSize {
    uint32_t width = 0, height = 0;
    friend bool operator==(const FrameSize&, const FrameSize&) = default;
};

// What the New dialog chooses.
struct NewImageSpec {
    enum class Kind { Icon, Cursor, AnimatedCursor, Picture };
    enum class Background { Transparent, White, Colour };
    Kind kind = Kind::Icon;
    std::vector<FrameSize> sizes;
    uint32_t depth = 32; // 1, 4, 8, 24 or 32
    Background background = Background::Transparent;
    RgbQuad colour = MakeRgb(255, 255, 255); // for Background::Colour
    // The hotspot of a cursor at the largest size; the other sizes scale it.
    uint32_t hotspotX = 0, hotspotY = 0;
    // The delay of each step of an animated cursor (its own unit).
    uint32_t delay = 0;
};

// The file type of a kind: ICO, CUR, ANI, or PNG for a picture.
uint32_t NewImageType(NewImageSpec::Kind kind);
// Sizes sorted ascending (by width, then height) with repeats dropped.
std::vector<FrameSize> SortedSizes(std::vector<FrameSize> sizes);
// One blank frame per size, ascending. 32 bits are 24-bit pixels with an
// alpha plane (transparent: alpha 0); 24 bits show transparency by a white
// key colour; paletted frames by a transparent index on the white entry.
// Empty when a size is 0 or a frame cannot be made.
std::vector<Raster> MakeNewImageFrames(const NewImageSpec& spec);

// The frame a new size is made from: the smallest (by area) at least as
// large both ways, else the largest; -1 when there is none.
int BestSourceFrame(const std::vector<const Raster*>& frames, FrameSize size);
// The source at `size`: shrunk by alpha-weighted area averaging, enlarged
// by `method` (ResizeMethod); its depth, transparency, type and delay kept
// and its hotspot scaled. Invalid on failure.
Raster MakeSizedFrame(const Raster& source, FrameSize size, int method);

} // namespace vex
