#pragma once
// The histogram bar: the red, green, blue and luminance counts of the active
// editor's current frame drawn as curves over a grid, four check boxes that
// choose the curves and the five correction buttons. The editor's document
// counts once per change of a frame; the bar copies the counts when the
// document changes or the editor shows another frame, so painting only draws
// what it already holds, however large the frame.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include <QPointer>
#include <QPolygon>
#include <QWidget>

#include "editing/FrameHistogram.h"

class QCheckBox;
class QPushButton;

namespace vex {

class CIconView;

// The check boxes' ids, in the order of the tables.
inline constexpr int kHistogramCheckIds[kChannelCount] = {1098, 1099, 1100, 1095};

// Where the bar draws, in the curve area's coordinates for its height.
namespace histogram_geometry {
inline constexpr int kAxisX = 9;
inline constexpr int kFirstX = 10; // the x of count 0; count i lies at kFirstX + i
inline constexpr int kTop = 20;
inline constexpr int kBottomMargin = 10;
inline constexpr int kGridRight = 268;
inline constexpr int kAxisRight = 266;
inline constexpr int kGridX[] = {41, 105, 169, 233};
inline constexpr int kWidth = 274;
} // namespace histogram_geometry

// The polyline of one table in an area `height` pixels high: 256 points,
// the largest count 40 pixels below the top of the grid; empty when `max`
// is 0.
QPolygon HistogramCurve(const std::array<int32_t, 256>& counts, uint32_t max, int height);

// The y of each horizontal grid line, the bottom one first.
std::vector<int> HistogramGridRows(int height);

class CHistogramBar : public QWidget {
    Q_OBJECT
public:
    // Runs a button's command id (the main frame routes it to the active
    // child window).
    using CommandSink = std::function<void(int id)>;

    explicit CHistogramBar(QWidget* parent = nullptr);
    ~CHistogramBar() override;

    void SetCommandSink(CommandSink sink) { sink_ = std::move(sink); }
    // Follows the counts of `editor`'s current frame from now on (none: an
    // empty grid).
    void Watch(CIconView* editor);
    CIconView* Watched() const;

    void SetCounts(const HistogramCounts& counts);
    const HistogramCounts& Counts() const { return counts_; }
    bool IsChannelShown(int channel) const;
    // The curves painted now, each with its channel.
    std::map<int, QPolygon> ShownCurves() const;

    QCheckBox* ChannelBox(int channel) const { return boxes_[channel]; }
    QPushButton* Button(int id) const;
    QWidget* CurveArea() const { return curves_; }

private:
    void ReadEditor();

    HistogramCounts counts_;
    std::array<QCheckBox*, kChannelCount> boxes_{};
    std::map<int, QPushButton*> buttons_;
    QWidget* curves_ = nullptr;
    QPointer<CIconView> editor_;
    std::array<QMetaObject::Connection, 3> watch_;
    CommandSink sink_;
};

} // namespace vex
