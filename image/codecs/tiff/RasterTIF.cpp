// Reading TIFF pages: the page's tags decide the route (see TiffLayout.h);
// the library's RGBA reader is the route for colour models only it knows.

#include "image/codecs/tiff/RasterTIF.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "image/Limits.h"
#include "image/Orientation.h"
#include "image/codecs/tiff/TiffClient.h"
#include "image/codecs/tiff/TiffLayout.h"
#include "image/codecs/tiff/TiffTone.h"
#include "image/codecs/tiff/TiffUnpack.h"

namespace vex {
namespace {

// Decodes one TIFF page into the raster. DecodeStream opens the library on the stream, clamps the
// page count to kMaxFrames, selects the requested page and calls ReadPage. ReadPage describes the
// page and picks a route: Direct, Unpack, or the library's RGBA reader when unpacking cannot be
// configured. It creates the raster with a matching depth and alpha, copies resolution and
// position, runs the route, then applies the page orientation. TiffCloser closes the library
// handle on every return from DecodeStream.
struct TiffCloser {
    TIFF* tif;
    ~TiffCloser() { TIFFClose(tif); }
};

} // namespace

bool RasterTIF::DecodeStream(ByteStream* stream)
{
    if (!stream) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    TiffClient client;
    client.stream = stream;
    client.base = stream->Tell();
    TIFF* tif = OpenTiffClient(client, "rm");
    if (!tif) {
        SetLastError("Error encountered while opening TIFF file");
        return false;
    }
    TiffCloser closer{tif};
    const int pages = static_cast<int>(std::min<tdir_t>(TIFFNumberOfDirectories(tif), kMaxFrames));
    SetNumFrames(pages);
    const int frame = GetFrame();
    // A frame outside the page count, or a directory the library cannot select, fails before any
    // pixel work.
    if (frame < 0 || frame >= pages || !TIFFSetDirectory(tif, static_cast<tdir_t>(frame))) {
        SetLastError("Error: page not present in TIFF file");
        return false;
    }
    const bool ok = ReadPage(tif);
    // Count and frame are set again after the page is read, so they hold on return whatever
    // ReadPage changed.
    SetNumFrames(pages);
    SetFrame(frame);
    // An error already set by ReadPage is kept. Otherwise a message collected by the client is
    // preferred over the generic one.
    if (!ok && !GetLastError()[0]) SetLastError(client.error.empty() ? "Corrupted TIFF file!" : client.error.c_str());
    return ok;
}

bool RasterTIF::ReadPage(TIFF* tif)
{
    const TiffPage page = DescribePage(tif);
    if (GetEscape()) {
        SetLastError("Cancelled");
        return false;
    }
    TiffRoute route = ChooseRoute(page);
    TiffUnpacker unpacker;
    // Unpack falls back to the library route when the unpacker cannot handle the page's layout.
    if (route == TiffRoute::Unpack && !unpacker.Configure(page)) route = TiffRoute::Library;

    uint32_t depth = 24;
    bool alpha = page.alphaSample >= 0;
    if (route == TiffRoute::Direct) {
        const bool lab = page.photometric == PHOTOMETRIC_CIELAB;
        // Direct pages keep 1, 4 or 8 bits per pixel from the sample size; CIELAB stays at 24.
        if (!lab) depth = page.bits == 1 ? 1 : page.bits == 4 ? 4 : 8;
        // On this route alpha means grey plus alpha (2 samples) or Lab plus alpha (4 samples).
        alpha = page.samples == 2 || (lab && page.samples == 4);
    } else if (route == TiffRoute::Unpack) {
        depth = unpacker.Grey() ? 8 : 24;
        alpha = unpacker.HasAlpha();
    }
    if (!Create(page.width, page.height, depth, TypeTif) || (alpha && !AlphaCreate())) {
        SetLastError("RasterTIF can't create image");
        return false;
    }

    float xres = 0, yres = 0, xpos = 0, ypos = 0;
    uint16_t unit = RESUNIT_INCH;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Centimetre resolutions are converted to dots per inch: 118.11 per centimetre gives about
    // 300.0, which the + 0.5 rounds to 300.
    const double toInch = unit == RESUNIT_CENTIMETER ? 2.54 : 1.0;
    // Non-finite values are ignored, and the result is clamped so the conversion to int32_t stays
    // in range.
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && std::isfinite(xres))
        SetXDPI(static_cast<int32_t>(std::clamp(xres * toInch + 0.5, 0.0, 1e9)));
    if (TIFFGetField(tif, TIFFTAG_YRESOLUTION, &yres) && std::isfinite(yres))
        SetYDPI(static_cast<int32_t>(std::clamp(yres * toInch + 0.5, 0.0, 1e9)));
    const bool hasX = TIFFGetField(tif, TIFFTAG_XPOSITION, &xpos) && std::isfinite(xpos);
    const bool hasY = TIFFGetField(tif, TIFFTAG_YPOSITION, &ypos) && std::isfinite(ypos);
    // An axis without a position tag keeps the raster's current offset.
    if (hasX || hasY)
        SetOffset(hasX ? static_cast<int32_t>(std::clamp(xpos, -2e9f, 2e9f)) : GetXOffset(),
                  hasY ? static_cast<int32_t>(std::clamp(ypos, -2e9f, 2e9f)) : GetYOffset());

