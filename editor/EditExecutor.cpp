#include "editor/EditExecutor.h"

#include <QCoreApplication>
#include <QMessageBox>

#include "editing/ProgressEvent.h"
#include "editor/IconView.h"

namespace vex {
namespace {

CEditExecutor::Answer AskWithMessageBox(QWidget* parent, const QString& text, const QString& caption)
{
    const auto button =
        QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    return button == QMessageBox::Yes ? CEditExecutor::Answer::Yes
           : button == QMessageBox::No ? CEditExecutor::Answer::No
                                       : CEditExecutor::Answer::Cancel;
}

} // namespace

CEditExecutor::CEditExecutor(CIconView& view) : view_(view) {}

CEditExecutor::FrameChoice CEditExecutor::ChooseFrames(const char* question)
{
    const CEditableImage& image = view_.image_;
    if (!image.IsValidIndex(view_.currentFrame_)) return {};
    if (image.GetFrameCount() < 2 || !question) return {{view_.currentFrame_}, false};
    const QString text = QString::fromUtf8(question), caption = QStringLiteral("Multiple Frames");
    const Answer answer = question_ ? question_(text, caption) : AskWithMessageBox(&view_, text, caption);
    if (answer == Answer::Cancel) return {};
    if (answer == Answer::No) return {{view_.currentFrame_}, false};
    FrameChoice choice{{}, true};
    for (int32_t i = 0; i < image.GetFrameCount(); ++i)
        if (const CFrameImage* f = image.ReadFrame(i); f && f->IsValid()) choice.frames.push_back(i);
    return choice;
}

CEditExecutor::Before CEditExecutor::Capture() const
{
    // The copies share every frame with the live image: they cost nothing
    // until the edit changes a frame.
    return Before{view_.image_, view_.history_, view_.currentFrame_, view_.modified_};
}

void CEditExecutor::Restore(Before& before)
{
    view_.image_ = std::move(before.image);
    view_.history_ = std::move(before.history);
    view_.currentFrame_ = before.currentFrame;
    view_.SetModified(before.modified);
    emit view_.FramesChanged();
    view_.UpdateScrollSizes();
    view_.RefreshFrameInfo(true, true);
}

bool CEditExecutor::Run(const EditCommand& command, std::span<const proc::ParamValue> args)
{
    const proc::OperationSpec* op = proc::FindOperation(command.operation);
    if (!op || pending_ || !view_.HasFrames()) return false;
    view_.CommitFloatingSelection();
    const FrameChoice choice = ChooseFrames(command.question);
    const std::vector<int32_t>& frames = choice.frames;
    if (frames.empty()) return false;
    Before before = Capture();
    if (!BeginEdit(choice.all ? command.multiLabel : command.singleLabel, command.refreshFile)) return false;
    // After an all-frames run the strip rebuilds every frame.
    const int32_t touched = choice.all ? -1 : frames.front();
    const std::vector<proc::ParamValue> values(args.begin(), args.end());

    if (command.run == EditRun::Direct) {
        bool ok = true;
        for (int32_t i : frames) {
            CFrameImage* frame = view_.image_.GetFrame(i);
            if (!frame || !op->run(*frame, values)) {
                ok = false;
                break;
            }
            frame->UpdatePlacement();
        }
        if (!ok) {
            Restore(before);
            return false;
        }
        Finish(touched);
        return true;
    }

    pending_ = Pending{std::move(before), touched};
    for (int32_t i : frames)
        view_.image_.RunFrameOperation(
            i, [op, values](CFrameImage& frame) { return op->run(frame, values); }, view_.ProgressPoster());
    // The announcements open the progress window; it returns when the last
    // worker has ended, and WorkersEnded has then finished or undone the edit.
    QCoreApplication::sendPostedEvents(&view_, CProgressEvent::ProgressType());
    if (pending_) {
        // No window ran: nothing may stay half done.
        WorkersEnded(false, false);
        return false;
    }
    return workersCompleted_;
}

void CEditExecutor::WorkersEnded(bool completed, bool replaced)
{
    if (!pending_) return;
    Pending pending = std::move(*pending_);
    pending_.reset();
    workersCompleted_ = completed && !replaced;
    if (replaced) return; // the image the edit was made on is gone
    if (!completed) {
        Restore(pending.before);
        return;
    }
    Finish(pending.frame);
}

void CEditExecutor::Finish(int32_t frame)
{
    EditChanged();
    EndEdit(frame);
}

bool CEditExecutor::BeginEdit(const std::string& label, bool refreshFile)
{
    return view_.history_.PushUndo(view_.image_, label, refreshFile);
}

void CEditExecutor::EditChanged()
{
    view_.SetModified(true);
    view_.viewport()->update();
}

void CEditExecutor::EndEdit(int32_t frame)
{
    if (frame < 0) emit view_.FramesChanged();
    else emit view_.FrameEdited(frame);
    view_.UpdateScrollSizes();
    view_.RefreshFrameInfo(true, true);
}

void CEditExecutor::Undo(int steps)
{
    view_.CancelDrag();
    view_.StopWorkers();
    view_.history_.Undo(view_.image_, steps, &view_.currentFrame_);
    view_.AfterHistoryMove();
}

void CEditExecutor::Redo(int steps)
{
    view_.CancelDrag();
    view_.StopWorkers();
    view_.history_.Redo(view_.image_, steps, &view_.currentFrame_);
    view_.AfterHistoryMove();
}

} // namespace vex
