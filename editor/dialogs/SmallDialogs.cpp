/*
 * Builds the three small image-command dialogs on shared helpers. These are digit-only line edits
 * and an OK/Cancel box wired to accept and reject, so both buttons end in each dialog's done. Set
 * Degree and Frame Rate read their fields only when done receives Accepted. Set Degree normalises
 * the angle and drops an invalid frame count, telling the user of each change, yet still closes.
 * Frame Rate refuses a delay over kMaxFrameDelay and stays open. The image choice is read back
 * from whichever radio button is checked.
 */
#include "editor/dialogs/SmallDialogs.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace vex {
namespace {

constexpr int64_t kTurn = 360;
const QString kOutOfRange = QStringLiteral("Value out of range");

QLineEdit* DigitsEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // Digits only, few enough that the value always fits.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
    return edit;
}

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    // Both buttons go through accept or reject, which end in the dialog's virtual done, so the
    // overrides below see every close made by button.
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

int64_t NormaliseDialogAngle(int64_t angle)
{
    // Above one turn, removes ceil((angle - 360) / 360) turns, so the result lands in 1..360: 725
    // loses 2 turns and gives 5, while 720 loses one and stays 360.
    if (angle > kTurn) angle -= kTurn * ((angle - kTurn + kTurn - 1) / kTurn);
    // Below zero, adds ceil(-angle / 360) turns, so the result lands in 0..359: -10 gives 350,
    // -360 gives 0 and -361 gives 359.
    if (angle < 0) angle += kTurn * ((-angle + kTurn - 1) / kTurn);
    return angle;
}

