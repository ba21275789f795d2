// The GIF writer: one image, an animation, or a true-colour picture cut into
// tiles that each carry their own palette.

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "image/ByteOrder.h"
#include "image/NearestIndex.h"
#include "image/codecs/GifLzw.h"
#include "image/codecs/RasterGIF.h"

namespace vex {
namespace {

// GIF stores every side and offset in 16 bits, so a logical screen or image side above this cannot
// be written.
constexpr uint32_t kMaxGifSide = 65535;
// 17 by 15 is 255 pixels: each pixel of a tile gets its own local palette entry from 1 to 255, and
// entry 0 is left for the transparent key.
constexpr uint32_t kTileWidth = 17, kTileHeight = 15;
constexpr uint8_t kTrailer = 0x3B;

bool Write(ByteStream* stream, const std::vector<uint8_t>& bytes)
{
    // Succeeds only when the whole buffer was taken by the stream; a short write reports failure.
    return stream->WriteExact(bytes.data(), bytes.size());
}

// "GIF89a", the logical screen and, for a palette image, its global table.
bool WriteHeader(ByteStream* stream, uint32_t width, uint32_t height, const Raster* palette)
{
    std::vector<uint8_t> out = {'G', 'I', 'F', '8', '9', 'a'};
    AppendLe16(out, width);
    AppendLe16(out, height);
    // A null palette or one without colours gives a header with no global table, as the
    // true-colour tiles each carry their own.
    if (palette && palette->GetNumColors()) {
        const uint32_t depth = palette->GetBpp();
        out.push_back(static_cast<uint8_t>(0x80 | (((depth + 7) << 5) & 0xFF) | (depth - 1)));
    } else {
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
    // A data sub-block's length is one byte, so longer comments are cut to their first 255
    // characters; an empty comment writes no extension at all.
    const size_t length = std::min<size_t>(std::strlen(comment), 255);
    if (length == 0) return true;
    std::vector<uint8_t> out = {0x21, 0xFE, static_cast<uint8_t>(length)};
    out.insert(out.end(), comment, comment + length);
    // Zero-length sub-block that ends the extension.
    out.push_back(0);
    return Write(stream, out);
}

bool WriteLoops(ByteStream* stream, int loops)
{
    std::vector<uint8_t> out = {0x21, 0xFF, 0x0B};
    const char* id = "NETSCAPE2.0";
    out.insert(out.end(), id, id + 11);
    out.insert(out.end(), {0x03, 0x01});
    // The stored count is repeats after the first play. For example, loops 3 writes 2. Loops 0 or
    // below clamps to 0, which the extension reads as endless looping. The caller skips this block
    // when loops is 1.
    AppendLe16(out, static_cast<uint32_t>(std::clamp(loops - 1, 0, 65535)));
    out.push_back(0);
    return Write(stream, out);
}

// GIF keeps one transparent index and no alpha: pixels under half opacity
// become the transparent ones, through a palette entry no visible pixel uses
// or, in true colour, a key colour no visible pixel has.
std::unique_ptr<Raster> WithoutAlpha(const Raster& src)
{
    auto out = std::make_unique<Raster>(src, true, false, false);
    if (!out->IsValid()) return nullptr;
    const uint32_t w = src.GetWidth(), h = src.GetHeight();
    // Pixels with alpha below 128 become transparent; 128 and above stay visible with their
    // colour.
    auto hidden = [&](uint32_t x, uint32_t y) { return src.AlphaGet(x, y) < 128; };
    bool anyHidden = false;
    for (uint32_t y = 0; y < h && !anyHidden; ++y)
        for (uint32_t x = 0; x < w && !anyHidden; ++x) anyHidden = hidden(x, y);
    // With no hidden pixel the copy is returned with no key set here.
    if (!anyHidden) return out;

    if (out->GetBpp() <= 8) {
        // A transparent index the source already has is reused when it lies inside the palette.
        // Otherwise the first entry no visible pixel refers to becomes the key, so hiding pixels
        // never turns a visible one transparent.
        int32_t key = src.GetTransIndex();
        if (key < 0 || static_cast<uint32_t>(key) >= out->GetNumColors()) {
            std::vector<bool> used(256, false);
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (!hidden(x, y)) used[src.GetPixelIndex(x, y)] = true;
            key = -1;
            for (uint32_t i = 0; i < out->GetNumColors() && key < 0; ++i)
                if (!used[i]) key = static_cast<int32_t>(i);
        }
        if (key >= 0) {
            for (uint32_t y = 0; y < h; ++y)
                for (uint32_t x = 0; x < w; ++x)
                    if (hidden(x, y)) out->SetPixelIndex(x, y, static_cast<uint8_t>(key));
            out->SetTransIndex(key);
            return out;
        }
        // Every entry is visible somewhere: the key goes into true colour.
        if (!out->IncreaseBpp(24)) return nullptr;
        // After widening, the index is cleared so the key-colour search below runs.
        out->SetTransIndex(-1);
    }
    auto pack = [](RgbQuad c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; };
    // A true-colour source that already has a transparent index keeps its own key colour and skips
    // the search.
    RgbQuad key = src.GetTransColor();
    if (out->GetTransIndex() == -1) {
        // One bit per 24-bit colour, 2^24 bits in 262144 words, set for each colour a visible
        // pixel shows.
        std::vector<uint64_t> used((1u << 24) / 64, 0);
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x)
                if (!hidden(x, y)) {
                    const uint32_t c = pack(out->GetPixelColor(x, y));
                    used[c >> 6] |= uint64_t{1} << (c & 63);
                }
        uint32_t c = 0xFF00FF;
        // The search starts at magenta and wraps past 0xFFFFFF to 0. The count bounds it to one
        // full lap, so a picture using every colour ends back at 0xFF00FF.
        for (uint32_t n = 0; n < (1u << 24) && (used[c >> 6] >> (c & 63) & 1); ++n) c = (c + 1) & 0xFFFFFF;
        key = MakeRgb(uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c));
    }
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x)
            if (hidden(x, y)) out->SetPixelColor(x, y, key);
    out->SetTransColor(key);
    // Index 0 only marks the true-colour copy as keyed: ReduceTo8 and WriteTrueColor test for
    // anything but -1.
    out->SetTransIndex(0);
    return out;
}

