#pragma once
// Targa files: colour-mapped, true-colour and grey, raw or run-length, with
// 15/16/24/32-bit pixels and colour maps; written raw at 8, 24 or 32 bits.
// The attribute bits of a pixel are alpha only where the file says so: the
// version 2 extension area's attributes type, or else the descriptor and
// values that are not all zero.
#include "image/Raster.h"

namespace vex {

class RasterTGA : public Raster {
public:
    RasterTGA() : Raster(TypeTga) {}

    bool DecodeStream(ByteStream* stream) override;
    bool EncodeStream(ByteStream* stream) override;

private:
    bool WriteAlphaFooter(ByteStream* stream, uint64_t extensionAt);
};

// The version 2 footer and extension area, as far as the attribute bits need them.
namespace tga {
inline constexpr char kSignature[] = "TRUEVISION-XFILE"; // 16 characters, then '.' and a zero byte
inline constexpr int kFooterSize = 26;
inline constexpr int kExtensionSize = 495;
inline constexpr int kAttributesTypeAt = 494;
// Attributes types: 0 none stated, 1 and 2 undefined data, 3 alpha, 4 premultiplied alpha.
inline constexpr uint8_t kAttributesAlpha = 3;
inline constexpr uint8_t kAttributesPremultiplied = 4;
} // namespace tga

} // namespace vex
