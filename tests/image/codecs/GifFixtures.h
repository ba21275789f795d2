#pragma once
// Hand-made GIF files for the reader tests.

#include <cstdint>
#include <vector>

#include "image/TestHelpers.h"
#include "image/codecs/gif/GifLzw.h"

namespace vex::test {

// Hand-made GIF files: a screen, extensions and images with their code streams.
struct GifBuilder {
    Bytes b;
    GifBuilder(uint16_t w, uint16_t h, int globalEntries)
    {
        b.raw({'G', 'I', 'F', '8', '9', 'a'}).u16(w).u16(h);
        if (globalEntries) {
            int bits = 0;
            while ((2 << bits) < globalEntries) ++bits;
            b.u8(0x80 | bits).u8(0).u8(0);
            for (int i = 0; i < (2 << bits); ++i) b.u8(i * 10).u8(i * 20 % 256).u8(255 - i);
        } else {
            b.u8(0).u8(0).u8(0);
        }
    }
    GifBuilder& Control(int disposal, int trans, uint16_t delay = 0)
    {
        b.u8(0x21).u8(0xF9).u8(4).u8((disposal << 2) | (trans >= 0 ? 1 : 0)).u16(delay).u8(trans < 0 ? 0 : trans).u8(0);
        return *this;
    }
    // pixels in stream order; localEntries 0: no local table. Local tables
    // with different tints differ in every entry.
    GifBuilder& Image(uint16_t l, uint16_t t, uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels,
                      int localEntries = 0, bool interlaced = false, uint8_t tint = 0)
    {
        int bits = 0;
        if (localEntries)
            while ((2 << bits) < localEntries) ++bits;
        b.u8(0x2C).u16(l).u16(t).u16(w).u16(h).u8((localEntries ? 0x80 | bits : 0) | (interlaced ? 0x40 : 0));
        for (int i = 0; localEntries && i < (2 << bits); ++i) b.u8(255 - i).u8(i + tint).u8(i * 3 % 256);
        b.u8(8);
        b.raw(GifLzwEncode(pixels, 8, GifCodeMode::Lzw)).u8(0);
        return *this;
    }
    // An image with the given local table (red, green, blue triples; 2, 4, 8 ... 256 entries).
    GifBuilder& ImageWithTable(uint16_t l, uint16_t t, uint16_t w, uint16_t h, const std::vector<uint8_t>& pixels,
                               const std::vector<uint8_t>& rgb)
    {
        int bits = 0;
        while ((2 << bits) * 3 < static_cast<int>(rgb.size())) ++bits;
        b.u8(0x2C).u16(l).u16(t).u16(w).u16(h).u8(0x80 | bits).raw(rgb).u8(8);
        b.raw(GifLzwEncode(pixels, 8, GifCodeMode::Lzw)).u8(0);
        return *this;
    }
    GifBuilder& Background(uint8_t index)
    {
        b.v[11] = index;
        return *this;
    }
    GifBuilder& Raw(const std::vector<uint8_t>& bytes)
    {
        b.raw(bytes);
        return *this;
    }
    std::vector<uint8_t> End()
    {
        b.u8(0x3B);
        return b.v;
    }
};

} // namespace vex::test
