#include "editor/dialogs/EffectPreview.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <QCoreApplication>
#include <QPainter>

#include "image/Bridge.h"
#include "image/Limits.h"

namespace vex {
namespace {

constexpr int kPreviewSide = 160;

int32_t Scaled(int32_t v, double scale) { return static_cast<int32_t>(v * scale); }

QImage ToImage(const Raster& picture, QSize area)
{
    QImage out(area, QImage::Format_RGB32);
    out.fill(QColor(128, 128, 128));
    if (!picture.IsValid()) return out;
    PaintTarget target;
    target.pixels = reinterpret_cast<uint32_t*>(out.bits());
    target.width = area.width();
    target.height = area.height();
    target.stride = out.bytesPerLine() / 4;
    const int64_t w = picture.GetWidth(), h = picture.GetHeight();
    picture.Draw(target, (area.width() - w) / 2, (area.height() - h) / 2);
    return out;
}

} // namespace

QSize EffectSize(QSize frame, const PreviewEffect& e)
{
    int64_t w = frame.width(), h = frame.height();
    if (e.kind == PreviewEffect::Margins) {
        w += int64_t{e.left} + e.right;
        h += int64_t{e.top} + e.bottom;
    } else {
        w += std::llabs(e.horizontal);
        h += std::llabs(e.vertical);
    }
    if (w <= 0 || h <= 0 || w > INT32_MAX || h > INT32_MAX) return QSize();
    return QSize(int(w), int(h));
}

double PreviewScale(QSize frame, const PreviewEffect& effect, QSize area)
{
    const QSize whole = EffectSize(frame, effect);
    if (whole.isEmpty() || area.isEmpty()) return 0;
    return std::min(double(area.width()) / whole.width(), double(area.height()) / whole.height());
}

Raster MakePreview(const Raster& frame, const PreviewEffect& effect, QSize area)
{
    Raster out;
    if (!frame.IsValid()) return out;
    const QSize size(int(frame.GetWidth()), int(frame.GetHeight()));
    const double scale = PreviewScale(size, effect, area);
    if (scale <= 0) return out;
    const int32_t w = std::max(1, Scaled(size.width(), scale)), h = std::max(1, Scaled(size.height(), scale));
    out = frame;
    if (!out.Resize(w, h, Raster::NearestPixel)) return Raster();
    // The fill is a colour, whatever the frame's depth.
    if (out.GetBpp() < 24 && !out.IncreaseBpp(24)) return Raster();
    const RgbQuad fill = ColorRefToRgb(effect.background);
    const bool ok = effect.kind == PreviewEffect::Margins
                        ? out.AddBorder(Scaled(effect.top, scale), Scaled(effect.left, scale),
                                        Scaled(effect.bottom, scale), Scaled(effect.right, scale), fill)
                        : out.Shear(Scaled(effect.vertical, scale), Scaled(effect.horizontal, scale), fill);
    return ok ? std::move(out) : Raster();
}

CEffectPreview::CEffectPreview(const Raster& frame, QWidget* parent)
    : QWidget(parent), frame_(std::make_shared<const Raster>(frame))
{
    setMinimumSize(kPreviewSide, kPreviewSide);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

CEffectPreview::~CEffectPreview()
{
    if (worker_.joinable()) worker_.join();
}

void CEffectPreview::Request(const PreviewEffect& effect)
{
    effect_ = effect;
    requested_ = true;
    ++generation_;
    // A running worker finishes its picture; the newest request starts when
    // it arrives, so at most one thread runs and the latest effect wins.
    if (!worker_.joinable()) Start();
}

void CEffectPreview::Start()
{
    const QSize area = size().expandedTo(minimumSize());
    const uint64_t generation = generation_;
    const PreviewEffect effect = effect_;
    std::shared_ptr<const Raster> frame = frame_;
    worker_ = std::thread([frame, effect, area, generation, target = this] {
        const QImage picture = ToImage(MakePreview(*frame, effect, area), area);
        // Queued to the window's thread; dropped when the window is gone.
        QMetaObject::invokeMethod(
            target, [target, generation, picture, effect] { target->Arrived(generation, picture, effect); },
            Qt::QueuedConnection);
    });
}

void CEffectPreview::Arrived(uint64_t generation, QImage picture, PreviewEffect effect)
{
    if (worker_.joinable()) worker_.join();
    if (generation == generation_) {
        shown_ = std::move(picture);
        shownEffect_ = effect;
        shownGeneration_ = generation;
        update();
    } else {
        Start();
    }
}

void CEffectPreview::Wait()
{
    if (!requested_) return;
    while (shownGeneration_ != generation_) {
        if (!worker_.joinable()) Start();
        worker_.join();
        // The picture's arrival was queued by the worker; take it now.
        QCoreApplication::sendPostedEvents();
    }
}

void CEffectPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(128, 128, 128));
    p.drawImage((width() - shown_.width()) / 2, (height() - shown_.height()) / 2, shown_);
}

void CEffectPreview::resizeEvent(QResizeEvent*)
{
    if (requested_) Request(effect_);
}

} // namespace vex
