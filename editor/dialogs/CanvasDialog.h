#pragma once
// The Resize Canvas dialog: a new size for the frame's canvas, shown in a
// preview with the new margins in the background colour.

#include <cstdint>

#include "editor/dialogs/EffectPreview.h"
#include "editor/dialogs/Margins.h"
#include "editor/dialogs/NumberField.h"
#include "editor/dialogs/PromptingDialog.h"

class QCheckBox;
class QLabel;

namespace vex {

// Resize Canvas: the new size, at least the frame's and at most
// max(5000, frame size); the frame centred or at the top-left corner.
class CCanvasDialog : public CPromptingDialog {
    Q_OBJECT
public:
    CCanvasDialog(const Raster& frame, uint32_t background, QWidget* parent = nullptr);

    int64_t NewWidth() const { return newWidth_; }
    int64_t NewHeight() const { return newHeight_; }
    // The margins that place the frame on the new canvas.
    Margins Values() const { return margins_; }
    bool AsTemplate() const;
    // The largest new side for a frame side.
    static int64_t Limit(int64_t frameSide);

    CNumberField* WidthField() const { return width_; }
    CNumberField* HeightField() const { return height_; }
    QCheckBox* CentreXBox() const { return centreX_; }
    QCheckBox* CentreYBox() const { return centreY_; }
    QCheckBox* TemplateBox() const { return template_; }
    QLabel* SizeText(bool height) const { return height ? heightText_ : widthText_; }
    CEffectPreview* Preview() const { return preview_; }

private:
    void Update(bool rewriteFields);

    int64_t frameWidth_, frameHeight_;
    int64_t newWidth_, newHeight_;
    Margins margins_;
    uint32_t background_;
    CNumberField* width_ = nullptr;
    CNumberField* height_ = nullptr;
    QCheckBox* centreX_ = nullptr;
    QCheckBox* centreY_ = nullptr;
    QCheckBox* template_ = nullptr;
    QLabel* widthText_ = nullptr;
    QLabel* heightText_ = nullptr;
    CEffectPreview* preview_ = nullptr;
};

} // namespace vex
