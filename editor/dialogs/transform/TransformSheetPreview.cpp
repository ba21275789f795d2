/*
 * Makes the preview pictures. TransformPreviewSize fits the frame into the area with its
 * proportions kept, and MakeTransformPreview resizes a copy of the source with the nearest pixel
 * and runs the request's operation on it. CTransformPreview::Refresh queues that work on its
 * LatestPicture worker: the job builds the raster and its grey-framed picture, then returns a
 * closure that stores both in the widget and schedules a repaint. paintEvent only draws the stored
 * picture.
 */
#include "editor/dialogs/transform/TransformSheetPreview.h"
#include "processing/Resize.h"

#include <algorithm>

#include <QPainter>

namespace vex {

QSize TransformPreviewSize(QSize frame, QSize area)
{
    if (frame.isEmpty() || area.isEmpty()) return QSize();
    // 64-bit, so products of two int sides cannot overflow.
    const int64_t fw = frame.width(), fh = frame.height(), aw = area.width(), ah = area.height();
    // Whole-number arithmetic, so the limiting side fills the area exactly.
    if (aw * fh <= ah * fw) return QSize(int(aw), int(std::max<int64_t>(1, fh * aw / fw)));
    return QSize(int(std::max<int64_t>(1, fw * ah / fh)), int(ah));
}

Raster MakeTransformPreview(const Raster& source, QSize area, const TransformRequest& request)
{
    if (!source.IsValid()) return Raster();
    const QSize size = TransformPreviewSize(QSize(int(source.GetWidth()), int(source.GetHeight())), area);
    // An invalid source or an empty fit both give an invalid raster.
    if (size.isEmpty()) return Raster();
    Raster copy(source);
    if (!Resize(copy, size.width(), size.height(), ResizeMethod::NearestPixel)) return Raster();
    // An unknown operation name leaves the resized copy as it is.
    if (const proc::OperationSpec* op = proc::FindOperation(request.operation)) {
        // The operation works on a copy of its own, so a refusal part way
        // cannot leave a half-made picture.
        Raster changed(copy);
        if (op->run(changed, request.args)) return changed;
    }
    return copy;
}

CTransformPreview::CTransformPreview(const Raster& source, QSize area, QWidget* parent)
    : QWidget(parent), source_(std::make_shared<const Raster>(source)), area_(area), worker_(this)
{
    setFixedSize(area);
    // Until the first refresh arrives, the picture is CentredOnGrey of an empty raster.
    picture_ = CentredOnGrey(Raster(), area_);
}

void CTransformPreview::Refresh(const TransformRequest& request)
{
    // The job captures the shared source and copies of the area and request, not the widget's
    // members, so the work reads nothing of the widget; only the returned closure writes shown_
    // and picture_.
    worker_.Request([source = source_, area = area_, request, target = this]() -> std::function<void()> {
        auto raster = std::make_shared<Raster>(MakeTransformPreview(*source, area, request));
        QImage image = CentredOnGrey(*raster, area);
        return [target, raster, image = std::move(image)]() mutable {
            target->shown_ = std::move(*raster);
            target->picture_ = std::move(image);
            target->update();
        };
    });
}

void CTransformPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Paint computes nothing; it draws the last stored picture at the top-left corner.
    p.drawImage(0, 0, picture_);
}

} // namespace vex
