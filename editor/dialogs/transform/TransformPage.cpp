/*
 * Builds each colour transform page from its row of kTransformPages. The constructor lays out one
 * labelled slider and one value text for each used row of the spec, and any slider move rewrites
 * all the texts and then emits Moved. Request pairs the row's operation name with Arguments, which
 * by default wraps each slider position as a number; pages may override Shown and Arguments to
 * turn positions into other values. The slider and text arrays are filled only up to SliderCount,
 * so the slots at or past it stay null.
 */
#include "editor/dialogs/transform/TransformPage.h"

#include <QGridLayout>
#include <QLabel>
#include <QSlider>
#include <QVBoxLayout>

namespace vex {
namespace {

// The middle of the 0..255 slider range, where most sliders start.
constexpr int kMiddle = 128;

// Wraps a slider position as a numeric operation argument; only the number field is set, and the
// rest keep ParamValue's defaults.
proc::ParamValue Number(double v)
{
    proc::ParamValue p;
    p.number = v;
    return p;
}

} // namespace

// One row per TransformPageIndex, in that order: title, operation name, how many of the three
// slider entries are used, and each used slider's label and start. Unused entries are
// zero-initialised and never read, because every loop stops at sliderCount.
const std::array<TransformPageSpec, kTransformPageCount> kTransformPages = {{
    {"Threshold", "Threshold", 1, {{"Level", kMiddle}}},
    {"Gamma", "Gamma", 1, {{"Gamma", 30}}},
    {"Colorize Basic", "Colorize", 2, {{"Hue", kMiddle}, {"Saturation", kMiddle}}},
    {"Colorize", "ColorizeRGB", 3, {{"Red", kMiddle}, {"Green", kMiddle}, {"Blue", kMiddle}}},
}};

// index must be below kTransformPageCount, since Spec indexes kTransformPages without a check.
CTransformPage::CTransformPage(int index, QWidget* parent) : QWidget(parent), index_(index)
{
    auto* grid = new QGridLayout;
    for (int i = 0; i < SliderCount(); ++i) {
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setRange(kTransformSliderMin, kTransformSliderMax);
        slider->setTickInterval(kTransformTickStep);
        slider->setPageStep(kTransformTickStep);
        slider->setTickPosition(QSlider::TicksBelow);
        // The start comes from the spec on every construction, so no earlier position survives.
        slider->setValue(Spec().sliders[i].start);
        slider->setMinimumWidth(200);
        auto* text = new QLabel(this);
        // Wide enough for "255" and "10.00" so the slider does not jump.
        text->setMinimumWidth(text->fontMetrics().horizontalAdvance(QStringLiteral("00.000")));
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Stored in spec order, so Position(i) and Text(i) match row i of the grid.
        sliders_[size_t(i)] = slider;
        texts_[size_t(i)] = text;
        grid->addWidget(new QLabel(QString::fromUtf8(Spec().sliders[i].label), this), i, 0);
        grid->addWidget(slider, i, 1);
        grid->addWidget(text, i, 2);
        // Every text is rewritten, not only the moved slider's, and this happens before listeners
        // hear of the move.
        connect(slider, &QSlider::valueChanged, this, [this] {
            ShowValues();
            emit Moved();
        });
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    // The stretch keeps the slider rows at the top when the tab is taller than they need.
    layout->addStretch(1);
}

// The raw position, 0..255; i must be below SliderCount, because the slots beyond it are null.
int CTransformPage::Position(int i) const { return sliders_[size_t(i)]->value(); }

void CTransformPage::ShowValues()
{
    for (int i = 0; i < SliderCount(); ++i) texts_[size_t(i)]->setText(Shown(i));
}

TransformRequest CTransformPage::Request() const { return {Spec().operation, Arguments()}; }

// By default the position in decimal; for example, 128 shows "128".
QString CTransformPage::Shown(int i) const { return QString::number(Position(i)); }

std::vector<proc::ParamValue> CTransformPage::Arguments() const
{
    std::vector<proc::ParamValue> args;
    // One argument per used slider, in spec order; for example, the Colorize Basic page at its
    // starting values gives {128, 128}.
    for (int i = 0; i < SliderCount(); ++i) args.push_back(Number(Position(i)));
    return args;
}

} // namespace vex
