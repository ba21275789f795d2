/*
 * Builds a form of three digit-only number fields and a checkbox, all loaded from the settings.
 * The undo arrows change only the field, wrapping between 3 and 100. The frame rate arrows first
 * store any typed rate, then step the stored rate, wrapping between 20 and 999, and write it at
 * once. Apply stores the fields, shows the stored values back, and passes the stored depth to the
 * setUndoDepth hook.
 */
#include "shell/options/PropertiesMisc.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/NumberParsing.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// Undo depth and frame rate wrap past their ends instead of stopping.
constexpr int64_t kUndoLow = 3, kUndoHigh = 100;
constexpr int64_t kRateLow = 20, kRateHigh = 999;

CNumberField* NumberField(QWidget* parent)
{
    auto* field = new CNumberField(parent);
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 40);
    // Digits only, as many as a 32-bit setting can hold.
    field->Edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), field));
    return field;
}

std::optional<int64_t> FieldNumber(const CNumberField* field)
{
    // When this gives no value, the callers keep the stored setting.
    return ParseWholeNumber(field->Text(), false);
}

} // namespace

CPropertiesMisc::CPropertiesMisc(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    undo_ = NumberField(this);
    frameRate_ = NumberField(this);
    recoveryLimit_ = NumberField(this);
    autoTrans_ = new QCheckBox(QStringLiteral("Auto create a Transparent color if need be"), this);
    form->addRow(QStringLiteral("Do/Undo Size"), undo_);
    form->addRow(QStringLiteral("Default Frame Rate"), frameRate_);
    form->addRow(QStringLiteral("Recovery copies up to (MB)"), recoveryLimit_);
    form->addRow(autoTrans_);

    undo_->SetValue(GetMaxUndo());
    frameRate_->SetValue(GetDefaultFrameRate());
    recoveryLimit_->SetValue(GetRecoveryLimitMb());
    autoTrans_->setChecked(GetAutoTransparent());

    connect(undo_, &CNumberField::Stepped, this, &CPropertiesMisc::StepUndo);
    connect(frameRate_, &CNumberField::Stepped, this, &CPropertiesMisc::StepFrameRate);
    connect(frameRate_, &CNumberField::Finished, this, &CPropertiesMisc::StoreTypedFrameRate);
    // Written on each click rather than at Apply, so Cancel leaves the change in place.
    connect(autoTrans_, &QCheckBox::clicked, this, [](bool on) { SetAutoTransparent(on); });
}

void CPropertiesMisc::StepUndo(int delta)
{
    // Only the field changes; the depth is stored when the dialog applies.
    int64_t value = FieldNumber(undo_).value_or(0) + delta;
    // Wraps instead of clamping: 100 + 1 gives 3, 3 - 1 gives 100, and an empty field stepped up
    // (0 + 1) falls below 3 and gives 100.
    if (value > kUndoHigh) value = kUndoLow;
    else if (value < kUndoLow) value = kUndoHigh;
    undo_->SetValue(value);
}

void CPropertiesMisc::StepFrameRate(int delta)
{
    // Stored first so a typed rate is the base of the step: typing 50 and pressing up stores 50,
    // then 51.
    StoreTypedFrameRate();
    int64_t value = int64_t(GetDefaultFrameRate()) + delta;
    if (value > kRateHigh) value = kRateLow;
    else if (value < kRateLow) value = kRateHigh;
    frameRate_->SetValue(value);
    SetDefaultFrameRate(uint32_t(value));
}

void CPropertiesMisc::StoreTypedFrameRate()
{
    const std::optional<int64_t> typed = FieldNumber(frameRate_);
    if (!typed) return;
    // The nine-digit validator keeps a typed value below 2^32, so the cast keeps it whole.
    if (uint32_t(*typed) != GetDefaultFrameRate()) SetDefaultFrameRate(uint32_t(*typed));
    // The field shows what the setting holds, a typed value past a limit
    // brought back to it.
    frameRate_->SetValue(GetDefaultFrameRate());
}

void CPropertiesMisc::Apply(const OptionsHooks& hooks)
{
    StoreTypedFrameRate();
    if (const std::optional<int64_t> depth = FieldNumber(undo_)) SetMaxUndo(uint32_t(*depth));
    // The field is reset from the setting even when its text gave no number.
    undo_->SetValue(GetMaxUndo());
    if (const std::optional<int64_t> limit = FieldNumber(recoveryLimit_)) SetRecoveryLimitMb(uint32_t(*limit));
    recoveryLimit_->SetValue(GetRecoveryLimitMb());
    // The hook gets the stored depth, not the typed one.
    if (hooks.setUndoDepth) hooks.setUndoDepth(GetMaxUndo());
}

} // namespace vex
