#pragma once
// What one TIFF page holds (its tags, read once) and which of our three
// readers takes it: the direct copy for layouts our image holds as they are,
// our own unpacking for grey, RGB and CMYK samples of any width, or the
// library's RGBA reader for the colour models only it knows.

#include <cstdint>

#include <tiffio.h>

namespace vex {

struct TiffPage {
    uint32_t width = 0, height = 0;
    uint16_t samples = 1, bits = 1;
    uint16_t photometric = PHOTOMETRIC_MINISBLACK;
    uint16_t planar = PLANARCONFIG_CONTIG;
    uint16_t sampleFormat = SAMPLEFORMAT_UINT;
    uint16_t orientation = ORIENTATION_TOPLEFT;
    uint16_t compression = COMPRESSION_NONE;
    uint16_t inkSet = INKSET_CMYK;
    uint16_t declaredExtras = 0; // samples the ExtraSamples tag describes
    int alphaSample = -1;        // which sample is alpha, -1 for none
    bool associated = false;     // the colour is premultiplied by that alpha

    bool Contiguous() const { return planar == PLANARCONFIG_CONTIG || samples == 1; }
    // 1 for grey, 3 for RGB, 4 for CMYK ink; 0 for every other colour model.
    uint16_t ColourSamples() const;
};

enum class TiffRoute { Direct, Unpack, Library };

TiffPage DescribePage(TIFF* tif);
TiffRoute ChooseRoute(const TiffPage& page);

// Whether our unpacking reads samples of this width and format.
bool UnpackableSamples(uint16_t bits, uint16_t sampleFormat);

} // namespace vex
