#pragma once
// The Set Degree dialog: an angle, optionally spread over a number of new
// frames.

#include <cstdint>

#include <QLineEdit>

#include "editor/dialogs/PromptingDialog.h"

class QCheckBox;

namespace vex {

// The option word of Set Degree.
enum DegreeOption : uint32_t {
    kDegreeCountEnabled = 1,
    kDegreeOnlySelectedEnabled = 2,
    kDegreeOnlySelected = 4,
    kDegreeCentre = 8,
    kDegreeCentreEnabled = 16,
};

// The largest frame count the dialog accepts.
inline constexpr int64_t kMaxDegreeFrames = 65535;

// An angle brought into 0..360 by whole turns.
int64_t NormaliseDialogAngle(int64_t angle);

class CSetDegreeDialog : public CPromptingDialog {
    Q_OBJECT
public:
    CSetDegreeDialog(int64_t angle, uint32_t options, QWidget* parent = nullptr);

    int64_t Angle() const { return angle_; }
    int64_t FrameCount() const { return count_; }
    bool InFrames() const;
    uint32_t Options() const { return options_; }

    QLineEdit* AngleEdit() const { return angleEdit_; }
    QLineEdit* CountEdit() const { return countEdit_; }
    QCheckBox* InFramesBox() const { return inFrames_; }
    QCheckBox* OnlySelectedBox() const { return onlySelected_; }
    QCheckBox* CentreBox() const { return centre_; }

    // OK: reads the fields, tells about values it changed, and closes.
    void done(int result) override;

private:
    int64_t angle_ = 0;
    int64_t count_ = 0;
    uint32_t options_;
    QLineEdit* angleEdit_ = nullptr;
    QLineEdit* countEdit_ = nullptr;
    QCheckBox* inFrames_ = nullptr;
    QCheckBox* onlySelected_ = nullptr;
    QCheckBox* centre_ = nullptr;
};

} // namespace vex
