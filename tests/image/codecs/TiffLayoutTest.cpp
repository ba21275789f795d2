// Sample layouts the TIFF reader unpacks itself, each written by libtiff from
// one intended picture and read back pixel for pixel: bits, sample format,
// planes, colour model, extra samples, predictor, orientation, byte order and
// tiles. With VEXMIRA_TIFF_LAYOUTS_OUT naming a folder, every fixture and the
// picture it must show are also written there, so tiff_layouts_reference.py
// can put the same files to Pillow and ImageMagick (the `peers` column says
// which of them read each layout as we do).

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <limits>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

#include "image/MemoryStream.h"
#include "image/Raster.h"
#include "tests/image/codecs/TiffFixtures.h"

namespace vex {
namespace {

using test::MakeTiff;

// Which extra samples follow the colour samples. UnspecifiedThenStraight means two extras: an
// unspecified sample, then straight alpha.
enum class Extra { None, Straight, Premultiplied, Unspecified, UnspecifiedThenStraight };

// Short aliases that keep the layout table narrow.
constexpr uint16_t U = SAMPLEFORMAT_UINT, S = SAMPLEFORMAT_INT, F = SAMPLEFORMAT_IEEEFP;
constexpr uint16_t Black = PHOTOMETRIC_MINISBLACK, White = PHOTOMETRIC_MINISWHITE, Rgb = PHOTOMETRIC_RGB,
                   Cmyk = PHOTOMETRIC_SEPARATED;
constexpr uint16_t Contig = PLANARCONFIG_CONTIG, Planes = PLANARCONFIG_SEPARATE;
constexpr uint16_t Raw = COMPRESSION_NONE, Lzw = COMPRESSION_LZW, Zip = COMPRESSION_ADOBE_DEFLATE;

// Each field maps onto the TIFF tag of the same purpose. `peers` is only copied into the export
// list.
struct Layout {
    const char* name;
    uint16_t bits, format, photometric, planar;
    Extra extra;
    uint16_t compression, predictor, orientation;
    bool bigEndian, tiled;
    const char* peers;
};

// Peers: ImageMagick shows white-is-zero grey of more than one bit as if it
// were black-is-zero, shows 24-bit and 8- or 32-bit signed samples wrongly,
// and cannot read floats or single bits in separate planes beside alpha;
// Pillow reads few layouts past 8 bits.
// clang-format off
const Layout kLayouts[] = {
    // name                    bits fmt photometric planar extra                 compr pred orient big   tiled  peers
    {"grey2",                     2, U, Black, Contig, Extra::None,              Raw,  1,   1, false, false, "pillow magick"},
    {"grey2-white-turned",        2, U, White, Contig, Extra::None,              Raw,  1,   6, false, false, "pillow"},
    {"grey4-alpha",               4, U, Black, Contig, Extra::Straight,          Raw,  1,   1, false, false, "magick"},
    {"grey1-alpha-planes",        1, U, Black, Planes, Extra::Straight,          Raw,  1,   1, false, false, ""},
    {"grey10",                   10, U, Black, Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"grey12-big",               12, U, Black, Contig, Extra::None,              Lzw,  1,   2, true,  false, "magick"},
    {"grey14-tiled",             14, U, Black, Contig, Extra::None,              Raw,  1,   1, false, true,  "magick"},
    {"grey16-predicted-big",     16, U, Black, Contig, Extra::None,              Lzw,  2,   1, true,  false, "magick"},
    {"grey16-premultiplied",     16, U, Black, Contig, Extra::Premultiplied,     Raw,  1,   1, false, false, "magick"},
    {"grey24",                   24, U, Black, Contig, Extra::None,              Raw,  1,   1, false, false, ""},
    {"grey24-big-flipped",       24, U, Black, Contig, Extra::None,              Raw,  1,   4, true,  false, ""},
    {"grey32-white",             32, U, White, Contig, Extra::None,              Lzw,  2,   1, false, false, ""},
    {"grey8-signed",              8, S, Black, Contig, Extra::None,              Raw,  1,   1, false, false, ""},
    {"grey16-signed-big",        16, S, Black, Contig, Extra::None,              Raw,  1,   1, true,  false, "magick"},
    {"grey32-signed",            32, S, Black, Contig, Extra::None,              Raw,  1,   1, false, false, ""},
    {"grey8-premultiplied",       8, U, Black, Contig, Extra::Premultiplied,     Raw,  1,   1, false, false, "magick"},
    {"grey8-unspecified",         8, U, Black, Contig, Extra::Unspecified,       Raw,  1,   1, false, false, "magick"},
    {"half",                     16, F, Black, Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"half-big",                 16, F, Black, Contig, Extra::None,              Raw,  1,   1, true,  false, "magick"},
    {"half-predicted",           16, F, Black, Contig, Extra::None,              Zip,  3,   1, false, false, "magick"},
    {"half-alpha-planes-big",    16, F, Black, Planes, Extra::Straight,          Raw,  1,   7, true,  false, ""},
    {"float",                    32, F, Black, Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"float-predicted",          32, F, Black, Contig, Extra::None,              Zip,  3,   1, false, false, "magick"},
    {"float-white",              32, F, White, Contig, Extra::None,              Raw,  1,   1, false, false, ""},
    {"double",                   64, F, Black, Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"double-predicted-tiled",   64, F, Black, Contig, Extra::None,              Zip,  3,   5, false, true,  "magick"},
    {"rgb2",                      2, U, Rgb,   Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"rgb4-alpha",                4, U, Rgb,   Contig, Extra::Straight,          Raw,  1,   1, false, false, "magick"},
    {"rgb10-planes",             10, U, Rgb,   Planes, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"rgb12-tiled",              12, U, Rgb,   Contig, Extra::None,              Zip,  1,   3, false, true,  "magick"},
    {"rgb14-big",                14, U, Rgb,   Contig, Extra::None,              Raw,  1,   1, true,  false, "magick"},
    {"rgb16-predicted",          16, U, Rgb,   Contig, Extra::None,              Lzw,  2,   1, false, false, "pillow magick"},
    {"rgb16-premultiplied-planes",16, U, Rgb,  Planes, Extra::Premultiplied,     Raw,  1,   1, false, false, "magick"},
    {"rgb24-big",                24, U, Rgb,   Contig, Extra::None,              Raw,  1,   1, true,  false, ""},
    {"rgb32-alpha-predicted",    32, U, Rgb,   Contig, Extra::Straight,          Lzw,  2,   1, false, false, "magick"},
    {"rgb32-signed",             32, S, Rgb,   Contig, Extra::None,              Raw,  1,   1, false, false, ""},
    {"rgb8-premultiplied-turned", 8, U, Rgb,   Contig, Extra::Premultiplied,     Raw,  1,   8, false, false, "pillow magick"},
    {"rgb8-unspecified-alpha",    8, U, Rgb,   Contig, Extra::UnspecifiedThenStraight, Raw, 1, 1, false, false, ""},
    {"rgb8",                      8, U, Rgb,   Contig, Extra::None,              Zip,  1,   1, false, false, "pillow magick"},
    {"rgb8-alpha-predicted",      8, U, Rgb,   Contig, Extra::Straight,          Zip,  2,   1, false, false, "pillow magick"},
    {"rgb8-alpha-tiled-turned",   8, U, Rgb,   Contig, Extra::Straight,          Raw,  1,   6, false, true,  "pillow magick"},
    {"rgb8-unspecified-big",      8, U, Rgb,   Contig, Extra::Unspecified,       Raw,  1,   1, true,  false, "pillow magick"},
    {"rgb8-planes-tiled",         8, U, Rgb,   Planes, Extra::None,              Lzw,  1,   1, false, true,  "pillow magick"},
    {"rgb8-alpha-planes",         8, U, Rgb,   Planes, Extra::Straight,          Raw,  1,   1, false, false, "pillow magick"},
    {"rgb-half-alpha-predicted", 16, F, Rgb,   Contig, Extra::Straight,          Zip,  3,   1, false, false, "magick"},
    {"rgb-float-planes-tiled",   32, F, Rgb,   Planes, Extra::None,              Raw,  1,   1, false, true,  "magick"},
    {"rgb-float-premultiplied",  32, F, Rgb,   Contig, Extra::Premultiplied,     Raw,  1,   1, false, false, "magick"},
    {"rgb-double-big",           64, F, Rgb,   Contig, Extra::None,              Raw,  1,   1, true,  false, "magick"},
    {"cmyk8-alpha",               8, U, Cmyk,  Contig, Extra::Straight,          Raw,  1,   1, false, false, "magick"},
    {"cmyk8-planes-tiled",        8, U, Cmyk,  Planes, Extra::None,              Lzw,  2,   1, false, true,  "pillow magick"},
    {"cmyk4",                     4, U, Cmyk,  Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
    {"cmyk16-big",               16, U, Cmyk,  Contig, Extra::None,              Raw,  1,   1, true,  false, "magick"},
    {"cmyk16-alpha-planes",      16, U, Cmyk,  Planes, Extra::Straight,          Zip,  2,   1, false, false, "magick"},
    {"cmyk-float",               32, F, Cmyk,  Contig, Extra::None,              Raw,  1,   1, false, false, "magick"},
};
// clang-format on

void PrintTo(const Layout& l, std::ostream* os) { *os << l.name; }

// With 16-pixel tiles, 21 columns give one full tile and one 5-column tile. With 2 rows per strip,
// 5 rows give strips of 2, 2 and 1.
constexpr uint32_t W = 21, H = 5; // two tiles across, a short last strip

// Repeats a `from`-bit value until `to` bits are filled, then drops the excess low bits.
// Replicate(0xAB, 8, 12): 0xABAB is shifted right by 4, giving 0xABA. Replicate(2, 2, 8) gives
// 0xAA. `v` must fit in `from` bits.
uint64_t Replicate(uint64_t v, unsigned from, unsigned to)
{
    uint64_t out = 0;
    unsigned have = 0;
    while (have < to) out = out << from | v, have += from;
    return out >> (have - to);
}

// One stored sample: an integer level of `bits` bits or a float.
struct Sample {
    // Integer layouts use `level` and float layouts use `f`. Codec operations update both, so the
    // same code serves either.
    uint64_t level = 0;
    double f = 0;
};

struct Codec {
    const Layout& l;
    bool Floating() const { return l.format == F; }
    // Shifting a 64-bit value by 64 is undefined, so 64-bit samples take all ones directly.
    uint64_t Max() const { return l.bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << l.bits) - 1; }
    // The sample that shows byte b: the byte repeated to fill a wide sample,
    // the high bits of it in a narrow one, the middle of its range as a float.
    Sample Of(uint8_t b) const
    {
        // The middle of the byte's 1/256 step, so Shown recovers the byte: 128 gives 0.502, times
        // 256 is 128.5, which truncates to 128.
        if (Floating()) return {0, (b + 0.5) / 256};
        // For 10 bits, 0xAB becomes 0x2AE, whose high byte is 0xAB again. For 4 bits, 0xAB keeps
        // only its high nibble, 0xA.
        return {l.bits >= 8 ? Replicate(b, 8, l.bits) : uint64_t{b} >> (8 - l.bits), 0};
    }
    // The byte a stored sample shows: the high byte of a wide integer, the
    // repeated bits of a narrow one, a float's 1/256 step.
    uint8_t Shown(Sample s) const
    {
        if (Floating()) {
            // NaN, zero and negatives all fail this test and show 0.
            if (!(s.f > 0)) return 0;
            return s.f >= 1 ? 255 : static_cast<uint8_t>(s.f * 256);
        }
        // A narrow level shows as its bits repeated, not as the original byte. For 2 bits, 0b10
        // shows as 0xAA. The expected picture is built from this value.
        return static_cast<uint8_t>(l.bits >= 8 ? s.level >> (l.bits - 8) : Replicate(s.level, l.bits, 8));
    }
    // Used both for white-is-zero samples and for inks derived from colours.
    Sample Complement(Sample s) const { return {Max() - s.level, 1 - s.f}; }
    Sample Halved(Sample s) const { return {s.level >> 1, s.f / 2}; }
    // Doubling a halved level drops the low bit. Premultiplied pixels therefore expect, say, 200
    // for an 8-bit 201 (halved 100, doubled 200).
    Sample Doubled(Sample s) const { return {s.level << 1, s.f * 2}; }
    Sample Full() const { return {Max(), 1}; }
    // Called only for floats or widths of 8 bits and up, because of `halfFits` in Make.
    Sample Half() const { return {uint64_t{1} << (l.bits - 1), 0.5}; }
    Sample Zero() const { return {}; }
};

// Colour samples per pixel: 3 for RGB, 4 inks for CMYK, and 1 grey sample otherwise.
uint16_t ColourCount(const Layout& l) { return l.photometric == Rgb ? 3 : l.photometric == Cmyk ? 4 : 1; }
uint16_t ExtraCount(const Layout& l)
{
    return l.extra == Extra::None ? 0 : l.extra == Extra::UnspecifiedThenStraight ? 2 : 1;
}
// A lone unspecified extra sample is not alpha.
bool HasAlpha(const Layout& l)
{
    return l.extra == Extra::Straight || l.extra == Extra::Premultiplied || l.extra == Extra::UnspecifiedThenStraight;
}

// The intended picture; every fourth column of a CMYK picture is grey, drawn
// with black ink alone.
uint8_t PictureByte(const Layout& l, uint32_t x, uint32_t y, int channel)
{
    // CMYK grey columns take channel 0 for all three channels, so red, green and blue are equal.
    if (l.photometric == Cmyk && x % 4 == 3) channel = 0;
    return static_cast<uint8_t>(x * 37 + y * 71 + channel * 113 + 5);
}

struct Pixel {
    // Samples in file order: colours or inks, then an unspecified sample, then alpha. `r`, `g`,
    // `b` and `a` are what the decoder must show.
    std::vector<Sample> stored;
    uint8_t r = 0, g = 0, b = 0, a = 255;
};

// What is stored for stored pixel (x, y), and what it must show.
Pixel Make(const Layout& l, uint32_t x, uint32_t y)
{
    // Builds the stored samples and the shown RGBA for one stored pixel. It applies the intended
    // colours first, then alpha, then white-is-zero or ink conversion, then the extra samples, and
    // finally out-of-range floats.
    const Codec c{l};
    const uint16_t colours = ColourCount(l);
    Pixel p;
    uint8_t shown[3];
    std::vector<Sample> colour;
    // CMYK also starts from three colours, since its inks are derived from them below.
    for (int i = 0; i < (colours == 1 ? 1 : 3); ++i) {
        const Sample s = c.Of(PictureByte(l, x, y, i));
        shown[i] = c.Shown(s);
        colour.push_back(s);
    }
    if (colours == 1) shown[1] = shown[2] = shown[0];
    Sample alpha = c.Full();
    if (l.extra == Extra::Straight || l.extra == Extra::UnspecifiedThenStraight) {
        // A different pattern from the colours, so alpha is not mistaken for a colour sample.
        alpha = c.Of(static_cast<uint8_t>(x * 53 + y * 29 + 7));
        p.a = c.Shown(alpha);
    } else if (l.extra == Extra::Premultiplied) {
        // Narrow integer layouts skip the half-alpha case, so those columns keep full alpha.
        const bool halfFits = c.Floating() || l.bits >= 8;
        // Columns cycle through full alpha, half alpha with halved colour, and zero alpha with
        // zero colour.
        if (x % 3 == 1 && halfFits) {
            alpha = c.Half();
            for (int i = 0; i < static_cast<int>(colour.size()); ++i) {
                colour[i] = c.Halved(colour[i]);
                shown[i] = c.Shown(c.Doubled(colour[i]));
            }
            if (colours == 1) shown[1] = shown[2] = shown[0];
        } else if (x % 3 == 2) {
            alpha = c.Zero();
            // Colour under zero alpha is not compared by the test.
            for (auto& s : colour) s = c.Zero();
        }
        p.a = c.Shown(alpha);
    }
    if (l.photometric == White)
        for (auto& s : colour) s = c.Complement(s);
    // Other columns store C, M and Y as complements of R, G and B with K zero. Grey columns store
    // zero C, M and Y and put the complement of grey in K.
    if (l.photometric == Cmyk) {
        const bool grey = x % 4 == 3;
        for (int i = 0; i < 3; ++i) p.stored.push_back(grey ? c.Zero() : c.Complement(colour[i]));
        p.stored.push_back(grey ? c.Complement(colour[0]) : c.Zero());
    } else {
        p.stored = colour;
    }
    // Placed before alpha, matching the order of `kinds` in Write.
    if (l.extra == Extra::Unspecified || l.extra == Extra::UnspecifiedThenStraight) p.stored.push_back(c.Of(77));
    if (HasAlpha(l)) p.stored.push_back(alpha);
    // Out-of-range floats in the last column: NaN and below zero are the
    // lowest value, above one the highest.
    if (c.Floating() && x == W - 1 && l.photometric != Cmyk && l.extra != Extra::Premultiplied) {
        const double specials[H] = {std::numeric_limits<double>::quiet_NaN(), 2.0, -1.0, HUGE_VAL, -HUGE_VAL};
        p.stored[0].f = specials[y];
        const bool high = specials[y] > 1;
        shown[0] = (l.photometric == White) != high ? 255 : 0;
        if (colours == 1) shown[1] = shown[2] = shown[0];
    }
    p.r = shown[0], p.g = shown[1], p.b = shown[2];
    return p;
}

// IEEE half bits for the normal range and special values. frexp gives v = (2m)·2^(e-1), so the
// biased exponent is e+14 and the mantissa is (2m-1)·1024, truncated. For 0.5, m=0.5 and e=0,
// giving 0x3800. For 2.0 the result is 0x4000.
uint16_t HalfBits(double v)
{
    if (std::isnan(v)) return 0x7E00;
    const uint16_t sign = std::signbit(v) ? 0x8000 : 0;
    v = std::fabs(v);
    if (std::isinf(v)) return sign | 0x7C00;
    if (v == 0) return sign;
    int e = 0;
    const double m = std::frexp(v, &e); // v = m * 2^e, m in [0.5, 1)
    return static_cast<uint16_t>(sign | (e + 14) << 10 | static_cast<uint16_t>((m * 2 - 1) * 1024));
}

// Appends one sample to a row as the library takes it: whole bytes in the
// machine's order, narrower or odd widths packed from the high bit.
void Put(const Layout& l, std::vector<uint8_t>& row, uint64_t& bit, Sample s)
{
    uint64_t raw = s.level;
    // Flipping the top bit moves an unsigned level into the signed range. Level 0 becomes the most
    // negative value, and 0x80 in 8 bits becomes 0.
    if (l.format == S) raw ^= uint64_t{1} << (l.bits - 1);
    if (l.format == F) {
        if (l.bits == 16) raw = HalfBits(s.f);
        else if (l.bits == 32) raw = std::bit_cast<uint32_t>(static_cast<float>(s.f));
        else raw = std::bit_cast<uint64_t>(s.f);
    }
    if (l.bits % 8 == 0) {
        const unsigned n = l.bits / 8;
        for (unsigned i = 0; i < n; ++i) {
            // Byte i of the sample goes at offset i, taken from the low end on little-endian
            // machines and from the high end otherwise.
            const unsigned shift = std::endian::native == std::endian::little ? 8 * i : 8 * (n - 1 - i);
            row[bit / 8 + i] = static_cast<uint8_t>(raw >> shift);
        }
        bit += l.bits;
        return;
    }
    // Bits are ORed into place, so the row must start zeroed. Each row is a fresh zero-filled
    // vector. A sample may run across a byte boundary.
    for (int i = l.bits - 1; i >= 0; --i, ++bit)
        if ((raw >> i) & 1) row[bit / 8] |= static_cast<uint8_t>(0x80 >> (bit % 8));
}

std::vector<uint8_t> Write(const Layout& l)
{
    const uint16_t samples = ColourCount(l) + ExtraCount(l);
    // With separate planes, each plane holds one sample per pixel and is written in its own pass.
    const uint16_t planeCount = l.planar == Planes ? samples : 1;
    const uint16_t perPlane = l.planar == Planes ? 1 : samples;
    // Rounds up to whole bytes. For example, 10-bit RGB in planes needs 21×10 = 210 bits, which is
    // 27 bytes.
    const uint64_t rowBytes = (uint64_t{W} * perPlane * l.bits + 7) / 8;
    return MakeTiff(
        [&](TIFF* tif) {
            TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, W);
            TIFFSetField(tif, TIFFTAG_IMAGELENGTH, H);
            TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
            TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, l.format);
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
            TIFFSetField(tif, TIFFTAG_PLANARCONFIG, l.planar);
            TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
            TIFFSetField(tif, TIFFTAG_ORIENTATION, l.orientation);
            if (l.predictor != 1) TIFFSetField(tif, TIFFTAG_PREDICTOR, l.predictor);
            if (l.photometric == Cmyk) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
            // The second entry is read only when there are two extra samples. It is then straight
            // alpha after the unspecified one.
            uint16_t kinds[2] = {EXTRASAMPLE_UNSPECIFIED, EXTRASAMPLE_UNASSALPHA};
            if (l.extra == Extra::Straight) kinds[0] = EXTRASAMPLE_UNASSALPHA;
            if (l.extra == Extra::Premultiplied) kinds[0] = EXTRASAMPLE_ASSOCALPHA;
            if (ExtraCount(l)) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, ExtraCount(l), kinds);
            if (l.tiled) {
                // One row of 16 by 16 tiles covers the 5 rows. Tile rows past the picture stay
                // zero.
                TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
                TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
            } else {
                TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
            }
            for (uint16_t plane = 0; plane < planeCount; ++plane) {
                // The whole picture is rebuilt for each plane, calling Make again for every pixel.
                std::vector<std::vector<uint8_t>> rows(H, std::vector<uint8_t>(rowBytes));
                for (uint32_t y = 0; y < H; ++y) {
                    uint64_t bit = 0;
                    for (uint32_t x = 0; x < W; ++x) {
                        const Pixel p = Make(l, x, y);
                        for (uint16_t s = 0; s < samples; ++s)
                            if (l.planar == Contig || s == plane) Put(l, rows[y], bit, p.stored[s]);
                    }
                }
                if (!l.tiled) {
                    for (uint32_t y = 0; y < H; ++y) TIFFWriteScanline(tif, rows[y].data(), y, plane);
                    continue;
                }
                // 16 pixels of any width fill whole bytes, so `tileRow` and `at` divide exactly.
                // For 12-bit RGB, 16×3×12/8 = 72.
                const uint64_t tileRow = 16ull * perPlane * l.bits / 8;
                for (uint32_t tx = 0; tx < W; tx += 16) {
                    std::vector<uint8_t> tile(tileRow * 16);
                    const uint64_t at = uint64_t{tx} * perPlane * l.bits / 8;
                    for (uint32_t y = 0; y < H; ++y)
                        std::memcpy(tile.data() + y * tileRow, rows[y].data() + at, std::min(tileRow, rowBytes - at));
                    TIFFWriteTile(tif, tile.data(), tx, 0, 0, plane);
                }
            }
        },
        l.bigEndian ? "wb" : "wl");
}

