#pragma once
// Our own unpacking of decoded TIFF rows: integer samples of 1 to 32 bits
// (signed ones shown from their lowest value up), IEEE floats of 16, 32 and
// 64 bits (0.0 to 1.0 is black to white, clamped; NaN is black), grey, RGB
// or CMYK ink, in one plane or in separate planes, with an optional alpha
// sample (premultiplied colour is made straight). Every sample becomes a
// byte by one rule, floor(fraction of full scale x 256) up to 255: the high
// byte of a wide integer, the repeated bits of a narrow one.

#include <cstdint>
#include <vector>

#include "image/codecs/tiff/TiffLayout.h"

namespace vex {

class TiffUnpacker {
public:
    // False when the page's samples are not ours to unpack.
    bool Configure(const TiffPage& page);

    bool Grey() const { return colours_ == 1; }
    bool HasAlpha() const { return alpha_.used; }
    // The planes to read (one holding every sample when contiguous) and the
    // bits one pixel takes in each of them.
    const std::vector<uint16_t>& Planes() const { return planes_; }
    uint32_t PixelBits() const { return pixelBits_; }

    // One row: `rows` holds one pointer per entry of Planes(). Grey pages
    // give one byte per pixel, colour pages blue, green, red; `alpha` (may be
    // null) gets one byte per pixel when the page has alpha.
    void Row(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const;

private:
    struct Channel {
        bool used = false;
        uint16_t slot = 0;   // index into Planes()
        uint32_t stride = 1; // samples from one pixel to the next in that plane
        uint32_t offset = 0; // the sample's place within a pixel
    };

    double Fraction(const uint8_t* row, uint64_t index) const;
    uint8_t TableByte(const std::vector<uint8_t>& table, const uint8_t* const* rows, const Channel& c,
                      uint32_t x) const;
    void GeneralRow(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const;
    void ByteRow(const uint8_t* const* rows, uint32_t width, uint8_t* out, uint8_t* alpha) const;

    uint16_t bits_ = 8;
    bool floating_ = false, signed_ = false, minIsWhite_ = false, ink_ = false, associated_ = false;
    uint16_t colours_ = 1;
    Channel colour_[4];
    Channel alpha_;
    std::vector<uint16_t> planes_;
    uint32_t pixelBits_ = 8;
    // Straight integer samples of up to 16 bits go through tables.
    std::vector<uint8_t> colourTable_, alphaTable_;
    // Byte samples whose tables change nothing (straight 8-bit RGB with or
    // without alpha) are moved across as they are.
    bool bytesAsHeld_ = false;
};

} // namespace vex
