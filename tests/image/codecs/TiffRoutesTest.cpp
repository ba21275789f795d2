// The TIFF reader's routes seen from outside: which layouts each takes, the
// orientation tag on every route, and hostile pages that must fail cleanly.

#include <gtest/gtest.h>

#include "image/Limits.h"
#include "image/codecs/tiff/RasterTIF.h"
#include "image/codecs/tiff/TiffLayout.h"
#include "image/MemoryStream.h"
#include "tests/image/codecs/TiffFixtures.h"

namespace vex {
namespace {

using test::MakeTiff;

// Bytes are taken by value so the MemoryStream reads a buffer that lives for the whole call. The
// result is whatever Raster::Decode reports for a TIFF-typed stream, and on failure the reason is
// left in the raster's GetLastError.
bool Decode(std::vector<uint8_t> bytes, Raster& out)
{
    MemoryStream s(bytes.data(), bytes.size());
    return out.Decode(&s, TypeTif);
}

// Sets the tags every page here shares, always with chunky (contiguous) samples. Callers that want
// separate planes overwrite PLANARCONFIG afterwards, as the half-float hostile case does.
void Tags(TIFF* tif, uint32_t w, uint32_t h, uint16_t bits, uint16_t samples, uint16_t photometric)
{
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, w);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, h);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
}

// A 3 x 2 page whose six pixels are told apart by their grey level, written
// in a layout of the route named.
std::vector<uint8_t> SixGreys(TiffRoute route, uint16_t orientation)
{
    // Neighbouring levels are 40 apart, so a pixel that lands in the wrong place misses the ±3
    // tolerance of the orientation test.
    const uint8_t levels[2][3] = {{10, 50, 90}, {130, 170, 210}};
    return MakeTiff([&](TIFF* tif) {
        // Each layout matches a row of LayoutsChooseTheirReader's table: 8-bit grey is Direct,
        // 16-bit grey is Unpack, and 8-bit YCbCr is Library, so each route is exercised by the
        // same six levels.
        switch (route) {
        case TiffRoute::Direct: Tags(tif, 3, 2, 8, 1, PHOTOMETRIC_MINISBLACK); break;
        case TiffRoute::Unpack: Tags(tif, 3, 2, 16, 1, PHOTOMETRIC_MINISBLACK); break;
        case TiffRoute::Library:
            // Luma alone, with chroma at its middle, is grey.
            Tags(tif, 3, 2, 8, 3, PHOTOMETRIC_YCBCR);
            // Subsampling 1,1 gives every pixel its own chroma, so a scanline is plain Y,Cb,Cr
            // triples, as filled below.
            TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, 1, 1);
            break;
        }
        // Orientation is only a tag. Samples are always written in stored order, and turning them
        // is left to the reader.
        TIFFSetField(tif, TIFFTAG_ORIENTATION, orientation);
        for (uint32_t r = 0; r < 2; ++r) {
            uint8_t grey[3], ycbcr[3 * 3];
            uint16_t wide[3];
            for (uint32_t c = 0; c < 3; ++c) {
                grey[c] = levels[r][c];
                // Multiplying by 257 spreads an 8-bit level exactly over 16 bits. For example, 90
                // becomes 23130 (0x5A5A), whose top byte is 90 again, so the Unpack route is
                // checked against the same levels.
                wide[c] = static_cast<uint16_t>(levels[r][c] * 257);
                // Cb and Cr at 128 sit in the middle of their range, leaving luma alone to carry
                // the level.
                ycbcr[3 * c] = levels[r][c], ycbcr[3 * c + 1] = ycbcr[3 * c + 2] = 128;
            }
            // Picks the buffer laid out for this route. All three are filled each row, but only
            // one is written.
            void* row = route == TiffRoute::Direct ? static_cast<void*>(grey)
                        : route == TiffRoute::Unpack ? static_cast<void*>(wide) : ycbcr;
            // Sample index 0 because every page here is contiguous.
            TIFFWriteScanline(tif, row, r, 0);
        }
    });
}

