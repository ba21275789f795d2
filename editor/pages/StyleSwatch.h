#pragma once
// One swatch of the line and fill style page: a pen width, a fill style or
// an eraser size, drawn as it paints and checked when it is the one chosen.

#include <QAbstractButton>

namespace vex {

class CToolSettings;

class CStyleSwatch : public QAbstractButton {
    Q_OBJECT
public:
    enum class Kind { Pen, Fill, Eraser };
    CStyleSwatch(Kind kind, int value, const CToolSettings& settings, QWidget* parent);
    Kind GetKind() const { return kind_; }
    int Value() const { return value_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Kind kind_;
    int value_;
    const CToolSettings& settings_;
};

} // namespace vex
