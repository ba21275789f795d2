// Flatten mode of the GIF composer: animations made of partial frames
// without a global palette (our own true-colour tiles among them) are one
// picture, every frame painted onto a true-colour canvas of the screen's size.

#include <algorithm>

#include "image/codecs/gif/GifLzw.h"
#include "image/codecs/gif/RasterGIF_Compose.h"

namespace vex {

const char* GifComposer::Paint(const GifFrame& frame)
{
    const uint32_t W = screen_.width, H = screen_.height;
    if (!canvas_.IsValid()) {
        if (streamSize_ >= 0 && uint64_t{W} * H > GifMostPixels(static_cast<uint64_t>(streamSize_)) + 65536)
            return "GIF logical screen too large for its data";
        if (!canvas_.Create(W, H, 24, TypeGif)) return canvas_.GetLastError();
        painted_.assign(uint64_t{W} * H, 0);
    }
    const uint32_t left = frame.left, top = frame.top, w = frame.width, h = frame.height;
    // Written straight into the 24-bit rows: the screen may hold many
    // millions of pixels.
    const uint32_t across = left < W ? std::min(w, W - left) : 0;
    for (uint32_t fy = 0; across > 0 && fy < h && top + fy < H; ++fy) {
        uint8_t* row = canvas_.GetBits(H - 1 - (top + fy)) + uint64_t{left} * 3;
        uint8_t* painted = painted_.data() + uint64_t{top + fy} * W + left;
        const uint8_t* src = frame.indices.data() + uint64_t{fy} * w;
        for (uint32_t fx = 0; fx < across; ++fx) {
            const uint8_t index = src[fx];
            const bool transparent = frame.Hidden(index);
            // A transparent pixel never hides what an earlier frame painted.
            if (transparent && painted[fx] == 2) continue;
            const RgbQuad c = frame.palette[index];
            row[3 * fx] = c.blue;
            row[3 * fx + 1] = c.green;
            row[3 * fx + 2] = c.red;
            painted[fx] = transparent ? 1 : 2;
        }
    }
    if (frame.transIndex >= 0) canvas_.SetTransColor(frame.palette[static_cast<size_t>(frame.transIndex)]);
    return nullptr;
}

const char* GifComposer::FinishFlatten(const GifControl& last, Raster& out)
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
    canvas_.SetFrameRect(RasterRect{0, 0, int32_t(W), int32_t(H)});
    canvas_.SetFrameDelay(last.delay);
    out.Transfer(canvas_);
    return nullptr;
}

} // namespace vex
