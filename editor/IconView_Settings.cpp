// The tool pages' values as the editor reads them at the moment of use.

#include "editor/IconView.h"
#include "editor/ToolSettings.h"

namespace vex {

void CIconView::SetToolSettings(CToolSettings* settings)
{
    disconnect(toolSettingsWatch_);
    toolSettings_ = settings;
    if (!settings) return;
    // The eraser cursor follows the line style page's eraser size.
    toolSettingsWatch_ = connect(settings, &CToolSettings::Changed, this, [this] {
        if (toolSettings_ && toolSettings_->EraserSize() != eraserSetting_) SetEraserSize(toolSettings_->EraserSize());
    });
    if (settings->EraserSize() != eraserSetting_) SetEraserSize(settings->EraserSize());
}

uint32_t CIconView::ForegroundColour() const
{
    return toolSettings_ ? toolSettings_->Foreground() : CToolSettings::StoredForeground();
}

uint32_t CIconView::BackgroundColour() const
{
    return toolSettings_ ? toolSettings_->Background() : CToolSettings::StoredBackground();
}

int CIconView::PenWidth() const { return toolSettings_ ? toolSettings_->PenWidth() : kMinToolPen; }

int CIconView::FillMode() const { return toolSettings_ ? toolSettings_->FillMode() : 0; }

const TextToolSettings& CIconView::TextSettings() const
{
    if (toolSettings_) return toolSettings_->Text();
    // Without the text page: its defaults with the stored options.
    CToolSettings stored;
    stored.LoadStored();
    storedText_ = stored.Text();
    return storedText_;
}

} // namespace vex
