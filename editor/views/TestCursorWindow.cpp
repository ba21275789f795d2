/*
 * Builds the frames a cursor test plays and plays them on a test area. TestCursorFrames takes
 * either the current frame alone or, for animation types, every frame of its size. Each frame
 * becomes an ARGB image with a hotspot clamped inside it (the centre for non-cursors) and a delay
 * capped at a minute. SetFrames turns each frame into a QCursor. ShowFrame sets it and, with more
 * than one frame, arms a single-shot timer whose timeout calls Step for the next frame, wrapping
 * around. FollowDocument ties the document's Changed to ReadDocument, which rebuilds the frames
 * for the index currentFrame_ returns.
 */
#include "editor/views/TestCursorWindow.h"

#include <algorithm>
#include <utility>

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "browser/MultiImageView.h"
#include "editing/EditableImage.h"
#include "editing/ImageDocument.h"
#include "editor/ClipboardFormats.h"
#include "editor/views/CursorTestArea.h"
#include "image/FormatTable.h"
#include "image/ImageType.h"

namespace vex {
namespace {

// A step without a delay of its own is shown this long, so it can be seen.
constexpr int kStillStepMs = 100;

// Types whose files keep frame delays.
bool IsAnimationType(uint32_t type) { return DelayUnitOf(type) != DelayUnit::None; }

} // namespace

uint32_t FrameDelayMs(const Raster& frame)
{
    const uint32_t type = frame.GetType();
    // Formats without delays give 0, which ShowFrame replaces by kStillStepMs.
    return IsAnimationType(type) ? FrameDelayToMs(frame.GetFrameDelay(), type) : 0;
}

std::vector<TestCursorFrame> TestCursorFrames(const CEditableImage& image, int current, uint32_t fileType)
{
    std::vector<TestCursorFrame> out;
    // An invalid index gives no frames, so the area keeps its default pointer.
    if (!image.IsValidIndex(current)) return out;
    const Raster& shown = *image.GetFrame(current);
    const uint32_t w = shown.GetWidth(), h = shown.GetHeight();
    // Hotspots are used when either the file type or the shown frame's own type is a cursor type.
    const bool cursor = IsCursorFrame(fileType) || IsCursorFrame(shown.GetType());
    const auto add = [&](const Raster& frame) {
        TestCursorFrame f;
        f.image = ImageOf(frame);
        const uint32_t fw = frame.GetWidth(), fh = frame.GetHeight();
        // A hotspot past the edge is clamped to the last pixel: x 40 in a 32-wide frame becomes
        // 31.
        f.hotspot = cursor ? QPoint(int(std::min<uint32_t>(frame.GetHotspotX(), fw - 1)),
                                    int(std::min<uint32_t>(frame.GetHotspotY(), fh - 1)))
                           : QPoint(int(fw / 2), int(fh / 2));
        // Capped at 60 000 ms, so the delay fits in int and a step recurs within a minute.
        f.delayMs = int(std::min<uint32_t>(FrameDelayMs(frame), 60'000));
        out.push_back(std::move(f));
    };
    // An icon's sizes are alternatives, an animation's frames are its steps.
    if (!IsAnimationType(fileType) && !IsAnimationType(shown.GetType())) {
        add(shown);
        return out;
    }
    for (int32_t i = 0; i < image.GetFrameCount(); ++i) {
        const Raster& frame = *image.GetFrame(i);
        // A 32×32 frame plays only the 32×32 frames, in document order, starting from the first of
        // them rather than from `current`.
        if (frame.GetWidth() == w && frame.GetHeight() == h) add(frame);
    }
    return out;
}

CTestCursorWindow::CTestCursorWindow(std::vector<TestCursorFrame> frames, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Test Cursor"));
    auto* layout = new QVBoxLayout(this);
    area_ = new CCursorTestArea(this);
    layout->addWidget(area_, 1);
    info_ = new QLabel(this);
    layout->addWidget(info_);
    // Single-shot because ShowFrame restarts it for each frame with that frame's own delay.
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CTestCursorWindow::Step);
    SetFrames(std::move(frames));
}

void CTestCursorWindow::FollowDocument(const std::shared_ptr<ImageDocument>& document, std::function<int()> currentFrame)
{
    // Held weakly, so the window never keeps the document alive; ReadDocument does nothing once it
    // is gone.
    document_ = document;
    currentFrame_ = std::move(currentFrame);
    // The connection ends with the window or with the document.
    if (document) connect(document.get(), &ImageDocument::Changed, this, &CTestCursorWindow::ReadDocument);
}

void CTestCursorWindow::ReadDocument()
{
    const std::shared_ptr<ImageDocument> document = document_.lock();
    if (!document) return;
    // Without a callback frame 0 is read.
    const int current = currentFrame_ ? currentFrame_() : 0;
    SetFrames(TestCursorFrames(std::as_const(*document).GetImage(), current, document->GetFileType()));
}

void CTestCursorWindow::SetFrames(std::vector<TestCursorFrame> frames)
{
    // A running animation stops; playback restarts at the first new frame.
    timer_.stop();
    frames_ = std::move(frames);
    cursors_.clear();
    current_ = 0;
    // The pixmap keeps one image pixel to one device pixel: the real size.
    for (const TestCursorFrame& f : frames_) cursors_.emplace_back(QPixmap::fromImage(f.image), f.hotspot.x(), f.hotspot.y());
    info_->clear();
    if (frames_.empty()) {
        // With nothing to show, the area goes back to its default pointer.
        area_->unsetCursor();
    } else {
        const TestCursorFrame& first = frames_.front();
        // Describes the first frame, e.g. "32×32, hotspot 5,3, 4 frames"; the count appears only
        // with more than one frame.
        info_->setText(QStringLiteral("%1\u00d7%2, hotspot %3,%4%5")
                           .arg(first.image.width())
                           .arg(first.image.height())
                           .arg(first.hotspot.x())
                           .arg(first.hotspot.y())
                           .arg(frames_.size() > 1 ? QStringLiteral(", %1 frames").arg(frames_.size()) : QString()));
        ShowFrame(0);
    }
}

QCursor CTestCursorWindow::CurrentCursor() const
{
    return cursors_.empty() ? QCursor() : cursors_[static_cast<size_t>(current_)];
}

void CTestCursorWindow::Step()
{
    if (frames_.empty()) return;
    // With 3 frames, index 2 wraps to 0.
    ShowFrame((current_ + 1) % FrameCount());
}

void CTestCursorWindow::ShowFrame(int index)
{
    current_ = index;
    area_->setCursor(cursors_[static_cast<size_t>(index)]);
    // A single frame leaves the timer stopped, so IsAnimating is false.
    if (frames_.size() > 1) {
        const int delay = frames_[static_cast<size_t>(index)].delayMs;
        // A delay of 0 shows the frame for 100 ms.
        timer_.start(delay > 0 ? delay : kStillStepMs);
    }
}

} // namespace vex
