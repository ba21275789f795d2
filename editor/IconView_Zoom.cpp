// Zoom steps, their storage, the zoom a new image opens at, zooming about
// the pointer and the scroll extent the zoom gives.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include <QScrollBar>
#include <QWheelEvent>

#include "editor/IconView.h"
#include "platform/Settings.h"

namespace vex {
namespace {

constexpr float kLargestFitZoom = 10.0f;

// Geometric steps, each about 1.3 to 1.5 times the one before: a 16-pixel
// icon reaches a working size in a few presses either way.
constexpr float kZoomSteps[] = {0.125f, 1.0f / 6, 0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 1.0f, 1.5f, 2.0f,
                                3.0f,   4.0f,     6.0f,  8.0f,     12.0f, 16.0f,   24.0f,    32.0f};
constexpr float kMinZoom = kZoomSteps[0];
constexpr float kMaxZoom = kZoomSteps[std::size(kZoomSteps) - 1];
// A stored percentage is whole: 33 stands for a third, so steps are compared
// with this much give.
constexpr float kStepTolerance = 1.02f;

// The stored zoom, when the display style keeps it and it is in range.
bool StoredZoom(float& zoom)
{
    if (!(GetDisplayStyle() & kStyleSaveView)) return false;
    uint32_t value = 0;
    if (!GetSettingInt(kSectionDisplay, "Zoom", value)) return false;
    const float stored = float(value) * 0.01f;
    if (stored < kMinZoom / kStepTolerance || stored > kMaxZoom) return false;
    zoom = std::max(stored, kMinZoom);
    return true;
}

// The largest whole step from 1 to 10 at which `canvas` fits `room`; 1 when
// even that does not fit.
float FittingZoom(QSize canvas, QSize room)
{
    if (canvas.isEmpty() || room.isEmpty()) return 1.0f;
    for (float zoom = kLargestFitZoom; zoom > 1.0f; zoom -= 1.0f) {
        if (std::trunc(double(canvas.width()) * zoom) <= room.width() &&
            std::trunc(double(canvas.height()) * zoom) <= room.height())
            return zoom;
    }
    return 1.0f;
}

} // namespace

bool CanZoomIn(float zoom) { return zoom * kStepTolerance < kMaxZoom; }
bool CanZoomOut(float zoom) { return zoom > kMinZoom * kStepTolerance; }

// The next step above or below; a zoom between steps (a fitted or a stored
// one) goes to the neighbouring step, not past it.
float ZoomInStep(float zoom)
{
    for (float step : kZoomSteps)
        if (step > zoom * kStepTolerance) return step;
    return zoom;
}

float ZoomOutStep(float zoom)
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it * kStepTolerance < zoom) return *it;
    return zoom;
}

void CIconView::ZoomIn()
{
    if (!HasFrames() || !CanZoomIn(zoom_)) return;
    autoFit_ = false;
    zoom_ = ZoomInStep(zoom_);
    AfterZoomChange();
}

void CIconView::ZoomOut()
{
    if (!HasFrames() || !CanZoomOut(zoom_)) return;
    autoFit_ = false;
    zoom_ = ZoomOutStep(zoom_);
    AfterZoomChange();
}

void CIconView::ZoomReset()
{
    if (!HasFrames() || zoom_ == 1.0f) return;
    autoFit_ = false;
    zoom_ = 1.0f;
    AfterZoomChange();
}

void CIconView::ZoomAbout(QPoint viewportPoint, float zoom)
{
    if (!HasFrames() || zoom == zoom_ || zoom < kMinZoom || zoom > kMaxZoom) return;
    autoFit_ = false;
    // The pointer keeps its place in the editor while the viewport may move
    // (a centred canvas that grows past the editor loses its margins).
    const QPoint inEditor = viewportPoint + viewport()->pos();
    const QPoint scroll = ScrollPosition();
    const double imageX = double(viewportPoint.x() + scroll.x()) / zoom_;
    const double imageY = double(viewportPoint.y() + scroll.y()) / zoom_;
    zoom_ = zoom;
    AfterZoomChange();
    const QPoint now = inEditor - viewport()->pos();
    horizontalScrollBar()->setValue(int(std::lround(imageX * zoom_ - now.x())));
    verticalScrollBar()->setValue(int(std::lround(imageY * zoom_ - now.y())));
}

