#pragma once
// What the editor puts on the clipboard and what it takes from it.
//
// A copied picture goes out as our packed device-independent bitmap behind a
// BMP file header ("image/bmp"), as PNG with its transparency ("image/png")
// and as Qt's own image, so other programs can paste it. What the packed
// bitmap cannot hold (the transparent index and colour, the alpha plane, the
// palette's fourth bytes, the hotspot) travels beside it in a small record of
// ours, so a paste into Vexmira gets the very picture back.
//
// A paste takes, in this order: our bitmap with that record; PNG (with its
// alpha); another program's BMP or packed bitmap; any other image Qt can
// read; nothing else (a list of files is the caller's).

#include <memory>
#include <optional>

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QString>
#include <QUrl>

#include "image/Raster.h"

class QMimeData;

namespace vex {

inline constexpr char kBmpMime[] = "image/bmp";
inline constexpr char kPngMime[] = "image/png";
inline constexpr char kFrameExtrasMime[] = "application/x-vexmira-frame-extras";

// The clipboard data of a copy; none for a picture without pixels or one
// that cannot be encoded.
std::unique_ptr<QMimeData> MakeClipboardData(const Raster& picture);

// The picture a paste takes from the data; none when it holds no picture
// that can be read.
std::optional<Raster> PictureFromClipboard(const QMimeData& data);

// Whether a paste finds something in the data: a picture, or a list naming
// a local file.
bool ClipboardHoldsPicture(const QMimeData* data);

// The full path of the first URL that names a local regular file (not a
// folder, FIFO or device, and not a remote address); none without one.
std::optional<QString> FirstLocalFile(const QList<QUrl>& urls);

// ---- the pieces ----
// "BM" file header followed by the picture's own packed bitmap.
QByteArray BmpFileOf(const Raster& picture);
// The picture as 32-bit ARGB (not premultiplied): transparent pixels get
// alpha 0, others the alpha plane's value (255 without one).
QImage ImageOf(const Raster& picture);
// A 24-bit picture from an image, with an alpha plane when the image has an
// alpha channel; none for an image outside the size limits.
std::optional<Raster> PictureOf(const QImage& image);
// The record beside our bitmap, and putting it back on the picture read
// from that bitmap; false (the picture unchanged) for a record that does not
// fit the picture.
QByteArray FrameExtrasOf(const Raster& picture);
bool ApplyFrameExtras(const QByteArray& record, Raster& picture);

} // namespace vex
