/*
 * Asks whether an operation applies to the current image or to a new one, starting from the given
 * choice; GetChoice reads the radio buttons back.
 */
#include "editor/dialogs/ImageChoiceDialog.h"

#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include "editor/dialogs/DialogParts.h"

namespace vex {

CImageChoiceDialog::CImageChoiceDialog(const QString& caption, const QString& text, Choice choice, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(caption);
    text_ = new QLabel(text, this);
    current_ = new QRadioButton(QStringLiteral("To the current image"), this);
    // The two buttons share a parent, so as auto-exclusive radio buttons only one of them is
    // checked at a time; the given choice decides which one starts checked.
    new_ = new QRadioButton(QStringLiteral("To a new image"), this);
    (choice == NewImage ? new_ : current_)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text_);
    layout->addWidget(current_);
    layout->addWidget(new_);
    layout->addWidget(OkCancel(this));
}

CImageChoiceDialog::Choice CImageChoiceDialog::GetChoice() const { return new_->isChecked() ? NewImage : CurrentImage; }

} // namespace vex
