#pragma once
// The preview beside the colour transform sheet: a copy of the source frame
// reduced with the nearest pixel to fit the preview area, with the active
// page's operation applied to the copy. The picture is made on a worker
// thread: a refresh asked for while one runs is kept as the one pending
// refresh and starts when the running one has arrived, so the window never
// waits on the preview and the preview never waits on itself.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QImage>
#include <QSize>
#include <QWidget>

#include "editor/dialogs/LatestPicture.h"
#include "image/Raster.h"
#include "processing/OperationTable.h"

namespace vex {

// An operation of the operation table with its arguments.
struct TransformRequest {
    std::string operation;
    std::vector<proc::ParamValue> args;
};

// The size a w x h frame takes in `area` with its proportions kept: the
// largest that fits, at least 1 x 1; empty for an empty frame or area.
QSize TransformPreviewSize(QSize frame, QSize area);
// The source reduced (or enlarged) with the nearest pixel to
// TransformPreviewSize, then the request's operation applied to it. An
// operation that refuses its values leaves the reduced copy as it is. An
// invalid raster when nothing can be shown.
Raster MakeTransformPreview(const Raster& source, QSize area, const TransformRequest& request);

class CTransformPreview : public QWidget {
    Q_OBJECT
public:
    // The area is fixed so the preview's scale does not follow the layout.
    CTransformPreview(const Raster& source, QSize area, QWidget* parent = nullptr);

    // Asks for a picture of `request`. Returns at once: with a refresh
    // running, this one becomes the pending refresh (replacing an older
    // pending one) and starts when the running one arrives.
    void Refresh(const TransformRequest& request);
    // Waits until the latest refresh is shown (tests and closing).
    void Wait() { worker_.Wait(); }
    // The picture last shown, as made (not yet placed in the area).
    const Raster& Shown() const { return shown_; }
    QSize Area() const { return area_; }
    // Called on the worker thread before each picture is made; tests use it
    // to hold a refresh while they ask for more.
    void SetWorkerHook(std::function<void()> hook) { worker_.SetWorkerHook(std::move(hook)); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::shared_ptr<const Raster> source_;
    QSize area_;
    Raster shown_;
    QImage picture_;
    // Last, so it is joined before the pictures it writes to go.
    LatestPicture worker_;
};

} // namespace vex
