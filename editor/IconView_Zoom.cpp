// Zoom steps, their storage, the zoom a new image opens at, zooming about
// the pointer and the scroll extent the zoom gives.

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include <QScrollBar>
#include <QWheelEvent>

#include "editor/IconView.h"
#include "editor/RulerTarget.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// Geometric steps, each about 1.3 to 1.5 times the one before: a 16-pixel
// icon reaches a working size in a few presses either way.
constexpr float kZoomSteps[] = {0.125f, 1.0f / 6, 0.25f, 1.0f / 3, 0.5f, 2.0f / 3, 1.0f, 1.5f, 2.0f,
                                3.0f,   4.0f,     6.0f,  8.0f,     12.0f, 16.0f,   24.0f,    32.0f};
constexpr float kSmallestStep = kZoomSteps[0];
constexpr float kMaxZoom = kZoomSteps[std::size(kZoomSteps) - 1];
// Below the steps the zoom goes down to what fits the picture, never below this.
constexpr float kLeastZoom = 0.01f;
// A stored percentage is whole: 33 stands for a third, so steps are compared
// with this much give.
constexpr float kStepTolerance = 1.02f;

// The zoom a kept session stored, when the display style saves the view and
// it is in range.
bool StoredZoom(float& zoom)
{
    if (!(GetDisplayStyle() & kStyleSaveView)) return false;
    uint32_t value = 0;
    if (!GetSettingInt(kSectionDisplay, "Zoom", value)) return false;
    const float stored = float(value) * 0.01f;
    if (stored < kLeastZoom || stored > kMaxZoom) return false;
    zoom = stored;
    return true;
}

} // namespace

float FitZoom(QSize picture, QSize room)
{
    if (picture.isEmpty() || room.isEmpty()) return 1.0f;
    const int64_t w = picture.width(), h = picture.height();
    if (w <= room.width() && h <= room.height()) {
        // Whole zooms keep every picture pixel the same size on the screen.
        const int64_t whole = std::min(room.width() / w, room.height() / h);
        return float(std::clamp<int64_t>(whole, 1, int64_t(kMaxZoom)));
    }
    const double fit = std::min(double(room.width()) / double(w), double(room.height()) / double(h));
    return std::max(float(fit), kLeastZoom);
}

float FitZoom(QSize picture, QSize room, int roomAtOne)
{
    const float fit = FitZoom(picture, room);
    if (fit < 1.0f || roomAtOne <= 0 || picture.isEmpty() || room.isEmpty()) return fit;
    // At 1 the rulers come back: the picture must fit what they leave, or it
    // stays just below 1 (one pixel less than its size), where they stand aside.
    const float withRulers = FitZoom(picture, room - QSize(roomAtOne, roomAtOne));
    if (withRulers >= 1.0f && room.width() > roomAtOne && room.height() > roomAtOne) return withRulers;
    const int64_t side = std::max(picture.width(), picture.height());
    return std::max(float(double(side - 1) / double(side)), kLeastZoom);
}

bool CanZoomIn(float zoom) { return zoom * kStepTolerance < kMaxZoom; }
bool CanZoomOut(float zoom, float least) { return zoom > std::min(least, kSmallestStep) * kStepTolerance; }
bool CanZoomOut(float zoom) { return CanZoomOut(zoom, kSmallestStep); }

// The next step above or below; a zoom between steps (a fitted or a stored
// one) goes to the neighbouring step, not past it.
float ZoomInStep(float zoom)
{
    for (float step : kZoomSteps)
        if (step > zoom * kStepTolerance) return step;
    return zoom;
}

float ZoomOutStep(float zoom, float least)
{
    for (auto it = std::rbegin(kZoomSteps); it != std::rend(kZoomSteps); ++it)
        if (*it * kStepTolerance < zoom) return *it;
    // Below the smallest step: what fits the picture, when that is smaller.
    least = std::max(least, kLeastZoom);
    if (least * kStepTolerance < zoom) return least;
    return zoom;
}