void CIconView::wheelEvent(QWheelEvent* event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    event->accept();
    const int delta = event->angleDelta().y();
    if (delta == 0) return;
    const float zoom = delta > 0 ? ZoomInStep(zoom_) : ZoomOutStep(zoom_);
    ZoomAbout(event->position().toPoint(), zoom);
}

void CIconView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    // An image loaded while the editor was hidden is fitted now.
    if (autoFit_) UpdateScrollSizes();
}

void CIconView::AfterZoomChange()
{
    StoreZoom();
    RebuildEraserCursor();
    UpdateScrollSizes();
    viewport()->update();
}

void CIconView::StoreZoom() const
{
    if (!(GetDisplayStyle() & kStyleSaveView)) return;
    if (zoom_ < kMinZoom || zoom_ > kMaxZoom) return;
    SetSettingInt(kSectionDisplay, "Zoom", uint32_t(std::lround(zoom_ * 100.0f)));
}

void CIconView::LoadStoredZoom()
{
    float zoom = zoom_;
    if (StoredZoom(zoom)) zoom_ = zoom;
}

void CIconView::ChooseInitialZoom()
{
    zoom_ = 1.0f;
    autoFit_ = false;
    float stored = 1.0f;
    if (StoredZoom(stored)) {
        zoom_ = stored;
        return;
    }
    // UpdateScrollSizes fits it whenever the editor shows or changes size.
    autoFit_ = true;
    fittedFor_ = QSize();
}

void CIconView::GetCanvasSize(int32_t& width, int32_t& height) const
{
    const CFrameImage* frame = std::as_const(image_).GetFrame(currentFrame_);
    if (image_.GetFrameCount() < 2 || !frame || IsAnimated()) {
        document_->GetCanvasSize(width, height);
        return;
    }
    frame->GetExtent(width, height);
    if (image_.HasSelectionRect()) {
        const RasterRect sel = image_.GetSelectionRect(true);
        width = std::max(width, sel.right);
        height = std::max(height, sel.bottom);
    }
}

void CIconView::UpdateScrollSizes()
{
    int32_t w = 0, h = 0;
    GetCanvasSize(w, h);
    // Only a new image or a new editor size refits: an edit that grows the
    // canvas keeps the zoom the user is drawing at.
    if (autoFit_ && isVisible() && HasFrames() && size() != fittedFor_) {
        fittedFor_ = size();
        // The whole editor is the room: a canvas that fits needs no scroll bars.
        const float fit = FittingZoom(QSize(w, h), size());
        if (fit != zoom_) {
            zoom_ = fit;
            RebuildEraserCursor();
        }
    }
    const QSize extent(int(std::trunc(float(w) * zoom_)), int(std::trunc(float(h) * zoom_)));
    CentreViewport(extent);
    if (extent != scrollExtent_ || extent.isEmpty()) {
        scrollExtent_ = extent;
        const QSize page = viewport()->size();
        horizontalScrollBar()->setRange(0, std::max(0, extent.width() - page.width()));
        verticalScrollBar()->setRange(0, std::max(0, extent.height() - page.height()));
        horizontalScrollBar()->setPageStep(std::max(1, page.width()));
        verticalScrollBar()->setPageStep(std::max(1, page.height()));
        horizontalScrollBar()->setSingleStep(std::max(1, page.width() / 10));
        verticalScrollBar()->setSingleStep(std::max(1, page.height() / 10));
        NotifyRulers(3, QPoint(0, 0), true);
    }
    viewport()->update();
}

} // namespace vex
