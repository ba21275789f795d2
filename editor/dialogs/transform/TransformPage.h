#pragma once
// A page of the colour transform sheet: a column of sliders (0 to 255, a tick
// every 15) with the value each one stands for written beside it; the page
// turns its positions into the arguments of its operation in the operation
// table. Positions start where the page's row of kTransformPages says on
// every run: nothing is remembered.

#include <array>
#include <vector>

#include <QString>
#include <QWidget>

#include "editor/dialogs/transform/TransformSheetPreview.h"

class QLabel;
class QSlider;

namespace vex {

// The pages in tab order; the menu commands open the sheet on one of them.
enum TransformPageIndex : int {
    kThresholdPage = 0,
    kGammaPage = 1,
    kColorizePage = 2,
    kColorizeRgbPage = 3,
    kTransformPageCount = 4,
};

inline constexpr int kTransformSliderMin = 0;
inline constexpr int kTransformSliderMax = 255;
inline constexpr int kTransformTickStep = 15;
inline constexpr int kTransformMaxSliders = 3;

struct TransformSliderSpec {
    const char* label;
    int start;
};

struct TransformPageSpec {
    const char* title;
    const char* operation; // the operation table's row
    int sliderCount;
    TransformSliderSpec sliders[kTransformMaxSliders];
};

extern const std::array<TransformPageSpec, kTransformPageCount> kTransformPages;

class CTransformPage : public QWidget {
    Q_OBJECT
public:
    CTransformPage(int index, QWidget* parent = nullptr);

    int Index() const { return index_; }
    const TransformPageSpec& Spec() const { return kTransformPages[size_t(index_)]; }
    int SliderCount() const { return Spec().sliderCount; }
    QSlider* Slider(int i) const { return sliders_[size_t(i)]; }
    QLabel* Text(int i) const { return texts_[size_t(i)]; }
    int Position(int i) const;
    // The page's operation with the values the sliders stand for.
    TransformRequest Request() const;
    // Writes every slider's value into its text.
    void ShowValues();

signals:
    // A slider moved; its text already shows the new value.
    void Moved();

protected:
    // What slider i's text shows; the position unless a page says otherwise.
    virtual QString Shown(int i) const;
    // The operation's arguments; the positions unless a page says otherwise.
    virtual std::vector<proc::ParamValue> Arguments() const;

private:
    int index_;
    std::array<QSlider*, kTransformMaxSliders> sliders_{};
    std::array<QLabel*, kTransformMaxSliders> texts_{};
};

} // namespace vex
