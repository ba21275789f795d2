/*
 * Shows five checkboxes for display style bits and a drop-down of search entries read from
 * numbered settings pairs. The constructor reads the stored style and chosen pattern. Picking an
 * entry only updates chosen_. Apply writes the style from the boxes and the pattern, and reloads
 * the file list only when the pattern changed.
 */
#include "shell/options/PropertiesDisplay.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

#include "platform/Settings.h"

namespace vex {
namespace {

// Parallel to kStyleTexts and boxes_: index i of each stands for the same style bit.
constexpr uint32_t kStyleBits[5] = {kStyleSavePath, kStyleSaveView, kStyleSaveZoom, kStyleShowToolbar,
                                    kStyleSavePosition};
constexpr const char* kStyleTexts[5] = {"Save Path on exit", "Save View on exit.", "Save Zoom sizes",
                                        "Show the toolbar by default.", "Save position."};

} // namespace

CPropertiesDisplay::CPropertiesDisplay(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* exitGroup = new QGroupBox(QStringLiteral("On exit and start"), this);
    auto* boxes = new QVBoxLayout(exitGroup);
    const uint32_t style = GetDisplayStyle();
    for (size_t i = 0; i < boxes_.size(); ++i) {
        boxes_[i] = new QCheckBox(QString::fromLatin1(kStyleTexts[i]), exitGroup);
        boxes_[i]->setChecked((style & kStyleBits[i]) != 0);
        boxes->addWidget(boxes_[i]);
    }
    layout->addWidget(exitGroup);
    layout->addWidget(new QLabel(QStringLiteral("Files shown in the file list"), this));
    search_ = new QComboBox(this);
    // Some descriptions are very long; they must not widen the dialog.
    search_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    search_->setMinimumContentsLength(40);
    layout->addWidget(search_);
    layout->addStretch(1);

    chosen_ = GetSearchPattern();
    FillSearchList();
    connect(search_, &QComboBox::activated, this, &CPropertiesDisplay::ChooseSearchEntry);
}

void CPropertiesDisplay::FillSearchList()
{
    for (int pass = 0; pass < 2; ++pass) {
        search_->clear();
        patterns_.clear();
        for (int n = 0;; ++n) {
            std::string pattern, description;
            // Pairs are read from N = 0 up to the first N missing either key; with pairs 0, 1 and
            // 3 stored, only two entries are listed.
            if (!GetSettingString(kSectionDisplay, "Search.p." + std::to_string(n), pattern) ||
                !GetSettingString(kSectionDisplay, "Search.d." + std::to_string(n), description))
                break;
            patterns_.push_back(pattern);
            search_->addItem(QString::fromStdString(description));
        }
        // No entry at all: the default list is written once and read again.
        if (!patterns_.empty() || pass == 1) break;
        // The second pass ends whatever it read, so a list still empty after the reset leaves the
        // box empty instead of looping.
        ResetSearchList();
    }
    int selected = 0;
    for (size_t n = 0; n < patterns_.size(); ++n)
        if (patterns_[n] == chosen_) selected = int(n);
    search_->setCurrentIndex(patterns_.empty() ? -1 : selected);
}

void CPropertiesDisplay::ChooseSearchEntry(int index)
{
    if (index < 0) return;
    std::string pattern;
    // The pattern is read again from the settings by index, and "*.*" is used when that key is
    // missing.
    if (!GetSettingString(kSectionDisplay, "Search.p." + std::to_string(index), pattern)) pattern = "*.*";
    chosen_ = pattern;
    search_->setCurrentIndex(index);
}

void CPropertiesDisplay::Apply(const OptionsHooks& hooks)
{
    uint32_t style = 0;
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) style |= kStyleBits[i];
    // The style is built up from zero, so only the five bits of the boxes can be set in what is
    // stored.
    SetDisplayStyle(style);
    if (chosen_ != GetSearchPattern()) {
        SetSearchPattern(chosen_);
        if (hooks.reloadFileList) hooks.reloadFileList();
    }
}

} // namespace vex
