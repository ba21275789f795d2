#pragma once
// The New dialog (kind, sizes, depth, background, a cursor's hotspot) and
// the Add Sizes dialog (sizes and the method that enlarges), sharing the
// choice of sizes: the usual icon sizes and a custom width x height.

#include <array>
#include <cstdint>
#include <map>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "editing/NewImage.h"

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace vex {

// Check boxes of the usual sizes and a custom size; reports every change.
class CSizeChoice : public QWidget {
    Q_OBJECT
public:
    explicit CSizeChoice(QWidget* parent = nullptr);
    // The chosen sizes, ascending, without repeats.
    std::vector<FrameSize> Sizes() const;
    QCheckBox* SizeBox(uint32_t side) const;
    QCheckBox* CustomBox() const { return custom_; }
    QSpinBox* CustomWidth() const { return customW_; }
    QSpinBox* CustomHeight() const { return customH_; }

signals:
    void Changed();

private:
    std::map<uint32_t, QCheckBox*> boxes_;
    QCheckBox* custom_ = nullptr;
    QSpinBox* customW_ = nullptr;
    QSpinBox* customH_ = nullptr;
};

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

class CAddSizesDialog : public QDialog {
    Q_OBJECT
public:
    // The sizes the image has already are shown ticked and cannot be chosen.
    CAddSizesDialog(const std::vector<FrameSize>& present, QWidget* parent = nullptr);
    // The chosen sizes the image lacks, ascending.
    std::vector<FrameSize> Sizes() const;
    // How a frame is enlarged (ResizeMethod); shrinking always averages.
    int Method() const;
    CSizeChoice* SizeChoice() const { return sizes_; }
    QRadioButton* MethodButton(int method) const { return methods_[size_t(method)]; }
    QPushButton* OkButton() const;

private:
    std::vector<FrameSize> present_;
    CSizeChoice* sizes_ = nullptr;
    std::array<QRadioButton*, 3> methods_{};
    QDialogButtonBox* buttons_ = nullptr;
};

} // namespace vex
