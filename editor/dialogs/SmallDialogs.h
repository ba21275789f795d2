#pragma once
// The small dialogs of the image commands: Set Degree (an angle, optionally
// spread over a number of new frames), Frame Rate (one frame's delay) and
// the "Image" choice between the current image and a new one.

#include <cstdint>

#include "editor/dialogs/DialogSupport.h"
#include "image/FrameDelay.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace vex {

// The option word of Set Degree.
enum DegreeOption : uint32_t {
    kDegreeCountEnabled = 1,
    kDegreeOnlySelectedEnabled = 2,
    kDegreeOnlySelected = 4,
    kDegreeCentre = 8,
    kDegreeCentreEnabled = 16,
};

// The largest frame count and the largest frame delay the dialogs accept.
inline constexpr int64_t kMaxDegreeFrames = 65535;
inline constexpr int64_t kMaxFrameDelay = 65535;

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

class CImageChoiceDialog : public QDialog {
    Q_OBJECT
public:
    enum Choice { CurrentImage = 1, NewImage = 2 };
    CImageChoiceDialog(const QString& caption, const QString& text, Choice choice, QWidget* parent = nullptr);
    Choice GetChoice() const;
    QLabel* Text() const { return text_; }
    QRadioButton* Button(Choice choice) const { return choice == CurrentImage ? current_ : new_; }

private:
    QLabel* text_ = nullptr;
    QRadioButton* current_ = nullptr;
    QRadioButton* new_ = nullptr;
};

} // namespace vex
