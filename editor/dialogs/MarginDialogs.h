#pragma once
// The Border and Resize Canvas dialogs: margins around the frame, shown in a
// preview of the frame with those margins in the background colour.

#include <array>
#include <cstdint>

#include "editor/dialogs/DialogSupport.h"
#include "editor/dialogs/EffectPreview.h"

class QCheckBox;
class QLabel;

namespace vex {

struct Margins {
    int32_t top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const Margins&) const = default;
};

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
