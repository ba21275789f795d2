#pragma once
// The area of the Test Cursor window that the pointer is tried in.

#include <optional>

#include <QPoint>
#include <QString>
#include <QWidget>

class QEvent;
class QMouseEvent;
class QPaintEvent;

namespace vex {

// The area under the test cursor: a target in the middle, a crosshair through
// the pointer's position and that position as "x, y".
class CCursorTestArea : public QWidget {
    Q_OBJECT
public:
    explicit CCursorTestArea(QWidget* parent = nullptr);
    // Where the pointer is, in the area; null while it is outside.
    std::optional<QPoint> PointerPos() const { return pointer_; }
    // The text shown for the pointer: "x, y".
    QString PositionText() const;

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    std::optional<QPoint> pointer_;
    std::optional<QPoint> clicked_;
};

} // namespace vex
