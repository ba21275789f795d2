/*
 * Shows an image's frames as rows of a CImageListBox, each a thumbnail beside a three-line
 * caption: position and delay, size (or a cursor's summary), and bits per pixel. ShowFrames
 * rebuilds every row on the UI thread, while UpdateFrame remakes one frame's thumbnail on a worker
 * thread from a private copy and hands it back through channel_ to OnThumbnail. A generation
 * counter shared by both threads marks old results stale. WaitForWorker raises it, sets the copy's
 * escape flag and joins, and every rebuild, every new update and the destructor call it first, so
 * at most one worker runs at a time.
 */
#include "browser/MultiImageView.h"

#include <QIcon>
#include <QPixmap>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "browser/ZeltoUpdateListEvent.h"
#include "browser/TileFactory.h"
#include "editing/EditableImage.h"
#include "image/FormatTable.h"
#include "image/ImageType.h"
#include "image/ShownDepth.h"

namespace vex {

// Gives the unit appended to the raw delay, or an empty string for a type with no delay unit; a
// GIF with delay 10 reads "10 × 1/100 s".
QString DelayUnitText(uint32_t type)
{
    // A GIF counts hundredths of a second, an animated cursor jiffies.
    switch (DelayUnitOf(type)) {
    case DelayUnit::Hundredths: return QStringLiteral(" \u00d7 1/100 s");
    case DelayUnit::Sixtieths: return QStringLiteral(" \u00d7 1/60 s");
    case DelayUnit::Milliseconds: return QStringLiteral(" ms");
    case DelayUnit::None: break;
    }
    return {};
}

bool IsCursorFrame(uint32_t type) { return HasHotspots(type); }

uint32_t CursorDelayMs(const Raster& frame)
{
    // A still cursor has no delay, so it reports 0; other types convert their stored delay from
    // their own unit into milliseconds.
    if (frame.GetType() == TypeCur) return 0;
    return FrameDelayToMs(frame.GetFrameDelay(), frame.GetType());
}

QString CursorSummary(const Raster& frame)
{
    // A 32×32 frame with hotspot 5,7 reads "32×32 · 5,7"; an animated one adds " · <delay> ms".
    QString text = QStringLiteral("%1\u00d7%2 \u00b7 %3,%4")
                       .arg(frame.GetWidth())
                       .arg(frame.GetHeight())
                       .arg(frame.GetHotspotX())
                       .arg(frame.GetHotspotY());
    // A still cursor has no delay to speak of.
    if (frame.GetType() != TypeCur) text += QStringLiteral(" \u00b7 %1 ms").arg(CursorDelayMs(frame));
    return text;
}

QString FrameCaption(const Raster& frame, int index, int count)
{
    // A cursor's third line gives what its frames differ in: size, hotspot
    // and delay in milliseconds.
    const QString size = IsCursorFrame(frame.GetType())
                             ? CursorSummary(frame)
                             : QString::asprintf("%dx%d", static_cast<int>(frame.GetWidth()),
                                                 static_cast<int>(frame.GetHeight()));
    // For the first of three 16×16 GIF frames with delay 10 this gives "Frame 1 of 3\nDelay - 10 ×
    // 1/100 s\n16x16\nBpp - <bpp>". The second line shows the stored delay; only the cursor
    // summary gives milliseconds.
    return QString::asprintf("Frame %d of %d\nDelay - %d", index + 1, count, static_cast<int>(frame.GetFrameDelay())) +
           DelayUnitText(frame.GetType()) + QLatin1Char('\n') + size +
           QString::asprintf("\nBpp - %d", static_cast<int>(ShownBpp(frame)));
}

CMultiImageView::CMultiImageView(QWidget* parent) : QWidget(parent), channel_(new UiChannel(this)) {}

CMultiImageView::~CMultiImageView()
{
    WaitForWorker();
}

void CMultiImageView::WaitForWorker()
{
    // Cancel through the generation and the copy's escape flag, then join:
    // the worker posts its result and never waits for this thread.
    generation_.fetch_add(1);
    // The worker checks this flag before posting, so a cancelled thumbnail is never delivered.
    if (workerCopy_) workerCopy_->SetEscape(1);
    if (worker_.joinable()) worker_.join();
    workerCopy_.reset();
}

void CMultiImageView::SetFrames(const CEditableImage& image)
{
    std::vector<const Raster*> frames;
    frames.reserve(static_cast<size_t>(image.GetFrameCount()));
    for (int32_t i = 0; i < image.GetFrameCount(); ++i) frames.push_back(image.GetFrame(i));
    ShowFrames(frames);
}

void CMultiImageView::SetFrames(const std::vector<Raster>& frames)
{
    std::vector<const Raster*> list;
    list.reserve(frames.size());
    for (const Raster& frame : frames) list.push_back(&frame);
    ShowFrames(list);
}

void CMultiImageView::ShowFrames(const std::vector<const Raster*>& frames)
{
    WaitForWorker();
    const int n = static_cast<int>(frames.size());
    // A changed frame count makes a new list box; an equal count keeps the box and overwrites its
    // rows in place.
    if (list_ && list_->count() != n) {
        delete list_;
        list_ = nullptr;
    }
    // Refilled in order by SetItem, whose appends land at index i because the vector starts empty.
    thumbnails_.clear();
    frameCount_ = n;
    // With no frames, a list box that had rows is gone and nothing is shown.
    if (n == 0) return;
    if (!list_) {
        list_ = new CImageListBox(this);
        list_->setGeometry(rect());
        list_->show();
        ++listBoxesCreated_;
        connect(list_, &QListWidget::currentRowChanged, this, [this](int row) {
            // Row -1, for a box with no current row, is not reported.
            if (row >= 0) emit frameClicked(row);
        });
        connect(list_, &QListWidget::itemDoubleClicked, this,
                [this](QListWidgetItem* item) { emit frameDoubleClicked(list_->row(item)); });
    }
    for (int i = 0; i < n; ++i) {
        const Raster& frame = *frames[static_cast<size_t>(i)];
        SetItem(i, IconImageOf(frame, kThumbnailSide), FrameCaption(frame, i, n));
    }
}

void CMultiImageView::SetItem(int index, const QImage& thumbnail, const QString& caption)
{
    if (!list_) return;
    // An index at or past the end appends, so rows must arrive in order.
    if (index < static_cast<int>(thumbnails_.size())) thumbnails_[static_cast<size_t>(index)] = thumbnail;
    else thumbnails_.push_back(thumbnail);
    const QIcon icon(QPixmap::fromImage(thumbnail));
    if (index < list_->count()) {
        list_->item(index)->setIcon(icon);
        list_->item(index)->setText(caption);
    } else {
        list_->addItem(new QListWidgetItem(icon, caption));
    }
}

void CMultiImageView::UpdateFrame(int index, const Raster& frame)
{
    if (!list_ || index < 0) return;
    WaitForWorker();
    const uint64_t g = generation_.load();
    // The worker reads its own copy, so the caller's frame may change or go while the thumbnail is
    // made.
    workerCopy_ = std::make_shared<Raster>(frame);
    workerCopy_->SetEscape(0);
    // Keeps the caption sensible for an index past the known count: index 4 with three frames
    // reads "Frame 5 of 5".
    const int count = std::max(frameCount_, index + 1);
    std::shared_ptr<Raster> copy = workerCopy_;
    // The caption describes the frame itself, not the thumbnail made of it.
    const QString caption = FrameCaption(frame, index, count);
    // Cleared when the worker ends, whether or not it posted a result.
    busy_.store(true);
    worker_ = std::thread([this, g, index, caption, copy] {
        QImage thumbnail = IconImageOf(*copy, kThumbnailSide);
        if (!thumbnail.isNull() && !copy->GetEscape() && generation_.load() == g) {
            channel_->Post([this, g, index, thumbnail, caption] { OnThumbnail(g, index, thumbnail, caption); });
        }
        busy_.store(false);
    });
}

void CMultiImageView::OnThumbnail(uint64_t generation, int index, QImage thumbnail, QString caption)
{
    // Checked again on the UI thread: a rebuild or new update after the post makes this result
    // stale.
    if (generation != generation_.load()) return;
    if (index >= frameCount_) frameCount_ = index + 1;
    SetItem(index, thumbnail, caption);
    update();
    emit thumbnailUpdated(index);
}

void CMultiImageView::ShowCurrentFrame(int index)
{
    // An already current row is left alone, so the view does not scroll.
    if (!list_ || index < 0 || index >= list_->count() || list_->currentRow() == index) return;
    // Following the editor is not a click: it must not pause playback.
    const QSignalBlocker quiet(list_);
    list_->setCurrentRow(index);
    list_->scrollToItem(list_->item(index));
}

int CMultiImageView::CurrentRow() const { return list_ ? list_->currentRow() : -1; }

QString CMultiImageView::Caption(int index) const
{
    if (!list_ || index < 0 || index >= list_->count()) return {};
    return list_->item(index)->text();
}

QImage CMultiImageView::Thumbnail(int index) const
{
    if (index < 0 || index >= static_cast<int>(thumbnails_.size())) return {};
    return thumbnails_[static_cast<size_t>(index)];
}

bool CMultiImageView::event(QEvent* e)
{
    if (e->type() == ZeltoUpdateListEvent::Type()) {
        const auto* update = static_cast<ZeltoUpdateListEvent*>(e);
        if (update->frame) UpdateFrame(update->index, *update->frame);
        // The event is consumed even when it carries no frame.
        return true;
    }
    return QWidget::event(e);
}

void CMultiImageView::resizeEvent(QResizeEvent* e)
{
    if (list_) list_->setGeometry(QRect(QPoint(0, 0), e->size()));
    QWidget::resizeEvent(e);
}

} // namespace vex
