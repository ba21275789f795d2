#pragma once
// Pieces the small dialogs are built of: OK and Cancel buttons, a field of
// digits and the caption of a value out of range.

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QString>
#include <QWidget>

namespace vex {

extern const QString kOutOfRange;

QDialogButtonBox* OkCancel(QDialog* dialog);
QLineEdit* DigitsEdit(QWidget* parent);

} // namespace vex
