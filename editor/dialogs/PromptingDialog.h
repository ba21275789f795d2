#pragma once
// A dialog that shows its messages through a prompt that tests can replace.

#include <utility>

#include <QDialog>
#include <QMessageBox>
#include <QString>

#include "platform/Prompt.h"

namespace vex {

// The prompt a dialog shows its messages through; the real box by default.
class CPromptingDialog : public QDialog {
public:
    explicit CPromptingDialog(QWidget* parent) : QDialog(parent) {}
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }

protected:
    QMessageBox::StandardButton Tell(const QString& text, const QString& caption,
                                     QMessageBox::Icon icon = QMessageBox::Information);

private:
    PromptFunction prompt_;
};

} // namespace vex
