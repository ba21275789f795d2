/*
 * Builds two shared dialog pieces: a button box wired to the dialog's accept and reject, and a
 * line edit that accepts only short strings of digits.
 */
#include "editor/dialogs/DialogParts.h"

#include <QRegularExpression>
#include <QRegularExpressionValidator>

namespace vex {

const QString kOutOfRange = QStringLiteral("Value out of range");

QDialogButtonBox* OkCancel(QDialog* dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QLineEdit* DigitsEdit(QWidget* parent)
{
    // The pattern also accepts empty text, so any caller that parses this field must handle an
    // empty value.
    auto* edit = new QLineEdit(parent);
    // Digits only, few enough that the value always fits.
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,10}")), edit));
    return edit;
}

} // namespace vex
