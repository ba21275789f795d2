#pragma once
// What the size and geometry dialogs share: how they are run modally (tests
// answer them without an event loop), the parameter rows of the operation
// table they read their ranges from, and a number field with up and down
// arrows whose text the dialog limits itself.

#include <cstdint>
#include <functional>
#include <optional>

#include <QDialog>
#include <QLineEdit>
#include <QString>
#include <QWidget>

#include "platform/Prompt.h"
#include "processing/OperationTable.h"

class QToolButton;

namespace vex {

// Runs `dialog` modally; returns QDialog::Accepted or Rejected. A test puts
// its own driver in place of exec() for the time of a command.
using DialogDriver = std::function<int(QDialog& dialog)>;
int RunModalDialog(QDialog& dialog);
void SetDialogDriver(DialogDriver driver);

// The parameter `name` of operation `operation` in the operation table; the
// dialogs take their ranges from it so the tool and the editor agree.
const proc::ParamSpec& OperationParam(const char* operation, const char* name);
// The parameter's range as whole numbers.
int64_t ParamMin(const proc::ParamSpec& spec);
int64_t ParamMax(const proc::ParamSpec& spec);

// A whole number read from a field: optional sign, then digits. Nothing for
// anything else, or for a value past the 64-bit range.
std::optional<int64_t> ParseWholeNumber(const QString& text, bool allowSign);
// A decimal number that is finite and not negative.
std::optional<double> ParseSize(const QString& text);

// A line edit with an up and a down arrow beside it. Typing reports the text
// (Edited) and leaving the field reports Finished; each arrow reports a step
// of +1 or -1 (Stepped). The owner limits the value; it writes the limited
// value back on a step and when the field is left, not while the user types.
class CNumberField : public QWidget {
    Q_OBJECT
public:
    explicit CNumberField(QWidget* parent = nullptr, bool withArrows = true);
    QLineEdit* Edit() const { return edit_; }
    QToolButton* UpButton() const { return up_; }
    QToolButton* DownButton() const { return down_; }
    QString Text() const { return edit_->text(); }
    // Writes the text without reporting an edit.
    void SetText(const QString& text);
    void SetValue(int64_t value) { SetText(QString::number(value)); }
    // Types `text` as the user would (replacing the field's text) and
    // leaves the field.
    void Type(const QString& text);
    void Step(int delta) { emit Stepped(delta); }

signals:
    void Edited(const QString& text);
    // The user left the field or pressed Enter in it.
    void Finished();
    void Stepped(int delta);

private:
    QLineEdit* edit_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
};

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
