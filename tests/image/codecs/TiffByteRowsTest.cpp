// Straight 8-bit RGB and RGBA rows are moved into the picture in blocks of
// pixels with the last few one at a time: every width, from one pixel to
// several blocks and a ragged end, must show exactly the stored samples.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/Raster.h"
#include "tests/image/codecs/TiffFixtures.h"

namespace vex {
namespace {

struct Kind {
    const char* name;
    uint16_t samples;
    // Used only when `samples` is 4. It decides whether the decoder treats that sample as alpha.
    uint16_t extra; // the ExtraSamples kind of the fourth sample, if any
};

// A byte that depends on column, row and sample, wrapping modulo 256. For example, x=1, y=0, s=2
// gives 29+202+1 = 232.
uint8_t Stored(uint32_t x, uint32_t y, int s) { return static_cast<uint8_t>(x * 29 + y * 83 + s * 101 + 1); }

// Writes a deflate-compressed strip TIFF with 2 rows per strip. With h=3 the second strip is
// short.
std::vector<uint8_t> Write(const Kind& k, uint32_t w, uint32_t h)
{
    return test::MakeTiff([&](TIFF* tif) {
        TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
        TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, k.samples);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
        if (k.samples == 4) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &k.extra);
        // Samples are interleaved per pixel, since the planar configuration is contiguous.
        std::vector<uint8_t> row(size_t{w} * k.samples);
        for (uint32_t y = 0; y < h; ++y) {
            for (uint32_t x = 0; x < w; ++x)
                for (int s = 0; s < k.samples; ++s) row[size_t{x} * k.samples + size_t(s)] = Stored(x, y, s);
            TIFFWriteScanline(tif, row.data(), y, 0);
        }
    });
}

TEST(TiffByteRows, EveryWidthShowsTheStoredSamples)
{
    const Kind kinds[] = {{"RGB", 3, 0},
                          {"RGBA", 4, EXTRASAMPLE_UNASSALPHA},
                          {"RGB and an unspecified sample", 4, EXTRASAMPLE_UNSPECIFIED}};
    // The widths cover every small count, powers of two and one past them, and larger odd widths.
    // Every ragged tail length is therefore reached.
    const uint32_t widths[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 16, 17, 21, 33, 64, 101};
    constexpr uint32_t h = 3;
    for (const Kind& k : kinds)
        for (uint32_t w : widths) {
            const auto file = Write(k, w, h);
            ASSERT_FALSE(file.empty());
            Raster img;
            MemoryStream s(file.data(), file.size());
            ASSERT_TRUE(img.Decode(&s, TypeTif)) << k.name << " width " << w << ": " << img.GetLastError();
            // Only unassociated alpha should give the picture an alpha channel. An unspecified
            // fourth sample must be dropped.
            const bool alpha = k.extra == EXTRASAMPLE_UNASSALPHA;
            ASSERT_EQ(img.AlphaIsValid(), alpha) << k.name;
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x) {
                    // Rows are bottom-up with three bytes per pixel in blue, green, red order.
                    // That is why p[0] is checked against sample 2.
                    const uint8_t* p = img.GetBits(h - 1 - y) + 3 * x;
                    const bool same = p[0] == Stored(x, y, 2) && p[1] == Stored(x, y, 1) && p[2] == Stored(x, y, 0) &&
                                      (!alpha || img.AlphaGet(x, h - 1 - y) == Stored(x, y, 3));
                    ASSERT_TRUE(same) << k.name << " width " << w << " at " << x << "," << y << ": have "
                                      << int(p[2]) << "," << int(p[1]) << "," << int(p[0]) << " want "
                                      << int(Stored(x, y, 0)) << "," << int(Stored(x, y, 1)) << ","
                                      << int(Stored(x, y, 2));
                }
        }
}

} // namespace
} // namespace vex
