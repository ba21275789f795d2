// PNM (PBM, PGM, PPM; plain text and raw) read and written in-house. PBM
// pixels are presented as grey with black 0; samples above 8 bits are read
// big-endian and scaled from their maximum value.

#include <cstdio>
#include <vector>

#include "image/Limits.h"
#include "image/codecs/j2k/J2kHeaderText.h"
#include "image/codecs/j2k/RasterJ2K.h"

namespace vex {

// Reads every PNM kind, P1 to P6, into one or three integer planes, and writes raw P5 or P6 at 8
// bits. DecodePnm reads width, height and, except for bitmaps, maxval. It rejects files too short
// for their pixels before allocating, then fills the planes sample by sample from text tokens or
// raw rows, clamping each value to maxval. Bitmap bits are inverted so black is 0, and hi stays at
// maxval's initial 1. EncodePnm gives WriteRows a callback that emits grey through GreyAt or
// reorders stored blue-green-red bytes to red-green-blue.
bool RasterJ2K::DecodePnm(ByteStream* s)
{
    const int p = s->GetC(), kind = s->GetC();
    if (p != 'P' || kind < '1' || kind > '6') return false;
    const bool bitmap = kind == '1' || kind == '4';
    const bool plain = kind <= '3';
    const uint32_t channels = (kind == '3' || kind == '6') ? 3 : 1;
    uint64_t width = 0, height = 0, maxval = 1;
    int next = 0;
    if (!ReadHeaderNumber(s, kMaxSide + 1, width, next) || !IsHeaderSpace(next) ||
        !ReadHeaderNumber(s, kMaxSide + 1, height, next) ||
        (!bitmap && (!IsHeaderSpace(next) || !ReadHeaderNumber(s, 65535, maxval, next))) || !IsHeaderSpace(next) ||
        maxval == 0) {
        SetLastError("error: cannot load image data");
        return false;
    }
    // Raw data starts right after the single whitespace byte that ended the
    // header. A file too short for its pixels is refused before allocating.
    const bool wide = maxval > 255;
    // Raw bitmap rows pack 8 pixels per byte, rounded up, so width 10 needs 2 bytes. Other raw
    // rows use 2 bytes per sample once maxval exceeds 255.
    const uint64_t rowBytes = bitmap ? (width + 7) / 8 : width * channels * (wide ? 2 : 1);
    // Plain files are held to at least one byte per sample, a lower bound since every value has at
    // least one digit.
    const uint64_t least = plain ? width * height * channels : rowBytes * height;
    const int64_t left = s->Size() - s->Tell();
    if (width == 0 || height == 0 || left < 0 || static_cast<uint64_t>(left) + 1 < least) {
        SetLastError("error: cannot load image data");
        return false;
    }
    std::vector<int32_t> planes[3];
    for (uint32_t c = 0; c < channels; ++c)
        if (!AllocateSamples(planes[c], width, height)) {
            // If either side is out of range, the failure is reported as bad data rather than lack
            // of memory.
            SetLastError(SideInRange(static_cast<int64_t>(width)) && SideInRange(static_cast<int64_t>(height))
                             ? "error: cannot allocate memory"
                             : "error: cannot load image data");
            return false;
        }
    // Plain files read tokens straight from the stream, so they get an empty row buffer.
    std::vector<uint8_t> row(plain ? 0 : rowBytes);
    for (uint64_t y = 0; y < height; ++y) {
        if (!plain && !s->ReadExact(row.data(), row.size())) {
            SetLastError("error: cannot load image data");
            return false;
        }
        for (uint64_t x = 0; x < width; ++x) {
            for (uint32_t c = 0; c < channels; ++c) {
                uint64_t v = 0;
                if (plain && bitmap) {
                    // Plain PBM digits need no separator.
                    int d = SkipHeaderSpace(s, true);
                    if (d != '0' && d != '1') {
                        SetLastError("error: cannot load image data");
                        return false;
                    }
                    // In PBM a 1 is black, stored here as 0.
                    v = d == '1' ? 0 : 1;
                } else if (plain) {
                    // The last value may end at end of file, so a negative next byte is accepted
                    // as well as whitespace.
                    if (!ReadHeaderNumber(s, 65535, v, next) || (!IsHeaderSpace(next) && next >= 0)) {
                        SetLastError("error: cannot load image data");
                        return false;
                    }
                    v = std::min<uint64_t>(v, maxval);
                } else if (bitmap) {
                    // Bits are taken most significant first: pixel x = 9 is bit 6 of byte 1.
                    v = (row[x / 8] >> (7 - x % 8)) & 1 ? 0 : 1;
                } else if (wide) {
                    // Wide samples are big-endian byte pairs; sample c of pixel x starts at byte 2
                    // * (x * channels + c).
                    const uint64_t at = 2 * (x * channels + c);
                    v = std::min<uint64_t>(uint64_t{row[at]} << 8 | row[at + 1], maxval);
                } else {
                    v = std::min<uint64_t>(row[x * channels + c], maxval);
                }
                planes[c][y * width + x] = static_cast<int32_t>(v);
            }
        }
    }
    std::vector<J2kComponent> comps(channels);
    for (uint32_t c = 0; c < channels; ++c) {
        comps[c].width = static_cast<uint32_t>(width);
        comps[c].height = static_cast<uint32_t>(height);
        comps[c].hi = static_cast<int64_t>(maxval);
        comps[c].samples = planes[c].data();
    }
    return Present(comps, false);
}

bool RasterJ2K::EncodePnm(ByteStream* s, bool grey)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    char header[64];
    // The header always declares maxval 255, matching the one byte written per sample.
    const int n = std::snprintf(header, sizeof header, "P%c\n%u %u\n255\n", grey ? '5' : '6', w, h);
    return WriteRows(s, header, static_cast<size_t>(n), uint64_t{w} * (grey ? 1 : 3), [&](uint32_t top, uint8_t* row) {
        // Output row top comes from buffer row h - 1 - top, so rows go out in reverse buffer
        // order.
        const uint8_t* src = GetBits(h - 1 - top);
        for (uint32_t x = 0; x < w; ++x) {
            if (grey) {
                row[x] = GreyAt(x, top);
            } else {
                row[3 * x] = src[3 * x + 2], row[3 * x + 1] = src[3 * x + 1], row[3 * x + 2] = src[3 * x];
            }
        }
    });
}

} // namespace vex
