#include "editor/views/TestCursorWindow.h"

#include <algorithm>
#include <utility>

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QVBoxLayout>

#include "browser/MultiImageView.h"
#include "editing/EditableImage.h"
#include "editing/ImageDocument.h"
#include "editor/ClipboardFormats.h"
#include "image/FormatTable.h"
#include "image/ImageType.h"

namespace vex {
namespace {

// A step without a delay of its own is shown this long, so it can be seen.
constexpr int kStillStepMs = 100;
constexpr QSize kAreaSize(360, 260);

// Types whose files keep frame delays.
bool IsAnimationType(uint32_t type) { return DelayUnitOf(type) != DelayUnit::None; }

} // namespace

uint32_t FrameDelayMs(const Raster& frame)
{
    const uint32_t type = frame.GetType();
    return IsAnimationType(type) ? FrameDelayToMs(frame.GetFrameDelay(), type) : 0;
}

std::vector<TestCursorFrame> TestCursorFrames(const CEditableImage& image, int current, uint32_t fileType)
{
    std::vector<TestCursorFrame> out;
    if (!image.IsValidIndex(current)) return out;
    const Raster& shown = *image.GetFrame(current);
    const uint32_t w = shown.GetWidth(), h = shown.GetHeight();
    const bool cursor = IsCursorFrame(fileType) || IsCursorFrame(shown.GetType());
    const auto add = [&](const Raster& frame) {
        TestCursorFrame f;
        f.image = ImageOf(frame);
        const uint32_t fw = frame.GetWidth(), fh = frame.GetHeight();
        f.hotspot = cursor ? QPoint(int(std::min<uint32_t>(frame.GetHotspotX(), fw - 1)),
                                    int(std::min<uint32_t>(frame.GetHotspotY(), fh - 1)))
                           : QPoint(int(fw / 2), int(fh / 2));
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
        if (frame.GetWidth() == w && frame.GetHeight() == h) add(frame);
    }
    return out;
}

CCursorTestArea::CCursorTestArea(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    setMinimumSize(kAreaSize);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString CCursorTestArea::PositionText() const
{
    return pointer_ ? QStringLiteral("%1, %2").arg(pointer_->x()).arg(pointer_->y()) : QString();
}

void CCursorTestArea::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF0, 0xF0, 0xF0));
    // A target to aim at: rings round one dark pixel in the middle.
    const QPoint c = rect().center();
    p.setPen(QColor(0xA0, 0xA0, 0xA0));
    for (int r : {24, 12, 4}) p.drawRect(c.x() - r, c.y() - r, 2 * r, 2 * r);
    p.fillRect(c.x(), c.y(), 1, 1, Qt::black);
    if (clicked_) {
        p.setPen(QColor(0x20, 0x80, 0x20));
        p.drawEllipse(*clicked_, 3, 3);
    }
    if (!pointer_) {
        p.setPen(Qt::darkGray);
        p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Move the pointer here"));
        return;
    }
    // The crosshair crosses where the hotspot lands, one pixel wide.
    p.setPen(QColor(0xD0, 0x20, 0x20));
    p.drawLine(0, pointer_->y(), width() - 1, pointer_->y());
    p.drawLine(pointer_->x(), 0, pointer_->x(), height() - 1);
    p.setPen(Qt::black);
    p.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignLeft | Qt::AlignTop, PositionText());
}

void CCursorTestArea::mouseMoveEvent(QMouseEvent* e)
{
    pointer_ = e->position().toPoint();
    update();
}

void CCursorTestArea::mousePressEvent(QMouseEvent* e)
{
    clicked_ = e->position().toPoint();
    pointer_ = clicked_;
    update();
}

void CCursorTestArea::leaveEvent(QEvent*)
{
    pointer_.reset();
    update();
}

CTestCursorWindow::CTestCursorWindow(std::vector<TestCursorFrame> frames, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Test Cursor"));
    auto* layout = new QVBoxLayout(this);
    area_ = new CCursorTestArea(this);
    layout->addWidget(area_, 1);
    info_ = new QLabel(this);
    layout->addWidget(info_);
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, &CTestCursorWindow::Step);
    SetFrames(std::move(frames));
}

void CTestCursorWindow::FollowDocument(const std::shared_ptr<ImageDocument>& document, std::function<int()> currentFrame)
{
    document_ = document;
    currentFrame_ = std::move(currentFrame);
    // The connection ends with the window or with the document.
    if (document) connect(document.get(), &ImageDocument::Changed, this, &CTestCursorWindow::ReadDocument);
}

void CTestCursorWindow::ReadDocument()
{
    const std::shared_ptr<ImageDocument> document = document_.lock();
    if (!document) return;
    const int current = currentFrame_ ? currentFrame_() : 0;
    SetFrames(TestCursorFrames(std::as_const(*document).GetImage(), current, document->GetFileType()));
}

void CTestCursorWindow::SetFrames(std::vector<TestCursorFrame> frames)
{
    timer_.stop();
    frames_ = std::move(frames);
    cursors_.clear();
    current_ = 0;
    // The pixmap keeps one image pixel to one device pixel: the real size.
    for (const TestCursorFrame& f : frames_) cursors_.emplace_back(QPixmap::fromImage(f.image), f.hotspot.x(), f.hotspot.y());
    info_->clear();
    if (frames_.empty()) {
        area_->unsetCursor();
    } else {
        const TestCursorFrame& first = frames_.front();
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
    ShowFrame((current_ + 1) % FrameCount());
}

void CTestCursorWindow::ShowFrame(int index)
{
    current_ = index;
    area_->setCursor(cursors_[static_cast<size_t>(index)]);
    if (frames_.size() > 1) {
        const int delay = frames_[static_cast<size_t>(index)].delayMs;
        timer_.start(delay > 0 ? delay : kStillStepMs);
    }
}

} // namespace vex