// A palette copy of a true-colour frame: exact when it has at most 256
// colours (its key colour included), otherwise the standard palette, whose
// first entry then holds the key colour alone.
std::unique_ptr<Raster> ReduceTo8(const Raster& src)
{
    const bool keyed = src.GetTransIndex() != -1;
    const RgbQuad key = src.GetTransColor();
    std::vector<uint32_t> colours;
    auto pack = [](RgbQuad c) { return uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue; };
    // The key colour goes in first so it counts toward the 256 and takes entry 0.
    if (keyed) colours.push_back(pack(key));
    bool exact = true;
    for (uint32_t y = 0; y < src.GetHeight() && exact; ++y)
        for (uint32_t x = 0; x < src.GetWidth() && exact; ++x) {
            const uint32_t c = pack(src.GetPixelColor(x, y));
            if (std::find(colours.begin(), colours.end(), c) == colours.end()) {
                colours.push_back(c);
                // Scanning stops at the 257th distinct colour; the list then holds one colour too
                // many, and the standard-palette path is taken.
                exact = colours.size() <= 256;
            }
        }
    auto out = std::make_unique<Raster>(src, false, false, false);
    if (!out->Create(src.GetWidth(), src.GetHeight(), 8, src.GetType())) return nullptr;
    out->SetFrameDelay(src.GetFrameDelay());
    out->SetOffset(src.GetXOffset(), src.GetYOffset());
    out->SetCodecOption(src.GetCodecOption());
    out->SetTransIndex(-1);
    if (exact) {
        for (size_t i = 0; i < colours.size(); ++i)
            out->SetPaletteColor(static_cast<uint8_t>(i), uint8_t(colours[i] >> 16), uint8_t(colours[i] >> 8), uint8_t(colours[i]));
        // Unused entries repeat the first colour so the nearest match stays exact.
        for (size_t i = colours.size(); i < 256; ++i) out->SetPaletteColor(static_cast<uint8_t>(i), out->GetPaletteColor(0));
        for (uint32_t y = 0; y < src.GetHeight(); ++y)
            for (uint32_t x = 0; x < src.GetWidth(); ++x) out->SetPixelColor(x, y, src.GetPixelColor(x, y));
        // Every colour has its own entry and unused entries copy entry 0, so the nearest match for
        // the key is an entry holding exactly the key colour.
        if (keyed) out->SetTransIndex(out->GetNearestIndex(key));
        return out;
    }
    out->SetStdPalette();
    if (!keyed) {
        for (uint32_t y = 0; y < src.GetHeight(); ++y)
            for (uint32_t x = 0; x < src.GetWidth(); ++x) out->SetPixelColor(x, y, src.GetPixelColor(x, y));
        return out;
    }
    // Visible pixels choose among the other entries, so none turns transparent.
    out->SetPaletteColor(0, key.red, key.green, key.blue);
    // Matching covers entries 1 to 255 only, and Find's result is shifted by one. For example, a
    // result of 9 becomes index 10.
    NearestIndex visible(out->GetPalette() + 1, 255);
    for (uint32_t y = 0; y < src.GetHeight(); ++y)
        for (uint32_t x = 0; x < src.GetWidth(); ++x) {
            const RgbQuad c = src.GetPixelColor(x, y);
            // Only pixels exactly equal to the key get index 0.
            out->SetPixelIndex(x, y, pack(c) == pack(key) ? 0 : static_cast<uint8_t>(visible.Find(c) + 1));
        }
    out->SetTransIndex(0);
    return out;
}

} // namespace

