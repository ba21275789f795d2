#pragma once
// The "Display" page of the options dialog: what is kept on exit and the
// file list's search pattern. It reads the settings when it is made and
// writes them when the dialog's OK applies it.

#include <array>
#include <string>
#include <vector>

#include <QWidget>

#include "shell/options/OptionsHooks.h"

class QCheckBox;
class QComboBox;

namespace vex {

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
