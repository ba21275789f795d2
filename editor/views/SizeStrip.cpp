/*
 * Reads each frame of the document into an ARGB image once per change and paints it as a row of
 * three copies (light, dark, checkerboard) under a size caption. SetDocument links the document's
 * Changed signal to Rebuild. Rebuild rereads one frame or all of them, then Layout derives rows_
 * and extent_, which also set the widget's size. Painting draws only rows that meet the repaint
 * area, and a click maps back through rows_ to FrameChosen. A frame over 512 pixels a side keeps
 * only its size and gets a "too large" caption.
 */
#include "editor/views/SizeStrip.h"

#include <algorithm>

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "editing/ImageDocument.h"
#include "editor/ClipboardFormats.h"

namespace vex {
namespace {

// kMargin pads the strip's edges, kGap separates a row's three cells and, doubled, the rows.
constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kCaptionHeight = 14;
// The side of one checkerboard square, in pixels.
constexpr int kChecker = 4;
// Icons and cursors are at most 256 pixels a side; a photograph three times
// at 1:1 would only cost memory and time.
constexpr int kLargestShown = 512;
const QColor kLight(0xF4, 0xF4, 0xF4);
const QColor kDark(0x2B, 0x2B, 0x2B);
// The two checkerboard shades; a square is kCheckB when its column index plus its row index is
// odd.
const QColor kCheckA(0xFF, 0xFF, 0xFF);
const QColor kCheckB(0xCC, 0xCC, 0xCC);

// Any background other than Light and Dark, Checkerboard included, gets the checkerboard.
void FillBackground(QPainter& p, const QRect& r, CSizeStrip::Background background)
{
    switch (background) {
    case CSizeStrip::Light: p.fillRect(r, kLight); break;
    case CSizeStrip::Dark: p.fillRect(r, kDark); break;
    default:
        for (int y = 0; y < r.height(); y += kChecker)
            for (int x = 0; x < r.width(); x += kChecker) {
                // Squares are counted from r's corner, so the square at r's top-left is always
                // kCheckA, wherever r lies.
                const bool odd = ((x / kChecker) + (y / kChecker)) % 2 != 0;
                // The last column and row are clipped to r: a width of 10 gives squares 4, 4 and 2
                // wide.
                p.fillRect(QRect(r.left() + x, r.top() + y, std::min(kChecker, r.width() - x),
                                 std::min(kChecker, r.height() - y)),
                           odd ? kCheckB : kCheckA);
            }
        break;
    }
}

} // namespace

CSizeStrip::CSizeStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sizeStrip"));
    setToolTip(QStringLiteral("Every size at 1:1 on light, dark and checkerboard; click one to edit it"));
}

CSizeStrip::~CSizeStrip() { disconnect(changed_); }

void CSizeStrip::SetDocument(std::shared_ptr<ImageDocument> document)
{
    // The old connection goes first, so a strip moved to another document follows only the new
    // one.
    disconnect(changed_);
    document_ = std::move(document);
    // Rebuild receives Changed's argument as the frame to read again.
    if (document_) changed_ = connect(document_.get(), &ImageDocument::Changed, this, &CSizeStrip::Rebuild);
    // -1 rereads every frame; with no document the strip empties.
    Rebuild(-1);
}

void CSizeStrip::SetCurrentFrame(int frame)
{
    // An unchanged frame skips the repaint.
    if (frame == current_) return;
    current_ = frame;
    update();
}

void CSizeStrip::Rebuild(int changed)
{
    // Without a document the count is 0, which empties every vector below.
    const int count = document_ ? int(document_->FrameCount()) : 0;
    // An edit of one frame reads that frame alone.
    const bool one = changed >= 0 && changed < count && count == int(frames_.size());
    if (!one) {
        // A full reread resets every slot, so an unreadable frame stays a null image.
        frames_.assign(size_t(count), QImage());
        sizes_.assign(size_t(count), QSize());
    }
    for (int i = one ? changed : 0; i < (one ? changed + 1 : count); ++i) {
        const CFrameImage* frame = std::as_const(*document_).GetImage().GetFrame(i);
        const QSize size = frame && frame->IsValid() ? QSize(int(frame->GetWidth()), int(frame->GetHeight())) : QSize();
        sizes_[size_t(i)] = size;
        // A 256×256 frame is shown; a 600×400 one keeps its size in sizes_ but no picture.
        const bool shown = size.isValid() && size.width() <= kLargestShown && size.height() <= kLargestShown;
        frames_[size_t(i)] = shown ? ImageOf(*frame) : QImage();
    }
    // Without an image the strip's pane would stand empty beside an empty
    // editor: it shows only while there are frames.
    if (QWidget* viewport = parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(viewport->parentWidget())) area->setVisible(count > 0);
    // Layout runs even after a single frame changed, since that frame's size may differ.
    Layout();
}

