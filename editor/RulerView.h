#pragma once
// A ruler beside the editor: pixel ticks at the editor's zoom and scroll
// position with a marker line that follows the pointer. Numbers are written
// only as often as they fit.

#include <vector>

#include <QFont>
#include <QRect>
#include <QWidget>

namespace vex {

class CRulerView : public QWidget {
    Q_OBJECT
public:
    explicit CRulerView(QWidget* parent = nullptr);

    // 1 horizontal (top ruler), 0 vertical (left ruler).
    void SetOrientation(int orientation) { orientation_ = orientation; }
    int Orientation() const { return orientation_; }
    // Kind 1 vertical scroll, 2 horizontal scroll, 3 pointer moved. The
    // scroll position may be negative where the editor centres its image;
    // the extent is the size of the frame shown.
    void UpdateRuler(int kind, int scrollX, int scrollY, bool repaint, int pointerX, int pointerY, int canvasWidth,
                     int canvasHeight, float zoom);
    // Where the marker line is, or -1 while none shows.
    int MarkerPosition() const { return marker_; }

    struct Tick {
        int position; // device pixels along the ruler
        int start;    // distance from the top or left edge where the line starts
        int label;    // the value written beside it, or -1
    };
    // Every tick of the three passes, in the order they are drawn. Ticks of
    // the first pass carry their value only where a number is written.
    std::vector<Tick> Ticks() const;

    struct Label {
        int value;
        QRect rect; // where the number is drawn, in the ruler's coordinates
    };
    // The numbers written: the origin's 0, then every LabelInterval() pixels.
    std::vector<Label> Labels() const;
    // Pixels between written numbers: the first of 10, 20, 50, 100, 200,
    // 500... whose zoomed step leaves room for the widest number.
    int LabelInterval() const;
    QFont LabelFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    int orientation_ = 1;
    int scrollX_ = 0;
    int scrollY_ = 0;
    int marker_ = -1;
    int imageWidth_ = 0;
    int imageHeight_ = 0;
    float zoom_ = 1.0f;
};

} // namespace vex
