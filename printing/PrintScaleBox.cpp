/*
 * Builds a labelled choice box and a millimetre spin box side by side; each choice item carries
 * its PrintScaling value as data, which Scale reads back together with the spin box value. A
 * user's change to either widget emits ScaleChanged, a new choice first refreshing the spin box's
 * enabled state. SetScale instead shows a value with both widgets silenced and refreshes that
 * state itself.
 */
#include "printing/PrintScaleBox.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>

namespace vex {

CPrintScaleBox::CPrintScaleBox(QWidget* parent)
    : QWidget(parent), choices_(new QComboBox(this)), pixelSize_(new QDoubleSpinBox(this))
{
    choices_->addItem(QStringLiteral("Fit to page"), uint32_t(PrintScaling::FitToPage));
    choices_->addItem(QStringLiteral("Actual pixels"), uint32_t(PrintScaling::ActualPixels));
    choices_->addItem(QStringLiteral("Pixel size"), uint32_t(PrintScaling::PixelSize));
    choices_->setToolTip(QStringLiteral("How large each picture pixel prints"));
    pixelSize_->setRange(kMinPixelMillimetres, kMaxPixelMillimetres);
    pixelSize_->setDecimals(2);
    pixelSize_->setSingleStep(0.1);
    pixelSize_->setSuffix(QStringLiteral(" mm"));
    pixelSize_->setToolTip(QStringLiteral("The size of each picture pixel on paper"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("&Scaling:"), this);
    label->setBuddy(choices_);
    layout->addWidget(label);
    layout->addWidget(choices_);
    layout->addWidget(pixelSize_);
    // Shows the default scale before the connections below exist, so construction emits nothing.
    SetScale(PrintScale{});
    connect(choices_, &QComboBox::currentIndexChanged, this, [this] {
        Follow();
        emit ScaleChanged();
    });
    connect(pixelSize_, &QDoubleSpinBox::valueChanged, this, [this] { emit ScaleChanged(); });
}

PrintScale CPrintScaleBox::Scale() const
{
    return {PrintScaling(choices_->currentData().toUInt()), pixelSize_->value()};
}

void CPrintScaleBox::SetScale(const PrintScale& scale)
{
    const QSignalBlocker quietChoices(choices_);
    const QSignalBlocker quietSize(pixelSize_);
    const int index = choices_->findData(uint32_t(scale.scaling));
    // A scaling missing from the items falls back to the first, fit to page.
    choices_->setCurrentIndex(index < 0 ? 0 : index);
    pixelSize_->setValue(scale.pixelMillimetres);
    // Needed here because the blocked box never reaches the lambda that calls it.
    Follow();
}

void CPrintScaleBox::Follow()
{
    // The size in millimetres only counts for its own choice.
    pixelSize_->setEnabled(Scale().scaling == PrintScaling::PixelSize);
}

} // namespace vex
