/*
 * Builds the Misc and Display pages of the options dialog from the stored settings. On the Misc
 * page, the undo field only changes on screen until Apply stores it. The frame rate is stored as
 * soon as it is typed or stepped, and the transparency box is stored on each click. The Display
 * page maps five check boxes to style bits and fills a drop-down from numbered pairs of search
 * settings. It keeps the picked pattern in chosen_, and Apply writes it and calls the
 * reloadFileList hook only when it differs from the stored one.
 */
#include "shell/OptionsPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "editor/dialogs/DialogSupport.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// Parallel to kStyleTexts: index i of both arrays, and of boxes_, describes the same check box.
constexpr uint32_t kStyleBits[5] = {kStyleSavePath, kStyleSaveView, kStyleSaveZoom, kStyleShowToolbar,
                                    kStyleSavePosition};
constexpr const char* kStyleTexts[5] = {"Save Path on exit", "Save View on exit.", "Save Zoom sizes",
                                        "Show the toolbar by default.", "Save position."};

// Undo depth and frame rate wrap past their ends instead of stopping.
constexpr int64_t kUndoLow = 3, kUndoHigh = 100;
// Wrapping: an undo depth of 100 stepped up becomes 3 and 3 stepped down becomes 100; a rate of
// 999 stepped up becomes 20.
constexpr int64_t kRateLow = 20, kRateHigh = 999;

CNumberField* NumberField(QWidget* parent)
{
    auto* field = new CNumberField(parent);
    // Room for about twelve zero digits plus 40 pixels of frame and arrows.
    field->setMaximumWidth(field->fontMetrics().horizontalAdvance(QLatin1Char('0')) * 12 + 40);
    // Digits only, as many as a 32-bit setting can hold.
    field->Edit()->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}")), field));
    return field;
}

std::optional<int64_t> FieldNumber(const CNumberField* field)
{
    // Gives no value when the text holds no whole number; StepUndo then counts from 0, while the
    // other callers leave the setting alone.
    return ParseWholeNumber(field->Text(), false);
}

} // namespace

CPropertiesMisc::CPropertiesMisc(QWidget* parent) : QWidget(parent)
{
    auto* form = new QFormLayout(this);
    undo_ = NumberField(this);
    frameRate_ = NumberField(this);
    autoTrans_ = new QCheckBox(QStringLiteral("Auto create a Transparent color if need be"), this);
    form->addRow(QStringLiteral("Do/Undo Size"), undo_);
    form->addRow(QStringLiteral("Default Frame Rate"), frameRate_);
    form->addRow(autoTrans_);

    // The fields start from the stored settings, so reopening the dialog shows the stored values
    // again.
    undo_->SetValue(GetMaxUndo());
    frameRate_->SetValue(GetDefaultFrameRate());
    autoTrans_->setChecked(GetAutoTransparent());

    connect(undo_, &CNumberField::Stepped, this, &CPropertiesMisc::StepUndo);
    connect(frameRate_, &CNumberField::Stepped, this, &CPropertiesMisc::StepFrameRate);
    // A typed rate is stored once the field reports Finished, without waiting for Apply.
    connect(frameRate_, &CNumberField::Finished, this, &CPropertiesMisc::StoreTypedFrameRate);
    // Written on each click, so Cancel does not undo it.
    connect(autoTrans_, &QCheckBox::clicked, this, [](bool on) { SetAutoTransparent(on); });
}

void CPropertiesMisc::StepUndo(int delta)
{
    // Only the field changes; the depth is stored when the dialog applies.
    int64_t value = FieldNumber(undo_).value_or(0) + delta;
    // From an empty field: 0 + 1 = 1, which is below 3 and so wraps to 100.
    if (value > kUndoHigh) value = kUndoLow;
    else if (value < kUndoLow) value = kUndoHigh;
    undo_->SetValue(value);
}

void CPropertiesMisc::StepFrameRate(int delta)
{
    // The typed rate is stored first, so the step counts from what the field shows. For example,
    // typing 50 and pressing up stores 50, then shows and stores 51.
    StoreTypedFrameRate();
    int64_t value = int64_t(GetDefaultFrameRate()) + delta;
    if (value > kRateHigh) value = kRateLow;
    else if (value < kRateLow) value = kRateHigh;
    frameRate_->SetValue(value);
    // Unlike the undo depth, each arrow press writes the setting at once.
    SetDefaultFrameRate(uint32_t(value));
}

