// Composing the frames of a GIF: each over what its predecessor's disposal
// left, or all of them onto one canvas.

#include "image/codecs/RasterGIF_Compose.h"

#include <algorithm>

namespace vex {
namespace {

// The data of the frames that fill a canvas grows with it: a screen far
// larger than its stream could ever paint is refused before allocation.
constexpr uint64_t kPixelsPerDataByte = 8 * 4096 / 3 + 1;

// True when the frame's table entries are the picture's own, so indices can be copied.
bool SamePalette(const Raster& picture, const Raster& frame, uint32_t entries)
{
    entries = std::min(entries, frame.GetNumColors());
    if (picture.GetBpp() > 8 || entries > picture.GetNumColors()) return false;
    for (uint32_t i = 0; i < entries; ++i) {
        const RgbQuad a = picture.GetPaletteColor(static_cast<uint8_t>(i));
        const RgbQuad b = frame.GetPaletteColor(static_cast<uint8_t>(i));
        if (a.red != b.red || a.green != b.green || a.blue != b.blue) return false;
    }
    return true;
}

// Calls set(x, y) for every pixel of the picture inside a screen rectangle.
template <class Set>
void FillArea(const Raster& picture, const RasterRect& area, Set set)
{
    const int64_t ph = picture.GetHeight();
    for (int64_t sy = area.top; sy < area.bottom; ++sy)
        for (int64_t sx = area.left; sx < area.right; ++sx) {
            const int64_t x = sx - picture.GetXOffset(), y = ph - 1 - (sy - picture.GetYOffset());
            if (picture.IsInside(x, y)) set(x, y);
        }
}

} // namespace

const char* GifComposer::Add(Raster& frame, const GifControl& control, int entries, int k)
{
    if (k == 0) firstTransIndex_ = frame.GetTransIndex();
    const RasterRect area = frame.GetFrameRect();
    const char* error = nullptr;
    if (flatten_) {
        error = Paint(frame, control);
    } else if (k > 0 && picture_.IsValid()) {
        error = Compose(frame, control, entries);
    } else {
        picture_.Transfer(frame);
        if (control.disposal == 3) restore_.Destroy();
    }
    if (error) return error;
    previousArea_ = area;
    previousDisposal_ = control.disposal;
    return nullptr;
}

const char* GifComposer::Paint(const Raster& frame, const GifControl& control)
{
    const uint32_t W = screen_.width, H = screen_.height;
    if (!canvas_.IsValid()) {
        if (streamSize_ >= 0 && uint64_t{W} * H > static_cast<uint64_t>(streamSize_) * kPixelsPerDataByte + 65536)
            return "GIF logical screen too large for its data";
        if (!canvas_.Create(W, H, 24, TypeGif)) return canvas_.GetLastError();
        painted_.assign(uint64_t{W} * H, 0);
    }
    const RasterRect r = frame.GetFrameRect();
    const uint32_t left = static_cast<uint32_t>(r.left), top = static_cast<uint32_t>(r.top);
    const uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    const int32_t trans = frame.GetTransIndex();
    // Written straight into the 24-bit rows: the screen may hold many
    // millions of pixels.
    const uint32_t across = left < W ? std::min(w, W - left) : 0;
    for (uint32_t fy = 0; across > 0 && fy < h && top + fy < H; ++fy) {
        uint8_t* row = canvas_.GetBits(H - 1 - (top + fy)) + uint64_t{left} * 3;
        uint8_t* painted = painted_.data() + uint64_t{top + fy} * W + left;
        for (uint32_t fx = 0; fx < across; ++fx) {
            const uint8_t index = frame.GetPixelIndex(fx, h - 1 - fy);
            const bool transparent = trans >= 0 && index == trans;
            // A transparent pixel never hides what an earlier frame painted.
            if (transparent && painted[fx] == 2) continue;
            const RgbQuad c = frame.GetPaletteColor(index);
            row[3 * fx] = c.blue;
            row[3 * fx + 1] = c.green;
            row[3 * fx + 2] = c.red;
            painted[fx] = transparent ? 1 : 2;
        }
    }
    if (control.hasTransparency) canvas_.SetTransColor(frame.GetPaletteColor(control.transIndex));
    return nullptr;
}

// Laid over what the previous frame's disposal left: kept (0, 1), its area
// cleared (2) or the picture from before it (3). In colour when the palettes
// differ. With nothing before it to restore (a first frame), restoring clears.
const char* GifComposer::Compose(const Raster& frame, const GifControl& control, int entries)
{
    const bool restored = previousDisposal_ == 3 && restore_.IsValid();
    if (restored) picture_.Transfer(restore_);
    const bool clear = previousDisposal_ == 2 || (previousDisposal_ == 3 && !restored);
    const bool sameColors = SamePalette(picture_, frame, static_cast<uint32_t>(entries));
    if (!sameColors && picture_.GetBpp() <= 8 && !picture_.IncreaseBpp(24)) return picture_.GetLastError();
    const int32_t trans = frame.GetTransIndex();
    if (clear) {
        if (sameColors) {
            if (picture_.GetTransIndex() < 0 && trans >= 0) firstTransIndex_ = trans;
            const int32_t keyIndex = picture_.GetTransIndex() >= 0 ? picture_.GetTransIndex() : firstTransIndex_;
            const uint8_t fill = static_cast<uint8_t>(keyIndex >= 0 ? keyIndex : screen_.background);
            FillArea(picture_, previousArea_, [&](int64_t x, int64_t y) { picture_.SetPixelIndex(x, y, fill); });
        } else {
            if (picture_.GetTransIndex() < 0 && trans >= 0) {
                picture_.SetTransColor(frame.GetPaletteColor(static_cast<uint8_t>(trans)));
                picture_.SetTransIndex(0);
            }
            const RgbQuad fill = picture_.GetTransIndex() >= 0 ? picture_.GetTransColor() : screen_.backgroundColor;
            FillArea(picture_, previousArea_, [&](int64_t x, int64_t y) { picture_.SetPixelColor(x, y, fill); });
        }
    }
    if (control.disposal == 3) restore_.Copy(picture_);
    const RasterRect r = frame.GetFrameRect();
    const uint32_t w = frame.GetWidth(), h = frame.GetHeight();
    const int64_t ph = picture_.GetHeight();
    for (uint32_t fy = 0; fy < h; ++fy) {
        for (uint32_t fx = 0; fx < w; ++fx) {
            const uint8_t index = frame.GetPixelIndex(fx, h - 1 - fy);
            if (trans >= 0 && index == trans) continue;
            const int64_t px = int64_t{r.left} + fx - picture_.GetXOffset();
            const int64_t py = ph - 1 - (int64_t{r.top} + fy - picture_.GetYOffset());
            if (!picture_.IsInside(px, py)) continue;
            if (sameColors) picture_.SetPixelIndex(px, py, index);
            else picture_.SetPixelColor(px, py, frame.GetPaletteColor(index));
        }
    }
    if (sameColors) picture_.SetTransIndex(firstTransIndex_);
    picture_.SetFrameDelay(control.delay);
    return nullptr;
}

const char* GifComposer::FinishFlatten(const GifControl& last)
{
    if (!canvas_.IsValid()) return "GIF file is truncated";
    const uint32_t W = screen_.width, H = screen_.height;
    if (last.hasTransparency) {
        // Row by row on the 24-bit rows: a screen of many millions of
        // pixels must not cost a call per pixel.
        const RgbQuad key = canvas_.GetTransColor();
        for (uint32_t y = 0; y < H; ++y) {
            const uint8_t* painted = painted_.data() + uint64_t{y} * W;
            uint8_t* row = canvas_.GetBits(H - 1 - y);
            for (uint32_t x = 0; x < W; ++x, row += 3) {
                if (painted[x] >= 2) continue;
                row[0] = key.blue;
                row[1] = key.green;
                row[2] = key.red;
            }
        }
        canvas_.SetTransIndex(0);
    } else {
        canvas_.SetTransIndex(-1);
    }
    canvas_.SetFrameRect(RasterRect{0, 0, screen_.width, screen_.height});
    canvas_.SetFrameDelay(last.delay);
    picture_.Transfer(canvas_);
    return nullptr;
}

} // namespace vex