TEST(TiffRoutes, OrientationTurnsEveryRoute)
{
    const uint32_t W = 3, H = 2;
    const uint8_t levels[2][3] = {{10, 50, 90}, {130, 170, 210}};
    using Map = std::pair<uint32_t, uint32_t> (*)(uint32_t, uint32_t);
    // Indexed by the orientation tag's value, 1 to 8, with entry 0 unused. Each lambda maps a
    // stored (row, col) to the (row, col) where it should be shown, row 0 at the top. For example,
    // orientation 3 sends stored (0,0), level 10, to shown (1,2).
    const Map shown[9] = {
        nullptr,
        [](uint32_t r, uint32_t c) { return std::pair{r, c}; },
        [](uint32_t r, uint32_t c) { return std::pair{r, W - 1 - c}; },
        [](uint32_t r, uint32_t c) { return std::pair{H - 1 - r, W - 1 - c}; },
        [](uint32_t r, uint32_t c) { return std::pair{H - 1 - r, c}; },
        [](uint32_t r, uint32_t c) { return std::pair{c, r}; },
        [](uint32_t r, uint32_t c) { return std::pair{c, H - 1 - r}; },
        [](uint32_t r, uint32_t c) { return std::pair{W - 1 - c, H - 1 - r}; },
        [](uint32_t r, uint32_t c) { return std::pair{W - 1 - c, r}; },
    };
    for (TiffRoute route : {TiffRoute::Direct, TiffRoute::Unpack, TiffRoute::Library})
        for (uint16_t o = 1; o <= 8; ++o) {
            const char* name = route == TiffRoute::Direct ? "direct" : route == TiffRoute::Unpack ? "unpack" : "library";
            Raster back;
            ASSERT_TRUE(Decode(SixGreys(route, o), back)) << name << " orientation " << o << ": " << back.GetLastError();
            // Orientations 5 to 8 swap the axes, so the decoded width is the stored height, 2,
            // instead of 3.
            ASSERT_EQ(back.GetWidth(), o >= 5 ? H : W) << name << " orientation " << o;
            for (uint32_t r = 0; r < H; ++r)
                for (uint32_t c = 0; c < W; ++c) {
                    const auto [row, col] = shown[o](r, c);
                    // The shown row is flipped against the height, so this raster is addressed
                    // with y counted from the bottom row. The green channel is taken as the grey
                    // level.
                    const int have = back.GetPixelColor(col, back.GetHeight() - 1 - row).green;
                    // A tolerance of 3 leaves room for rounding on the 16-bit and YCbCr routes.
                    EXPECT_NEAR(have, levels[r][c], 3) << name << " orientation " << o << " stored " << r << "," << c;
                }
        }
}

