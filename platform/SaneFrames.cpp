#include "platform/SaneFrames.h"

#include <algorithm>
#include <cstring>

#include "image/Limits.h"

namespace vex {
namespace {

constexpr const char* kUnreadable = "The scanner sent a kind of picture this program cannot read.";
constexpr const char* kTooLarge = "The scanned image is too large.";

int Channels(SANE_Frame format) { return format == SANE_FRAME_RGB ? 3 : 1; }

bool SinglePass(SANE_Frame format) { return format == SANE_FRAME_GRAY || format == SANE_FRAME_RGB; }

// Sample c of pixel x in a row of `channels` interleaved samples, as 0-255.
// One-bit samples are full intensity when set (the grey case is inverted
// by the caller, where a set bit is black).
uint8_t Sample(const uint8_t* row, uint64_t x, int c, int channels, int depth)
{
    const uint64_t i = x * uint64_t(channels) + uint64_t(c);
    switch (depth) {
    case 1:
        return ((row[i >> 3] >> (7 - (i & 7))) & 1) ? 255 : 0;
    case 16: {
        // Sixteen-bit samples come in the machine's own byte order.
        uint16_t v = 0;
        std::memcpy(&v, row + 2 * i, 2);
        return uint8_t(v >> 8);
    }
    default:
        return row[i];
    }
}

// Image row y counted from the top; the picture's rows run bottom-up.
uint8_t* RowFromTop(Raster& out, uint32_t y) { return out.GetBits(out.GetHeight() - 1 - y); }

void FillLineart(const ScanFrame& f, uint32_t lines, Raster& out)
{
    out.SetPaletteColor(0, 0, 0, 0);
    out.SetPaletteColor(1, 255, 255, 255);
    const uint64_t bytes = (uint64_t(f.width) + 7) / 8;
    // The device's set bit is black; ours is index 1, white.
    const uint8_t lastMask = uint8_t(0xFF << ((8 - f.width % 8) % 8));
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* src = f.data.data() + y * f.bytesPerLine;
        uint8_t* dst = RowFromTop(out, y);
        for (uint64_t i = 0; i < bytes; ++i) dst[i] = uint8_t(~src[i]);
        dst[bytes - 1] &= lastMask;
    }
}

void FillGrey(const ScanFrame& f, uint32_t lines, Raster& out)
{
    out.SetGrayPalette();
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* src = f.data.data() + y * f.bytesPerLine;
        uint8_t* dst = RowFromTop(out, y);
        for (uint32_t x = 0; x < f.width; ++x) dst[x] = Sample(src, x, 0, 1, f.depth);
    }
}

// One frame into the pixel bytes at `offsets` (blue, green, red order);
// `channels` samples per pixel in the frame.
void FillColour(const ScanFrame& f, uint32_t lines, int channels, const int* offsets, Raster& out)
{
    for (uint32_t y = 0; y < lines; ++y) {
        const uint8_t* src = f.data.data() + y * f.bytesPerLine;
        uint8_t* dst = RowFromTop(out, y);
        for (uint32_t x = 0; x < f.width; ++x) {
            for (int c = 0; c < channels; ++c) dst[3 * uint64_t(x) + uint64_t(offsets[c])] = Sample(src, x, c, channels, f.depth);
        }
    }
}

} // namespace

bool ScanFrameShape(const SANE_Parameters& p, ScanFrame& f, std::string& error)
{
    // Backends send frame kinds the enumeration does not name (compressed,
    // infrared): the field is read as the number it is.
    int format = 0;
    static_assert(sizeof format == sizeof p.format);
    std::memcpy(&format, &p.format, sizeof format);
    const bool known = format >= SANE_FRAME_GRAY && format <= SANE_FRAME_BLUE;
    if (!known || (p.depth != 1 && p.depth != 8 && p.depth != 16) || p.pixels_per_line <= 0 ||
        !(p.lines == -1 || p.lines > 0)) {
        error = kUnreadable;
        return false;
    }
    if (!SideInRange(p.pixels_per_line) || (p.lines > 0 && !SideInRange(p.lines))) {
        error = kTooLarge;
        return false;
    }
    const SANE_Frame kind = SANE_Frame(format);
    const auto bits = CheckedMul(uint64_t(p.pixels_per_line), uint64_t(p.depth) * uint64_t(Channels(kind)));
    if (!bits || p.bytes_per_line <= 0 || uint64_t(p.bytes_per_line) < (*bits + 7) / 8) {
        error = kUnreadable;
        return false;
    }
    if (p.lines > 0) {
        const auto total = CheckedMul(uint64_t(p.bytes_per_line), uint64_t(p.lines));
        if (!total || *total > RasterMemoryLimit()) {
            error = kTooLarge;
            return false;
        }
    }
    f.format = kind;
    f.depth = p.depth;
    f.width = uint32_t(p.pixels_per_line);
    f.lines = p.lines > 0 ? uint32_t(p.lines) : 0;
    f.bytesPerLine = uint64_t(p.bytes_per_line);
    f.data.clear();
    return true;
}

bool BuildScanRaster(const std::vector<ScanFrame>& frames, Raster& out, std::string& error)
{
    if (frames.empty() || frames.size() > 3) {
        error = kUnreadable;
        return false;
    }
    const ScanFrame& first = frames.front();
    uint32_t lines = first.lines;
    for (const ScanFrame& f : frames) {
        const bool fits = f.width == first.width && f.lines > 0 && f.data.size() >= f.bytesPerLine * f.lines;
        if (!fits || SinglePass(f.format) != (frames.size() == 1)) {
            error = kUnreadable;
            return false;
        }
        lines = std::min(lines, f.lines);
    }
    const bool grey = first.format == SANE_FRAME_GRAY;
    const uint32_t bpp = grey ? (first.depth == 1 ? 1 : 8) : 24;
    if (!out.Create(first.width, lines, bpp)) {
        error = kTooLarge;
        return false;
    }
    if (grey && first.depth == 1) {
        FillLineart(first, lines, out);
    } else if (grey) {
        FillGrey(first, lines, out);
    } else if (first.format == SANE_FRAME_RGB) {
        static constexpr int kRgb[] = {2, 1, 0};
        FillColour(first, lines, 3, kRgb, out);
    } else {
        for (const ScanFrame& f : frames) {
            const int at = f.format == SANE_FRAME_RED ? 2 : f.format == SANE_FRAME_GREEN ? 1 : 0;
            FillColour(f, lines, 1, &at, out);
        }
    }
    return true;
}

} // namespace vex