bool RasterGIF::WriteImage(ByteStream* stream, const Raster& image, int left, int top, bool localTable,
                           const char* comment, uint16_t delay, uint8_t disposal)
{
    std::vector<uint8_t> out;
    const int32_t trans = image.GetTransIndex();
    out.insert(out.end(), {0x21, 0xF9, 0x04});
    // Disposal goes in bits 2 to 4 and the transparency flag in bit 0. For example, disposal 1
    // with a key gives 0x05.
    out.push_back(static_cast<uint8_t>(((disposal << 2) & 0x1F) | (trans != -1 ? 1 : 0)));
    AppendLe16(out, delay);
    // Without a key, -1 is written as 255; readers ignore it because the flag bit is clear.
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
    const uint32_t w = image.GetWidth(), h = image.GetHeight(), depth = image.GetBpp();
    out.push_back(0x2C);
    // Offsets below 0 are written as 0 and those above 65535 as 65535.
    AppendLe16(out, static_cast<uint32_t>(std::clamp(left, 0, 65535)));
    AppendLe16(out, static_cast<uint32_t>(std::clamp(top, 0, 65535)));
    AppendLe16(out, w);
    AppendLe16(out, h);
    // The size field is depth − 1, so a table of 2^depth entries is announced.
    out.push_back(localTable ? static_cast<uint8_t>(0x80 | (depth - 1)) : 0);
    if (localTable) {
        for (uint32_t i = 0; i < image.GetNumColors(); ++i) {
            const RgbQuad c = image.GetPaletteColor(static_cast<uint8_t>(i));
            out.insert(out.end(), {c.red, c.green, c.blue});
        }
    }
    // GIF's LZW needs a starting code size of at least 2, so 1-bit images are coded as if 2-bit.
    const int minCodeSize = static_cast<int>(std::max<uint32_t>(depth, 2));
    out.push_back(static_cast<uint8_t>(minCodeSize));
    std::vector<uint8_t> pixels;
    pixels.reserve(uint64_t{w} * h);
    for (uint32_t row = 0; row < h; ++row)
        for (uint32_t x = 0; x < w; ++x) pixels.push_back(image.GetPixelIndex(x, h - 1 - row));
    // Codec options 0 to 2 select the LZW mode, and any other value falls back to mode 0.
    const auto mode = static_cast<GifCodeMode>(image.GetCodecOption() <= 2 ? image.GetCodecOption() : 0);
    const auto data = GifLzwEncode(pixels, minCodeSize, mode);
    out.insert(out.end(), data.begin(), data.end());
    // Zero-length sub-block ending the image data.
    out.push_back(0);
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
    // Tiles run left to right, then top to bottom. Each one becomes its own image at its pixel
    // offset with a local table.
    for (uint32_t y0 = 0; y0 < h; y0 += kTileHeight) {
        for (uint32_t x0 = 0; x0 < w; x0 += kTileWidth) {
            if (GetEscape()) return Fail("Cancelled");
            // Edge tiles are cut short. For example, width 40 gives tiles at 0, 17 and 34, the
            // last 6 wide.
            const uint32_t tw = std::min(kTileWidth, w - x0), th = std::min(kTileHeight, h - y0);
            Raster tile;
            if (!tile.Create(tw, th, 8, TypeGif)) return Fail(tile.GetLastError());
            // Entry 0 holds the key colour, and the nearest search below resolves pixels of that
            // colour to it.
            if (keyed) tile.SetPaletteColor(0, key.red, key.green, key.blue);
            // y0 and d count from the top; image rows from the bottom.
            for (uint32_t d = 0; d < th; ++d)
                for (uint32_t i = 0; i < tw; ++i)
                    tile.SetPaletteColor(static_cast<uint8_t>(d * kTileWidth + i + 1), GetPixelColor(x0 + i, h - 1 - (y0 + d)));
            for (uint32_t d = 0; d < th; ++d)
                for (uint32_t i = 0; i < tw; ++i)
                    tile.SetPixelIndex(i, th - 1 - d, tile.GetNearestIndex(GetPixelColor(x0 + i, h - 1 - (y0 + d))));
            tile.SetTransIndex(keyed ? 0 : -1);
            tile.SetCodecOption(GetCodecOption());
            // Disposal 1 and no delay: each tile stays drawn while the next one is added beside
            // it.
            if (!WriteImage(stream, tile, int(x0), int(y0), true, nullptr, 0, 1)) return false;
        }
    }
    if (!stream->PutC(kTrailer) || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

bool RasterGIF::EncodeStream(ByteStream* stream)
{
    if (!CheckWriter(stream)) return false;
    // The keyed copy is written through a temporary RasterGIF that takes this writer's loop count
    // and disposal. Its error replaces ours on failure.
    if (AlphaIsValid()) {
        const auto keyed = WithoutAlpha(*this);
        if (!keyed) return Fail("Can't allocate memory");
        RasterGIF gif;
        gif.Ghost(*keyed);
        gif.loops_ = loops_;
        gif.disposal_ = disposal_;
        if (gif.EncodeStream(stream)) return true;
        return Fail(gif.GetLastError());
    }
    if (GetWidth() > kMaxGifSide || GetHeight() > kMaxGifSide) return Fail("GIF sides are limited to 65535 pixels");
    // Above 8 bits per pixel the picture goes out as tiles with a local palette each.
    if (GetBpp() > 8) return WriteTrueColor(stream);
    if (!WriteHeader(stream, GetWidth(), GetHeight(), this)) return Fail("Write Error in GIF file");
    // The screen is the image's own size, so the image sits at its origin:
    // an offset would put it outside the screen.
    if (!WriteImage(stream, *this, 0, 0, false, GetComment(),
                    static_cast<uint16_t>(std::min<uint32_t>(GetFrameDelay(), 65535)), disposal_))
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
    for (int i = 0; i < count; ++i) {
        const Raster* f = frames[i];
        if (f->AlphaIsValid()) {
            keyed[i] = WithoutAlpha(*f);
            if (!keyed[i]) return Fail("Can't allocate memory");
            f = keyed[i].get();
        }
        if (f->GetBpp() > 8) {
            reduced[i] = ReduceTo8(*f);
            if (!reduced[i]) return Fail("Can't allocate memory");
            f = reduced[i].get();
        }
        list[i] = f;
        // Negative offsets count as 0 for the screen size, matching the clamp WriteImage applies.
        // The sums are 64-bit so a large offset plus a width cannot wrap.
        const int64_t right = int64_t{std::max(0, f->GetXOffset())} + f->GetWidth();
        const int64_t bottom = int64_t{std::max(0, f->GetYOffset())} + f->GetHeight();
        if (right > kMaxGifSide || bottom > kMaxGifSide) return Fail("GIF sides are limited to 65535 pixels");
        screenW = std::max(screenW, static_cast<uint32_t>(right));
        screenH = std::max(screenH, static_cast<uint32_t>(bottom));
    }
    const Raster& first = *list[0];
    // The first frame's palette becomes the global table.
    if (!WriteHeader(stream, screenW, screenH, &first)) return Fail("Write Error in GIF file");
    // A loop count of 1 means a single play, which needs no looping extension.
    if (loops_ != 1 && !WriteLoops(stream, loops_)) return Fail("Write Error in GIF file");
    for (int i = 0; i < count; ++i) {
        const Raster& f = *list[i];
        const auto delay = static_cast<uint16_t>(std::min<uint32_t>(f.GetFrameDelay(), 65535));
        // The first frame always uses the global table. Later ones get local tables only when
        // asked, otherwise their indices are read against the first frame's colours. Only the
        // first frame carries the comment.
        if (!WriteImage(stream, f, f.GetXOffset(), f.GetYOffset(), i > 0 && localColorTables, i == 0 ? f.GetComment() : nullptr,
                        delay, disposal_))
            return false;
    }
    // The trailer ends the file, and the stream is flushed so write errors show before success is
    // reported.
    if (!stream->PutC(kTrailer) || !stream->Flush() || stream->Error() > 0) return Fail("Write Error in GIF file");
    return true;
}

} // namespace vex
