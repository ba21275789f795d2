#pragma once
// TIFF files through libtiff: pages, a direct reader for grey, palette and
// CIE L*a*b* held as they are, our own unpacking of grey, RGB and CMYK
// samples, the library's RGBA reader for the other colour models;
// orientation, resolution and position; one-page and multi-page writing.

#include "image/Raster.h"

typedef struct tiff TIFF;

namespace vex {

struct TiffPage;
class TiffUnpacker;
enum class TiffBandStatus;

class RasterTIF : public Raster {
public:
    RasterTIF() : Raster(TypeTif) {}

    bool DecodeStream(ByteStream* stream) override;
    bool EncodeStream(ByteStream* stream) override;
    bool HasMultiFrameWriter() const override { return true; }
    bool EncodeFrames(ByteStream* stream, Raster* const* frames, int count) override;

private:
    bool ReadPage(TIFF* tif);
    bool ReadLibrary(TIFF* tif);
    bool ReadDirect(TIFF* tif, const TiffPage& page);
    bool ReadUnpacked(TIFF* tif, const TiffUnpacker& unpacker);
    bool SetPagePalette(TIFF* tif, uint32_t bitsPerSample, uint32_t photometric);
    void CopyRow(uint32_t top, const uint8_t* src, const TiffPage& page);
    bool RowsRead(TiffBandStatus status);
    bool WritePage(TIFF* tif, Raster& page, int index, int count, bool multi);
};

} // namespace vex
