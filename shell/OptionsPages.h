#pragma once
// The "Misc" and "Display" pages of the options dialog. Each reads the
// settings when it is made and writes them when the dialog's OK applies it;
// the Misc page's frame rate arrows and transparency box write at once.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <QWidget>

class QCheckBox;
class QComboBox;

namespace vex {

class CNumberField;

// What applying the options changes outside the settings.
struct OptionsHooks {
    // The search pattern list changed: the active browser lists its folder again.
    std::function<void()> reloadFileList;
    // The undo depth changed: the active editor takes it.
    std::function<void(uint32_t)> setUndoDepth;
};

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
    QCheckBox* AutoTransparentBox() const { return autoTrans_; }

private:
    // A typed frame rate is kept like one reached with the arrows.
    void StoreTypedFrameRate();

    CNumberField* undo_ = nullptr;
    CNumberField* frameRate_ = nullptr;
    QCheckBox* autoTrans_ = nullptr;
};

class CPropertiesDisplay : public QWidget {
    Q_OBJECT
public:
    explicit CPropertiesDisplay(QWidget* parent = nullptr);

    // The user picks search entry `index` of the drop-down list.
    void ChooseSearchEntry(int index);
    void Apply(const OptionsHooks& hooks);

    // In the order of the style bits 0x01, 0x02, 0x04, 0x08, 0x10.
    const std::array<QCheckBox*, 5>& StyleBoxes() const { return boxes_; }
    QComboBox* SearchList() const { return search_; }
    const std::string& ChosenPattern() const { return chosen_; }

private:
    void FillSearchList();

    std::array<QCheckBox*, 5> boxes_{};
    QComboBox* search_ = nullptr;
    std::vector<std::string> patterns_;
    std::string chosen_;
};

} // namespace vex
