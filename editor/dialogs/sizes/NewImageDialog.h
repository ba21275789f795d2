#pragma once
// The New dialog: kind, sizes, depth, background and a cursor's hotspot.

#include <array>

#include <QDialog>
#include <QWidget>

#include "editing/NewImage.h"
#include "editor/dialogs/sizes/SizeChoice.h"

class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vex {

class CNewImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit CNewImageDialog(QWidget* parent = nullptr);
    // The image the choices describe (the delay of animated steps aside).
    NewImageSpec Spec() const;

    QRadioButton* KindButton(NewImageSpec::Kind kind) const { return kinds_[size_t(kind)]; }
    CSizeChoice* SizeChoice() const { return sizes_; }
    QComboBox* DepthBox() const { return depth_; }
    QRadioButton* BackgroundButton(NewImageSpec::Background b) const { return backgrounds_[size_t(b)]; }
    // The colour button opens a colour dialog; tests set the colour.
    void SetColour(RgbQuad colour);
    QSpinBox* HotspotX() const { return hotspotX_; }
    QSpinBox* HotspotY() const { return hotspotY_; }
    QPushButton* OkButton() const;

private:
    void Follow();
    void ChooseColour();

    std::array<QRadioButton*, 4> kinds_{};
    CSizeChoice* sizes_ = nullptr;
    QComboBox* depth_ = nullptr;
    std::array<QRadioButton*, 3> backgrounds_{};
    QPushButton* colourButton_ = nullptr;
    RgbQuad colour_ = MakeRgb(255, 255, 255);
    QSpinBox* hotspotX_ = nullptr;
    QSpinBox* hotspotY_ = nullptr;
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace vex
