// The tool pages' values as the editor reads them at the moment of use.

#include "editor/IconView.h"
#include "editor/ToolSettings.h"

namespace vex {

void CIconView::SetToolSettings(CToolSettings* settings)
{
    disconnect(pageSettingsWatch_);
    pageSettings_ = settings;
    if (!settings) {
        toolSettings_ = nullptr;
        return;
    }
    toolSettings_ = [this] {
        if (!pageSettings_) return ToolSettings{CToolSettings::StoredForeground(), CToolSettings::StoredBackground()};
        return ToolSettings{pageSettings_->Foreground(), pageSettings_->Background(), pageSettings_->PenWidth(),
                            pageSettings_->FillMode()};
    };
    // The eraser cursor follows the line style page's eraser size.
    pageSettingsWatch_ = connect(settings, &CToolSettings::Changed, this, [this] {
        if (pageSettings_ && pageSettings_->EraserSize() != eraserSetting_) SetEraserSize(pageSettings_->EraserSize());
    });
    if (settings->EraserSize() != eraserSetting_) SetEraserSize(settings->EraserSize());
}

CIconView::ToolSettings CIconView::GetToolSettings() const
{
    if (toolSettings_) return toolSettings_();
    // Without the pages the editor reads the stored colours.
    return ToolSettings{CToolSettings::StoredForeground(), CToolSettings::StoredBackground()};
}

const TextToolSettings& CIconView::TextSettings() const
{
    if (pageSettings_) return pageSettings_->Text();
    // Without the text page: its defaults with the stored options.
    CToolSettings stored;
    stored.LoadStored();
    storedText_ = stored.Text();
    return storedText_;
}

} // namespace vex
