/*
 * Edits one frame's delay with a digits-only field, the unit the delay counts in, and a live
 * conversion of the typed count into milliseconds. OK is refused with a message when the count
 * exceeds kMaxFrameDelay; otherwise Delay() returns the parsed value afterwards.
 */
#include "editor/dialogs/FrameRateDialog.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/dialogs/DialogParts.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/PromptingDialog.h"

namespace vex {
namespace {

QString UnitName(DelayUnit unit)
{
    // Sixtieths and None share the default label, which matches the constructor's mapping of None
    // to Sixtieths.
    switch (unit) {
    case DelayUnit::Hundredths: return QStringLiteral("1/100 s");
    case DelayUnit::Milliseconds: return QStringLiteral("ms");
    case DelayUnit::Sixtieths:
    case DelayUnit::None: break;
    }
    return QStringLiteral("1/60 s");
}

} // namespace

CFrameRateDialog::CFrameRateDialog(uint32_t delay, int32_t frameIndex, DelayUnit unit, QWidget* parent)
    : CPromptingDialog(parent), delay_(delay), unit_(unit == DelayUnit::None ? DelayUnit::Sixtieths : unit)
{
    setWindowTitle(QStringLiteral("Frame Rate"));
    edit_ = DigitsEdit(this);
    edit_->setText(QString::number(delay));
    // The index is shown counting from 1, and it is widened first so that INT32_MAX + 1 cannot
    // overflow.
    frameText_ = new QLabel(QStringLiteral("Frame: %1").arg(int64_t{frameIndex} + 1), this);
    unitText_ = new QLabel(UnitName(unit_), this);
    timeText_ = new QLabel(this);
    auto* delayRow = new QHBoxLayout;
    delayRow->addWidget(edit_);
    delayRow->addWidget(unitText_);
    auto* form = new QFormLayout;
    form->addRow(frameText_);
    form->addRow(QStringLiteral("Delay"), delayRow);
    form->addRow(QStringLiteral("Time"), timeText_);
    // The time follows the typing; a count too large to be a delay says so.
    auto showTime = [this] {
        const std::optional<int64_t> typed = ParseWholeNumber(edit_->text(), false);
        if (!typed || *typed > kMaxFrameDelay) {
            timeText_->setText(QStringLiteral("\u2014"));
            return;
        }
        const uint32_t ms = ConvertDelay(uint32_t(*typed), unit_, DelayUnit::Milliseconds);
        timeText_->setText(QStringLiteral("%1 ms").arg(ms));
    };
    // textChanged also fires for setText, so every change to the field refreshes the time; the
    // call below fills the time once at the start.
    connect(edit_, &QLineEdit::textChanged, this, showTime);
    showTime();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

void CFrameRateDialog::done(int result)
{
    if (result == Accepted) {
        // Empty text parses to nothing and is taken as 0.
        const int64_t delay = ParseWholeNumber(edit_->text(), false).value_or(0);
        if (delay > kMaxFrameDelay) {
            Tell(QStringLiteral("The frame rate must lie between 0 and %1.").arg(kMaxFrameDelay), kOutOfRange);
            // Returning without calling QDialog::done keeps the dialog open so the user can
            // correct the value.
            return;
        }
        delay_ = uint32_t(delay);
    }
    QDialog::done(result);
}

} // namespace vex
