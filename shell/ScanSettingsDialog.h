#pragma once
// The scanner's resolution, mode and area, read from its options before a
// scan and offered in a small window; the choice is set on the device
// before the batch starts.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include <QDialog>

#include "platform/SaneDevice.h"

class QComboBox;
class QDoubleSpinBox;
class QSpinBox;

namespace vex {

// The area's corners by their option names: left, top, right, bottom.
inline constexpr std::array<const char*, 4> kScanAreaOptions = {"tl-x", "tl-y", "br-x", "br-y"};

// What the device offers.
struct ScanOffer {
    SaneNumber resolution;
    std::string mode;
    std::vector<std::string> modes;
    std::array<SaneNumber, 4> area;
};

// What the person chose; a value left out is not set.
struct ScanChoice {
    std::optional<double> resolution;
    std::optional<std::string> mode;
    std::array<std::optional<double>, 4> area;
};

// Scanner thread only.
ScanOffer ReadScanOffer(const SaneDevice& device);
// The mode first (it may change what the other options allow), then the
// resolution and the area; false when the device refused a value.
bool ApplyScanChoice(SaneDevice& device, const ScanChoice& choice);

class CScanSettingsDialog : public QDialog {
    Q_OBJECT
public:
    CScanSettingsDialog(const ScanOffer& offer, QWidget* parent = nullptr);

    // What differs from the values the window first showed.
    ScanChoice Choice() const;
    // Starts from an earlier choice where the device allows it.
    void Prefill(const ScanChoice& choice);

    // The resolution as a list when the device lists its values, else as a
    // number; only one of them is there.
    QComboBox* ResolutionList() const { return resolutionList_; }
    QSpinBox* ResolutionBox() const { return resolutionBox_; }
    QComboBox* ModeBox() const { return modeBox_; }
    QDoubleSpinBox* AreaBox(int corner) const { return area_[size_t(corner)]; }

private:
    ScanChoice Shown() const;

    ScanOffer offer_;
    ScanChoice shown_;
    QComboBox* resolutionList_ = nullptr;
    QSpinBox* resolutionBox_ = nullptr;
    QComboBox* modeBox_ = nullptr;
    std::array<QDoubleSpinBox*, 4> area_ = {};
};

} // namespace vex
