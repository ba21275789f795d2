// The reader hands libjpeg our own rows (blue-green-red, bottom-up, a band
// per call). Its pixels must be exactly those of the plain way: one RGB
// scanline at a time from the library, then each pixel swapped into place.
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <jpeglib.h>

#include "image/codecs/RasterJPG.h"
#include "image/MemoryStream.h"

namespace vex {
namespace {

// Each case is encoded by Encode and read twice: once by PlainRows and once by RasterJPG. The
// sampling factors reach the encoder only when there are three components, and minSide goes both
// to the reader and to Denominator.
struct Case {
    const char* name;
    uint32_t width, height;
    int components;   // 1 grey, 3 colour, 4 CMYK
    // These are set on component 0 only. The other components keep what jpeg_set_defaults gave
    // them, so 2,2 here is the 4:2:0 case and 2,1 the 4:2:2 case.
    int lumaH, lumaV; // sampling of the first component (colour only)
    bool progressive;
    // Passed straight to restart_in_rows. 1 puts a restart marker after every MCU row; 0 leaves
    // restarts off.
    int restartRows;
    // When non-zero, Denominator picks the scale the plain reader uses, and the reader under test
    // gets the same value through SetMinimumSide.
    uint32_t minSide; // reduced-scale reading when non-zero
};

// Gives a fixed byte for pixel (x, y) and component c. In one cell of three in a 9x5 tiling it
// takes bits of a hash; elsewhere it is a ramp that climbs 255 over 31 columns. For example, (9,
// 0, 0) falls outside the hashed cells and gives 9*255/31 = 74.
uint8_t Sample(uint32_t x, uint32_t y, int c)
{
    // Edges, gradients and noise: every kind of block the coder meets.
    const uint32_t noise = (x * 2654435761u) ^ (y * 40503u) ^ (uint32_t(c) * 977u);
    // Cells where (x/9 + y/5) is a multiple of 3 take noise; for example, (0, 0) and (18, 0) do,
    // and (9, 0) does not.
    if ((x / 9 + y / 5) % 3 == 0) return static_cast<uint8_t>(noise >> 13);
    return static_cast<uint8_t>((x * 255 / 31 + y * 3 + uint32_t(c) * 60) & 0xFF);
}

// Compresses at quality 90 into a buffer that jpeg_mem_dest allocates and grows. The bytes are
// copied out only after jpeg_finish_compress has flushed them, and the buffer is then released
// with std::free.
std::vector<uint8_t> Encode(const Case& c)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&cinfo, &out, &size);
    cinfo.image_width = c.width;
    cinfo.image_height = c.height;
    cinfo.input_components = c.components;
    cinfo.in_color_space = c.components == 1 ? JCS_GRAYSCALE : c.components == 3 ? JCS_RGB : JCS_CMYK;
    // jpeg_set_defaults must follow in_color_space, since it builds the component layout from it.
    // The sampling and progression settings must follow it, or it would overwrite them.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    if (c.components == 3) {
        cinfo.comp_info[0].h_samp_factor = c.lumaH;
        cinfo.comp_info[0].v_samp_factor = c.lumaV;
    }
    if (c.progressive) jpeg_simple_progression(&cinfo);
    cinfo.restart_in_rows = c.restartRows;
    jpeg_start_compress(&cinfo, TRUE);
    // One interleaved row of components, refilled from Sample and handed to the library one
    // scanline per call.
    std::vector<uint8_t> row(size_t{c.width} * unsigned(c.components));
    JSAMPROW rows[1] = {row.data()};
    for (uint32_t y = 0; y < c.height; ++y) {
        for (uint32_t x = 0; x < c.width; ++x)
            for (int k = 0; k < c.components; ++k) row[size_t{x} * unsigned(c.components) + unsigned(k)] = Sample(x, y, k);
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

// Tries 8, 4 and 2 in turn and returns the first divisor that leaves both sides at or above
// minSide, or 1 when none does. For 203x101 with minSide 25: 8 gives 25x12 and fails, so 4 (50x25)
// is chosen. With minSide 12, 8 already gives 25x12; with 50, only 2 (101x50) passes.
unsigned Denominator(uint32_t w, uint32_t h, uint32_t minSide)
{
    if (minSide == 0) return 1;
    for (unsigned d = 8; d > 1; d /= 2)
        if (w / d >= minSide && h / d >= minSide) return d;
    return 1;
}

// The plain way, rows from the top: grey as is, RGB swapped per pixel, CMYK
// multiplied by its black sample.
std::vector<std::vector<uint8_t>> PlainRows(const std::vector<uint8_t>& bytes, const Case& c)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&cinfo, TRUE);
    // CMYK is asked for as CMYK, so the library does no conversion and the loop below does the
    // black multiplication itself.
    cinfo.out_color_space = c.components == 1 ? JCS_GRAYSCALE : c.components == 3 ? JCS_RGB : JCS_CMYK;
    cinfo.scale_num = 1;
    cinfo.scale_denom = Denominator(c.width, c.height, c.minSide);
    jpeg_start_decompress(&cinfo);
    const uint32_t w = cinfo.output_width;
    std::vector<uint8_t> line(size_t{w} * unsigned(cinfo.output_components));
    JSAMPROW rows[1] = {line.data()};
    std::vector<std::vector<uint8_t>> out;
    // output_scanline advances by one per jpeg_read_scanlines call here, so each pass yields
    // exactly one top-down row.
    while (cinfo.output_scanline < cinfo.output_height) {
        jpeg_read_scanlines(&cinfo, rows, 1);
        std::vector<uint8_t> px(size_t{w} * (c.components == 1 ? 1 : 3));
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t* s = line.data() + size_t{x} * unsigned(cinfo.output_components);
            if (c.components == 1) {
                px[x] = s[0];
            } else if (c.components == 3) {
                // RGB from the library is reversed into blue, green, red, the order the reader's
                // rows are compared in.
                px[3 * x] = s[2], px[3 * x + 1] = s[1], px[3 * x + 2] = s[0];
            } else {
                // Each of C, M and Y is scaled by k/255 with integer division, and the order is
                // reversed. For s = {200, 100, 50, 128}, the result is blue 25, green 50 and red
                // 100.
                const uint32_t k = s[3];
                px[3 * x] = uint8_t(s[2] * k / 255), px[3 * x + 1] = uint8_t(s[1] * k / 255),
                        px[3 * x + 2] = uint8_t(s[0] * k / 255);
            }
        }
        out.push_back(std::move(px));
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    return out;
}