// Where stored row r, column c of a W x H picture is shown, per orientation.
std::pair<uint32_t, uint32_t> ShownAt(uint16_t orientation, uint32_t r, uint32_t c)
{
    // Returns the shown (row, column). Orientations 5 to 8 swap rows and columns, so the shown
    // picture is H wide and W tall.
    switch (orientation) {
    case 2: return {r, W - 1 - c};
    case 3: return {H - 1 - r, W - 1 - c};
    case 4: return {H - 1 - r, c};
    case 5: return {c, r};
    case 6: return {c, H - 1 - r};
    case 7: return {W - 1 - c, H - 1 - r};
    case 8: return {W - 1 - c, r};
    default: return {r, c};
    }
}

// The expected picture as shown, top row first, four bytes a pixel.
std::vector<uint8_t> Expected(const Layout& l, uint32_t& width, uint32_t& height)
{
    const bool turned = l.orientation >= 5;
    width = turned ? H : W, height = turned ? W : H;
    // RGBA, top row first. This is also the .rgba file that Export writes.
    std::vector<uint8_t> out(uint64_t{width} * height * 4);
    for (uint32_t r = 0; r < H; ++r)
        for (uint32_t c = 0; c < W; ++c) {
            const Pixel p = Make(l, c, r);
            const auto [row, col] = ShownAt(l.orientation, r, c);
            uint8_t* d = out.data() + (uint64_t{row} * width + col) * 4;
            d[0] = p.r, d[1] = p.g, d[2] = p.b, d[3] = p.a;
        }
    return out;
}