    bool ok = false;
    switch (route) {
    case TiffRoute::Direct: ok = ReadDirect(tif, page); break;
    case TiffRoute::Unpack: ok = ReadUnpacked(tif, unpacker); break;
    case TiffRoute::Library: ok = ReadLibrary(tif); break;
    }
    if (!ok) return false;
    // Every route hands over the rows as stored; the tag says how they are shown.
    if (!ApplyOrientation(*this, page.orientation)) {
        SetLastError(GetEscape() ? "Cancelled" : "No space for raster buffer");
        return false;
    }
    return true;
}

bool RasterTIF::ReadLibrary(TIFF* tif)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    // The size of the 4-byte-per-pixel buffer is checked for overflow and held to the raster
    // memory limit before allocation.
    const auto bytes = CheckedMul(uint64_t{w} * h, 4);
    std::unique_ptr<uint32_t[]> raster;
    if (bytes && *bytes <= RasterMemoryLimit()) raster.reset(new (std::nothrow) uint32_t[uint64_t{w} * h]);
    if (!raster) {
        SetLastError("No space for raster buffer");
        return false;
    }
    char message[1024] = {};
    TIFFRGBAImage reader;
    if (!TIFFRGBAImageOK(tif, message) || !TIFFRGBAImageBegin(&reader, tif, 0, message)) {
        SetLastError("Corrupted TIFF file!");
        return false;
    }
    // Rows and columns as stored: the orientation is applied once, for every route.
    reader.req_orientation = reader.orientation;
    // The library fills one packed 32-bit word per pixel, taken apart below with TIFFGetR,
    // TIFFGetG, TIFFGetB and TIFFGetA.
    const bool ok = TIFFRGBAImageGet(&reader, raster.get(), w, h) != 0;
    // The reader is ended before the result is checked, so the failure path releases it as well.
    TIFFRGBAImageEnd(&reader);
    if (!ok) {
        SetLastError("Corrupted TIFF file!");
        return false;
    }
    const bool alpha = AlphaIsValid();
    for (uint32_t top = 0; top < h; ++top) {
        if (GetEscape()) {
            SetLastError("Cancelled");
            return false;
        }
        // Raster row top goes to bitmap row h - 1 - top, and the alpha plane uses the same row
        // index.
        const uint32_t row = h - 1 - top;
        const uint32_t* src = raster.get() + uint64_t{top} * w;
        uint8_t* dst = GetBits(row);
        uint8_t* a = alpha ? AlphaGetPointer() + uint64_t{row} * w : nullptr;
        for (uint32_t x = 0; x < w; ++x, dst += 3) {
            const uint32_t p = src[x];
            const uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), al = TIFFGetA(p);
            // The library hands out premultiplied colour; we keep straight colour.
            const bool straighten = alpha && al < 255;
            // Pixels are stored blue, green, red. Fully opaque pixels, and every pixel when there
            // is no alpha, are copied unchanged.
            dst[0] = straighten ? Unpremultiply(b, al) : static_cast<uint8_t>(b);
            dst[1] = straighten ? Unpremultiply(g, al) : static_cast<uint8_t>(g);
            dst[2] = straighten ? Unpremultiply(r, al) : static_cast<uint8_t>(r);
            if (a) a[x] = static_cast<uint8_t>(al);
        }
    }
    return true;
}

} // namespace vex
