#pragma once
// A number field of the dialogs: a line edit with up and down arrows.

#include <cstdint>

#include <QLineEdit>
#include <QString>
#include <QWidget>

class QToolButton;

namespace vex {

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

} // namespace vex