// The route each layout takes: only what our image holds as it is is copied,
// only colour models we do not know go to the library.
TEST(TiffRoutes, LayoutsChooseTheirReader)
{
    struct Case {
        uint16_t photometric, bits, samples, format, planar;
        TiffRoute want;
    } cases[] = {
        {PHOTOMETRIC_MINISBLACK, 8, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Direct},
        {PHOTOMETRIC_MINISWHITE, 1, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Direct},
        {PHOTOMETRIC_MINISBLACK, 8, 2, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Direct},
        {PHOTOMETRIC_PALETTE, 4, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Direct},
        {PHOTOMETRIC_CIELAB, 8, 3, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Direct},
        {PHOTOMETRIC_MINISBLACK, 8, 2, SAMPLEFORMAT_UINT, PLANARCONFIG_SEPARATE, TiffRoute::Unpack},
        {PHOTOMETRIC_MINISBLACK, 8, 1, SAMPLEFORMAT_INT, PLANARCONFIG_CONTIG, TiffRoute::Unpack},
        {PHOTOMETRIC_MINISBLACK, 16, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Unpack},
        {PHOTOMETRIC_MINISBLACK, 16, 1, SAMPLEFORMAT_IEEEFP, PLANARCONFIG_CONTIG, TiffRoute::Unpack},
        {PHOTOMETRIC_RGB, 8, 3, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Unpack},
        {PHOTOMETRIC_SEPARATED, 8, 5, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Unpack},
        {PHOTOMETRIC_RGB, 24, 3, SAMPLEFORMAT_IEEEFP, PLANARCONFIG_CONTIG, TiffRoute::Library},
        {PHOTOMETRIC_RGB, 33, 3, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Library},
        {PHOTOMETRIC_RGB, 8, 2, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Library},
        {PHOTOMETRIC_PALETTE, 2, 1, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Library},
        {PHOTOMETRIC_YCBCR, 8, 3, SAMPLEFORMAT_UINT, PLANARCONFIG_CONTIG, TiffRoute::Library},
        {PHOTOMETRIC_LOGLUV, 16, 3, SAMPLEFORMAT_INT, PLANARCONFIG_CONTIG, TiffRoute::Library},
    };
    for (const auto& c : cases) {
        TiffPage page;
        page.photometric = c.photometric, page.bits = c.bits, page.samples = c.samples;
        page.sampleFormat = c.format, page.planar = c.planar;
        // When the page has more samples than ColourSamples() reports, the first extra sample is
        // marked as alpha. A zero count from ColourSamples() leaves alphaSample unset. For
        // example, SEPARATED with 5 samples gets alpha at whatever index ColourSamples() returns.
        if (c.samples > page.ColourSamples() && page.ColourSamples()) page.alphaSample = page.ColourSamples();
        // Grey with two samples always gets alpha at index 1, so the chunky and planar grey-alpha
        // rows differ only in their planar field.
        if (c.photometric == PHOTOMETRIC_MINISBLACK && c.samples == 2) page.alphaSample = 1;
        // The route is chosen from the TiffPage fields alone; no file is built or decoded here.
        EXPECT_EQ(ChooseRoute(page), c.want) << "photometric " << c.photometric << " bits " << c.bits << " samples "
                                             << c.samples << " format " << c.format << " planar " << c.planar;
    }
}

