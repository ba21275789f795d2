#pragma once
// The "Image" choice between the current image and a new one.

#include <QDialog>
#include <QString>
#include <QWidget>

class QLabel;
class QRadioButton;

namespace vex {

class CImageChoiceDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { CurrentImage = 1, NewImage = 2 };
    CImageChoiceDialog(const QString& caption, const QString& text, Choice choice, QWidget* parent = nullptr);
    Choice GetChoice() const;
    QLabel* Text() const { return text_; }
    QRadioButton* Button(Choice choice) const { return choice == CurrentImage ? current_ : new_; }

private:
    QLabel* text_ = nullptr;
    QRadioButton* current_ = nullptr;
    QRadioButton* new_ = nullptr;
};

} // namespace vex
