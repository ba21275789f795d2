#pragma once
// The Add Sizes dialog: sizes the image lacks and the method that enlarges.

#include <array>
#include <vector>

#include <QDialog>
#include <QWidget>

#include "editing/NewImage.h"
#include "editor/dialogs/sizes/SizeChoice.h"

class QDialogButtonBox;
class QPushButton;
class QRadioButton;

namespace vex {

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
