#pragma once
// The type id of every format, on its own so that the format rows can name
// types without the lookups that read those rows.

#include <cstdint>

namespace vex {

enum ImageType : uint32_t {
    TypeUnknown = 0,
    TypeBmp = 1,
    TypeGif = 2,
    TypeJpg = 3,
    TypePng = 4,
    TypeIco = 5,
    TypeCur = 6,
    TypeTif = 7,
    TypeTga = 8,
    TypePcx = 9,
    TypeWbmp = 10,
    TypeWmf = 11,
    TypeJp2 = 12,
    TypeJpc = 13,
    TypePgx = 14,
    TypePnm = 15,
    TypeRas = 16,
    TypeAni = 17,
    // X11 cursor files have no extension: found by their signature only.
    TypeXcur = 18,
};

inline constexpr uint32_t kLastImageType = TypeXcur;

} // namespace vex
