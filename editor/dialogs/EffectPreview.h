#pragma once
// The picture area of the Border, Resize Canvas and Shear dialogs: the frame
// scaled to the area with the fast resample and the dialog's effect applied
// to the scaled copy in the background colour. One scale serves the whole
// picture (frame and effect), chosen so the result fits the area. The
// picture is made on a worker thread, so typing never waits for it.

#include <cstdint>
#include <memory>
#include <optional>

#include <QImage>
#include <QSize>
#include <QWidget>

#include "editor/dialogs/LatestPicture.h"
#include "image/Raster.h"

namespace vex {

struct PreviewEffect {
    enum Kind { Margins, Shear } kind = Margins;
    int32_t top = 0, left = 0, bottom = 0, right = 0; // Margins
    int32_t vertical = 0, horizontal = 0;            // Shear
    uint32_t background = 0x00FFFFFF;                 // 0x00BBGGRR
};

// The size the effect gives a frame of `frame` pixels (0 on overflow).
QSize EffectSize(QSize frame, const PreviewEffect& effect);
// The one scale that fits the effect's result into `area`.
double EffectPreviewScale(QSize frame, const PreviewEffect& effect, QSize area);
// The effect applied to a copy of `frame` scaled by EffectPreviewScale; an invalid
// raster when the frame or the area is empty.
Raster MakePreview(const Raster& frame, const PreviewEffect& effect, QSize area);

class CEffectPreview : public QWidget {
    Q_OBJECT
public:
    CEffectPreview(const Raster& frame, QWidget* parent = nullptr);

    // Asks for a picture of `effect`; with one being made, this one starts
    // when it arrives (the latest request wins).
    void Request(const PreviewEffect& effect);
    // Waits until the latest request is shown (tests, closing).
    void Wait() { worker_.Wait(); }
    // The picture shown now (scaled effect, centred on grey), and the
    // effect it was made for.
    const QImage& Shown() const { return shown_; }
    std::optional<PreviewEffect> ShownEffect() const { return shownEffect_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::shared_ptr<const Raster> frame_;
    PreviewEffect effect_;
    QImage shown_;
    std::optional<PreviewEffect> shownEffect_;
    // Last, so it is joined before the picture it writes to goes.
    LatestPicture worker_;
};

} // namespace vex
