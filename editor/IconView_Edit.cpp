// The canvas as the view the edit executor works through: every change of
// the image goes through the executor, and the canvas follows what the
// document reports of it.

#include <QCoreApplication>
#include <QMessageBox>

#include "editor/IconView.h"

namespace vex {

bool CIconView::PushUndo(const std::string& label) { return executor_.BeginEdit(label, false); }

void CIconView::Undo(int steps) { executor_.Undo(steps); }

void CIconView::Redo(int steps) { executor_.Redo(steps); }

void CIconView::StopDragAndWorkers()
{
    CancelDrag();
    StopWorkers();
}

void CIconView::RunProgress()
{
    // The workers' announcements open the progress window (see event()),
    // which returns once they have all ended.
    QCoreApplication::sendPostedEvents(this, CProgressEvent::ProgressType());
}

void CIconView::OnFramesEdited(int frame)
{
    reduced_.Clear();
    if (frame < 0) emit FramesChanged();
    else emit FrameEdited(frame);
    UpdateScrollSizes();
}

void CIconView::AfterHistoryMove()
{
    reduced_.Clear();
    if (currentFrame_ >= image_.GetFrameCount()) currentFrame_ = std::max(0, image_.GetFrameCount() - 1);
    emit FramesChanged();
    UpdateScrollSizes();
}

void CIconView::Repaint()
{
    // Asked for after the pixels changed.
    reduced_.Clear();
    viewport()->update();
}

ImageDocument::Answer CIconView::OnNotice(ImageDocument::Notice notice, const QString& text, const QString& caption)
{
    using Answer = ImageDocument::Answer;
    switch (notice) {
    case ImageDocument::Notice::Refusal:
    case ImageDocument::Notice::FramesNotOnDisk:
        Prompt({text, caption, QMessageBox::Information, QMessageBox::Ok, QMessageBox::NoButton});
        return Answer::No;
    case ImageDocument::Notice::WriteError:
        Prompt({text, caption, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::NoButton});
        return Answer::No;
    case ImageDocument::Notice::AllFramesQuestion: {
        // Save writes the shown frame alone; the box has no way to write them all.
        const auto button = Prompt({text, caption, QMessageBox::Question, QMessageBox::Save | QMessageBox::Cancel,
                                    QMessageBox::Save});
        return button == QMessageBox::Cancel ? Answer::Cancel : Answer::No;
    }
    }
    return Answer::No;
}

EditAnswer CIconView::Ask(const QString& text, const QString& caption)
{
    const auto button = Prompt({text, caption, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                QMessageBox::NoButton});
    return button == QMessageBox::Yes ? EditAnswer::Yes : button == QMessageBox::No ? EditAnswer::No : EditAnswer::Cancel;
}

} // namespace vex
