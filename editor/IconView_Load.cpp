// Loading an image into the editor: the document reads the frames, the
// canvas ends what ran on the old image and shows the new one.

#include "editor/IconView.h"
#include "editor/RulerTarget.h"

namespace vex {

void CIconView::ResetForLoad()
{
    document_->Reset();
    currentTemplate_ = -1;
    hatched_ = false;
    currentFrame_ = 0;
    handleInDrag_ = 0;
    framedRect_ = QRect();
}

void CIconView::BeginLoad()
{
    CancelDrag();
    StopWorkers();
    timer_.stop();
    ResetForLoad();
}

bool CIconView::SetImage(const QString& path, const Raster* extraFrame, int frameIndex)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    currentFrame_ = document_->Load(path, extraFrame, frameIndex);
    return ShowLoadedFrames();
}

bool CIconView::SetUntitledImage(std::vector<Raster> pictures, bool named)
{
    if (!ConfirmSaveChanges()) return false;
    BeginLoad();
    document_->LoadPictures(std::move(pictures));
    if (named && HasFrames()) document_->NameUntitled();
    return ShowLoadedFrames();
}

bool CIconView::ShowLoadedFrames()
{
    if (HasFrames()) {
        hatched_ = true;
        ChooseInitialZoom();
        RebuildEraserCursor();
        ShowRulers(true);
        UpdateScrollSizes();
        if (IsAnimated()) PlayAnimation();
        emit FramesChanged();
    } else {
        ShowRulers(false);
        emit FramesChanged();
        UpdateScrollSizes();
    }
    UpdateTitle();
    viewport()->update();
    return HasFrames();
}

} // namespace vex
