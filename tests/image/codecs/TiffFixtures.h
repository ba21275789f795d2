#pragma once
// TIFF fixtures written by libtiff itself from a recipe: the tags, then the
// rows. `mode` picks the byte order ("wl" little-endian, "wb" big-endian).

#include <functional>
#include <vector>

#include "image/codecs/tiff/TiffClient.h"
#include "image/MemoryStream.h"

namespace vex::test {

inline std::vector<uint8_t> MakeTiff(const std::function<void(TIFF*)>& recipe, const char* mode = "w")
{
    MemoryStream s;
    TiffClient client;
    client.stream = &s;
    TIFF* tif = OpenTiffClient(client, mode);
    if (!tif) return {};
    recipe(tif);
    TIFFClose(tif);
    return std::vector<uint8_t>(s.GetBuffer(), s.GetBuffer() + s.Size());
}

} // namespace vex::test
