/*
 * Shows the current frame's histogram as per-channel curves, with check boxes that choose the
 * channels and buttons that pass command ids to a sink. Watch connects the bar to an editor's
 * document and frame signals, which feed the counts through ReadEditor into SetCounts. The curves
 * widget reads the bar back on every paint through ShownCurves, which scales the stored counts to
 * its current height, so toggling a box only repaints.
 */
#include "editor/views/HistogramBar.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "editor/IconView.h"
#include "resources/Commands.h"

namespace vex {

using namespace histogram_geometry;

namespace {

struct ButtonText {
    int id;
    const char* text;
};
// In the order the bar shows them.
constexpr ButtonText kButtons[] = {
    {kCmdHistogramStretch, "&Stretch"}, {kCmdHistogramEqualize, "&Equalize"}, {kCmdHistogramNormalize, "Normalize"},
    {kCmdHistogramLog, "&Log"},         {kCmdHistogramRoot, "&Root"},
};

// Indexed by channel, like kChannelColours, the check boxes and counts_.tables.
const char* const kChannelNames[kChannelCount] = {"Red", "Green", "Blue", "Luminance"};
const QColor kChannelColours[kChannelCount] = {QColor(222, 0, 0), QColor(0, 222, 0), QColor(0, 0, 222),
                                               QColor(64, 64, 64)};

// The grid, the axes and the chosen curves; everything it draws is held by
// the bar already.
class CHistogramCurves : public QWidget {
public:
    // Holds a reference to the bar that owns it as a child widget, so the reference lasts as long
    // as the widget.
    explicit CHistogramCurves(const CHistogramBar& bar, QWidget* parent) : QWidget(parent), bar_(bar)
    {
        setMinimumSize(kWidth, 120);
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    }
    QSize sizeHint() const override { return {kWidth, 200}; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        const int h = height();
        // The grid takes the colour of the workspace behind the windows.
        p.setPen(QPen(palette().color(QPalette::Dark), 1, Qt::DashDotDotLine));
        for (int x : kGridX) p.drawLine(x, kTop, x, h - kBottomMargin);
        for (int y : HistogramGridRows(h)) p.drawLine(4, y, kGridRight, y);
        p.setPen(QPen(Qt::black, 1));
        p.drawLine(kAxisX, kTop, kAxisX, h - kBottomMargin);
        p.drawLine(kAxisX, h - kBottomMargin, kAxisRight, h - kBottomMargin);
        for (const auto& [channel, curve] : bar_.ShownCurves()) {
            p.setPen(QPen(kChannelColours[channel], 1));
            p.drawPolyline(curve);
        }
    }

private:
    const CHistogramBar& bar_;
};

} // namespace

QPolygon HistogramCurve(const std::array<int32_t, 256>& counts, uint32_t max, int height)
{
    QPolygon curve;
    if (max == 0) return curve;
    // The largest count reaches height - 50 pixels above the base line. With height 200 and max
    // 1000 the scale is 0.15, so a count of 500 sits 75 pixels above the base.
    const float scale = float(height - 50) / float(max);
    const float base = float(height - kBottomMargin);
    curve.reserve(256);
    for (int i = 0; i < 256; ++i) curve << QPoint(kFirstX + i, int(base - float(counts[size_t(i)]) * scale));
    return curve;
}

std::vector<int> HistogramGridRows(int height)
{
    std::vector<int> rows;
    const int span = height - kTop, step = span / 5;
    // A bar too low for five rows keeps the bottom line only.
    for (int k = 0; k == 0 || (step > 0 && k * step < span); ++k) rows.push_back(height - kBottomMargin - k * step);
    return rows;
}

CHistogramBar::CHistogramBar(QWidget* parent) : QWidget(parent)
{
    // Made first: the check boxes connect to it, and ShownCurves reads its height.
    curves_ = new CHistogramCurves(*this, this);
    auto* boxes = new QHBoxLayout;
    for (int c = 0; c < kChannelCount; ++c) {
        boxes_[size_t(c)] = new QCheckBox(QString::fromLatin1(kChannelNames[c]), this);
        boxes_[size_t(c)]->setObjectName(QStringLiteral("check%1").arg(kHistogramCheckIds[c]));
        // Every curve shows when the bar is made.
        boxes_[size_t(c)]->setChecked(true);
        // Toggling only repaints; the counts stay as they are.
        connect(boxes_[size_t(c)], &QCheckBox::toggled, curves_, qOverload<>(&QWidget::update));
        boxes->addWidget(boxes_[size_t(c)]);
    }
    boxes->addStretch();
    auto* buttons = new QGridLayout;
    int slot = 0;
    for (const ButtonText& b : kButtons) {
        auto* button = new QPushButton(QString::fromLatin1(b.text), this);
        button->setObjectName(QStringLiteral("button%1").arg(b.id));
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, id = b.id] {
            if (sink_) sink_(id);
        });
        // Three buttons per row: the five buttons fill row 0 with three and row 1 with two.
        buttons->addWidget(button, slot / 3, slot % 3);
        buttons_[b.id] = button;
        ++slot;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(curves_, 1);
    layout->addLayout(boxes);
    layout->addLayout(buttons);
}

CHistogramBar::~CHistogramBar()
{
    for (QMetaObject::Connection& c : watch_) disconnect(c);
}

void CHistogramBar::Watch(CIconView* editor)
{
    // The previous editor's connections go first, so two editors never feed the bar.
    for (QMetaObject::Connection& c : watch_) disconnect(c);
    editor_ = editor;
    if (editor) {
        // Edits, loads and undo reach the document; which frame is shown is
        // the editor's, chosen before the document tells its views.
        watch_[0] = connect(&editor->Document(), &ImageDocument::Changed, this, [this](int frame) {
            // A negative frame number or the shown frame rereads the counts; changes to other
            // frames are ignored.
            if (frame < 0 || (editor_ && frame == editor_->GetCurrentFrame())) ReadEditor();
        });
        watch_[1] = connect(editor, &CIconView::CurrentFrameChanged, this, &CHistogramBar::ReadEditor);
        // A closed window leaves an empty grid.
        watch_[2] = connect(editor, &QObject::destroyed, this, [this] { SetCounts({}); });
    }
    ReadEditor();
}

CIconView* CHistogramBar::Watched() const { return editor_; }

void CHistogramBar::ReadEditor()
{
    // Without an editor the counts are empty, and the grid is drawn without curves.
    SetCounts(editor_ ? editor_->Document().Histogram(editor_->GetCurrentFrame()) : HistogramCounts{});
}

void CHistogramBar::SetCounts(const HistogramCounts& counts)
{
    counts_ = counts;
    curves_->update();
}

bool CHistogramBar::IsChannelShown(int channel) const
{
    // An out-of-range channel counts as hidden.
    return channel >= 0 && channel < kChannelCount && boxes_[size_t(channel)]->isChecked();
}

std::map<int, QPolygon> CHistogramBar::ShownCurves() const
{
    std::map<int, QPolygon> curves;
    // A max of 0 means no counts, and it also keeps HistogramCurve from dividing by zero.
    if (counts_.max == 0) return curves;
    for (int c = 0; c < kChannelCount; ++c)
        if (IsChannelShown(c)) curves[c] = HistogramCurve(counts_.tables[size_t(c)], counts_.max, curves_->height());
    return curves;
}

QPushButton* CHistogramBar::Button(int id) const
{
    const auto found = buttons_.find(id);
    // An id not in kButtons gives null.
    return found == buttons_.end() ? nullptr : found->second;
}

} // namespace vex