void Export(const Layout& l, const std::vector<uint8_t>& file, const std::vector<uint8_t>& want, uint32_t w,
            uint32_t h)
{
    // Without the variable, or with it empty, the test only checks and writes nothing.
    const char* folder = std::getenv("VEXMIRA_TIFF_LAYOUTS_OUT");
    if (!folder || !*folder) return;
    const std::string base = std::string(folder) + "/" + l.name;
    std::ofstream(base + ".tif", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    std::ofstream(base + ".rgba", std::ios::binary).write(reinterpret_cast<const char*>(want.data()), want.size());
    // Appended, one line per layout, giving name, shown width and height, whether there is alpha,
    // and peers.
    std::ofstream(std::string(folder) + "/layouts.tsv", std::ios::app)
        << l.name << '\t' << w << '\t' << h << '\t' << HasAlpha(l) << '\t' << l.peers << '\n';
}

class TiffLayout : public ::testing::TestWithParam<Layout> {};

TEST_P(TiffLayout, ShowsTheIntendedPicture)
{
    const Layout& l = GetParam();
    const auto file = Write(l);
    ASSERT_FALSE(file.empty());
    uint32_t w = 0, h = 0;
    const auto want = Expected(l, w, h);
    Export(l, file, want, w, h);

    Raster back;
    // MemoryStream's constructor takes a non-const pointer.
    MemoryStream s(const_cast<uint8_t*>(file.data()), file.size());
    ASSERT_TRUE(back.Decode(&s, TypeTif)) << "have error " << back.GetLastError();
    ASSERT_EQ(back.GetWidth(), w);
    ASSERT_EQ(back.GetHeight(), h);
    EXPECT_EQ(back.AlphaIsValid(), HasAlpha(l)) << "have alpha " << back.AlphaIsValid();
    int wrong = 0;
    // Stops after three wrong pixels to keep the failure output short.
    for (uint32_t y = 0; y < h && wrong < 3; ++y)
        for (uint32_t x = 0; x < w && wrong < 3; ++x) {
            const uint8_t* e = want.data() + (uint64_t{y} * w + x) * 4;
            // Frame rows are bottom-up, so shown row y is frame row h-1-y.
            const RgbQuad c = back.GetPixelColor(x, h - 1 - y);
            const uint8_t a = back.AlphaIsValid() ? back.AlphaGet(x, h - 1 - y) : 255;
            // Where the expected alpha is 0, the colour is not compared.
            const bool colourMatters = e[3] != 0;
            if ((colourMatters && (c.red != e[0] || c.green != e[1] || c.blue != e[2])) || a != e[3]) {
                ++wrong;
                ADD_FAILURE() << "at " << x << "," << y << " have " << int(c.red) << "," << int(c.green) << ","
                              << int(c.blue) << " alpha " << int(a) << " want " << int(e[0]) << "," << int(e[1])
                              << "," << int(e[2]) << " alpha " << int(e[3]);
            }
        }
}

INSTANTIATE_TEST_SUITE_P(Table, TiffLayout, ::testing::ValuesIn(kLayouts), [](const auto& info) {
    // gtest parameter names allow only letters, digits and underscores, so hyphens become
    // underscores.
    std::string name = info.param.name;
    for (char& ch : name)
        if (ch == '-') ch = '_';
    return name;
});

// The floating-point predictor keeps each value's bytes most significant
// first whatever the file's byte order. The library's writer gets that wrong
// for big-endian files, so these are put together by hand, as other writers
// make them.
std::vector<uint8_t> FloatPredictedFile(bool bigEndian, uint16_t bits, const std::vector<double>& values)
{
    // Builds a one-row, n-pixel, deflate-compressed file with the floating-point predictor, byte
    // by byte.
    const uint32_t n = static_cast<uint32_t>(values.size()), bytes = bits / 8;
    std::vector<uint8_t> msbFirst;
    for (double v : values) {
        uint64_t raw = bits == 16 ? HalfBits(v) : bits == 32 ? std::bit_cast<uint32_t>(static_cast<float>(v))
                                                           : std::bit_cast<uint64_t>(v);
        for (int i = static_cast<int>(bytes) - 1; i >= 0; --i) msbFirst.push_back(static_cast<uint8_t>(raw >> (8 * i)));
    }
    std::vector<uint8_t> planes;
    // Regroups the bytes into planes: every value's first byte, then every second byte, and so on.
    for (uint32_t b = 0; b < bytes; ++b)
        for (uint32_t i = 0; i < n; ++i) planes.push_back(msbFirst[i * bytes + b]);
    // Differences run backward, so each byte subtracts a predecessor that has not yet been
    // changed.
    for (size_t i = planes.size() - 1; i > 0; --i) planes[i] = static_cast<uint8_t>(planes[i] - planes[i - 1]);
    // compress produces a zlib stream, which is what deflate compression stores in a strip.
    uLongf packedSize = compressBound(planes.size());
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, planes.data(), planes.size());
    packed.resize(packedSize);

    std::vector<uint8_t> out;
    const auto put = [&](uint64_t v, int size) {
        // Writes `size` bytes of v in the file's byte order.
        for (int i = 0; i < size; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * (bigEndian ? size - 1 - i : i))));
    };
    out.push_back(bigEndian ? 'M' : 'I'), out.push_back(bigEndian ? 'M' : 'I');
    // 42, then the offset 8 of the only directory, straight after the header.
    put(42, 2), put(8, 4);
    // Standard tag numbers in the ascending order TIFF requires: width, length, bits, compression,
    // photometric, strip offsets, samples per pixel, rows per strip, strip byte counts, predictor,
    // sample format.
    const uint16_t tags[][2] = {{256, static_cast<uint16_t>(n)}, {257, 1}, {258, bits}, {259, COMPRESSION_ADOBE_DEFLATE},
                                {262, PHOTOMETRIC_MINISBLACK}, {273, 0}, {277, 1}, {278, 1}, {279, 0},
                                {317, PREDICTOR_FLOATINGPOINT}, {339, SAMPLEFORMAT_IEEEFP}};
    // Header 8, count 2, 11 entries of 12 bytes, and a 4-byte next offset make 146. The strip
    // starts there.
    const uint32_t dataAt = 8 + 2 + 12 * std::size(tags) + 4;
    put(std::size(tags), 2);
    for (const auto& t : tags) {
        const bool wide = t[0] == 273 || t[0] == 279;
        put(t[0], 2), put(wide ? TIFF_LONG : TIFF_SHORT, 2), put(1, 4);
        if (wide) put(t[0] == 273 ? dataAt : packed.size(), 4);
        else put(t[1], 2), put(0, 2);
    }
    // A zero next-directory offset ends the chain.
    put(0, 4);
    out.insert(out.end(), packed.begin(), packed.end());
    return out;
}

TEST(TiffFloatPredictor, ReadsInEitherByteOrder)
{
    const uint8_t shades[] = {5, 128, 200, 255};
    std::vector<double> values;
    // Each shade's value is the middle of its 1/256 step, so it must read back as the same red
    // byte.
    for (uint8_t b : shades) values.push_back((b + 0.5) / 256);
    for (bool big : {false, true})
        for (uint16_t bits : {16, 32, 64}) {
            auto file = FloatPredictedFile(big, bits, values);
            Raster back;
            MemoryStream s(file.data(), file.size());
            ASSERT_TRUE(back.Decode(&s, TypeTif)) << "big " << big << " bits " << bits << ": " << back.GetLastError();
            for (uint32_t x = 0; x < std::size(shades); ++x)
                EXPECT_EQ(back.GetPixelColor(x, 0).red, shades[x]) << "big " << big << " bits " << bits << " at " << x;
        }
}

} // namespace
} // namespace vex
