/*
 * Shows a dialog's one-button messages through the prompt given to SetPrompt if there is one,
 * otherwise through the real message box.
 */
#include "editor/dialogs/PromptingDialog.h"

namespace vex {

QMessageBox::StandardButton CPromptingDialog::Tell(const QString& text, const QString& caption,
                                                   QMessageBox::Icon icon)
{
    const PromptRequest request{text, caption, icon, QMessageBox::Ok, QMessageBox::NoButton};
    return prompt_ ? prompt_(request) : ShowPrompt(this, request);
}

} // namespace vex
