// Worker operations: the first announcement opens the modal progress window,
// later ones join it; when it closes the finished frames are in the image,
// and the edit that started them is finished or undone.

#include "editor/IconView.h"
#include "editor/ProgressDialog.h"

namespace vex {

bool CIconView::event(QEvent* event)
{
    if (HandleMarginEvent(event)) return true;
    if (event->type() != CProgressEvent::ProgressType()) return QAbstractScrollArea::event(event);
    const WorkerAnnouncement& announcement = static_cast<CProgressEvent*>(event)->GetAnnouncement();
    if (progress_) {
        progress_->Post(announcement);
        return true;
    }
    progress_ = std::make_unique<CProgressDialog>(image_, this);
    progressDropped_ = false;
    progress_->Post(announcement);
    progress_->exec();
    const bool completed = progress_->AllSucceeded();
    progress_.reset();
    if (executor_.WorkersPending()) {
        executor_.WorkersEnded(completed, progressDropped_);
        return true;
    }
    // Workers started outside the executor: the window's end marks the image.
    if (progressDropped_) return true; // the image was replaced meanwhile
    emit CurrentFrameChanged(currentFrame_);
    // Reported as the executor reports an edit, so every view follows it.
    document_->ReportFramesEdited(currentFrame_);
    SetModified(true);
    return true;
}

void CIconView::StopWorkers()
{
    if (!progress_) return;
    progressDropped_ = true;
    progress_->JoinAll();
}

} // namespace vex