float ZoomOutStep(float zoom) { return ZoomOutStep(zoom, kSmallestStep); }

bool IsZoomKept()
{
    uint32_t kept = 0;
    GetSettingInt(kSectionDisplay, "KeepZoom", kept);
    return kept != 0;
}

void SetZoomKept(bool keep) { SetSettingInt(kSectionDisplay, "KeepZoom", keep ? 1u : 0u); }

float CIconView::SmallestZoom() const
{
    int32_t w = 0, h = 0;
    GetCanvasSize(w, h);
    return std::min(kSmallestStep, FitZoom(QSize(w, h), size(), RoomAtZoomOne()));
}

bool CIconView::CanZoomOutFurther() const { return HasFrames() && CanZoomOut(zoom_, SmallestZoom()); }

void CIconView::ZoomIn()
{
    if (!HasFrames() || !CanZoomIn(zoom_)) return;
    autoFit_ = false;
    zoom_ = ZoomInStep(zoom_);
    AfterZoomChange();
}

void CIconView::ZoomOut()
{
    if (!CanZoomOutFurther()) return;
    autoFit_ = false;
    zoom_ = ZoomOutStep(zoom_, SmallestZoom());
    AfterZoomChange();
}

void CIconView::ZoomReset()
{
    if (!HasFrames()) return;
    // Chosen even at 1: the zoom stays when the window changes size.
    autoFit_ = false;
    if (zoom_ == 1.0f) return;
    zoom_ = 1.0f;
    AfterZoomChange();
}

void CIconView::FitToWindow()
{
    autoFit_ = true;
    fittedFor_ = QSize(-1, -1);
    UpdateScrollSizes();
}

void CIconView::SetKeepZoom(bool keep)
{
    SetZoomKept(keep);
    if (!keep || !HasFrames()) return;
    // The zoom shown is the one kept, even a fitted one.
    autoFit_ = false;
    StoreZoom();
}

void CIconView::ZoomAbout(QPoint viewportPoint, float zoom)
{
    if (!HasFrames() || zoom == zoom_ || zoom < SmallestZoom() || zoom > kMaxZoom) return;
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
    const float zoom = delta > 0 ? ZoomInStep(zoom_) : ZoomOutStep(zoom_, SmallestZoom());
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
    // Only a kept zoom means anything to the next session.
    if (!(GetDisplayStyle() & kStyleSaveView) || !IsZoomKept()) return;
    if (zoom_ < kLeastZoom || zoom_ > kMaxZoom) return;
    SetSettingInt(kSectionDisplay, "Zoom", uint32_t(std::lround(zoom_ * 100.0f)));
}

void CIconView::LoadStoredZoom()
{
    float zoom = zoom_;
    if (IsZoomKept() && StoredZoom(zoom)) zoom_ = zoom;
}

void CIconView::ChooseInitialZoom()
{
    // New frames may sit where the old ones were: nothing reduced is kept.
    reduced_.Reset();
    // A kept zoom carries over: the one this editor showed, else the one an
    // earlier session stored.
    if (IsZoomKept()) {
        float zoom = zoom_;
        if (shownPicture_ || StoredZoom(zoom)) {
            zoom_ = zoom;
            autoFit_ = false;
            shownPicture_ = true;
            return;
        }
    }
    shownPicture_ = true;
    zoom_ = 1.0f;
    FitToWindow();
}

int CIconView::RoomAtZoomOne() const { return rulers_ ? rulers_->RoomAtZoomOne() : 0; }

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
    // Only a new image, another picture of it or a new editor size refits:
    // an edit that grows the canvas keeps the zoom the user is drawing at.
    // The whole editor is the room: a canvas that fits needs no scroll bars.
    if (autoFit_ && isVisible() && HasFrames() && size() != fittedFor_) {
        fittedFor_ = size();
        const float fit = FitZoom(QSize(w, h), size(), RoomAtZoomOne());
        if (fit != zoom_) {
            zoom_ = fit;
            RebuildEraserCursor();
            StoreZoom();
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
