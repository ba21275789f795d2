#include "browser/TileFactory.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <vector>

#include <QPainter>

#include "image/Bridge.h"
#include "image/files/FramePreview.h"
#include "image/ImageType.h"
#include "image/Raster.h"

namespace vex {

namespace {

bool Cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load(std::memory_order_relaxed);
}

} // namespace

QImage IconImageOf(const Raster& image, int side)
{
    if (!image.IsValid() || side <= 0) return {};
    // Sampled where a nearest-pixel resize samples, but from the picture
    // itself: resizing a paletted picture maps each colour back to the first
    // matching entry, which loses a transparent index sharing its colour.
    const float xScale = static_cast<float>(image.GetWidth()) / static_cast<float>(side);
    const float yScale = static_cast<float>(image.GetHeight()) / static_cast<float>(side);
    std::vector<uint32_t> sx(static_cast<size_t>(side));
    for (int x = 0; x < side; ++x) sx[static_cast<size_t>(x)] = static_cast<uint32_t>(static_cast<float>(x) * xScale);
    const bool alpha = image.AlphaIsValid();
    QImage out(side, side, QImage::Format_ARGB32);
    for (int y = 0; y < side; ++y) {
        if (image.GetEscape()) return {};
        const auto sy = static_cast<uint32_t>(static_cast<float>(y) * yScale);
        // Rows of the picture run from the bottom.
        auto* row = reinterpret_cast<uint32_t*>(out.scanLine(side - 1 - y));
        for (int x = 0; x < side; ++x) {
            const uint32_t px = sx[static_cast<size_t>(x)];
            if (image.IsTransparent(px, sy)) {
                row[x] = 0;
                continue;
            }
            const uint32_t a = alpha ? image.AlphaGet(px, sy) : 255;
            row[x] = a << 24 | PackRgb(image.GetPixelColor(px, sy));
        }
    }
    return out;
}

int TilePixelSide(double scale)
{
    // Fractional ratios round up: a little larger and shrunk reads better
    // than blown up.
    return scale > 1.0 ? static_cast<int>(std::ceil(kTileSide * scale - 1e-6)) : kTileSide;
}

QImage UnreadableMark(double scale)
{
    const int side = TilePixelSide(scale);
    QImage mark(side, side, QImage::Format_ARGB32);
    mark.fill(Qt::transparent);
    QPainter p(&mark);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(static_cast<double>(side) / kTileSide, static_cast<double>(side) / kTileSide);
    // A page with a folded corner...
    const QPolygonF page({{6.5, 2.5}, {20.5, 2.5}, {26.5, 8.5}, {26.5, 29.5}, {6.5, 29.5}});
    p.setPen(QPen(QColor(0x70, 0x70, 0x70), 1));
    p.setBrush(QColor(0xF4, 0xF4, 0xF4));
    p.drawPolygon(page);
    p.drawPolyline(QPolygonF({{20.5, 2.5}, {20.5, 8.5}, {26.5, 8.5}}));
    // ... crossed out.
    p.setPen(QPen(QColor(0xD0, 0x20, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(10, 12), QPointF(23, 25));
    p.drawLine(QPointF(23, 12), QPointF(10, 25));
    p.end();
    mark.setDevicePixelRatio(static_cast<double>(side) / kTileSide);
    return mark;
}

QImage TilePictureOf(const Raster& image)
{
    return IconImageOf(image, kTileSide);
}

std::vector<TileImage> MakeFileTiles(const std::string& fullPath, const std::string& name,
                                     const std::atomic<bool>* cancel, double scale)
{
    std::vector<TileImage> out;
    if (Cancelled(cancel)) return out;
    const int side = TilePixelSide(scale);
    const double ratio = static_cast<double>(side) / kTileSide;
    PreviewRequest request;
    request.side = static_cast<uint32_t>(side);
    // Pipes and devices are never opened, nor shown.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(fullPath, ec)) return out;
    std::string error;
    if (::access(fullPath.c_str(), R_OK) != 0) {
        // The system's words for why the file cannot be opened.
        error = std::strerror(errno);
    } else {
        ReadPreviews(fullPath, name, request,
                     [&](int index, Raster& picture) {
                         if (Cancelled(cancel)) return false;
                         QImage tile = IconImageOf(picture, side);
                         if (tile.isNull()) return false;
                         tile.setDevicePixelRatio(ratio);
                         out.push_back({index, std::move(tile), {}});
                         return true;
                     },
                     error);
    }
    // Files that are not pictures and programs without icons give no tile;
    // a file named as a picture that does not read is shown as such.
    if (out.empty() && !Cancelled(cancel) && TypeFromName(name) != TypeUnknown)
        out.push_back({0, UnreadableMark(scale), error.empty() ? std::string("unknown or unreadable format") : error});
    return out;
}

} // namespace vex
