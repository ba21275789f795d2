// A recovered image taken into the document.

#include "editing/ImageDocument.h"

namespace vex {

void ImageDocument::TakeRecovered(CEditableImage image, const std::optional<QString>& path, uint32_t type)
{
    Reset();
    image_ = std::move(image);
    SetPathName(path, false);
    fileType_ = type;
    // Undoing back to here must not clear the mark: this state is on no disk.
    history_.ForgetSavePoint();
    if (!path) NameUntitled();
    SetModified(true);
    emit Replaced(0);
    emit Changed(-1);
}

} // namespace vex
