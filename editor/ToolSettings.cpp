/*
 * Holds the tool pages' current values and reads and writes the persisted ones in the display
 * settings section. Each setter rejects out-of-range and unchanged values and emits Changed only
 * on a real change; LoadStored emits it once after reading. Only the colours and the three text
 * options are persisted, while pen width, fill mode, eraser size and blending keep their in-memory
 * values.
 */
#include "editor/ToolSettings.h"

#include "platform/Settings.h"

namespace vex {
namespace {

constexpr const char* kForegroundName = "cur.edit.color";
constexpr const char* kBackgroundName = "cur.edit.color.bk";
constexpr const char* kTemplateName = "text.template";
constexpr const char* kBackgroundTextName = "text.bk";
constexpr const char* kArrowName = "text.autoarrow";

// A text option absent or unreadable keeps its default of 1.
bool StoredOption(const char* name)
{
    // Any stored nonzero value reads as on, so 2 counts the same as 1.
    uint32_t value = 1;
    GetSettingInt(kSectionDisplay, name, value);
    return value != 0;
}

} // namespace

CToolSettings::CToolSettings(QObject* parent) : QObject(parent) {}

void CToolSettings::LoadStored()
{
    foreground_ = StoredForeground();
    background_ = StoredBackground();
    text_.asTemplate = StoredOption(kTemplateName);
    text_.transparentBackground = StoredOption(kBackgroundTextName);
    text_.addArrow = StoredOption(kArrowName);
    // Emitted even when the stored values equal the current ones.
    emit Changed();
}

void CToolSettings::StoreColours() const
{
    SetSettingInt(kSectionDisplay, kForegroundName, foreground_);
    SetSettingInt(kSectionDisplay, kBackgroundName, background_);
}

void CToolSettings::StoreTextOptions() const
{
    // Booleans are written as 1 or 0.
    SetSettingInt(kSectionDisplay, kTemplateName, text_.asTemplate ? 1 : 0);
    SetSettingInt(kSectionDisplay, kBackgroundTextName, text_.transparentBackground ? 1 : 0);
    SetSettingInt(kSectionDisplay, kArrowName, text_.addArrow ? 1 : 0);
}

uint32_t CToolSettings::StoredForeground()
{
    uint32_t value = kDefaultForeground;
    GetSettingInt(kSectionDisplay, kForegroundName, value);
    return value;
}

uint32_t CToolSettings::StoredBackground()
{
    uint32_t value = kDefaultBackground;
    GetSettingInt(kSectionDisplay, kBackgroundName, value);
    return value;
}

void CToolSettings::SetForeground(uint32_t colour)
{
    if (colour == foreground_) return;
    foreground_ = colour;
    emit Changed();
}

void CToolSettings::SetBackground(uint32_t colour)
{
    if (colour == background_) return;
    background_ = colour;
    emit Changed();
}

void CToolSettings::SetPenWidth(int width)
{
    // Accepts 1 to 5; a width of 0 or 6 is dropped without a signal.
    if (width < kMinToolPen || width > kMaxToolPen || width == penWidth_) return;
    penWidth_ = width;
    emit Changed();
}

void CToolSettings::SetFillMode(int mode)
{
    // Modes 0 to 2 only.
    if (mode < 0 || mode >= kFillModeCount || mode == fillMode_) return;
    fillMode_ = mode;
    emit Changed();
}

void CToolSettings::SetBlendOver(bool on)
{
    if (on == blendOver_) return;
    blendOver_ = on;
    emit Changed();
}

void CToolSettings::SetEraserSize(int size)
{
    // Sizes 0 to 3 only.
    if (size < 0 || size >= kEraserSizeCount || size == eraserSize_) return;
    eraserSize_ = size;
    emit Changed();
}

void CToolSettings::SetText(const TextToolSettings& text)
{
    // Compared as a whole, so a change to any text field emits once.
    if (text == text_) return;
    text_ = text;
    emit Changed();
}

} // namespace vex
