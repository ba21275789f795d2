/*
 * Converts between the editor's Raster and the clipboard's forms: a BMP file made from the
 * Raster's packed block, a 32-bit ARGB QImage that is also encoded as PNG, and a versioned side
 * record holding what the packed block drops. MakeClipboardData builds every form from one
 * picture. PictureFromClipboard tries the readers in a fixed order and returns the first that
 * succeeds; ApplyFrameExtras is applied only to a bitmap whose width, height and colour count
 * match the record. Raster rows run from the bottom and QImage rows from the top, so every pixel
 * copy between them flips y.
 */
#include "editor/ClipboardFormats.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include <QBuffer>
#include <QMimeData>
#include <QVariant>

#include "image/ByteOrder.h"
#include "image/files/FrameReader.h"
#include "image/Limits.h"
#include "image/codecs/icon/IconPng.h"
#include "image/MemoryStream.h"

namespace vex {
namespace {

// The BMP file header: "BM", a 32-bit total size, four reserved bytes and the 32-bit offset to the
// pixel bits.
constexpr uint32_t kFileHeaderSize = 14;
constexpr char kExtrasMagic[4] = {'V', 'X', 'F', 'X'};
constexpr uint32_t kExtrasVersion = 1;
// Fixed part of the extras record: magic at 0, version 4, width 8, height 12, colour count 16,
// transparent index 20, key colour 24..27, alpha maximum 28, alpha-palette flag 29, alpha-plane
// flag 30, byte 31 left zero, hotspot x 32 and y 34. One byte follows for each palette entry, then
// w*h alpha bytes when byte 30 is set.
constexpr size_t kExtrasFixedSize = 36;

const uint8_t* Bytes(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// The alpha a viewer shows for one pixel, as the editor paints it.
uint8_t ShownAlpha(const Raster& p, int64_t x, int64_t y)
{
    if (p.IsTransparent(x, y)) return 0;
    uint32_t a = p.AlphaIsValid() ? p.AlphaGet(x, y) : 255u;
    // The alpha maximum scales the pixel's alpha as a*(max+1)>>8. For example, a=200 with max 255
    // gives 200*256>>8 = 200, and with max 127 gives 200*128>>8 = 100. The palette entry's fourth
    // byte then scales the result the same way.
    a = a * (p.GetAlphaMax() + 1u) >> 8;
    if (p.IsAlphaPaletteEnabled() && p.GetNumColors()) a = a * (p.GetPaletteColor(p.GetPixelIndex(x, y)).reserved + 1u) >> 8;
    return uint8_t(a);
}

// Our own bitmap, as Copy packed it.
std::optional<Raster> PictureFromOurBitmap(const QByteArray& bmp, const QByteArray& extras)
{
    // The 14-byte header's size and offset fields are not read; everything after the header goes
    // to CreateFromHandle as the packed block.
    if (bmp.size() <= qsizetype(kFileHeaderSize) || bmp[0] != 'B' || bmp[1] != 'M') return std::nullopt;
    Raster picture;
    if (!picture.CreateFromHandle(Bytes(bmp) + kFileHeaderSize, uint64_t(bmp.size()) - kFileHeaderSize))
        return std::nullopt;
    // A record that does not fit leaves the plain bitmap, which is still the picture.
    ApplyFrameExtras(extras, picture);
    return picture;
}

// A BMP file or packed bitmap another program offers; the bitmap reader
// takes every layout a file may have, the packed form goes through the
// clipboard block reader.
std::optional<Raster> PictureFromOtherBitmap(const QByteArray& bmp)
{
    if (bmp.isEmpty()) return std::nullopt;
    if (bmp.size() > qsizetype(kFileHeaderSize) && bmp[0] == 'B' && bmp[1] == 'M') {
        MemoryStream stream(Bytes(bmp), size_t(bmp.size()));
        FrameList frames;
        // Only the first frame the BMP reader yields is taken.
        if (ReadFrames(stream, TypeBmp, frames) && !frames.frames.empty()) return std::move(frames.frames.front());
        return std::nullopt;
    }
    Raster picture;
    if (!picture.CreateFromHandle(Bytes(bmp), uint64_t(bmp.size()))) return std::nullopt;
    return picture;
}

std::optional<Raster> PictureFromPng(const QByteArray& png)
{
    if (png.isEmpty()) return std::nullopt;
    Raster picture;
    // A decode that reports success but leaves no valid picture counts as a failure.
    if (!DecodePngEntry(Bytes(png), size_t(png.size()), picture) || !picture.IsValid()) return std::nullopt;
    return picture;
}

} // namespace

QByteArray BmpFileOf(const Raster& picture)
{
    const std::vector<uint8_t> block = picture.CopyToHandle();
    if (block.empty()) return {};
    const uint64_t total = uint64_t{kFileHeaderSize} + block.size();
    // The header's size field is 32 bits wide, so a total above UINT32_MAX yields an empty array,
    // which MakeClipboardData treats as a failure.
    if (total > UINT32_MAX) return {};
    QByteArray out(qsizetype(total), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    p[0] = 'B';
    p[1] = 'M';
    StoreLe32(p + 2, uint32_t(total));
    // The bits start after the file header, the info header and the palette. Bytes 6..9, the
    // reserved field, stay zero from the fill.
    StoreLe32(p + 10, kFileHeaderSize + picture.GetHeader().size + picture.GetPaletteSize());
    std::memcpy(p + kFileHeaderSize, block.data(), block.size());
    return out;
}

QImage ImageOf(const Raster& picture)
{
    if (!picture.IsValid()) return QImage();
    const int w = int(picture.GetWidth()), h = int(picture.GetHeight());
    QImage out(w, h, QImage::Format_ARGB32);
    if (out.isNull()) return out;
    // True colour without a key (the common case) straight from the rows.
    const bool plain = picture.GetBpp() == 24 && picture.GetTransIndex() == -1;
    const uint8_t* alpha = picture.AlphaGetPointer();
    const uint32_t alphaMax = picture.GetAlphaMax();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        // QImage row 0 is the top and Raster row 0 the bottom, so with h=4, y=0 reads Raster row
        // 3.
        const int64_t sy = h - 1 - y;
        if (!plain) {
            for (int x = 0; x < w; ++x) {
                const RgbQuad c = picture.GetPixelColor(x, sy);
                row[x] = qRgba(c.red, c.green, c.blue, ShownAlpha(picture, x, sy));
            }
            continue;
        }
        const uint8_t* src = picture.GetBits(uint32_t(sy));
        // The alpha plane has w bytes a row, in the same bottom-up order as the pixels.
        const uint8_t* a = alpha ? alpha + uint64_t(sy) * uint64_t(w) : nullptr;
        for (int x = 0; x < w; ++x) {
            // The same alpha-maximum scaling as in ShownAlpha; without a plane each pixel starts
            // from 255.
            const uint32_t shown = (a ? a[x] : 255u) * (alphaMax + 1u) >> 8;
            row[x] = qRgba(src[3 * x + 2], src[3 * x + 1], src[3 * x], int(shown));
        }
    }
    return out;
}

std::optional<Raster> PictureOf(const QImage& image)
{
    // SideInRange rejects a size outside the limits before any memory is taken for the copy.
    if (image.isNull() || !SideInRange(image.width()) || !SideInRange(image.height())) return std::nullopt;
    // ARGB32 is not premultiplied, so qRed, qGreen, qBlue and qAlpha read the straight values.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull()) return std::nullopt;
    const uint32_t w = uint32_t(argb.width()), h = uint32_t(argb.height());
    Raster out;
    if (!out.Create(w, h, 24)) return std::nullopt;
    // An image without an alpha channel gives a picture with no plane, opaque everywhere.
    if (image.hasAlphaChannel() && !out.AlphaCreate()) return std::nullopt;
    uint8_t* alpha = out.AlphaGetPointer();
    for (uint32_t y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(int(y)));
        const uint32_t sy = h - 1 - y;
        uint8_t* dst = out.GetBits(sy);
        uint8_t* a = alpha ? alpha + uint64_t{sy} * w : nullptr;
        for (uint32_t x = 0; x < w; ++x) {
            // A 24-bit Raster row stores blue, then green, then red.
            dst[3 * x] = uint8_t(qBlue(row[x]));
            dst[3 * x + 1] = uint8_t(qGreen(row[x]));
            dst[3 * x + 2] = uint8_t(qRed(row[x]));
            if (a) a[x] = uint8_t(qAlpha(row[x]));
        }
    }
    return out;
}

QByteArray FrameExtrasOf(const Raster& picture)
{
    if (!picture.IsValid()) return {};
    const uint32_t w = picture.GetWidth(), h = picture.GetHeight(), colours = picture.GetNumColors();
    std::vector<uint8_t> out(kExtrasFixedSize, 0);
    std::memcpy(out.data(), kExtrasMagic, 4);
    StoreLe32(&out[4], kExtrasVersion);
    StoreLe32(&out[8], w);
    StoreLe32(&out[12], h);
    StoreLe32(&out[16], colours);
    // An index of -1 is stored as 0xFFFFFFFF; ApplyFrameExtras reads it back as int32 -1.
    StoreLe32(&out[20], uint32_t(picture.GetTransIndex()));
    const RgbQuad key = picture.GetTransColor();
    out[24] = key.blue;
    out[25] = key.green;
    out[26] = key.red;
    out[27] = key.reserved;
    out[28] = picture.GetAlphaMax();
    out[29] = picture.IsAlphaPaletteEnabled() ? 1 : 0;
    out[30] = picture.AlphaIsValid() ? 1 : 0;
    StoreLe16(&out[32], picture.GetHotspotX());
    StoreLe16(&out[34], picture.GetHotspotY());
    // One fourth byte for each palette entry, in index order.
    for (uint32_t i = 0; i < colours; ++i) out.push_back(picture.GetPaletteColor(uint8_t(i)).reserved);
    // The alpha plane as stored: rows from the bottom, one byte a pixel.
    if (const uint8_t* alpha = picture.AlphaGetPointer()) out.insert(out.end(), alpha, alpha + uint64_t{w} * h);
    return QByteArray(reinterpret_cast<const char*>(out.data()), qsizetype(out.size()));
}

bool ApplyFrameExtras(const QByteArray& record, Raster& picture)
{
    // Every check comes before any change to the picture: magic, version, then width, height and
    // colour count against the picture the bitmap produced.
    if (!picture.IsValid() || uint64_t(record.size()) < kExtrasFixedSize) return false;
    const uint8_t* p = Bytes(record);
    const uint32_t w = picture.GetWidth(), h = picture.GetHeight(), colours = picture.GetNumColors();
    if (std::memcmp(p, kExtrasMagic, 4) != 0 || Le32(p + 4) != kExtrasVersion || Le32(p + 8) != w ||
        Le32(p + 12) != h || Le32(p + 16) != colours)
        return false;
    const auto transIndex = int32_t(Le32(p + 20));
    const bool hasAlpha = p[30] != 0;
    const uint64_t alphaBytes = hasAlpha ? uint64_t{w} * h : 0;
    // The length must be exact. For example, 16×16 with 16 colours and an alpha plane needs
    // 36+16+256 = 308 bytes.
    if (uint64_t(record.size()) != kExtrasFixedSize + colours + alphaBytes) return false;
    // -1 means no transparent index. With a palette the index must be below the colour count;
    // without one, any value from -1 up passes.
    if (transIndex < -1 || (colours && transIndex >= int32_t(colours))) return false;
    if (hasAlpha && !picture.AlphaCreate()) return false;

    picture.SetTransIndex(transIndex);
    picture.SetTransColor(RgbQuad{p[24], p[25], p[26], p[27]});
    picture.SetAlphaMax(p[28]);
    picture.AlphaPaletteEnable(p[29] != 0);
    picture.SetHotspot(Le16(p + 32), Le16(p + 34));
    const uint8_t* fourth = p + kExtrasFixedSize;
    for (uint32_t i = 0; i < colours; ++i) {
        RgbQuad c = picture.GetPaletteColor(uint8_t(i));
        c.reserved = fourth[i];
        picture.SetPaletteColor(uint8_t(i), c);
    }
    // The w*h alpha bytes follow the palette bytes and go into the plane AlphaCreate made.
    if (hasAlpha) std::memcpy(picture.AlphaGetPointer(), fourth + colours, alphaBytes);
    return true;
}

std::unique_ptr<QMimeData> MakeClipboardData(const Raster& picture)
{
    if (!picture.IsValid()) return nullptr;
    const QByteArray bmp = BmpFileOf(picture);
    const QImage image = ImageOf(picture);
    // If any one form cannot be made, no data is returned at all, so a paste never finds partial
    // data.
    if (bmp.isEmpty() || image.isNull()) return nullptr;
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG is encoded from the ARGB image, so it carries the transparency ImageOf computed.
    if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG", 80)) return nullptr;
    auto data = std::make_unique<QMimeData>();
    data->setData(QString::fromLatin1(kBmpMime), bmp);
    // The record only has use beside the bitmap; the reader below requires both formats before
    // trying it.
    data->setData(QString::fromLatin1(kFrameExtrasMime), FrameExtrasOf(picture));
    data->setData(QString::fromLatin1(kPngMime), png);
    data->setImageData(image);
    return data;
}

std::optional<Raster> PictureFromClipboard(const QMimeData& data)
{
    const QString bmp = QString::fromLatin1(kBmpMime), extras = QString::fromLatin1(kFrameExtrasMime);
    // If our bitmap fails to decode, the search goes on to PNG. A record that does not match still
    // leaves the plain bitmap as the result.
    if (data.hasFormat(bmp) && data.hasFormat(extras))
        if (auto picture = PictureFromOurBitmap(data.data(bmp), data.data(extras))) return picture;
    // PNG is preferred over another program's bitmap because it keeps per-pixel alpha.
    if (data.hasFormat(QString::fromLatin1(kPngMime)))
        if (auto picture = PictureFromPng(data.data(QString::fromLatin1(kPngMime)))) return picture;
    if (data.hasFormat(bmp))
        if (auto picture = PictureFromOtherBitmap(data.data(bmp))) return picture;
    // The last resort is whatever image Qt offers, converted to a 24-bit picture.
    if (data.hasImage()) return PictureOf(qvariant_cast<QImage>(data.imageData()));
    return std::nullopt;
}

std::optional<QString> FirstLocalFile(const QList<QUrl>& urls)
{
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        std::error_code error;
        // Follows a symbolic link to what it names.
        if (!path.isEmpty() && std::filesystem::is_regular_file(std::filesystem::path(path.toStdString()), error))
            return path;
    }
    return std::nullopt;
}

bool ClipboardHoldsPicture(const QMimeData* data)
{
    if (!data) return false;
    // This checks formats only, not whether they decode. Any local file URL counts, even a folder
    // that FirstLocalFile would then pass over.
    if (data->hasFormat(QString::fromLatin1(kBmpMime)) || data->hasFormat(QString::fromLatin1(kPngMime)) ||
        data->hasImage())
        return true;
    if (!data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

} // namespace vex
