#pragma once
// The choice of sizes that the New and Add Sizes dialogs share: the usual
// icon sizes and a custom width x height.

#include <cstdint>
#include <map>
#include <vector>

#include <QWidget>

#include "editing/NewImage.h"

class QCheckBox;
class QSpinBox;

namespace vex {

// Icons and cursors hold at most 256 pixels a side; a picture may be larger.
inline constexpr int kLargestCustomSide = 4096;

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

} // namespace vex
