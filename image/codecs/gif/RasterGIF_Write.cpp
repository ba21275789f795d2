// The GIF writer: one image, an animation, or a true-colour picture cut into
// tiles that each carry their own palette.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "image/ByteOrder.h"
#include "image/FormatTable.h"
#include "image/codecs/gif/GifLzw.h"
#include "image/codecs/gif/RasterGIF.h"
#include "image/codecs/gif/RasterGIF_Writer.h"

namespace vex {
namespace {

// GIF stores every side as a 16-bit little-endian number, so 65535 is the largest side accepted.
constexpr uint32_t kMaxGifSide = 65535;
// 17 × 15 = 255 pixels, so a tile's colours need entries 1 to 255 at most, one per pixel, and
// entry 0 stays free for the key colour: 256 entries, one 8-bit palette.
constexpr uint32_t kTileWidth = 17, kTileHeight = 15;

// A frame's delay as GIF counts it: 1/100 s, at most 16 bits.
uint16_t GifDelay(uint32_t delay, uint32_t frameType)
{
    // DelayIn converts to hundredths; the min keeps the value within 16 bits, so 70000 is written
    // as 65535 rather than wrapping.
    return static_cast<uint16_t>(std::min<uint32_t>(DelayIn(delay, frameType, DelayUnit::Hundredths), 65535));
}
constexpr uint8_t kTrailer = 0x3B;

bool Write(ByteStream* stream, const std::vector<uint8_t>& bytes)
{
    return stream->WriteExact(bytes.data(), bytes.size());
}

// "GIF89a", the logical screen and, for a palette image, its global table.
bool WriteHeader(ByteStream* stream, uint32_t width, uint32_t height, const Raster* palette)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(out, width);
    AppendLe16(out, height);
    if (palette && palette->GetNumColors()) {
        const uint32_t depth = palette->GetBpp();
        // Packed field: 0x80 flags a global table, the low bits give its size as 2^depth, and
        // (depth + 7) << 5 wraps within the byte to put depth - 1 in the resolution bits; depth 4
        // gives 0x80 | 0x60 | 3 = 0xE3, and depth 1 gives 0x80.
        out.push_back(static_cast<uint8_t>(0x80 | (((depth + 7) << 5) & 0xFF) | (depth - 1)));
    } else {
        // Without a palette the global-table flag stays clear and no table follows.
        out.push_back(0x11);
    }
    out.push_back(0); // background index
    out.push_back(0); // aspect
    if (palette && palette->GetNumColors()) {
        for (uint32_t i = 0; i < palette->GetNumColors(); ++i) {
            const RgbQuad c = palette->GetPaletteColor(static_cast<uint8_t>(i));
            out.insert(out.end(), {c.red, c.green, c.blue});
        }
    }
    return Write(stream, out);
}

bool WriteComment(ByteStream* stream, const char* comment)
{
    // One sub-block carries the comment, and its length byte caps it at 255 bytes, so longer text
    // is cut; an empty comment writes nothing and still succeeds.
    const size_t length = std::min<size_t>(std::strlen(comment), 255);
    if (length == 0) return true;
    std::vector<uint8_t> out = {0x21, 0xFE, static_cast<uint8_t>(length)};
    out.insert(out.end(), comment, comment + length);
    out.push_back(0);
    return Write(stream, out);
}

bool WriteLoops(ByteStream* stream, int loops)
{
    // Application extension: an 11-byte identifier, then a 3-byte sub-block holding 1 and a 16-bit
    // loop count, then the terminator.
    std::vector<uint8_t> out = {0x21, 0xFF, 0x0B};
    const char* id = "NETSCAPE2.0";
    out.insert(out.end(), id, id + 11);
    out.insert(out.end(), {0x03, 0x01});
    // The count written is loops - 1 kept within 16 bits: loops 5 writes 4, and loops 0 or below
    // writes 0.
    AppendLe16(out, static_cast<uint32_t>(std::clamp(loops - 1, 0, 65535)));
    out.push_back(0);
    return Write(stream, out);
}

// The codec option picks the code stream: LZW by default (0, or 2 by name),
// every pixel as a code of its own (1), the run-length coder (any other).
GifCodeMode CodeModeOf(uint32_t option)
{
    return option == 0 || option == 2 ? GifCodeMode::Lzw : option == 1 ? GifCodeMode::Plain : GifCodeMode::RunLength;
}

bool SamePalette(const Raster& a, const Raster& b)
{
    // Only red, green and blue are compared, so reserved bytes may differ; tables of different
    // length never match.
    if (a.GetNumColors() != b.GetNumColors()) return false;
    for (uint32_t i = 0; i < a.GetNumColors(); ++i) {
        const RgbQuad x = a.GetPaletteColor(static_cast<uint8_t>(i)), y = b.GetPaletteColor(static_cast<uint8_t>(i));
        if (x.red != y.red || x.green != y.green || x.blue != y.blue) return false;
    }
    return true;
}

} // namespace

