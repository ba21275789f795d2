/*
 * Reads the scanner's resolution, mode and four area corners into a ScanOffer. It then builds a
 * form with a widget only for each option the device has and allows to be set. The constructor
 * records what the form first shows, and Choice reports only the values changed since then, which
 * ApplyScanChoice sets on the device. Prefill changes the widgets after that record is taken, so
 * prefilled values count as changes in Choice.
 */
#include "shell/ScanSettingsDialog.h"

#include <algorithm>
#include <cmath>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QPushButton>
#include <QSpinBox>

namespace vex {
namespace {

// Indexed like kScanAreaOptions: left, top, right, bottom.
constexpr const char* kAreaLabels[4] = {"&Left:", "&Top:", "&Right:", "&Bottom:"};

QString UnitSuffix(SANE_Unit unit)
{
    switch (unit) {
    case SANE_UNIT_MM: return QStringLiteral(" mm");
    case SANE_UNIT_PIXEL: return QStringLiteral(" px");
    case SANE_UNIT_DPI: return QStringLiteral(" dpi");
    // Any other unit shows no suffix.
    default: return QString();
    }
}

} // namespace

ScanOffer ReadScanOffer(const SaneDevice& device)
{
    ScanOffer offer;
    offer.resolution = device.Number("resolution");
    // The mode is empty when the device gives no text for it.
    offer.mode = device.TextOption("mode").value_or(std::string());
    offer.modes = device.TextChoices("mode");
    for (size_t i = 0; i < kScanAreaOptions.size(); ++i) offer.area[i] = device.Number(kScanAreaOptions[i]);
    return offer;
}

bool ApplyScanChoice(SaneDevice& device, const ScanChoice& choice)
{
    bool ok = true;
    // Because of ok &=, every value is still tried after one is refused, and the result is false
    // if any was refused.
    if (choice.mode) ok &= device.SetTextOption("mode", *choice.mode);
    if (choice.resolution) ok &= device.SetNumber("resolution", *choice.resolution);
    for (size_t i = 0; i < kScanAreaOptions.size(); ++i)
        if (choice.area[i]) ok &= device.SetNumber(kScanAreaOptions[i], *choice.area[i]);
    return ok;
}

CScanSettingsDialog::CScanSettingsDialog(const ScanOffer& offer, QWidget* parent) : QDialog(parent), offer_(offer)
{
    setWindowTitle(QStringLiteral("Scan Settings"));
    auto* form = new QFormLayout(this);
    const SaneNumber& dpi = offer_.resolution;
    if (dpi.present && dpi.settable && !dpi.choices.empty()) {
        resolutionList_ = new QComboBox(this);
        for (double v : dpi.choices) resolutionList_->addItem(QStringLiteral("%1 dpi").arg(v), v);
        // Selects the listed value closest to the current one, the first on a tie. With choices
        // 75, 150 and 300 and a value of 200, it selects 150 (off by 50, against 100).
        const auto near = std::min_element(dpi.choices.begin(), dpi.choices.end(),
                                           [&dpi](double a, double b) { return std::abs(a - dpi.value) < std::abs(b - dpi.value); });
        resolutionList_->setCurrentIndex(int(near - dpi.choices.begin()));
        form->addRow(QStringLiteral("R&esolution:"), resolutionList_);
    } else if (dpi.present && dpi.settable) {
        resolutionBox_ = new QSpinBox(this);
        // The lower end is at least 1 and rounded up (49.5 gives 50), and the upper end is capped
        // at 1e6 to fit an int.
        resolutionBox_->setRange(int(std::ceil(std::max(dpi.min, 1.0))), int(std::min(dpi.max, 1e6)));
        // A step of 0 or below 0.5 becomes 1.
        resolutionBox_->setSingleStep(std::max(1, int(std::lround(dpi.step))));
        resolutionBox_->setSuffix(QStringLiteral(" dpi"));
        resolutionBox_->setValue(int(std::lround(dpi.value)));
        form->addRow(QStringLiteral("R&esolution:"), resolutionBox_);
    }
    if (!offer_.modes.empty()) {
        modeBox_ = new QComboBox(this);
        for (const std::string& m : offer_.modes) modeBox_->addItem(QString::fromStdString(m));
        // Selects the item with the device's mode text; with no match, the first item stays
        // selected.
        modeBox_->setCurrentText(QString::fromStdString(offer_.mode));
        form->addRow(QStringLiteral("&Mode:"), modeBox_);
    }
    for (size_t i = 0; i < area_.size(); ++i) {
        const SaneNumber& side = offer_.area[i];
        // A side that is skipped leaves area_[i] null and gets no row, and Shown and Choice then
        // leave it out.
        if (!side.present || !side.settable) continue;
        auto* box = new QDoubleSpinBox(this);
        // Pixel values are whole numbers; other units get one decimal.
        box->setDecimals(side.unit == SANE_UNIT_PIXEL ? 0 : 1);
        box->setRange(side.min, side.max);
        // A step of 0 keeps the spin box's own step.
        if (side.step > 0) box->setSingleStep(side.step);
        box->setSuffix(UnitSuffix(side.unit));
        box->setValue(side.value);
        area_[i] = box;
        form->addRow(QString::fromLatin1(kAreaLabels[i]), box);
    }
    // What the window first shows: a device value outside its own range
    // shows clamped, and is only set when the person changes it.
    shown_ = Shown();
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Scan"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

ScanChoice CScanSettingsDialog::Shown() const
{
    ScanChoice shown;
    // The item's data is the listed value itself, not its text.
    if (resolutionList_) shown.resolution = resolutionList_->currentData().toDouble();
    if (resolutionBox_) shown.resolution = resolutionBox_->value();
    if (modeBox_) shown.mode = modeBox_->currentText().toStdString();
    for (size_t i = 0; i < area_.size(); ++i)
        if (area_[i]) shown.area[i] = area_[i]->value();
    return shown;
}

// Only what differs from what the window first showed is set: setting an
// option can make a device reset others that depend on it.
ScanChoice CScanSettingsDialog::Choice() const
{
    const ScanChoice now = Shown();
    ScanChoice choice;
    // Values missing from both sides compare equal, so they are not set.
    if (now.resolution != shown_.resolution) choice.resolution = now.resolution;
    if (now.mode != shown_.mode) choice.mode = now.mode;
    for (size_t i = 0; i < area_.size(); ++i)
        if (now.area[i] != shown_.area[i]) choice.area[i] = now.area[i];
    return choice;
}

void CScanSettingsDialog::Prefill(const ScanChoice& choice)
{
    if (choice.resolution && resolutionList_) {
        // findData needs an exact match, so a resolution the list lacks leaves the current one.
        const int index = resolutionList_->findData(*choice.resolution);
        if (index >= 0) resolutionList_->setCurrentIndex(index);
    }
    // The spin box clamps the value to its range.
    if (choice.resolution && resolutionBox_) resolutionBox_->setValue(int(std::lround(*choice.resolution)));
    if (choice.mode && modeBox_) {
        const int index = modeBox_->findText(QString::fromStdString(*choice.mode));
        if (index >= 0) modeBox_->setCurrentIndex(index);
    }
    for (size_t i = 0; i < area_.size(); ++i)
        if (choice.area[i] && area_[i]) area_[i]->setValue(*choice.area[i]);
}

} // namespace vex
