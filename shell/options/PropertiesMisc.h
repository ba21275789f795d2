#pragma once
// The "Misc" page of the options dialog: the undo depth, the frame rate,
// the room recovery copies may take and automatic transparency. It reads
// the settings when it is made and writes them when the dialog's OK applies
// it; the frame rate arrows and the transparency box write at once.

#include <QWidget>

#include "shell/options/OptionsHooks.h"

class QCheckBox;

namespace vex {

class CNumberField;

class CPropertiesMisc : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesMisc(QWidget* parent = nullptr);

    // One arrow press: +1 the up arrow, -1 the down arrow.
    void StepUndo(int delta);
    void StepFrameRate(int delta);
    void Apply(const OptionsHooks& hooks);

    CNumberField* UndoField() const { return undo_; }
    CNumberField* FrameRateField() const { return frameRate_; }
    CNumberField* RecoveryLimitField() const { return recoveryLimit_; }
    QCheckBox* AutoTransparentBox() const { return autoTrans_; }

private:
    // A typed frame rate is kept like one reached with the arrows.
    void StoreTypedFrameRate();

    CNumberField* undo_ = nullptr;
    CNumberField* frameRate_ = nullptr;
    CNumberField* recoveryLimit_ = nullptr;
    QCheckBox* autoTrans_ = nullptr;
};

} // namespace vex
