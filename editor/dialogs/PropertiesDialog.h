#pragma once
// The Image Properties dialog: one frame's delay, its position in the frame
// list and its bit depth. It edits its own copy of the frame list, which the
// caller takes back when the dialog reports a change.

#include <array>
#include <cstdint>

#include <QLineEdit>

#include "editing/EditableImage.h"
#include "editor/dialogs/PromptingDialog.h"

class QLabel;
class QPushButton;
class QRadioButton;

namespace vex {

class CPropertiesDialog : public CPromptingDialog {
    Q_OBJECT
public:
    CPropertiesDialog(CEditableImage frames, int32_t index, QWidget* parent = nullptr);

    // The message shown when there is no frame list or no such frame.
    static void TellInvalid(const PromptFunction& prompt, QWidget* parent);

    const CEditableImage& Frames() const { return frames_; }
    CEditableImage TakeFrames() { return std::move(frames_); }
    int32_t Index() const { return index_; }
    bool Changed() const { return changed_; }
    uint32_t SelectedDepth() const { return selected_; }

    // The rate arrows (by 10 and by 1) and the position arrow.
    void StepRate(int delta);
    void StepPosition(int delta);
    void ChooseDepth(uint32_t bits);
    // Converts the frame to the chosen depth; false when it could not.
    bool Apply();

    QLineEdit* RateEdit() const { return rate_; }
    QLineEdit* PositionEdit() const { return position_; }
    QLabel* CountText() const { return count_; }
    QRadioButton* DepthButton(uint32_t bits) const;
    QPushButton* ApplyButton() const { return apply_; }

    void done(int result) override;

private:
    void Show();

    CEditableImage frames_;
    int32_t index_;
    bool changed_ = false;
    uint32_t selected_ = 0;
    QLineEdit* rate_ = nullptr;
    QLineEdit* position_ = nullptr;
    QLabel* count_ = nullptr;
    std::array<QRadioButton*, 5> depths_{};
    QPushButton* apply_ = nullptr;
};

} // namespace vex