void CSizeStrip::Layout()
{
    // Rows follow frames_ in order, so rows_[i] belongs to frame i.
    rows_.clear();
    int y = kMargin, width = 0;
    for (const QImage& image : frames_) {
        // Three cells and two gaps: a 32-pixel frame gives 3*32 + 2*4 = 104; a null image gives a
        // row 8 wide with only its caption's height.
        const int rowWidth = kBackgroundCount * image.width() + (kBackgroundCount - 1) * kGap;
        const int rowHeight = kCaptionHeight + image.height();
        rows_.push_back(QRect(kMargin, y, rowWidth, rowHeight));
        width = std::max(width, rowWidth);
        y += rowHeight + 2 * kGap;
    }
    // Room for the captions of the smallest sizes.
    constexpr int kCaptionWidth = 70;
    // One 32×32 frame: max(104, 70) + 12 = 116 wide, and 6 + 46 + 8 + 6 = 66 high.
    extent_ = QSize(std::max(width, kCaptionWidth) + 2 * kMargin, y + kMargin);
    // The minimum size matches the extent, so the enclosing scroll area scrolls over the whole
    // strip.
    setMinimumSize(extent_);
    resize(extent_);
    updateGeometry();
    update();
}

QSize CSizeStrip::sizeHint() const { return extent_; }

QRect CSizeStrip::RowRect(int frame) const
{
    return frame >= 0 && frame < int(rows_.size()) ? rows_[size_t(frame)] : QRect();
}

QImage CSizeStrip::Cell(int frame, Background background) const
{
    // Out-of-range frames and frames with no picture give a null image.
    if (frame < 0 || frame >= int(frames_.size()) || frames_[size_t(frame)].isNull()) return QImage();
    const QImage& image = frames_[size_t(frame)];
    QImage cell(image.size(), QImage::Format_ARGB32);
    QPainter p(&cell);
    // The background is filled first, so the frame's alpha blends over it.
    FillBackground(p, cell.rect(), background);
    p.drawImage(0, 0, image);
    return cell;
}

void CSizeStrip::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().window());
    QFont small = font();
    // Captions use 80% of the widget's font size, never below 6 points.
    small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.8));
    p.setFont(small);
    for (int i = 0; i < int(frames_.size()); ++i) {
        const QImage& image = frames_[size_t(i)];
        const QRect row = rows_[size_t(i)];
        // The row is widened by the outline and by room for a caption to its right before the
        // test.
        if (!row.adjusted(-4, -4, 40, 4).intersects(event->rect())) continue;
        if (i == current_) {
            p.setPen(QPen(palette().highlight().color(), 2));
            // The outline lies just outside the row: 3 pixels left and right, 2 above, 3 below.
            p.drawRect(row.adjusted(-3, -2, 3, 3));
        }
        p.setPen(palette().windowText().color());
        // The caption box is at least 200 wide, so a narrow row's "too large" text still fits.
        p.drawText(QRect(row.left(), row.top(), std::max(row.width(), 200), kCaptionHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   image.isNull() ? QStringLiteral("%1 \u00d7 %2 (too large)").arg(sizes_[size_t(i)].width()).arg(sizes_[size_t(i)].height())
                                  : QStringLiteral("%1 \u00d7 %2").arg(image.width()).arg(image.height()));
        if (image.isNull()) continue;
        for (int b = 0; b < kBackgroundCount; ++b) {
            // Cell b lies b*(width+kGap) right of the row's left edge, below the caption.
            const QPoint at(row.left() + b * (image.width() + kGap), row.top() + kCaptionHeight);
            const QImage cell = Cell(i, Background(b));
            p.drawImage(at, cell);
            // A hairline around each picture: the light one would melt into the pane.
            p.setPen(QPen(palette().mid().color(), 1));
            p.drawRect(QRect(at, cell.size()).adjusted(-1, -1, 0, 0));
        }
    }
}

void CSizeStrip::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < int(rows_.size()); ++i) {
        // Widened by kGap, a click in the gap beside a row still picks it; where two widened rows
        // meet, the earlier one wins.
        if (rows_[size_t(i)].adjusted(-kGap, -kGap, kGap, kGap).contains(event->position().toPoint())) {
            emit FrameChosen(i);
            return;
        }
    }
    // Clicks outside every row get QWidget's default handling.
    QWidget::mousePressEvent(event);
}

} // namespace vex
