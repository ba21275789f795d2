/*
 * Decodes PNG files into a Raster through libpng, reading from a ByteStream through callbacks.
 * DecodeStream fills a PngJob with the stream, the image and the preview size, then hands it to
 * ReadPng, the only code that runs inside libpng's setjmp frame. ReadPng picks one of four row
 * layouts from the colour type and bit depth, creates the image, reads palette and transparency
 * through ReadMetadata, and then reads the rows. Pictures stored row by row are copied in as each
 * row arrives, possibly thinned; interlaced ones are read whole into one buffer that DecodeStream
 * copies with StoreRows once libpng is destroyed.
 */
#include "image/codecs/RasterPNG.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "image/Limits.h"
#include "image/codecs/PngJob.h"

namespace vex {
namespace {

using namespace pngio;

void OnPngRead(png_structp png, png_bytep data, size_t length)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // png_error does not return: control jumps back to the setjmp in ReadPng, which then returns
    // false.
    if (!job->stream->ReadExact(data, length)) png_error(png, "Read Error");
}

void OnPngRow(png_structp png, png_uint_32, int)
{
    auto* job = static_cast<PngJob*>(png_get_io_ptr(png));
    // libpng calls this after each decoded row, and after each row of each pass when the picture
    // is interlaced, so a cancel request stops the read within one row.
    if (job->image->GetEscape()) png_error(png, "Cancelled");
}

// Largest single chunk libpng may allocate: 8 << 20 = 8,388,608 bytes.
constexpr png_alloc_size_t kMaxPngChunk = 8u << 20;
const png_byte kIgnoredChunks[] = "cHRM\0gAMA\0iCCP\0sBIT\0sRGB\0hIST\0tEXt\0zTXt\0iTXt\0oFFs\0pCAL\0sCAL\0sPLT\0tIME\0eXIf\0";
// Must match the number of NUL-terminated names in kIgnoredChunks, because libpng reads that many
// five-byte entries.
constexpr int kIgnoredChunkCount = 15;

// Out-of-range resolutions are pinned to 0..65535, for example a negative value to 0.
int32_t ClampDpi(double v)
{
    return static_cast<int32_t>(std::clamp(v, 0.0, 65535.0));
}

// Palette, transparency, background and resolution of a file whose header
// has been read. Called inside the setjmp frame.
void ReadMetadata(png_structp png, png_infop info, PngJob* job, int colorType, int bitDepth)
{
    Raster& img = *job->image;
    png_colorp filePalette = nullptr;
    int paletteCount = 0;
    if (colorType == PNG_COLOR_TYPE_PALETTE && png_get_PLTE(png, info, &filePalette, &paletteCount)) {
        // The image palette may hold more entries than the file gives, because 2-bit files get a
        // 16-colour 4-bit image, so only the common part is copied.
        const int n = std::min<int>(paletteCount, static_cast<int>(img.GetNumColors()));
        for (int i = 0; i < n; ++i)
            img.SetPaletteColor(static_cast<uint8_t>(i), filePalette[i].red, filePalette[i].green, filePalette[i].blue);
    } else if (img.GetNumColors() && bitDepth == 2 && job->rows == PngRows::Packed) {
        // 2-bit grey becomes a 4-bit image, so its four levels 0, 85, 170 and 255 fill the first
        // four entries; the pixels hold only values 0 to 3.
        for (int i = 0; i < 4; ++i) img.SetPaletteColor(static_cast<uint8_t>(i), uint8_t(i * 85), uint8_t(i * 85), uint8_t(i * 85));
    } else if (img.GetNumColors()) {
        img.SetGrayPalette();
    }

    png_bytep transAlpha = nullptr;
    int transCount = 0;
    png_color_16p transKey = nullptr;
    if (png_get_valid(png, info, PNG_INFO_tRNS) && png_get_tRNS(png, info, &transAlpha, &transCount, &transKey)) {
        if (colorType == PNG_COLOR_TYPE_PALETTE && transAlpha && transCount > 0) {
            // One fully transparent entry among opaque ones is a key index.
            const int colours = static_cast<int>(img.GetNumColors());
            // Entries past the end of the tRNS list are opaque by the PNG rules, so only the
            // listed ones can be keys.
            const int listed = std::min(transCount, colours);
            int keyEntry = -1, keys = 0;
            bool binary = true;
            for (int i = 0; i < listed; ++i) {
                if (transAlpha[i] == 0) {
                    keyEntry = i;
                    ++keys;
                } else if (transAlpha[i] != 255) {
                    binary = false;
                }
            }
            // Example: alphas {255, 0, 255} give index 1 as the key. Alphas {0, 0}, or any partial
            // alpha, fall through to per-entry palette alpha instead.
            if (binary && keys == 1) {
                img.SetTransIndex(keyEntry);
            } else {
                for (int i = 0; i < colours; ++i) {
                    RgbQuad c = img.GetPaletteColor(static_cast<uint8_t>(i));
                    // Entries the tRNS list does not cover get 255 (opaque).
                    c.reserved = i < transCount ? transAlpha[i] : 255;
                    img.SetPaletteColor(static_cast<uint8_t>(i), c);
                }
                img.AlphaPaletteEnable(true);
            }
        } else if (colorType == PNG_COLOR_TYPE_GRAY && job->rows == PngRows::Packed && transKey) {
            // A key grey of 8 bits or fewer is a palette index of the grey ramp.
            if (transKey->gray < (1u << bitDepth)) img.SetTransIndex(transKey->gray);
        } else if (colorType == PNG_COLOR_TYPE_RGB && job->rows == PngRows::Bgr && transKey) {
            // Reached only for 8-bit RGB, because 16-bit RGB with tRNS is read as Bgra, so the key
            // channels fit in a byte.
            img.SetTransColor(MakeRgb(uint8_t(transKey->red), uint8_t(transKey->green), uint8_t(transKey->blue)));
            img.SetTransIndex(0);
        }
    }

    png_color_16p background = nullptr;
    // A background colour is recorded only when the image has an alpha plane.
    const bool hasAlphaPlane = job->rows == PngRows::GreyAlpha || job->rows == PngRows::Bgra;
    if (hasAlphaPlane && png_get_bKGD(png, info, &background) && background) {
        if (colorType & PNG_COLOR_MASK_COLOR)
            img.SetTransColor(MakeRgb(uint8_t(background->red), uint8_t(background->green), uint8_t(background->blue)));
        else
            img.SetTransColor(MakeRgb(uint8_t(background->gray), uint8_t(background->gray), uint8_t(background->gray)));
    }

    png_uint_32 xRes = 0, yRes = 0;
    int unit = 0;
    if (png_get_pHYs(png, info, &xRes, &yRes, &unit)) {
        if (unit == PNG_RESOLUTION_METER) {
            // Pixels per metre become dots per inch. Example: 3780 × 0.0254 = 96.01, rounded to
            // 96.
            img.SetXDPI(ClampDpi(std::floor(xRes * 0.0254 + 0.5)));
            img.SetYDPI(ClampDpi(std::floor(yRes * 0.0254 + 0.5)));
        } else {
            // With an unknown unit the pHYs values are kept as they are.
            img.SetXDPI(ClampDpi(xRes));
            img.SetYDPI(ClampDpi(yRes));
        }
    } else {
        // A file without pHYs gets 96 dpi in both directions.
        img.SetXDPI(96);
        img.SetYDPI(96);
    }
}

// Moves decoded row `row` (counted from the top) into the image, whose rows
// run from the bottom.
void StoreRow(const PngJob& job, uint32_t row, const uint8_t* src)
{
    Raster& img = *job.image;
    const uint32_t w = img.GetWidth(), h = img.GetHeight();
    uint8_t* alpha = img.AlphaGetPointer();
    // Row 0 of the file goes to image row h - 1.
    const uint32_t y = h - 1 - row;
    uint8_t* dst = img.GetBits(y);
    uint8_t* a = alpha ? alpha + uint64_t{y} * w : nullptr;
    switch (job.rows) {
    case PngRows::Packed:
        if (job.bits == 2) {
            for (uint32_t x = 0; x < w; ++x) {
                // Expands 2-bit samples into the 4-bit image. Example x = 5: source byte 1, shift
                // 4; destination byte 2, low nibble. OR-ing assumes the destination row starts
                // zeroed.
                const uint8_t v = (src[x / 4] >> (6 - 2 * (x % 4))) & 3;
                dst[x / 2] = static_cast<uint8_t>(dst[x / 2] | (x % 2 ? v : v << 4));
            }
        } else {
            std::memcpy(dst, src, job.rowBytes);
            // Bits past the last pixel are whatever the file left there.
            const uint32_t usedBits = static_cast<uint32_t>((uint64_t{w} * job.bits) % 8);
            // Example: width 10 at 1 bit leaves 2 used bits; 0xFF00 >> 2 truncated to a byte is
            // 0xC0, which clears the 6 unused low bits.
            if (usedBits) dst[job.rowBytes - 1] &= static_cast<uint8_t>(0xFF00 >> usedBits);
        }
        break;
    case PngRows::GreyAlpha:
        for (uint32_t x = 0; x < w; ++x) {
            dst[x] = src[2 * x];
            // Interleaved grey/alpha pairs are split into the image row and the separate alpha
            // plane.
            a[x] = src[2 * x + 1];
        }
        break;
    // Only the pixel bytes are copied, so any padding at the end of the image row is left alone.
    case PngRows::Bgr: std::memcpy(dst, src, uint64_t{w} * 3); break;
    case PngRows::Bgra:
        for (uint32_t x = 0; x < w; ++x) {
            std::memcpy(dst + 3 * uint64_t{x}, src + 4 * uint64_t{x}, 3);
            a[x] = src[4 * uint64_t{x} + 3];
        }
        break;
    }
}

// Keeps every job.step-th pixel of decoded row `row` (counted from the top)
// as image row row / step; samples are whole bytes.
void StoreReducedRow(const PngJob& job, uint32_t row, const uint8_t* src)
{
    Raster& img = *job.image;
    const uint32_t w = img.GetWidth(), h = img.GetHeight(), step = job.step;
    // Called only for rows where row % step == 0. Example: step 3 and row 6 land on image row h -
    // 3.
    const uint32_t y = h - 1 - row / step;
    uint8_t* dst = img.GetBits(y);
    uint8_t* a = img.AlphaGetPointer() ? img.AlphaGetPointer() + uint64_t{y} * w : nullptr;
    for (uint32_t x = 0; x < w; ++x) {
        const uint64_t from = uint64_t{x} * step;
        switch (job.rows) {
        // The Packed layout reaches this function only at 8 bits, since ReadPng sets step above 1
        // only then.
        case PngRows::Packed: dst[x] = src[from]; break;
        case PngRows::GreyAlpha:
            dst[x] = src[2 * from];
            a[x] = src[2 * from + 1];
            break;
        case PngRows::Bgr: std::memcpy(dst + 3 * uint64_t{x}, src + 3 * from, 3); break;
        case PngRows::Bgra:
            std::memcpy(dst + 3 * uint64_t{x}, src + 4 * from, 3);
            a[x] = src[4 * from + 3];
            break;
        }
    }
}

// Moves the decoded rows (top row first) into the image.
void StoreRows(const PngJob& job)
{
    const uint32_t h = job.image->GetHeight();
    // Used only after an interlaced read, where job.buffer holds every row, top first.
    for (uint32_t row = 0; row < h; ++row) StoreRow(job, row, job.buffer + uint64_t{row} * job.rowBytes);
}

// Every libpng call of a read. Returns false after a libpng error (its
// text in job->error) or a refusal of ours.
bool ReadPng(png_structp png, png_infop info, PngJob* job)
{
    // A nonzero return means png_error jumped back here from somewhere inside libpng.
    if (setjmp(png_jmpbuf(png))) return false;
    // libpng rejects headers wider or taller than kMaxSide while reading the header info.
    png_set_user_limits(png, static_cast<png_uint_32>(kMaxSide), static_cast<png_uint_32>(kMaxSide));
    // Chunks we never use are skipped unread, so a hostile length in one of
    // them costs no memory.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnoredChunks, kIgnoredChunkCount);
    // Makes NEVER the default handling for any chunk libpng does not know.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, 0);
    png_set_chunk_malloc_max(png, kMaxPngChunk);
    png_read_info(png, info);
    png_uint_32 width = 0, height = 0;
    int bitDepth = 0, colorType = 0;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const bool hasTrns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;

    uint32_t depth = 24;
    switch (colorType) {
    case PNG_COLOR_TYPE_PALETTE:
        job->rows = PngRows::Packed;
        job->bits = bitDepth;
        // The image has no 2-bit depth; StoreRow widens such samples to 4 bits.
        depth = bitDepth == 2 ? 4 : bitDepth;
        break;
    case PNG_COLOR_TYPE_GRAY:
        if (bitDepth == 16 && hasTrns) {
            // A 16-bit key cannot survive stripping to 8 bits; keep it as alpha.
            png_set_tRNS_to_alpha(png);
            job->rows = PngRows::GreyAlpha;
            depth = 8;
        } else {
            job->rows = PngRows::Packed;
            // 16-bit grey without tRNS is stripped to 8 bits below, so 8 is recorded.
            job->bits = std::min(bitDepth, 8);
            depth = job->bits == 2 ? 4 : job->bits;
        }
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        if (bitDepth == 16) {
            // 16-bit grey with alpha becomes BGRA with 24-bit colour and an alpha plane; at 8 bits
            // the grey and alpha stay in separate planes.
            png_set_gray_to_rgb(png);
            job->rows = PngRows::Bgra;
        } else {
            job->rows = PngRows::GreyAlpha;
            depth = 8;
        }
        break;
    case PNG_COLOR_TYPE_RGB:
        if (bitDepth == 16 && hasTrns) {
            png_set_tRNS_to_alpha(png);
            job->rows = PngRows::Bgra;
        } else {
            job->rows = PngRows::Bgr;
        }
        break;
    // RGBA, the remaining colour type.
    default: job->rows = PngRows::Bgra; break;
    }
    if (bitDepth == 16) png_set_strip_16(png);
    if (job->rows == PngRows::Bgr || job->rows == PngRows::Bgra) png_set_bgr(png);
    // Needed so that png_read_row and png_read_image return complete rows for interlaced files.
    png_set_interlace_handling(png);
    png_set_read_status_fn(png, OnPngRow);
    // Applies the transforms requested above, so the row size below reflects them.
    png_read_update_info(png, info);

    const uint64_t w = width;
    uint64_t want = 0;
    switch (job->rows) {
    case PngRows::Packed: want = (w * job->bits + 7) / 8; break;
    case PngRows::GreyAlpha: want = w * 2; break;
    case PngRows::Bgr: want = w * 3; break;
    case PngRows::Bgra: want = w * 4; break;
    }
    job->rowBytes = png_get_rowbytes(png, info);
    // The row size after the transforms must match the layout that the Store functions copy.
    // Example: width 10 at 1 bit needs (10 + 7) / 8 = 2 bytes.
    if (job->rowBytes != want) {
        RecordError(job, "Unsupported PNG pixel layout");
        return false;
    }
    const bool rowByRow = png_get_interlace_type(png, info) == PNG_INTERLACE_NONE;
    job->step = 1;
    if (job->minSide && rowByRow && (job->rows != PngRows::Packed || job->bits == 8))
        job->step = std::max<uint32_t>(1, std::min(width, height) / job->minSide);
    const uint32_t keptWidth = (width + job->step - 1) / job->step, keptHeight = (height + job->step - 1) / job->step;
    if (!job->image->Create(keptWidth, keptHeight, depth, TypePng)) {
        RecordError(job, job->image->GetLastError());
        return false;
    }
    if ((job->rows == PngRows::GreyAlpha || job->rows == PngRows::Bgra) && !job->image->AlphaCreate()) {
        RecordError(job, "Can't allocate memory");
        return false;
    }
    // Runs after Create, because it writes into the new image's palette.
    ReadMetadata(png, info, job, colorType, bitDepth);

    if (rowByRow) {
        // Row by row through one row's buffer: a big picture is held once,
        // not twice.
        job->buffer = static_cast<uint8_t*>(std::calloc(job->rowBytes ? job->rowBytes : 1, 1));
        if (!job->buffer) {
            RecordError(job, "Can't allocate memory");
            return false;
        }
        for (png_uint_32 y = 0; y < height; ++y) {
            // Every row must be decoded, even those that thinning skips, because libpng reads the
            // rows in order.
            png_read_row(png, job->buffer, nullptr);
            if (job->step == 1) StoreRow(*job, y, job->buffer);
            else if (y % job->step == 0) StoreReducedRow(*job, y, job->buffer);
        }
        // Tells DecodeStream that the rows are already in the image, so StoreRows is skipped.
        job->stored = true;
        return true;
    }
    // Passes of an interlaced picture revisit every row: all of them are kept.
    const auto total = BlockSize(job->rowBytes, height);
    const auto pointers = CheckedMul(height, sizeof(png_bytep));
    // An empty result from either size check is reported as the memory limit.
    if (!total || !pointers) {
        RecordError(job, "RASTER_MAX_MEMORY exceeded");
        return false;
    }
    job->buffer = static_cast<uint8_t*>(std::calloc(*total ? *total : 1, 1));
    job->rowPointers = static_cast<png_bytep*>(std::malloc(*pointers));
    if (!job->buffer || !job->rowPointers) {
        RecordError(job, "Can't allocate memory");
        return false;
    }
    // The pointers index one block, top row first, which is the order StoreRows expects.
    for (png_uint_32 y = 0; y < height; ++y) job->rowPointers[y] = job->buffer + uint64_t{y} * job->rowBytes;
    // Runs every interlace pass; the pixels reach the image later, through StoreRows.
    png_read_image(png, job->rowPointers);
    return true;
}

} // namespace

using pngio::PngJob;

bool RasterPNG::DecodeStream(ByteStream* stream)
{
    if (!stream) {
        SetLastError("Read Error");
        return false;
    }
    PngJob job;
    job.stream = stream;
    job.image = this;
    job.minSide = minSide_;
    // The same job is both libpng's error pointer and its io pointer (set below), so the callbacks
    // find the stream, the image and the error text.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job, OnPngError, OnPngWarning);
    if (!png) {
        SetLastError("Failed to create PNG structure");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        SetLastError("Failed to initialize PNG info structure");
        return false;
    }
    png_set_read_fn(png, &job, OnPngRead);
    const bool ok = ReadPng(png, info, &job);
    // libpng is destroyed before StoreRows, so the plain copy runs outside the setjmp frame.
    png_destroy_read_struct(&png, &info, nullptr);
    if (ok && !job.stored) StoreRows(job);
    std::free(job.rowPointers);
    std::free(job.buffer);
    if (!ok) {
        // Uses the recorded error text when there is any, otherwise a generic read error.
        SetLastError(job.error[0] ? job.error : "Read Error");
        return false;
    }
    return true;
}

} // namespace vex