void CPropertiesMisc::StoreTypedFrameRate()
{
    const std::optional<int64_t> typed = FieldNumber(frameRate_);
    // Text that does not parse leaves both the setting and the field untouched.
    if (!typed) return;
    // At most nine digits come through the validator, so the value fits in 32 bits. The setting is
    // only written when the value differs.
    if (uint32_t(*typed) != GetDefaultFrameRate()) SetDefaultFrameRate(uint32_t(*typed));
    // The field shows what the setting holds, a typed value past a limit
    // brought back to it.
    frameRate_->SetValue(GetDefaultFrameRate());
}

void CPropertiesMisc::Apply(const OptionsHooks& hooks)
{
    // Catches a frame rate that was typed but not yet stored through Finished.
    StoreTypedFrameRate();
    // An unreadable depth keeps the stored one; either way, the field and the hook then get the
    // stored value, not the raw text.
    if (const std::optional<int64_t> depth = FieldNumber(undo_)) SetMaxUndo(uint32_t(*depth));
    undo_->SetValue(GetMaxUndo());
    if (hooks.setUndoDepth) hooks.setUndoDepth(GetMaxUndo());
}

CPropertiesDisplay::CPropertiesDisplay(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    auto* exitGroup = new QGroupBox(QStringLiteral("On exit and start"), this);
    auto* boxes = new QVBoxLayout(exitGroup);
    const uint32_t style = GetDisplayStyle();
    // boxes_ has five slots, matching the two style tables.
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

    // Read before the list is filled so that FillSearchList can select it.
    chosen_ = GetSearchPattern();
    FillSearchList();
    connect(search_, &QComboBox::activated, this, &CPropertiesDisplay::ChooseSearchEntry);
}

void CPropertiesDisplay::FillSearchList()
{
    // The second pass exists only for a list that was empty on the first read. It always ends the
    // loop, even if the reset wrote nothing.
    for (int pass = 0; pass < 2; ++pass) {
        search_->clear();
        patterns_.clear();
        // Entries are numbered from 0, and the list ends at the first number that lacks either its
        // pattern or its description, so a gap hides every later entry.
        for (int n = 0;; ++n) {
            std::string pattern, description;
            if (!GetSettingString(kSectionDisplay, "Search.p." + std::to_string(n), pattern) ||
                !GetSettingString(kSectionDisplay, "Search.d." + std::to_string(n), description))
                break;
            patterns_.push_back(pattern);
            search_->addItem(QString::fromStdString(description));
        }
        // No entry at all: the default list is written once and read again.
        if (!patterns_.empty() || pass == 1) break;
        ResetSearchList();
    }
    int selected = 0;
    // The last entry whose pattern matches wins; with no match the first entry is selected, and an
    // empty list shows no selection.
    for (size_t n = 0; n < patterns_.size(); ++n)
        if (patterns_[n] == chosen_) selected = int(n);
    search_->setCurrentIndex(patterns_.empty() ? -1 : selected);
}

void CPropertiesDisplay::ChooseSearchEntry(int index)
{
    if (index < 0) return;
    std::string pattern;
    // The list is built in setting order, so the index is also the setting's number. A missing
    // pattern falls back to "*.*".
    if (!GetSettingString(kSectionDisplay, "Search.p." + std::to_string(index), pattern)) pattern = "*.*";
    chosen_ = pattern;
    // Keeps the drop-down in step when this is called directly rather than from the activated
    // signal.
    search_->setCurrentIndex(index);
}

void CPropertiesDisplay::Apply(const OptionsHooks& hooks)
{
    // The style is rebuilt from the five boxes alone, so any other bits in the stored style are
    // cleared.
    uint32_t style = 0;
    for (size_t i = 0; i < boxes_.size(); ++i)
        if (boxes_[i]->isChecked()) style |= kStyleBits[i];
    SetDisplayStyle(style);
    // The file list is reloaded only when the pattern actually changed.
    if (chosen_ != GetSearchPattern()) {
        SetSearchPattern(chosen_);
        if (hooks.reloadFileList) hooks.reloadFileList();
    }
}

} // namespace vex
