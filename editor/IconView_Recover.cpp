// A recovered image shown in the editor.

#include "editor/IconView.h"

namespace vex {

bool CIconView::ShowRecoveredImage(CEditableImage image, const std::optional<QString>& path, uint32_t type)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    document_->TakeRecovered(std::move(image), path, type);
    return ShowLoadedFrames();
}

} // namespace vex
