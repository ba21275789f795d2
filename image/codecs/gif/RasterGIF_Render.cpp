// The GIF screen as a picture of its own: from the composed screen, or,
// while only the first frame has come, from that frame directly, giving the
// same picture without composing it.

#include <algorithm>
#include <cstring>

#include "image/codecs/gif/RasterGIF_Compose.h"

namespace vex {
namespace {

// Rows of indices from the top, packed into the picture's bottom-up rows.
void StoreIndexRow(Raster& out, uint32_t topRow, const uint8_t* src)
{
    const uint32_t w = out.GetWidth();
    uint8_t* row = out.GetBits(out.GetHeight() - 1 - topRow);
    switch (out.GetBpp()) {
    case 8: std::copy(src, src + w, row); break;
    case 4:
        std::fill(row, row + (w + 1) / 2, 0);
        for (uint32_t x = 0; x < w; ++x) row[x / 2] |= static_cast<uint8_t>((src[x] & 15) << (x % 2 ? 0 : 4));
        break;
    default:
        std::fill(row, row + (w + 7) / 8, 0);
        for (uint32_t x = 0; x < w; ++x)
            if (src[x] & 1) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
}

// The part of the first frame the screen shows (all of it: the first frame
// widens the screen), as Draw lays it.
struct Shown {
    uint32_t left, top, across, down;
};

Shown ShownPart(const GifFrame& f, uint32_t W, uint32_t H)
{
    const uint32_t across = f.left < W ? std::min(f.width, W - f.left) : 0;
    const uint32_t down = f.top < H ? std::min(f.height, H - f.top) : 0;
    return Shown{f.left, f.top, across, across ? down : 0};
}

} // namespace

GifComposer::Summary GifComposer::SummariseScreen() const
{
    Summary s;
    // Without branches: every pixel marks an entry, those not indexed the spare one.
    bool used[257] = {};
    uint8_t states = 0;
    const RgbQuad* colors = colors_.data();
    const uint8_t* indices = indices_.data();
    for (size_t p = 0, n = colors_.size(); p < n; ++p) {
        const uint8_t state = colors[p].reserved;
        states |= static_cast<uint8_t>(1u << state);
        used[state == kIndexed ? indices[p] : 256] = true;
    }
    s.anyHidden = states & (1u << kHidden);
    s.anyOwn = states & (1u << kOwnColor);
    std::copy(used, used + 256, s.used);
    return s;
}

GifComposer::Summary GifComposer::SummariseFirst() const
{
    Summary s;
    const Shown part = ShownPart(first_, screen_.width, screen_.height);
    // Four tallies side by side, so consecutive equal pixels do not wait on each other.
    uint64_t counts[4][256] = {};
    for (uint32_t fy = 0; fy < part.down; ++fy) {
        const uint8_t* src = first_.indices.data() + uint64_t{fy} * first_.width;
        uint32_t x = 0;
        for (; x + 4 <= part.across; x += 4) {
            ++counts[0][src[x]];
            ++counts[1][src[x + 1]];
            ++counts[2][src[x + 2]];
            ++counts[3][src[x + 3]];
        }
        for (; x < part.across; ++x) ++counts[0][src[x]];
    }
    uint64_t hidden = 0;
    for (int i = 0; i < 256; ++i) {
        const uint64_t n = counts[0][i] + counts[1][i] + counts[2][i] + counts[3][i];
        if (first_.Hidden(static_cast<uint8_t>(i))) hidden += n;
        else if (n) s.used[i] = true;
    }
    const uint64_t drawn = uint64_t{part.across} * part.down - hidden;
    if (drawn < uint64_t{screen_.width} * screen_.height) {
        RgbQuad fill;
        uint8_t index;
        ClearedPixel(fill, index);
        s.anyHidden = fill.reserved == kHidden;
        s.anyOwn = fill.reserved == kOwnColor;
        if (fill.reserved == kIndexed) s.used[index] = true;
    }
    return s;
}

void GifComposer::FirstRowIndices(uint32_t y, uint8_t cleared, uint8_t* row) const
{
    const Shown part = ShownPart(first_, screen_.width, screen_.height);
    if (y < part.top || y - part.top >= part.down) {
        std::memset(row, cleared, screen_.width);
        return;
    }
    std::memset(row, cleared, part.left);
    const uint8_t* src = first_.indices.data() + uint64_t{y - part.top} * first_.width;
    uint8_t* dst = row + part.left;
    if (first_.transIndex < 0) {
        std::memcpy(dst, src, part.across);
    } else {
        const uint8_t hidden = static_cast<uint8_t>(first_.transIndex);
        for (uint32_t x = 0; x < part.across; ++x) dst[x] = src[x] == hidden ? cleared : src[x];
    }
    std::memset(dst + part.across, cleared, screen_.width - part.left - part.across);
}

void GifComposer::FirstRowColors(uint32_t y, RgbQuad* row) const
{
    RgbQuad fill;
    uint8_t index;
    ClearedPixel(fill, index);
    std::fill(row, row + screen_.width, fill);
    const Shown part = ShownPart(first_, screen_.width, screen_.height);
    if (y < part.top || y - part.top >= part.down) return;
    const uint8_t* src = first_.indices.data() + uint64_t{y - part.top} * first_.width;
    for (uint32_t x = 0; x < part.across; ++x) {
        if (first_.Hidden(src[x])) continue;
        RgbQuad c = first_.palette[src[x]];
        c.reserved = kIndexed; // the first frame's entries are the palette's own
        row[part.left + x] = c;
    }
}

const char* GifComposer::Render(Raster& out) const
{
    const uint32_t W = screen_.width, H = screen_.height;
    const Summary s = firstPending_ ? SummariseFirst() : SummariseScreen();
    // The hidden pixels need an entry no visible pixel uses: the first
    // frame's transparent index, the current frame's, or the lowest free one.
    int32_t key = -1;
    auto free = [&](int32_t i) { return i >= 0 && static_cast<size_t>(i) < palette_.size() && !s.used[i]; };
    if (free(firstTransIndex_)) key = firstTransIndex_;
    else if (s.anyHidden && free(lastTransIndex_)) key = lastTransIndex_;
    for (int32_t i = 0; s.anyHidden && key < 0 && static_cast<size_t>(i) < palette_.size(); ++i)
        if (free(i)) key = i;

    out.Destroy();
    if (!s.anyOwn && (!s.anyHidden || key >= 0)) {
        const uint32_t depth = palette_.size() <= 2 ? 1 : palette_.size() <= 16 ? 4 : 8;
        if (!out.Create(W, H, depth, TypeGif)) return out.GetLastError();
        out.SetPalette(palette_.data(), static_cast<uint32_t>(palette_.size()));
        RgbQuad fill;
        uint8_t fillIndex;
        ClearedPixel(fill, fillIndex);
        const uint8_t cleared = fill.reserved == kHidden ? static_cast<uint8_t>(key) : fillIndex;
        std::vector<uint8_t> row(W);
        for (uint32_t y = 0; y < H; ++y) {
            // Eight-bit rows are written in place.
            uint8_t* dst = depth == 8 ? out.GetBits(H - 1 - y) : row.data();
            if (firstPending_) {
                FirstRowIndices(y, cleared, dst);
            } else {
                const uint64_t at = uint64_t{y} * W;
                for (uint32_t x = 0; x < W; ++x)
                    dst[x] = colors_[at + x].reserved == kHidden ? static_cast<uint8_t>(key) : indices_[at + x];
            }
            if (depth != 8) StoreIndexRow(out, y, row.data());
        }
        out.SetTransIndex(key);
    } else {
        if (!out.Create(W, H, 24, TypeGif)) return out.GetLastError();
        if (s.anyHidden && !out.AlphaCreate()) return "Can't allocate memory";
        uint8_t* alpha = out.AlphaGetPointer();
        std::vector<RgbQuad> firstRow(firstPending_ ? W : 0);
        for (uint32_t y = 0; y < H; ++y) {
            const uint32_t rowIndex = H - 1 - y;
            uint8_t* row = out.GetBits(rowIndex);
            // A lone first frame has no screen yet: its rows are made here.
            const RgbQuad* src = firstRow.data();
            if (firstPending_)
                FirstRowColors(y, firstRow.data());
            else
                src = colors_.data() + uint64_t{y} * W;
            for (uint32_t x = 0; x < W; ++x) {
                row[3 * x] = src[x].blue;
                row[3 * x + 1] = src[x].green;
                row[3 * x + 2] = src[x].red;
                if (alpha) alpha[uint64_t{rowIndex} * W + x] = src[x].reserved == kHidden ? 0 : 255;
            }
        }
        out.SetTransIndex(-1);
    }
    out.SetFrameRect(RasterRect{0, 0, int32_t(W), int32_t(H)});
    out.SetOffset(0, 0);
    out.SetFrameDelay(delay_);
    return nullptr;
}

} // namespace vex
