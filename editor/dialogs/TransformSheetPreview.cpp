#include "editor/dialogs/TransformSheetPreview.h"

#include <algorithm>

#include <QCoreApplication>
#include <QPainter>

#include "image/Bridge.h"

namespace vex {
namespace {

const QColor kAreaColour(128, 128, 128);

// The picture as the area shows it, centred on grey.
QImage Placed(const Raster& picture, QSize area)
{
    QImage out(area, QImage::Format_RGB32);
    out.fill(kAreaColour);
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

struct Made {
    Raster raster;
    QImage image;
};

} // namespace

QSize TransformPreviewSize(QSize frame, QSize area)
{
    if (frame.isEmpty() || area.isEmpty()) return QSize();
    const int64_t fw = frame.width(), fh = frame.height(), aw = area.width(), ah = area.height();
    // Whole-number arithmetic, so the limiting side fills the area exactly.
    if (aw * fh <= ah * fw) return QSize(int(aw), int(std::max<int64_t>(1, fh * aw / fw)));
    return QSize(int(std::max<int64_t>(1, fw * ah / fh)), int(ah));
}

Raster MakeTransformPreview(const Raster& source, QSize area, const TransformRequest& request)
{
    if (!source.IsValid()) return Raster();
    const QSize size = TransformPreviewSize(QSize(int(source.GetWidth()), int(source.GetHeight())), area);
    if (size.isEmpty()) return Raster();
    Raster copy(source);
    if (!copy.Resize(size.width(), size.height(), Raster::NearestPixel)) return Raster();
    if (const proc::OperationSpec* op = proc::FindOperation(request.operation)) {
        // The operation works on a copy of its own, so a refusal part way
        // cannot leave a half-made picture.
        Raster changed(copy);
        if (op->run(changed, request.args)) return changed;
    }
    return copy;
}

CTransformPreview::CTransformPreview(const Raster& source, QSize area, QWidget* parent)
    : QWidget(parent), source_(std::make_shared<const Raster>(source)), area_(area)
{
    setFixedSize(area);
    picture_ = Placed(Raster(), area_);
}

CTransformPreview::~CTransformPreview()
{
    if (worker_.joinable()) worker_.join();
}

void CTransformPreview::Refresh(const TransformRequest& request)
{
    request_ = request;
    requested_ = true;
    ++generation_;
    if (!worker_.joinable()) Start();
}

void CTransformPreview::Start()
{
    const uint64_t generation = generation_;
    worker_ = std::thread([source = source_, area = area_, request = request_, hook = hook_, generation,
                           target = this] {
        if (hook) hook();
        auto made = std::make_shared<Made>();
        made->raster = MakeTransformPreview(*source, area, request);
        made->image = Placed(made->raster, area);
        // Queued to the window's thread; dropped when the window is gone.
        QMetaObject::invokeMethod(
            target,
            [target, generation, made] {
                target->picture_ = std::move(made->image);
                target->Arrived(generation, std::move(made->raster));
            },
            Qt::QueuedConnection);
    });
}

void CTransformPreview::Arrived(uint64_t generation, Raster picture)
{
    if (worker_.joinable()) worker_.join();
    shown_ = std::move(picture);
    shownGeneration_ = generation;
    update();
    // The pending refresh, if one was asked for meanwhile, runs now, once.
    if (generation != generation_) Start();
}

void CTransformPreview::Wait()
{
    if (!requested_) return;
    while (shownGeneration_ != generation_) {
        if (!worker_.joinable()) Start();
        worker_.join();
        // The picture's arrival was queued by the worker; take it now.
        QCoreApplication::sendPostedEvents(this);
    }
}

void CTransformPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

} // namespace vex
