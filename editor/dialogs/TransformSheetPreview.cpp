#include "editor/dialogs/TransformSheetPreview.h"

#include <algorithm>

#include <QPainter>

#include "browser/UiChannel.h"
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
    : QWidget(parent), source_(std::make_shared<const Raster>(source)), area_(area), channel_(new UiChannel(this))
{
    setFixedSize(area);
    picture_ = Placed(Raster(), area_);
}

CTransformPreview::~CTransformPreview()
{
    // The channel, a child, goes after this: a wake-up still queued is dropped with it.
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
    runningGeneration_ = generation_;
    made_ = std::make_shared<Made>();
    worker_ = std::thread([source = source_, area = area_, request = request_, hook = hook_, made = made_,
                           channel = channel_, generation = runningGeneration_, target = this] {
        if (hook) hook();
        made->raster = MakeTransformPreview(*source, area, request);
        made->image = Placed(made->raster, area);
        channel->Post([target, generation] { target->Collect(generation); });
    });
}

void CTransformPreview::Collect(uint64_t generation)
{
    // A wake-up of a picture already taken (by Wait) is stale.
    if (!worker_.joinable() || generation != runningGeneration_) return;
    worker_.join();
    shown_ = std::move(made_->raster);
    picture_ = std::move(made_->image);
    made_.reset();
    shownGeneration_ = generation;
    update();
    // The pending refresh, if one was asked for meanwhile, runs now, once.
    if (generation_ != shownGeneration_) Start();
}

void CTransformPreview::Wait()
{
    while (requested_ && shownGeneration_ != generation_) {
        if (!worker_.joinable()) Start();
        Collect(runningGeneration_);
    }
}

void CTransformPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.drawImage(0, 0, picture_);
}

} // namespace vex
