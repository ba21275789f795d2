#pragma once
// The Shear dialog: the vertical and horizontal amounts, each typed or set
// with a slider, and a preview of the frame sheared by them.

#include <cstdint>

#include "editor/dialogs/EffectPreview.h"
#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/PromptingDialog.h"

class QSlider;

namespace vex {

class CShearDialog : public CPromptingDialog {
    Q_OBJECT
public:
    CShearDialog(const Raster& frame, uint32_t background, QWidget* parent = nullptr);

    int32_t Vertical() const { return vertical_; }
    int32_t Horizontal() const { return horizontal_; }
    // The amounts' bound: 200, within the operation's range.
    static int32_t Limit();

    CNumberField* Field(bool horizontal) const { return horizontal ? horizontalEdit_ : verticalEdit_; }
    QSlider* Slider(bool horizontal) const { return horizontal ? horizontalSlider_ : verticalSlider_; }
    // A slider released at `position`.
    void SliderReleased(bool horizontal, int position);
    CEffectPreview* Preview() const { return preview_; }

private:
    void Set(bool horizontal, int64_t value, bool rewriteEdit);

    int32_t vertical_ = 0;
    int32_t horizontal_ = 20;
    uint32_t background_;
    CNumberField* verticalEdit_ = nullptr;
    CNumberField* horizontalEdit_ = nullptr;
    QSlider* verticalSlider_ = nullptr;
    QSlider* horizontalSlider_ = nullptr;
    CEffectPreview* preview_ = nullptr;
};

} // namespace vex
