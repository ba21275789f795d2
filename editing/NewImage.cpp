// Images made in the program: blank frames of a new image and frames of a
// new size made from existing ones.

#include "editing/NewImage.h"

#include <algorithm>
#include <cmath>

#include "image/ImageTypeId.h"
#include "image/Shrink.h"
#include "processing/Resize.h"

namespace vex {
namespace {

// The fill used when the background is not a chosen colour; a transparent background is white
// underneath.
const RgbQuad kWhite = MakeRgb(255, 255, 255);

bool SameColour(RgbQuad a, RgbQuad b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// The palette entry a paletted frame fills with: the colour itself, set
// into the last entry when the palette lacks it (8 bits), else the nearest.
uint8_t FillIndex(Raster& frame, RgbQuad colour)
{
    // A palette that already holds the colour exactly keeps it; otherwise an 8-bit frame gives up
    // its last entry to the colour, while 1- and 4-bit frames settle for the nearest entry.
    const uint8_t nearest = frame.GetNearestIndex(colour);
    if (SameColour(frame.GetPaletteColor(nearest), colour) || frame.GetBpp() != 8) return nearest;
    const auto last = uint8_t(frame.GetNumColors() - 1);
    frame.SetPaletteColor(last, colour.red, colour.green, colour.blue);
    return last;
}

// A coordinate of the hotspot at `to` pixels from `from`, inside the frame.
uint32_t ScaleHotspot(uint32_t at, uint32_t from, uint32_t to)
{
    // A zero side gives the corner. Otherwise the value is rounded and clamped to the last pixel:
    // at 31 of 32 scaled to 16, 31 × 16 / 32 = 15.5 rounds to 16 and is clamped to 15.
    if (from == 0 || to == 0) return 0;
    const auto scaled = uint64_t(std::llround(double(at) * to / from));
    return uint32_t(std::min<uint64_t>(scaled, to - 1));
}

bool MakeBlankFrame(const NewImageSpec& spec, FrameSize size, uint32_t largestW, uint32_t largestH, Raster& frame)
{
    const uint32_t type = NewImageType(spec.kind);
    // A 32-bit frame is made as 24-bit pixels; its alpha plane is added below.
    const uint32_t bpp = spec.depth == 32 ? 24 : spec.depth;
    if (!frame.Create(size.width, size.height, bpp, type)) return false;
    const bool transparent = spec.background == NewImageSpec::Background::Transparent;
    // A transparent background fills with white too, so the transparent index or key colour lands
    // on white.
    const RgbQuad colour = spec.background == NewImageSpec::Background::Colour ? spec.colour : kWhite;
    if (bpp <= 8) {
        if (bpp == 1) {
            frame.SetPaletteColor(0, 0, 0, 0);
            frame.SetPaletteColor(1, 255, 255, 255);
        } else {
            frame.SetStdPalette();
        }
        // The index is picked once the palette is set, since FillIndex may rewrite the last entry.
        const uint8_t index = FillIndex(frame, colour);
        for (uint32_t y = 0; y < size.height; ++y)
            for (uint32_t x = 0; x < size.width; ++x) frame.SetPixelIndex(x, y, index);
        if (transparent) frame.SetTransIndex(index);
    } else {
        for (uint32_t y = 0; y < size.height; ++y)
            for (uint32_t x = 0; x < size.width; ++x) frame.SetPixelColor(x, y, colour);
        if (spec.depth == 32) {
            if (!frame.AlphaCreate()) return false;
            frame.AlphaSet(uint8_t(transparent ? 0 : 255));
        } else if (transparent) {
            // 24 bits hold no alpha: the white background is the key colour.
            frame.SetTransIndex(0);
            frame.SetTransColor(colour);
        }
    }
    // The hotspot is given at the largest size; for a 32-pixel largest side and a 16-pixel frame
    // it is roughly halved.
    if (spec.kind == NewImageSpec::Kind::Cursor || spec.kind == NewImageSpec::Kind::AnimatedCursor)
        frame.SetHotspot(ScaleHotspot(spec.hotspotX, largestW, size.width),
                         ScaleHotspot(spec.hotspotY, largestH, size.height));
    if (spec.kind == NewImageSpec::Kind::AnimatedCursor) frame.SetFrameDelay(spec.delay);
    return true;
}

// A true-colour picture with alpha back to the source's palette: pixels
// under half opacity take its transparent index, the rest the nearest entry.
bool BackToPalette(Raster& picture, const Raster& source)
{
    const int32_t trans = source.GetTransIndex();
    // The picture takes the source's own palette and depth, so indices mean what they meant in the
    // source.
    if (!picture.DecreaseBpp(source.GetBpp(), false, source.GetPalette(), source.GetNumColors())) return false;
    if (picture.AlphaIsValid()) {
        if (trans >= 0) {
            for (uint32_t y = 0; y < picture.GetHeight(); ++y)
                for (uint32_t x = 0; x < picture.GetWidth(); ++x)
                    if (picture.AlphaGet(x, y) < 128) picture.SetPixelIndex(x, y, uint8_t(trans));
        }
        // The alpha plane is dropped even when the source has no transparent index; its pixels
        // then keep their nearest entries.
        picture.AlphaDelete();
    }
    picture.SetTransIndex(trans);
    return true;
}

} // namespace

uint32_t NewImageType(NewImageSpec::Kind kind)
{
    switch (kind) {
    case NewImageSpec::Kind::Icon: return TypeIco;
    case NewImageSpec::Kind::Cursor: return TypeCur;
    case NewImageSpec::Kind::AnimatedCursor: return TypeAni;
    case NewImageSpec::Kind::Picture: return TypePng;
    }
    // Reached only for a value outside the enumerators.
    return TypePng;
}

std::vector<FrameSize> SortedSizes(std::vector<FrameSize> sizes)
{
    const auto less = [](const FrameSize& a, const FrameSize& b) {
        return a.width != b.width ? a.width < b.width : a.height < b.height;
    };
    std::sort(sizes.begin(), sizes.end(), less);
    // std::unique drops adjacent repeats only, so the sort must come first: {32×32, 16×16, 32×32}
    // becomes {16×16, 32×32}.
    sizes.erase(std::unique(sizes.begin(), sizes.end()), sizes.end());
    return sizes;
}

std::vector<Raster> MakeNewImageFrames(const NewImageSpec& spec)
{
    const std::vector<FrameSize> sizes = SortedSizes(spec.sizes);
    const bool depthOk = spec.depth == 1 || spec.depth == 4 || spec.depth == 8 || spec.depth == 24 || spec.depth == 32;
    // Any bad size or depth gives no frames at all, never a partial set.
    if (sizes.empty() || !depthOk) return {};
    // Width and height maxima are taken separately, so sizes 48×16 and 16×48 give a largest of 48
    // × 48.
    uint32_t largestW = 0, largestH = 0;
    for (const FrameSize& s : sizes) {
        if (s.width == 0 || s.height == 0) return {};
        largestW = std::max(largestW, s.width);
        largestH = std::max(largestH, s.height);
    }
    std::vector<Raster> frames;
    for (const FrameSize& s : sizes) {
        Raster frame;
        // One failed frame discards the frames already made.
        if (!MakeBlankFrame(spec, s, largestW, largestH, frame)) return {};
        frames.push_back(std::move(frame));
    }
    return frames;
}

int BestSourceFrame(const std::vector<const Raster*>& frames, FrameSize size)
{
    int atLeast = -1, largest = -1;
    uint64_t atLeastArea = UINT64_MAX, largestArea = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const Raster* f = frames[i];
        if (!f || !f->IsValid()) continue;
        // The product is taken in 64 bits so large sides cannot overflow.
        const uint64_t area = uint64_t{f->GetWidth()} * f->GetHeight();
        // The strict comparisons keep the earliest of equal areas. For frames 16², 32² and 48², a
        // 24×24 target picks 32² (index 1) and a 64×64 target picks 48² (index 2).
        if (f->GetWidth() >= size.width && f->GetHeight() >= size.height && area < atLeastArea) {
            atLeast = int(i);
            atLeastArea = area;
        }
        if (largest < 0 || area > largestArea) {
            largest = int(i);
            largestArea = area;
        }
    }
    return atLeast >= 0 ? atLeast : largest;
}

Raster MakeSizedFrame(const Raster& source, FrameSize size, int method)
{
    Raster out;
    if (!source.IsValid() || size.width == 0 || size.height == 0) return out;
    Raster work(source, true, false, true);
    if (!work.IsValid()) return out;
    // Taken before ToRgbAlpha, which leaves work without a palette.
    const bool paletted = source.GetNumColors() != 0;
    if (!ToRgbAlpha(work)) return out;
    // Only a size larger both ways is enlarged; a mixed change such as 16×16 to 32×8 goes through
    // ShrinkToSize.
    const bool grows = size.width > source.GetWidth() && size.height > source.GetHeight();
    if (grows ? !Resize(work, int32_t(size.width), int32_t(size.height), method) : !ShrinkToSize(work, size.width, size.height))
        return out;
    if (paletted && !BackToPalette(work, source)) return out;
    work.SetType(source.GetType());
    work.SetFrameDelay(source.GetFrameDelay());
    work.SetHotspot(ScaleHotspot(source.GetHotspotX(), source.GetWidth(), size.width),
                    ScaleHotspot(source.GetHotspotY(), source.GetHeight(), size.height));
    // A frame with an empty rect keeps none. Otherwise the top-left offset stays and the rect
    // takes the new size.
    const RasterRect rect = source.GetFrameRect();
    if (rect.right > rect.left) work.SetFrameRect(RasterRect{rect.left, rect.top, rect.left + int32_t(size.width), rect.top + int32_t(size.height)});
    return work;
}

} // namespace vex