// Hostile pages: each fails with a reason and leaves the target as it was.
// Sizes beyond our memory cap say so; pages whose tags disagree with their
// data are corrupt.
TEST(TiffRoutes, HostilePagesFailCleanly)
{
    // Writes the given number of rows, each of the given length, filled with one repeated byte.
    // Cases pass fewer rows than the tags promise, to leave the data short.
    const auto pixels = [](TIFF* tif, uint32_t rows, tmsize_t bytes) {
        std::vector<uint8_t> row(bytes, 0x5A);
        for (uint32_t r = 0; r < rows; ++r) TIFFWriteScanline(tif, row.data(), r, 0);
    };
    struct Case {
        const char* what;
        std::function<void(TIFF*)> recipe;
        const char* want; // null: any reason
    } cases[] = {
        {"float samples strip cut short",
         [&](TIFF* tif) {
             // At 64 pixels × 3 samples × 4 bytes, a row needs 768 bytes. Only 20 of the strip's
             // 64 rows are written below.
             Tags(tif, 64, 64, 32, 3, PHOTOMETRIC_RGB);
             TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
             TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 64);
             pixels(tif, 20, 64 * 12);
         },
         "Corrupted TIFF file!"},
        {"so many samples that one row passes the memory cap",
         [&](TIFF* tif) {
             // One row is 65535 columns × 65535 samples × 4 bytes = 17,179,344,900 bytes. That
             // size must be refused from the tags alone.
             Tags(tif, 65535, 2, 32, 65535, PHOTOMETRIC_MINISBLACK);
             // 65534 extra samples plus one grey sample make up the 65535 declared.
             const std::vector<uint16_t> extras(65534, EXTRASAMPLE_UNSPECIFIED);
             TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 65534, extras.data());
             TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 2);
             // A single raw byte stands in the strip's place, so the refusal cannot depend on
             // reading pixel data.
             TIFFWriteRawStrip(tif, 0, const_cast<char*>("x"), 1);
         },
         "No space for raster buffer"},
        {"half floats in separate planes, alpha plane cut short",
         [&](TIFF* tif) {
             // Two planes of 8 × 8 half floats, 128 bytes each: the first strip holds grey, the
             // second holds alpha.
             Tags(tif, 8, 8, 16, 2, PHOTOMETRIC_MINISBLACK);
             TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
             TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
             // Compressed, so the library cannot take the file's end for the strip's.
             TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
             const uint16_t kind = EXTRASAMPLE_UNASSALPHA;
             TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &kind);
             TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 8);
             std::vector<uint8_t> plane(8 * 8 * 2, 0x3C);
             TIFFWriteEncodedStrip(tif, 0, plane.data(), static_cast<tmsize_t>(plane.size()));
             // The alpha plane gets 10 of its 128 bytes.
             TIFFWriteEncodedStrip(tif, 1, plane.data(), 10);
         },
         "Corrupted TIFF file!"},
        {"integer samples of 48 bits",
         [&](TIFF* tif) {
             Tags(tif, 4, 4, 48, 3, PHOTOMETRIC_RGB);
             // A row is 4 pixels × 3 samples × 6 bytes = 72 bytes. Any non-empty reason is
             // accepted.
             pixels(tif, 4, 4 * 18);
         },
         nullptr},
        {"tiles too small for their samples",
         [&](TIFF* tif) {
             Tags(tif, 40, 40, 12, 3, PHOTOMETRIC_RGB);
             TIFFSetField(tif, TIFFTAG_TILEWIDTH, 16);
             TIFFSetField(tif, TIFFTAG_TILELENGTH, 16);
             // A 16 × 16 tile of three 12-bit samples needs 16 × 16 × 36 / 8 = 1152 bytes, which
             // is 16·16·9/2. Only 10 of them are written.
             std::vector<uint8_t> tile(16 * 16 * 9 / 2, 1);
             TIFFWriteEncodedTile(tif, 0, tile.data(), 10);
         },
         "Corrupted tiled TIFF file!"},
    };
    for (const auto& c : cases) {
        Raster target;
        // The target starts as a 2 × 2 image, so the width check below shows that a failed decode
        // leaves it untouched.
        target.Create(2, 2, 8, TypeTif);
        EXPECT_FALSE(Decode(MakeTiff(c.recipe), target)) << c.what;
        // A null want accepts any reason, but never an empty one.
        if (c.want) EXPECT_STREQ(target.GetLastError(), c.want) << c.what;
        else EXPECT_STRNE(target.GetLastError(), "") << c.what;
        EXPECT_EQ(target.GetWidth(), 2u) << c.what;
    }
}

// Floats are levels from 0.0 (black) to 1.0 (white) whatever range the page
// declares for its samples: ImageMagick reads them so too.
TEST(TiffRoutes, FloatSamplesIgnoreTheDeclaredSampleRange)
{
    // 0.25 and 0.5 scale by 255 to 63.75 and 127.5, which round to 64 and 128. 1.0 gives 255, and
    // 2.0 is clamped to 255.
    const float levels[4] = {0.25f, 0.5f, 1.0f, 2.0f};
    const uint8_t want[4] = {64, 128, 255, 255};
    // With a declared range of 0 to 2, scaling by that range would make 1.0 read as 128. The same
    // want for both runs shows the declared range is ignored.
    for (const bool declared : {false, true}) {
        const auto file = MakeTiff([&](TIFF* tif) {
            Tags(tif, 4, 1, 32, 1, PHOTOMETRIC_MINISBLACK);
            TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, SAMPLEFORMAT_IEEEFP);
            if (declared) {
                TIFFSetField(tif, TIFFTAG_SMINSAMPLEVALUE, 0.0);
                TIFFSetField(tif, TIFFTAG_SMAXSAMPLEVALUE, 2.0);
            }
            // The single scanline is the four floats themselves.
            TIFFWriteScanline(tif, const_cast<float*>(levels), 0, 0);
        });
        Raster back;
        ASSERT_TRUE(Decode(file, back)) << back.GetLastError();
        for (uint32_t x = 0; x < 4; ++x)
            EXPECT_EQ(back.GetPixelColor(x, 0).green, want[x])
                << "have level at " << x << (declared ? " with" : " without") << " a declared range";
    }
}

} // namespace
} // namespace vex
