/*
 * Reads the Set Degree dialog's angle and frame count. The constructor sets which boxes are
 * enabled and checked from the option bits, and the two option boxes keep those bits in step as
 * they are toggled. On OK, done brings the angle into 0..360 and unticks the frame count when it
 * is out of range, telling the user in each case before closing.
 */
#include "editor/dialogs/SetDegreeDialog.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "editor/dialogs/DialogParts.h"
#include "editor/dialogs/NumberParsing.h"
#include "editor/dialogs/PromptingDialog.h"

namespace vex {
namespace {

constexpr int64_t kTurn = 360;

} // namespace

int64_t NormaliseDialogAngle(int64_t angle)
{
    // Whole turns are taken off above 360 and added below 0, rounding so 360 and 0 stay as they
    // are. Examples: 370 gives 10, 720 gives 360, -10 gives 350, -360 gives 0.
    if (angle > kTurn) angle -= kTurn * ((angle - kTurn + kTurn - 1) / kTurn);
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
    // The count field starts enabled only when the option allows it; ticking In x Frames enables
    // it later, and typing a count ticks that box.
    countEdit_->setEnabled(options & kDegreeCountEnabled);
    onlySelected_->setEnabled(options & kDegreeOnlySelectedEnabled);
    onlySelected_->setChecked(options & kDegreeOnlySelected);
    centre_->setEnabled(options & kDegreeCentreEnabled);
    centre_->setChecked(options & kDegreeCentre);
    connect(inFrames_, &QCheckBox::toggled, countEdit_, &QLineEdit::setEnabled);
    connect(countEdit_, &QLineEdit::textEdited, this, [this] { inFrames_->setChecked(true); });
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
        // Only an accepted close reads the fields, so cancelling leaves the angle and count as
        // they were. A sign is allowed here, and an entry that does not parse reads as 0.
        angle_ = ParseWholeNumber(angleEdit_->text(), true).value_or(0);
        const int64_t angle = NormaliseDialogAngle(angle_);
        if (angle != angle_) {
            angle_ = angle;
            angleEdit_->setText(QString::number(angle));
            Tell(QStringLiteral("The value was not between 0-360 degrees and was converted to %1 Degrees.").arg(angle),
                 kOutOfRange);
        }
        count_ = ParseWholeNumber(countEdit_->text(), false).value_or(0);
        // A count outside 1..kMaxDegreeFrames is refused only when In x Frames is ticked; the
        // dialog still closes, with that box unticked.
        if (InFrames() && (count_ < 1 || count_ > kMaxDegreeFrames)) {
            Tell(QStringLiteral("The number of frame is not valid and was disabled."), kOutOfRange);
            inFrames_->setChecked(false);
        }
    }
    QDialog::done(result);
}

} // namespace vex
