#pragma once
// The Border dialog: margins around the frame, shown in a preview of the
// frame with those margins in the background colour.

#include <array>
#include <cstdint>

#include "editor/dialogs/EffectPreview.h"
#include "editor/dialogs/Margins.h"
#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/PromptingDialog.h"

class QCheckBox;

namespace vex {

// Border: four margins that start at 10, each limited to 0..5000 (and the
// operation's own range); "Symmetric" copies a changed margin to the others.
class CBorderDialog : public CPromptingDialog {
    Q_OBJECT
public:
    enum Side { Top, Left, Bottom, Right };
    CBorderDialog(const Raster& frame, uint32_t background, QWidget* parent = nullptr);

    Margins Values() const { return values_; }
    static int32_t Limit();
    CNumberField* Field(Side side) const { return fields_[size_t(side)]; }
    QCheckBox* SymmetricBox() const { return symmetric_; }
    CEffectPreview* Preview() const { return preview_; }

private:
    void Changed(Side side, int64_t value, bool rewriteTyped);
    void Show(int skip);

    std::array<int32_t*, 4> Slots();
    Margins values_;
    uint32_t background_;
    std::array<CNumberField*, 4> fields_{};
    QCheckBox* symmetric_ = nullptr;
    CEffectPreview* preview_ = nullptr;
};

} // namespace vex
