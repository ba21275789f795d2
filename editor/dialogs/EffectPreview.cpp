/*
 * Makes the dialogs' preview pictures. EffectSize and EffectPreviewScale choose one scale that
 * fits the frame plus its effect into the area. MakePreview scales a copy of the frame and applies
 * the margins or the shear at that scale. CEffectPreview runs this on its LatestPicture worker,
 * paints the picture when it arrives, and keeps the last effect so that a resize can ask again.
 */
#include "editor/dialogs/EffectPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QPainter>

#include "image/Bridge.h"
#include "image/Limits.h"
#include "processing/Geometry.h"
#include "processing/Resize.h"

namespace vex {
namespace {

constexpr int kPreviewSide = 160;

int32_t Scaled(int32_t v, double scale) { return static_cast<int32_t>(v * scale); }

} // namespace

QSize EffectSize(QSize frame, const PreviewEffect& e)
{
    int64_t w = frame.width(), h = frame.height();
    if (e.kind == PreviewEffect::Margins) {
        w += int64_t{e.left} + e.right;
        h += int64_t{e.top} + e.bottom;
    } else {
        // A shear widens the frame by the size of its offset in either direction, so -20 and 20
        // both add 20.
        w += std::llabs(e.horizontal);
        h += std::llabs(e.vertical);
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return QSize();
    return QSize(int(w), int(h));
}

double EffectPreviewScale(QSize frame, const PreviewEffect& effect, QSize area)
{
    const QSize whole = EffectSize(frame, effect);
    if (whole.isEmpty() || area.isEmpty()) return 0;
    // The smaller ratio wins. For example, a 100x50 frame with 10-pixel margins is 120x70, and in
    // a 160x160 area the scale is min(1.333, 2.286) = 1.333.
    return std::min(double(area.width()) / whole.width(), double(area.height()) / whole.height());
}

Raster MakePreview(const Raster& frame, const PreviewEffect& effect, QSize area)
{
    Raster out;
    if (!frame.IsValid()) return out;
    const QSize size(int(frame.GetWidth()), int(frame.GetHeight()));
    const double scale = EffectPreviewScale(size, effect, area);
    if (scale <= 0) return out;
    // Truncation keeps every scaled part inside the area. In the example, the 100x50 frame becomes
    // 133x66 and each margin becomes 13, giving 159x92. Each side keeps at least one pixel.
    const int32_t w = std::max(1, Scaled(size.width(), scale)), h = std::max(1, Scaled(size.height(), scale));
    out = frame;
    if (!Resize(out, w, h, ResizeMethod::NearestPixel)) return Raster();
    // The fill is a colour, whatever the frame's depth.
    if (out.GetBpp() < 24 && !out.IncreaseBpp(24)) return Raster();
    const RgbQuad fill = ColorRefToRgb(effect.background);
    const bool ok = effect.kind == PreviewEffect::Margins
                        ? AddBorder(out, Scaled(effect.top, scale), Scaled(effect.left, scale),
                                        Scaled(effect.bottom, scale), Scaled(effect.right, scale), fill)
                        : Shear(out, Scaled(effect.vertical, scale), Scaled(effect.horizontal, scale), fill);
    return ok ? std::move(out) : Raster();
}

CEffectPreview::CEffectPreview(const Raster& frame, QWidget* parent)
    : QWidget(parent), frame_(std::make_shared<const Raster>(frame)), worker_(this)
{
    setMinimumSize(kPreviewSide, kPreviewSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void CEffectPreview::Request(const PreviewEffect& effect)
{
    effect_ = effect;
    // Before the layout sizes the widget, its size can be below the minimum, so the area is never
    // smaller than the minimum.
    const QSize area = size().expandedTo(minimumSize());
    // The worker gets its own reference to the shared frame and copies of the effect and the area.
    // Only the returned closure, which runs on the widget's thread, touches the widget.
    worker_.Request([frame = frame_, effect, area, target = this]() -> std::function<void()> {
        QImage picture = CentredOnGrey(MakePreview(*frame, effect, area), area);
        return [target, effect, picture = std::move(picture)] {
            target->shown_ = picture;
            target->shownEffect_ = effect;
            target->update();
        };
    });
}

void CEffectPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.drawImage((width() - shown_.width()) / 2, (height() - shown_.height()) / 2, shown_);
}

void CEffectPreview::resizeEvent(QResizeEvent*)
{
    // Only after a first request has been made; before that there is no effect to show.
    if (worker_.Requested()) Request(effect_);
}

} // namespace vex
