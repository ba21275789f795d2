#pragma once
// The Frame Rate dialog: one frame's delay.

#include <cstdint>

#include <QLineEdit>

#include "editor/dialogs/PromptingDialog.h"
#include "image/FrameDelay.h"

class QLabel;

namespace vex {

// The largest frame delay the dialog accepts.
inline constexpr int64_t kMaxFrameDelay = 65535;

class CFrameRateDialog : public CPromptingDialog {
    Q_OBJECT
public:
    // `unit` is what the frame's delay counts: the dialog names it and shows
    // the delay typed as a time in milliseconds.
    CFrameRateDialog(uint32_t delay, int32_t frameIndex, DelayUnit unit = DelayUnit::Sixtieths,
                     QWidget* parent = nullptr);
    uint32_t Delay() const { return delay_; }
    QLineEdit* DelayEdit() const { return edit_; }
    QLabel* FrameText() const { return frameText_; }
    QLabel* UnitText() const { return unitText_; }
    QLabel* TimeText() const { return timeText_; }
    // OK keeps the dialog open, with a message, for a delay past 65535.
    void done(int result) override;

private:
    uint32_t delay_;
    QLineEdit* edit_ = nullptr;
    QLabel* frameText_ = nullptr;
    QLabel* unitText_ = nullptr;
    QLabel* timeText_ = nullptr;
    DelayUnit unit_;
};

} // namespace vex