CSetDegreeDialog::CSetDegreeDialog(int64_t angle, uint32_t options, QWidget* parent)
    : CPromptingDialog(parent), angle_(angle), options_(options)
{
    setWindowTitle(QStringLiteral("Set Degree"));
    angleEdit_ = DigitsEdit(this);
    countEdit_ = DigitsEdit(this);
    angleEdit_->setText(QString::number(angle));
    inFrames_ = new QCheckBox(QStringLiteral("In x Frames"), this);
    onlySelected_ = new QCheckBox(QStringLiteral("Only rotate the selected frame"), this);
    centre_ = new QCheckBox(QStringLiteral("Resize images to the centre"), this);
    // Each Enabled bit only decides whether its control can be used; the count field starts from
    // its bit and afterwards follows the In x Frames box.
    countEdit_->setEnabled(options & kDegreeCountEnabled);
    onlySelected_->setEnabled(options & kDegreeOnlySelectedEnabled);
    onlySelected_->setChecked(options & kDegreeOnlySelected);
    centre_->setEnabled(options & kDegreeCentreEnabled);
    centre_->setChecked(options & kDegreeCentre);
    connect(inFrames_, &QCheckBox::toggled, countEdit_, &QLineEdit::setEnabled);
    // textEdited fires only for typing by the user, so setting the count text from code does not
    // tick the box.
    connect(countEdit_, &QLineEdit::textEdited, this, [this] { inFrames_->setChecked(true); });
    // These keep the OnlySelected and Centre bits of options_ in step with the boxes and leave
    // every other bit as passed in; the boxes were set before these connections, and options_
    // already holds those bits.
    connect(onlySelected_, &QCheckBox::toggled, this, [this](bool on) {
        options_ = on ? (options_ | kDegreeOnlySelected) : (options_ & ~uint32_t(kDegreeOnlySelected));
    });
    connect(centre_, &QCheckBox::toggled, this, [this](bool on) {
        options_ = on ? (options_ | kDegreeCentre) : (options_ & ~uint32_t(kDegreeCentre));
    });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Angle"), angleEdit_);
    form->addRow(inFrames_, countEdit_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(onlySelected_);
    layout->addWidget(centre_);
    layout->addWidget(OkCancel(this));
}

bool CSetDegreeDialog::InFrames() const { return inFrames_->isChecked(); }

void CSetDegreeDialog::done(int result)
{
    if (result == Accepted) {
        // Fields are read only on OK; an empty or unreadable field reads as 0.
        angle_ = ParseWholeNumber(angleEdit_->text(), true).value_or(0);
        const int64_t angle = NormaliseDialogAngle(angle_);
        // When normalising changed the value, the edit is rewritten to match and the user is told,
        // but the dialog still closes.
        if (angle != angle_) {
            angle_ = angle;
            angleEdit_->setText(QString::number(angle));
            Tell(QStringLiteral("The value was not between 0-360 degrees and was converted to %1 Degrees.").arg(angle),
                 kOutOfRange);
        }
        count_ = ParseWholeNumber(countEdit_->text(), false).value_or(0);
        // The count is checked only while In x Frames is ticked. An invalid count unticks it,
        // which also disables the count field through the toggled connection. FrameCount still
        // returns the rejected number.
        if (InFrames() && (count_ < 1 || count_ > kMaxDegreeFrames)) {
            Tell(QStringLiteral("The number of frame is not valid and was disabled."), kOutOfRange);
            inFrames_->setChecked(false);
        }
    }
    // Also reached on Cancel, which leaves angle_ and count_ as they were.
    QDialog::done(result);
}

namespace {

QString UnitName(DelayUnit unit)
{
    switch (unit) {
    case DelayUnit::Hundredths: return QStringLiteral("1/100 s");
    case DelayUnit::Milliseconds: return QStringLiteral("ms");
    case DelayUnit::Sixtieths:
    case DelayUnit::None: break;
    }
    // None and Sixtieths, and any value outside the switch, all fall through to the sixtieths
    // name.
    return QStringLiteral("1/60 s");
}

} // namespace

// A unit of None is stored as Sixtieths, so both the label and the millisecond conversion treat it
// as sixtieths.
CFrameRateDialog::CFrameRateDialog(uint32_t delay, int32_t frameIndex, DelayUnit unit, QWidget* parent)
    : CPromptingDialog(parent), delay_(delay), unit_(unit == DelayUnit::None ? DelayUnit::Sixtieths : unit)
{
    setWindowTitle(QStringLiteral("Frame Rate"));
    edit_ = DigitsEdit(this);
    edit_->setText(QString::number(delay));
    // Shows the index counted from 1; widening to int64 first keeps INT32_MAX + 1 from
    // overflowing.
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
        // An unreadable text, or a count over kMaxFrameDelay, shows a dash; the cap also keeps the
        // uint32_t cast below in range.
        if (!typed || *typed > kMaxFrameDelay) {
            timeText_->setText(QStringLiteral("\u2014"));
            return;
        }
        const uint32_t ms = ConvertDelay(uint32_t(*typed), unit_, DelayUnit::Milliseconds);
        timeText_->setText(QStringLiteral("%1 ms").arg(ms));
    };
    // textChanged fires for setText too, but the text was set before this connection, so the
    // explicit call below fills the label at start.
    connect(edit_, &QLineEdit::textChanged, this, showTime);
    showTime();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
}

void CFrameRateDialog::done(int result)
{
    if (result == Accepted) {
        const int64_t delay = ParseWholeNumber(edit_->text(), false).value_or(0);
        // Returning without QDialog::done keeps the dialog open for correction, and delay_ keeps
        // its previous value.
        if (delay > kMaxFrameDelay) {
            Tell(QStringLiteral("The frame rate must lie between 0 and %1.").arg(kMaxFrameDelay), kOutOfRange);
            return;
        }
        delay_ = uint32_t(delay);
    }
    QDialog::done(result);
}

// Any choice other than NewImage preselects the current-image button.
CImageChoiceDialog::CImageChoiceDialog(const QString& caption, const QString& text, Choice choice, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    text_ = new QLabel(text, this);
    current_ = new QRadioButton(QStringLiteral("To the current image"), this);
    new_ = new QRadioButton(QStringLiteral("To a new image"), this);
    (choice == NewImage ? new_ : current_)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(current_);
    layout->addWidget(new_);
    layout->addWidget(OkCancel(this));
}

// Only the new-image button is read; the two radio buttons share a parent and so are mutually
// exclusive, making anything else the current image.
CImageChoiceDialog::Choice CImageChoiceDialog::GetChoice() const { return new_->isChecked() ? NewImage : CurrentImage; }

} // namespace vex
