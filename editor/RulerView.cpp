/*
 * Draws one ruler from the scroll position, frame size and zoom that UpdateRuler stores, plus a
 * marker line at the pointer. Ticks come from three passes over the image pixels, every 10, 5 and
 * 1, each finer pass starting further from the edge so its lines are shorter. LabelInterval picks
 * how often numbers fit, and Labels places them beside their ticks; paintEvent draws exactly what
 * Ticks and Labels return.
 */
#include "editor/RulerView.h"

#include <cmath>

#include <QPaintEvent>
#include <QPainter>

#include "editor/RulerTarget.h"

namespace vex {
namespace {

struct Pass {
    int interval;
    int start;
    bool labelled;
};
// Interval in image pixels, distance from the top or left edge where the line starts, and whether
// the pass carries numbers.
constexpr Pass kPasses[] = {{10, 10, true}, {5, 12, false}, {1, 15, false}};
// Device pixels between a tick and its number, and between two numbers.
constexpr int kLabelOffset = 2;
constexpr int kLabelGap = 4;
// Past every interval a 32-bit extent can need.
constexpr int kLargestInterval = 1000000000;

} // namespace

CRulerView::CRulerView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::ClickFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CRulerView::UpdateRuler(int kind, int scrollX, int scrollY, bool repaint, int pointerX, int pointerY,
                             int canvasWidth, int canvasHeight, float zoom)
{
    scrollX_ = scrollX;
    scrollY_ = scrollY;
    imageWidth_ = canvasWidth;
    imageHeight_ = canvasHeight;
    zoom_ = zoom;
    // The marker moves only while the pointer lies within the zoomed frame, else the old one
    // stays: scroll 40 and pointer 100 on a 128-pixel frame at zoom 1 give 140, past 128.
    if (kind == 3) {
        const bool horizontal = orientation_ == 1;
        const int p = horizontal ? pointerX : pointerY;
        const double extent = horizontal ? double(canvasWidth) * zoom : double(zoom) * canvasHeight;
        // The pointer's place on the image decides, wherever the image sits.
        const double onImage = double(p) + (horizontal ? scrollX : scrollY);
        if (onImage <= extent && p != marker_) {
            marker_ = p;
            update();
        }
    }
    // A scroll along the other axis leaves this ruler unchanged, so only its own kind repaints.
    if ((kind == 1 && orientation_ == 0) || (kind == 2 && orientation_ == 1)) update();
    if (repaint) {
        marker_ = -1;
        update();
    }
}

QFont CRulerView::LabelFont() const
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setStyleHint(QFont::Serif);
    font.setWeight(QFont::Normal);
    font.setPixelSize(orientation_ == 1 ? 12 : 10);
    return font;
}

int CRulerView::LabelInterval() const
{
    const int extent = orientation_ == 1 ? imageWidth_ : imageHeight_;
    const QFontMetrics fm(LabelFont());
    // No number is wider than the extent's own, which has the most digits.
    const int widest = fm.horizontalAdvance(QString::number(std::max(extent, 10)));
    static constexpr int kMantissas[] = {1, 2, 5};
    // scale runs from 10 to 100,000,000, so m * scale tops out at 500,000,000 within int; when
    // nothing fits, as at zoom 0, the fallback is returned.
    for (int scale = 10; scale > 0 && scale <= kLargestInterval / 5; scale *= 10) {
        for (int m : kMantissas) {
            const int interval = m * scale;
            // Say the widest number is 18 pixels: at zoom 1 the step must reach 24, so 10 and 20
            // fail and 50 is chosen.
            if (std::trunc(float(interval) * zoom_) >= float(widest + kLabelOffset + kLabelGap)) return interval;
        }
    }
    return kLargestInterval;
}

