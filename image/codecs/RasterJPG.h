#pragma once
// JPEG files through libjpeg(-turbo): grey, colour and CMYK reading (turned
// upright by the Exif orientation, optionally at a reduced scale), grey and
// colour writing, resolution from Exif or the JFIF density.

#include "image/Raster.h"
#include "image/codecs/ExifReader.h"

namespace vex {

class RasterJPG : public Raster {
public:
    RasterJPG() : Raster(TypeJpg) {}

    bool DecodeStream(ByteStream* stream) override;
    bool EncodeStream(ByteStream* stream) override;

    // The Exif record of the last file read.
    const ExifInfo& GetExifInfo() const { return exif_.Info(); }

    // Reading for a small picture: libjpeg scales by 1/2, 1/4 or 1/8 while it
    // decodes, for a fraction of the work; the smallest of those scales whose
    // sides stay at least minSide pixels is used (0, the default: full size).
    void SetMinimumSide(uint32_t minSide) { minSide_ = minSide; }

private:
    ExifReader exif_;
    uint32_t minSide_ = 0;
};

} // namespace vex
