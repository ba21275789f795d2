#include "image/codecs/RasterTGA.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "image/BufferedReader.h"
#include "image/ByteOrder.h"
#include "image/Limits.h"
#include "image/Orientation.h"

namespace vex {
namespace {

struct TgaHeader {
    uint8_t idLength, mapType, imageType;
    uint16_t mapFirst, mapLength;
    uint8_t mapEntryBits;
    uint16_t width, height;
    uint8_t pixelBits, descriptor;
};

TgaHeader ParseHeader(const uint8_t* p)
{
    return TgaHeader{p[0], p[1], p[2], Le16(p + 3), Le16(p + 5), p[7], Le16(p + 12), Le16(p + 14), p[16], p[17]};
}

// What the file says its attribute bits hold.
enum class AlphaStatement { Unstated, Undefined, Straight, Premultiplied };

// The version 2 footer points at an extension area whose attributes type
// tells. Type 0 ("no alpha") is written by many programs over real alpha,
// so it is taken as saying nothing. The stream is left where it was.
AlphaStatement ReadAlphaStatement(ByteStream* stream, int64_t start)
{
    const int64_t here = stream->Tell(), size = stream->Size();
    AlphaStatement said = AlphaStatement::Unstated;
    uint8_t foot[tga::kFooterSize];
    const bool room = start >= 0 && here >= 0 && size - start >= 18 + tga::kFooterSize;
    if (room && stream->Seek(size - tga::kFooterSize, 0) && stream->ReadExact(foot, sizeof foot) &&
        std::memcmp(foot + 8, tga::kSignature, 16) == 0) {
        const int64_t at = start + int64_t{Le32(foot)};
        uint8_t head[2], type = 0;
        if (at >= start + 18 && at + tga::kExtensionSize <= size - tga::kFooterSize && stream->Seek(at, 0) &&
            stream->ReadExact(head, 2) && Le16(head) >= tga::kExtensionSize &&
            stream->Seek(at + tga::kAttributesTypeAt, 0) && stream->ReadExact(&type, 1)) {
            if (type == 1 || type == 2) said = AlphaStatement::Undefined;
            if (type == tga::kAttributesAlpha) said = AlphaStatement::Straight;
            if (type == tga::kAttributesPremultiplied) said = AlphaStatement::Premultiplied;
        }
    }
    stream->Seek(here, 0);
    return said;
}

// Five bits widened by repeating their top bits, so 31 reads 255.
uint8_t Widen5(uint32_t v)
{
    return static_cast<uint8_t>((v << 3) | (v >> 2));
}

// One pixel or colour-map entry (1 to 4 bytes) as blue, green, red and its
// attribute value (the top bit of a 16-bit pixel, the fourth byte of a 32-bit one).
RgbQuad PixelColor(const uint8_t* p, int bytes)
{
    switch (bytes) {
    case 2: {
        const uint32_t v = Le16(p);
        return RgbQuad{Widen5(v & 0x1F), Widen5((v >> 5) & 0x1F), Widen5((v >> 10) & 0x1F),
                       uint8_t(v & 0x8000 ? 255 : 0)};
    }
    case 3: return RgbQuad{p[0], p[1], p[2], 255};
    case 4: return RgbQuad{p[0], p[1], p[2], p[3]};
    default: return RgbQuad{p[0], p[0], p[0], 255};
    }
}

// Straight colour from colour multiplied by its alpha.
RgbQuad Unpremultiply(RgbQuad c)
{
    if (c.reserved == 0 || c.reserved == 255) return c;
    auto one = [a = uint32_t{c.reserved}](uint8_t v) {
        return static_cast<uint8_t>(std::min<uint32_t>(255, (v * 255u + a / 2) / a));
    };
    return RgbQuad{one(c.blue), one(c.green), one(c.red), c.reserved};
}

// Run-length packets may run across rows: the packet state carries over.
struct PacketState {
    int left = 0;
    bool repeat = false;
    uint8_t value[4] = {};
};

// n copies of one pixel; the sizes are spelled out so each copy is a fixed move.
void FillPixels(uint8_t* at, const uint8_t* value, uint32_t n, int bytes)
{
    switch (bytes) {
    case 1: std::memset(at, value[0], n); break;
    case 2:
        for (uint32_t i = 0; i < n; ++i, at += 2) std::memcpy(at, value, 2);
        break;
    case 3:
        for (uint32_t i = 0; i < n; ++i, at += 3) std::memcpy(at, value, 3);
        break;
    default:
        for (uint32_t i = 0; i < n; ++i, at += 4) std::memcpy(at, value, 4);
    }
}

bool ReadRow(BufferedReader& in, uint8_t* row, uint32_t width, int bytes, bool rle, PacketState& state)
{
    if (!rle) return in.ReadExact(row, uint64_t{width} * bytes);
    for (uint32_t x = 0; x < width;) {
        if (state.left == 0) {
            const int head = in.GetC();
            if (head < 0) return false;
            state.left = (head & 0x7F) + 1;
            state.repeat = head & 0x80;
            if (state.repeat && !in.ReadExact(state.value, bytes)) return false;
        }
        const uint32_t n = std::min<uint32_t>(static_cast<uint32_t>(state.left), width - x);
        uint8_t* at = row + uint64_t{x} * bytes;
        if (!state.repeat) {
            if (!in.ReadExact(at, uint64_t{n} * bytes)) return false;
        } else {
            FillPixels(at, state.value, n, bytes);
        }
        x += n;
        state.left -= static_cast<int>(n);
    }
    return true;
}

// One row of 2 or 4-byte pixels into 24-bit colour and the attribute values.
void ConvertRow(const uint8_t* row, uint32_t width, int bytes, bool premultiplied, uint8_t* dst, uint8_t* alphaRow)
{
    if (bytes == 4 && !premultiplied) {
        for (uint32_t x = 0; x < width; ++x, row += 4, dst += 3) {
            dst[0] = row[0];
            dst[1] = row[1];
            dst[2] = row[2];
            if (alphaRow) alphaRow[x] = row[3];
        }
        return;
    }
    for (uint32_t x = 0; x < width; ++x) {
        RgbQuad c = PixelColor(row + uint64_t{x} * bytes, bytes);
        if (premultiplied) c = Unpremultiply(c);
        dst[3 * x] = c.blue;
        dst[3 * x + 1] = c.green;
        dst[3 * x + 2] = c.red;
        if (alphaRow) alphaRow[x] = c.reserved;
    }
}

} // namespace

bool RasterTGA::DecodeStream(ByteStream* stream)
{
    auto fail = [this](const char* message) {
        SetLastError(message);
        return false;
    };
    uint8_t raw[18];
    const int64_t start = stream ? stream->Tell() : -1;
    if (!stream || !stream->ReadExact(raw, sizeof raw)) return fail("Not a TGA");
    const TgaHeader h = ParseHeader(raw);
    const uint8_t baseType = h.imageType & 7;
    if (h.imageType != 1 && h.imageType != 2 && h.imageType != 3 && h.imageType != 9 && h.imageType != 10 &&
        h.imageType != 11)
        return fail("Unknown TGA image type");
    const uint8_t bits = h.pixelBits;
    if (h.width == 0 || h.height == 0 || bits == 0 || h.mapLength > 256 ||
        (bits != 8 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return fail("bad TGA header");
    // Colour-mapped pixels are indices; an index wider than a byte cannot be held.
    if (baseType == 1 && bits != 8) return fail("bad TGA header");
    const AlphaStatement said = ReadAlphaStatement(stream, start);
    if (h.idLength && !stream->Seek(h.idLength, 1)) return fail("corrupted TGA");

    // Attribute values are read into an alpha plane wherever they may be
    // alpha, and kept or dropped once all of them are known. 16-bit colour
    // has one attribute bit, alpha only when the descriptor counts it or the
    // extension area says so.
    const bool stated = said == AlphaStatement::Straight || said == AlphaStatement::Premultiplied;
    const bool attributeBit = (h.descriptor & 0x0F) != 0 || stated;
    const bool greyAlpha = baseType == 3 && bits == 16;
    const bool pixelAttributes =
        said != AlphaStatement::Undefined && (bits == 32 || greyAlpha || (baseType == 2 && bits == 16 && attributeBit));
    const uint32_t depth = bits == 8 || greyAlpha ? 8 : 24;
    if (!Create(h.width, h.height, depth, TypeTga)) return fail("TGA Create failed");
    if (pixelAttributes && !AlphaCreate()) return fail("TGA Create failed");
    if (GetEscape()) return fail("Cancelled");

    if (h.mapType == 1) {
        // Entries are read by their own size, whatever the pixels are.
        const int entryBytes = (h.mapEntryBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4) return fail("bad TGA header");
        std::vector<uint8_t> map(static_cast<size_t>(h.mapLength) * entryBytes);
        if (!stream->ReadExact(map.data(), map.size())) return fail("corrupted TGA");
        std::vector<RgbQuad> entries(h.mapLength);
        bool someClear = false, someShown = false;
        for (uint32_t i = 0; i < h.mapLength; ++i) {
            entries[i] = PixelColor(map.data() + uint64_t{i} * entryBytes, entryBytes);
            someClear = someClear || entries[i].reserved < 255;
            someShown = someShown || entries[i].reserved > 0;
        }
        const bool entryAttributes = entryBytes == 4 || (h.mapEntryBits == 16 && attributeBit);
        // A palette whose entries are all clear or all opaque carries no alpha.
        const bool mapAlpha = entryAttributes && said != AlphaStatement::Undefined && someClear && someShown;
        for (uint32_t i = 0; baseType == 1 && i < h.mapLength && h.mapFirst + i < 256; ++i) {
            RgbQuad c = said == AlphaStatement::Premultiplied ? Unpremultiply(entries[i]) : entries[i];
            if (!mapAlpha) c.reserved = 0;
            SetPaletteColor(static_cast<uint8_t>(h.mapFirst + i), c);
        }
        if (mapAlpha && baseType == 1) AlphaPaletteEnable(true);
    }
    if (baseType == 3) SetGrayPalette();

    const int bytes = (bits + 7) / 8;
    const bool rle = h.imageType & 8;
    const bool topDown = h.descriptor & 0x20;
    std::vector<uint8_t> row(uint64_t{h.width} * bytes);
    PacketState state;
    BufferedReader in(stream);
    uint8_t* alpha = AlphaGetPointer();
    bool anyAttribute = false;
    // Pixels stored as the picture holds them (one-byte indices or grey,
    // three-byte blue-green-red) are read straight into it.
    const bool direct = (depth == 8 && !greyAlpha) || bytes == 3;
    for (uint32_t fileRow = 0; fileRow < h.height; ++fileRow) {
        if (GetEscape()) return fail("Cancelled");
        const uint32_t y = topDown ? h.height - 1 - fileRow : fileRow;
        uint8_t* dst = GetBits(y);
        uint8_t* alphaRow = alpha ? alpha + uint64_t{y} * h.width : nullptr;
        if (!ReadRow(in, direct ? dst : row.data(), h.width, bytes, rle, state)) return fail("corrupted TGA");
        if (direct) {
            // Three-byte pixels carry no attribute: opaque.
            if (alphaRow && bytes == 3) std::memset(alphaRow, 255, h.width);
        } else if (greyAlpha) {
            for (uint32_t x = 0; x < h.width; ++x) {
                RgbQuad c{row[2 * uint64_t{x}], 0, 0, row[2 * uint64_t{x} + 1]};
                if (said == AlphaStatement::Premultiplied) c = Unpremultiply(c);
                dst[x] = c.blue;
                if (alphaRow) alphaRow[x] = c.reserved;
            }
        } else {
            ConvertRow(row.data(), h.width, bytes, said == AlphaStatement::Premultiplied, dst, alphaRow);
        }
        for (uint32_t x = 0; alphaRow && !anyAttribute && x < h.width; ++x) anyAttribute = alphaRow[x] != 0;
    }
    // Attribute values that are all 0 are unused bits, unless the file calls them alpha.
    if (alpha && !anyAttribute && !stated) AlphaDelete();
    if ((h.descriptor & 0x10) && !Mirror(*this)) return fail("TGA Create failed");
    return true;
}

} // namespace vex