std::vector<CRulerView::Tick> CRulerView::Ticks() const
{
    std::vector<Tick> ticks;
    const bool horizontal = orientation_ == 1;
    const int extent = horizontal ? imageWidth_ : imageHeight_;
    const int scroll = horizontal ? scrollX_ : scrollY_;
    const int every = LabelInterval();
    for (const Pass& pass : kPasses) {
        // A frame shorter than the interval gets nothing from that pass; the origin's tick is
        // drawn by paintEvent.
        const int n = extent / pass.interval;
        if (n <= 0) continue;
        // Positions are k times the truncated step: zoom 2.5 gives steps of 25, 12 and 2 for the
        // three passes.
        const int step = int(std::trunc(float(pass.interval) * zoom_));
        for (int k = 1; k <= n; ++k) {
            const int value = k * pass.interval;
            // Each interval LabelInterval returns is a multiple of 10, so written values always
            // fall on first-pass ticks.
            ticks.push_back(Tick{k * step - scroll, pass.start, pass.labelled && value % every == 0 ? value : -1});
        }
    }
    return ticks;
}

std::vector<CRulerView::Label> CRulerView::Labels() const
{
    std::vector<Label> labels;
    const bool horizontal = orientation_ == 1;
    const int extent = horizontal ? imageWidth_ : imageHeight_;
    // An empty extent gets no labels, not even the origin's 0.
    if (extent <= 0) return labels;
    const int scroll = horizontal ? scrollX_ : scrollY_;
    const QFontMetrics fm(LabelFont());
    // Each number starts just past its tick, reading along the ruler.
    auto place = [&](int value, int position) {
        const int length = fm.horizontalAdvance(QString::number(value));
        const int thickness = fm.height();
        const QRect rect = horizontal ? QRect(position + kLabelOffset, 0, length, thickness)
                                      : QRect(0, position + kLabelOffset, thickness, length);
        labels.push_back(Label{value, rect});
    };
    // The origin sits at -scroll, which is positive while the editor centres a small image.
    place(0, -scroll);
    for (const Tick& t : Ticks())
        if (t.label >= 0) place(t.label, t.position);
    return labels;
}

void CRulerView::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.fillRect(event->rect(), palette().color(QPalette::Window));
    const bool horizontal = orientation_ == 1;
    // The white band lies under the frame shown, as the canvas shows it.
    const int scroll = horizontal ? scrollX_ : scrollY_;
    const int band = int(std::trunc(double(horizontal ? imageWidth_ : imageHeight_) * double(zoom_)));
    if (horizontal) p.fillRect(QRect(-scroll, 0, band, height()), Qt::white);
    else p.fillRect(QRect(0, -scroll, width(), band), Qt::white);

    const QFont font = LabelFont();
    p.setFont(font);
    p.setPen(QPen(Qt::black, 1));
    const QFontMetrics fm(font);
    // The origin gets the long tick of the numbered pass.
    if (band > 0) {
        if (horizontal) p.drawLine(-scroll, kPasses[0].start, -scroll, height());
        else p.drawLine(kPasses[0].start, -scroll, width(), -scroll);
    }
    for (const Tick& t : Ticks()) {
        if (horizontal) p.drawLine(t.position, t.start, t.position, height());
        else p.drawLine(t.start, t.position, width(), t.position);
    }
    for (const Label& label : Labels()) {
        const QString text = QString::number(label.value);
        if (horizontal) {
            p.drawText(QPoint(label.rect.left(), fm.ascent()), text);
        } else {
            // Turned a quarter left, reading upward, its start nearest the tick.
            p.save();
            // Moved to just past the rect's bottom edge, so the rotated text, running upward,
            // fills the label rect.
            p.translate(0, label.rect.bottom() + 1);
            p.rotate(-90);
            p.drawText(QPoint(0, fm.ascent()), text);
            p.restore();
        }
    }
    if (marker_ >= 0) {
        // The marker shows inverted against what the ruler painted there.
        p.setCompositionMode(QPainter::RasterOp_NotDestination);
        if (horizontal) p.fillRect(QRect(marker_, 0, 1, height()), Qt::black);
        else p.fillRect(QRect(0, marker_, width(), 1), Qt::black);
    }
}

void CRulerView::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    ActivateRulerTarget(this);
}

void CRulerView::mousePressEvent(QMouseEvent*) { ActivateRulerTarget(this); }

} // namespace vex
