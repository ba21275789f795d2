/*
 * Runs a dialog modally through exec() unless a driver has been set, in which case the driver's
 * result stands in for the modal loop.
 */
#include "editor/dialogs/ModalDialog.h"

#include <utility>

namespace vex {
namespace {

DialogDriver& Driver()
{
    static DialogDriver driver;
    return driver;
}

} // namespace

int RunModalDialog(QDialog& dialog)
{
    if (Driver()) return Driver()(dialog);
    return dialog.exec();
}

void SetDialogDriver(DialogDriver driver) { Driver() = std::move(driver); }

} // namespace vex