TEST(JpgRows, ReaderMatchesThePlainScanlineWayByteForByte)
{
    const Case cases[] = {
        {"colour 4:2:0", 64, 48, 3, 2, 2, false, 0, 0},
        {"colour 4:2:0 odd sides", 37, 29, 3, 2, 2, false, 0, 0},
        {"colour 4:2:2", 33, 17, 3, 2, 1, false, 0, 0},
        {"colour 4:4:4", 31, 23, 3, 1, 1, false, 0, 0},
        {"colour 4:4:0", 18, 35, 3, 1, 2, false, 0, 0},
        {"one pixel", 1, 1, 3, 2, 2, false, 0, 0},
        {"one column", 1, 70, 3, 2, 2, false, 0, 0},
        {"one row", 301, 1, 3, 2, 2, false, 0, 0},
        {"progressive", 67, 41, 3, 2, 2, true, 0, 0},
        {"restart markers", 100, 53, 3, 2, 2, false, 1, 0},
        {"grey", 45, 27, 1, 1, 1, false, 0, 0},
        {"grey progressive", 16, 61, 1, 1, 1, true, 0, 0},
        {"CMYK", 23, 19, 4, 1, 1, false, 0, 0},
        {"half scale", 203, 101, 3, 2, 2, false, 0, 50},
        {"quarter scale", 203, 101, 3, 2, 2, false, 0, 25},
        {"eighth scale", 203, 101, 3, 2, 2, false, 0, 12},
        {"eighth scale 4:4:4", 203, 101, 3, 1, 1, false, 0, 12},
        {"grey half scale", 99, 77, 1, 1, 1, false, 0, 38},
    };
    for (const Case& c : cases) {
        const std::vector<uint8_t> file = Encode(c);
        const auto want = PlainRows(file, c);
        RasterJPG have;
        have.SetMinimumSide(c.minSide);
        MemoryStream in(file.data(), file.size());
        ASSERT_TRUE(have.DecodeStream(&in)) << c.name << ": " << have.GetLastError();
        ASSERT_FALSE(want.empty()) << c.name;
        // Height and row length are checked before any memcmp, so the row comparisons below stay
        // inside both buffers.
        ASSERT_EQ(have.GetHeight(), want.size()) << c.name;
        ASSERT_EQ(size_t{have.GetWidth()} * (c.components == 1 ? 1 : 3), want[0].size()) << c.name;
        for (uint32_t top = 0; top < have.GetHeight(); ++top) {
            // Raster rows are stored bottom-up, so top-down row `top` is GetBits(height - 1 -
            // top). For a height of 48, row 0 is GetBits(47).
            const uint8_t* row = have.GetBits(have.GetHeight() - 1 - top);
            // Only want[top].size() bytes are compared, so any padding at the end of a stored row
            // is not checked.
            ASSERT_EQ(std::memcmp(row, want[top].data(), want[top].size()), 0)
                << c.name << ": have a different row " << top << ", want the plain reader's";
        }
    }
}

} // namespace
} // namespace vex