bool RasterGIF::WriteImage(ByteStream* stream, const Raster& image, const GifFrameArea& area, int left, int top,
                           bool localTable, const char* comment, uint16_t delay)
{
    std::vector<uint8_t> out;
    const int32_t trans = image.GetTransIndex();
    out.insert(out.end(), {0x21, 0xF9, 0x04});
    // Disposal sits in bits 2 to 4 and the transparency flag in bit 0, so disposal 2 with a
    // transparent index gives 0x09; only the low three bits of disposal survive the mask.
    out.push_back(static_cast<uint8_t>(((area.disposal << 2) & 0x1F) | (trans != -1 ? 1 : 0)));
    AppendLe16(out, delay);
    out.push_back(static_cast<uint8_t>(trans));
    out.push_back(0);
    if (comment) {
        const size_t length = std::min<size_t>(std::strlen(comment), 255);
        if (length > 0) {
            out.insert(out.end(), {0x21, 0xFE, static_cast<uint8_t>(length)});
            out.insert(out.end(), comment, comment + length);
            out.push_back(0);
        }
    }
    // The area must lie inside the image, since its rows and columns are read below without bounds
    // checks.
    const uint32_t w = area.right - area.left, h = area.bottom - area.top, depth = image.GetBpp();
    out.push_back(0x2C);
    // Position is the frame offset plus the area's corner, clamped to 16 bits: offset -5 with
    // area.left 3 gives 0.
    AppendLe16(out, static_cast<uint32_t>(std::clamp<int64_t>(int64_t{left} + area.left, 0, 65535)));
    AppendLe16(out, static_cast<uint32_t>(std::clamp<int64_t>(int64_t{top} + area.top, 0, 65535)));
    AppendLe16(out, w);
    AppendLe16(out, h);
    out.push_back(localTable ? static_cast<uint8_t>(0x80 | (depth - 1)) : 0);
    if (localTable) {
        for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
            const RgbQuad c = image.GetPaletteColor(static_cast<uint8_t>(i));
            out.insert(out.end(), {c.red, c.green, c.blue});
        }
    }
    // GIF's minimum LZW code size is at least 2, so 1-bpp images are coded with size 2 too.
    const int minCodeSize = static_cast<int>(std::max<uint32_t>(depth, 2));
    out.push_back(static_cast<uint8_t>(minCodeSize));
    // Left uninitialised: every byte is written below.
    const uint64_t count = uint64_t{w} * h;
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[count]);
    if (!pixels) return Fail("Can't allocate memory");
    const uint32_t imageHeight = image.GetHeight();
    uint8_t* dst = pixels.get();
    // Without colours, or at a depth without indices, every index reads 0.
    const bool indexed = image.GetNumColors() > 0 && (depth == 1 || depth == 4 || depth == 8);
    if (!indexed) std::memset(dst, 0, count);
    // Raster rows are stored bottom-up, so area row r is bits row imageHeight - 1 - r; dst
    // advances w bytes per row, one index per byte.
    for (uint32_t row = area.top; row < area.bottom && indexed; ++row, dst += w) {
        const uint8_t* src = image.GetBits(imageHeight - 1 - row);
        if (depth == 8) {
            std::memcpy(dst, src + area.left, w);
        } else if (depth == 4) {
            // The even column is the high nibble: x = 5 reads src[2] & 0x0F, x = 4 reads src[2] >>
            // 4.
            for (uint32_t x = area.left, i = 0; x < area.right; ++x, ++i)
                dst[i] = (x & 1) ? (src[x >> 1] & 0x0F) : (src[x >> 1] >> 4);
        } else {
            // The leftmost pixel is the top bit: x = 10 reads (src[1] >> 5) & 1.
            for (uint32_t x = area.left, i = 0; x < area.right; ++x, ++i) dst[i] = (src[x >> 3] >> (7 - (x & 7))) & 1;
        }
    }
    GifLzwEncodeTo(pixels.get(), count, minCodeSize, CodeModeOf(image.GetCodecOption()), out);
    out.push_back(0);
    // The whole frame is buffered in out and written in one call; a stream error seen afterwards
    // also fails it.
    if (!Write(stream, out) || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

bool RasterGIF::WriteTrueColor(ByteStream* stream)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    if (!WriteHeader(stream, w, h, nullptr) || !WriteComment(stream, GetComment()))
        return Fail("Write Error in GIF file");
    const bool keyed = GetTransIndex() != -1;
    const RgbQuad key = GetTransColor();
    // Tiles run row by row from the top-left, and edge tiles shrink: width 40 gives tiles 17, 17
    // and 6 wide.
    for (uint32_t y0 = 0; y0 < h; y0 += kTileHeight) {
        for (uint32_t x0 = 0; x0 < w; x0 += kTileWidth) {
            if (GetEscape()) return Fail("Cancelled");
            const uint32_t tw = std::min(kTileWidth, w - x0), th = std::min(kTileHeight, h - y0);
            Raster tile;
            if (!tile.Create(tw, th, 8, TypeGif)) return Fail(tile.GetLastError());
            // Entry 0 holds the key colour; pixel d, i takes entry d * 17 + i + 1, so the last
            // pixel of a full tile takes 14 * 17 + 16 + 1 = 255.
            if (keyed) tile.SetPaletteColor(0, key.red, key.green, key.blue);
            // y0 and d count from the top; image rows from the bottom.
            for (uint32_t d = 0; d < th; ++d)
                for (uint32_t i = 0; i < tw; ++i)
                    tile.SetPaletteColor(static_cast<uint8_t>(d * kTileWidth + i + 1), GetPixelColor(x0 + i, h - 1 - (y0 + d)));
            // Every pixel's colour is now in the palette, so the nearest-entry lookup finds each
            // pixel an entry holding its colour; tile rows are bottom-up, hence th - 1 - d.
            for (uint32_t d = 0; d < th; ++d)
                for (uint32_t i = 0; i < tw; ++i)
                    tile.SetPixelIndex(i, th - 1 - d, tile.GetNearestIndex(GetPixelColor(x0 + i, h - 1 - (y0 + d))));
            tile.SetTransIndex(keyed ? 0 : -1);
            tile.SetCodecOption(GetCodecOption());
            // Each tile is a frame with disposal 1 and delay 0 at its own corner, so the tiles
            // stay and build the picture on a screen of w by h.
            if (!WriteImage(stream, tile, GifFrameArea{0, 0, tw, th, 1}, int(x0), int(y0), true, nullptr, 0)) return false;
        }
    }
    if (!stream->PutC(kTrailer) || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

bool RasterGIF::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    if (GetWidth() > kMaxGifSide || GetHeight() > kMaxGifSide) return Fail("GIF sides are limited to 65535 pixels");
    // Alpha, or more than 8 bpp without tiling, is first turned into a copy; a second EncodeStream
    // writes that copy, now without alpha and within 8 bpp unless tiling is on.
    if (AlphaIsValid() || (GetBpp() > 8 && !trueColorTiles_)) {
        // A private copy without alpha and within 256 colours.
        std::unique_ptr<Raster> ready = AlphaIsValid() ? GifWithoutAlpha(*this) : nullptr;
        if (AlphaIsValid() && !ready) return Fail("Can't allocate memory");
        const Raster& keyed = ready ? *ready : *this;
        if (keyed.GetBpp() > 8 && !trueColorTiles_) {
            // keyed may refer to *ready; GifReduceTo8 finishes reading it before the assignment
            // replaces ready.
            ready = GifReduceTo8(keyed);
            if (!ready) return Fail(GetEscape() ? "Cancelled" : "Can't allocate memory");
        }
        RasterGIF gif;
        gif.Ghost(*ready);
        gif.loops_ = loops_;
        gif.disposal_ = disposal_;
        // The recursive call reads disposal_ and trueColorTiles_, so the copy's writer needs them.
        gif.trueColorTiles_ = trueColorTiles_;
        if (gif.EncodeStream(stream)) return true;
        return Fail(gif.GetLastError());
    }
    if (GetBpp() > 8) return WriteTrueColor(stream);
    if (!WriteHeader(stream, GetWidth(), GetHeight(), this)) return Fail("Write Error in GIF file");
    // The screen is the image's own size, so the image sits at its origin:
    // an offset would put it outside the screen.
    const GifFrameArea whole{0, 0, GetWidth(), GetHeight(), disposal_};
    if (!WriteImage(stream, *this, whole, 0, 0, false, GetComment(),
                    GifDelay(GetFrameDelay(), GetType())))
        return false;
    if (!stream->PutC(kTrailer) || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

bool RasterGIF::EncodeFrames(ByteStream* stream, Raster* const* frames, int count, bool localColorTables)
{
    if (!stream) return Fail("invalid file pointer");
    if (!frames || count <= 0 || !frames[0] || !frames[0]->IsValid()) return Fail("multipage GIF, no images!");
    for (int i = 1; i < count; ++i)
        if (!frames[i] || !frames[i]->IsValid()) return Fail("Bad image pointer");

    // Frames with alpha or above 8 bpp go through private copies keyed and
    // reduced to 256 colours; the logical screen holds every frame at its offset.
    std::vector<std::unique_ptr<Raster>> keyed(static_cast<size_t>(count)), reduced(static_cast<size_t>(count));
    std::vector<const Raster*> list(static_cast<size_t>(count));
    uint32_t screenW = 0, screenH = 0;
    bool whole = true; // every frame covers the screen from its origin
    for (int i = 0; i < count; ++i) {
        const Raster* f = frames[i];
        if (f->AlphaIsValid()) {
            keyed[i] = GifWithoutAlpha(*f);
            if (!keyed[i]) return Fail("Can't allocate memory");
            f = keyed[i].get();
        }
        if (f->GetBpp() > 8) {
            reduced[i] = GifReduceTo8(*f);
            if (!reduced[i]) return Fail(GetEscape() ? "Cancelled" : "Can't allocate memory");
            f = reduced[i].get();
        }
        list[i] = f;
        // Negative offsets count as 0 for the screen size: a frame 100 wide at x offset 20 needs
        // 120, at -20 only 100.
        const int64_t right = int64_t{std::max(0, f->GetXOffset())} + f->GetWidth();
        const int64_t bottom = int64_t{std::max(0, f->GetYOffset())} + f->GetHeight();
        if (right > kMaxGifSide || bottom > kMaxGifSide) return Fail("GIF sides are limited to 65535 pixels");
        screenW = std::max(screenW, static_cast<uint32_t>(right));
        screenH = std::max(screenH, static_cast<uint32_t>(bottom));
        // list[0] is set in the first pass, so each frame is compared with the first frame as it
        // will be written.
        whole = whole && f->GetXOffset() == 0 && f->GetYOffset() == 0 && f->GetWidth() == list[0]->GetWidth() &&
                f->GetHeight() == list[0]->GetHeight();
    }
    std::vector<GifFrameArea> areas;
    // Sized once and never resized, so the pointers to its elements stored in list stay valid.
    std::vector<Raster> cleared(static_cast<size_t>(count));
    if (changedAreas_ && whole && count > 1) {
        areas = GifChangedAreas(list);
        for (int i = 0; i < count; ++i) {
            // A frame that is cleared (disposal 2) and has no transparent index takes a free entry
            // as one, on a Ghost copy, so the caller's frame is unchanged; with no free entry, it
            // is written as is.
            if (areas[i].disposal != 2 || list[i]->GetTransIndex() >= 0) continue;
            const int32_t key = GifFreeIndex(*list[i], areas[i]);
            if (key < 0) continue;
            cleared[i].Ghost(*list[i]);
            cleared[i].SetTransIndex(key);
            list[i] = &cleared[i];
        }
    } else {
        for (const Raster* f : list) areas.push_back(GifFrameArea{0, 0, f->GetWidth(), f->GetHeight(), disposal_});
    }
    const Raster& first = *list[0];
    // The first frame's palette becomes the global table, on a screen large enough for every frame
    // at its offset.
    if (!WriteHeader(stream, screenW, screenH, &first)) return Fail("Write Error in GIF file");
    if (loops_ != 1 && !WriteLoops(stream, loops_)) return Fail("Write Error in GIF file");
    for (int i = 0; i < count; ++i) {
        const Raster& f = *list[i];
        // The delay in 1/100 s, from the unit of the file the frame came from.
        const uint16_t delay = GifDelay(f.GetFrameDelay(), frames[i]->GetType());
        // A frame with the global table's colours needs no table of its own.
        const bool local = i > 0 && localColorTables && !SamePalette(f, first);
        // Only the first frame carries the comment.
        if (!WriteImage(stream, f, areas[i], f.GetXOffset(), f.GetYOffset(), local, i == 0 ? f.GetComment() : nullptr,
                        delay))
            return false;
    }
    if (!stream->PutC(kTrailer) || !stream->Flush() || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

} // namespace vex
