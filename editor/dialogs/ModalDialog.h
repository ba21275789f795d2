#pragma once
// How the dialogs are run modally; tests answer them without an event loop.

#include <functional>

#include <QDialog>

namespace vex {

// Runs `dialog` modally; returns QDialog::Accepted or Rejected. A test puts
// its own driver in place of exec() for the time of a command.
using DialogDriver = std::function<int(QDialog& dialog)>;
int RunModalDialog(QDialog& dialog);
void SetDialogDriver(DialogDriver driver);

} // namespace vex
