#pragma once
// The hatched corner piece between the two rulers; a click on it hands the
// keyboard back to the editor.

#include <QWidget>

namespace vex {

class CRulerCornerView : public QWidget {
    Q_OBJECT
public:
    explicit CRulerCornerView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace vex
