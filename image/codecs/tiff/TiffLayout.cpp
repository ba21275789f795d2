/*
 * Gathers a page's tags into a TiffPage once and chooses its reader. DescribePage fills in library
 * defaults, turns a missing photometric tag and lightness-only Lab into grey, and finds the alpha
 * sample. ChooseRoute sends layouts the raster holds as they are to Direct, grey, RGB and CMYK
 * samples of unpackable widths to Unpack, and everything else to the library.
 */
#include "image/codecs/tiff/TiffLayout.h"

namespace vex {

uint16_t TiffPage::ColourSamples() const
{
    switch (photometric) {
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: return 1;
    case PHOTOMETRIC_RGB: return 3;
    // Only the CMYK ink set has a known colour count; other separations go to the library.
    case PHOTOMETRIC_SEPARATED: return inkSet == INKSET_CMYK ? 4 : 0;
    default: return 0;
    }
}

TiffPage DescribePage(TIFF* tif)
{
    TiffPage p;
    // Width and height have no default and stay 0 if absent.
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &p.planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &p.orientation);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &p.sampleFormat);
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &p.compression);
    TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &p.inkSet);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &p.photometric)) p.photometric = PHOTOMETRIC_MINISBLACK;
    // Lightness alone (with or without alpha) is grey.
    if (p.photometric == PHOTOMETRIC_CIELAB && p.samples < 3) p.photometric = PHOTOMETRIC_MINISBLACK;

    uint16_t count = 0;
    uint16_t* kinds = nullptr;
    // A tag listing more extras than the page has samples is ignored, and the page falls back to
    // the guess below.
    if (TIFFGetField(tif, TIFFTAG_EXTRASAMPLES, &count, &kinds) && kinds && count <= p.samples) {
        // Extra samples follow the colour samples; the first alpha among them counts.
        p.declaredExtras = count;
        for (uint16_t i = 0; i < count && p.alphaSample < 0; ++i)
            if (kinds[i] == EXTRASAMPLE_ASSOCALPHA || kinds[i] == EXTRASAMPLE_UNASSALPHA) {
                // Example: RGBA with four samples and one declared extra gives 4 − 1 + 0, so
                // sample 3 is alpha.
                p.alphaSample = p.samples - count + i;
                p.associated = kinds[i] == EXTRASAMPLE_ASSOCALPHA;
            }
    } else {
        // An undeclared sample after the colour (the fourth of RGB, the second
        // of grey or palette) is taken as straight alpha.
        const uint16_t colours = p.photometric == PHOTOMETRIC_PALETTE ? 1 : p.ColourSamples();
        // Example: grey with two samples and no tag takes sample 1 as alpha; five-sample CMYK
        // takes sample 4.
        if (colours > 0 && p.samples > colours) p.alphaSample = colours;
    }
    return p;
}

bool UnpackableSamples(uint16_t bits, uint16_t sampleFormat)
{
    switch (sampleFormat) {
    case SAMPLEFORMAT_UINT:
    case SAMPLEFORMAT_INT:
    // Accepts integer samples of 1 to 32 bits, or floats of 16, 32 or 64 bits.
    case SAMPLEFORMAT_VOID: return bits >= 1 && bits <= 32;
    case SAMPLEFORMAT_IEEEFP: return bits == 16 || bits == 32 || bits == 64;
    default: return false;
    }
}

TiffRoute ChooseRoute(const TiffPage& p)
{
    // Old-style JPEG streams are only ever put together by the library.
    if (p.compression == COMPRESSION_OJPEG) return TiffRoute::Library;
    const bool wholeUnsigned = p.sampleFormat == SAMPLEFORMAT_UINT || p.sampleFormat == SAMPLEFORMAT_VOID;
    switch (p.photometric) {
    case PHOTOMETRIC_PALETTE: {
        const bool held = p.bits == 1 || p.bits == 4 || p.bits == 8;
        // Palette pages are copied when indices are 1, 4 or 8 bits and stand alone, or at 8 bits
        // beside a second sample that CopyRow treats as alpha.
        return p.Contiguous() && held && (p.samples == 1 || (p.samples == 2 && p.bits == 8)) ? TiffRoute::Direct
                                                                                              : TiffRoute::Library;
    }
    case PHOTOMETRIC_CIELAB:
        return p.Contiguous() && p.bits == 8 && (p.samples == 3 || p.samples == 4) ? TiffRoute::Direct
                                                                                    : TiffRoute::Library;
    case PHOTOMETRIC_MINISBLACK:
    case PHOTOMETRIC_MINISWHITE: {
        // 1, 4 and 8 bits of grey, and 8-bit grey beside straight alpha, are
        // what our image holds; every other grey is unpacked.
        const bool asHeld = p.samples == 1 && (p.bits == 1 || p.bits == 4 || p.bits == 8);
        const bool greyAlpha = p.samples == 2 && p.bits == 8 && p.alphaSample == 1 && !p.associated;
        if (wholeUnsigned && p.Contiguous() && (asHeld || greyAlpha)) return TiffRoute::Direct;
        // Any other grey falls through to the unpacking checks below with one colour sample.
        break;
    }
    case PHOTOMETRIC_RGB:
    case PHOTOMETRIC_SEPARATED: break;
    default: return TiffRoute::Library;
    }
    const uint16_t colours = p.ColourSamples();
    // Example: RGB with 3 samples that declares one extra would need 4, so the library takes it.
    if (colours == 0 || p.samples < colours + p.declaredExtras) return TiffRoute::Library;
    return UnpackableSamples(p.bits, p.sampleFormat) ? TiffRoute::Unpack : TiffRoute::Library;
}

} // namespace vex
