#include "editor/EditExecutor.h"

namespace vex {

CEditExecutor::CEditExecutor(CEditHost& host) : host_(host) {}

CEditExecutor::FrameChoice CEditExecutor::ChooseFrames(const char* question)
{
    const CEditableImage& image = host_.EditedImage();
    const int32_t current = host_.EditedFrame();
    if (!image.IsValidIndex(current)) return {};
    if (image.GetFrameCount() < 2 || !question) return {{current}, false};
    const QString text = QString::fromUtf8(question), caption = QStringLiteral("Multiple Frames");
    const Answer answer = question_ ? question_(text, caption) : host_.Ask(text, caption);
    if (answer == Answer::Cancel) return {};
    if (answer == Answer::No) return {{current}, false};
    FrameChoice choice{{}, true};
    for (int32_t i = 0; i < image.GetFrameCount(); ++i)
        if (const CFrameImage* f = image.ReadFrame(i); f && f->IsValid()) choice.frames.push_back(i);
    return choice;
}

CEditExecutor::Before CEditExecutor::Capture() const
{
    // The copies share every frame with the live image: they cost nothing
    // until the edit changes a frame.
    return Before{host_.EditedImage(), host_.EditHistory(), host_.EditedFrame(), host_.IsModified()};
}

void CEditExecutor::Restore(Before& before)
{
    host_.EditedImage() = std::move(before.image);
    host_.EditHistory() = std::move(before.history);
    host_.SetEditedFrame(before.currentFrame);
    host_.SetModified(before.modified);
    host_.FramesEdited(-1);
}

bool CEditExecutor::Run(const EditCommand& command, std::span<const proc::ParamValue> args)
{
    const proc::OperationSpec* op = proc::FindOperation(command.operation);
    const proc::OperationSpec* first = command.first ? proc::FindOperation(command.first) : nullptr;
    if (!op || (command.first && !first) || pending_ || host_.EditedImage().GetFrameCount() == 0) return false;
    host_.CommitFloatingSelection();
    const FrameChoice choice = ChooseFrames(command.question);
    if (choice.frames.empty()) return false;
    Before before = Capture();
    if (!BeginEdit(choice.all ? command.multiLabel : command.singleLabel, command.refreshFile)) return false;
    // After an all-frames run the strip rebuilds every frame.
    const int32_t touched = choice.all ? -1 : choice.frames.front();
    const std::vector<proc::ParamValue> values(args.begin(), args.end());
    const auto apply = [op, first, values](CFrameImage& frame) {
        return (!first || first->run(frame, {})) && op->run(frame, values);
    };

    if (command.run == EditRun::Direct) {
        for (int32_t i : choice.frames) {
            CFrameImage* frame = host_.EditedImage().GetFrame(i);
            if (!frame || !apply(*frame)) {
                Restore(before);
                return false;
            }
            frame->UpdatePlacement();
        }
        Finish(touched);
        return true;
    }

    pending_ = Pending{std::move(before), touched};
    workersCompleted_ = false;
    for (int32_t i : choice.frames)
        host_.EditedImage().RunFrameOperation(i, apply, host_.WorkerSink());
    // The progress window returns when the last worker has ended; WorkersEnded
    // has then finished or undone the edit.
    host_.RunProgress();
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
    return host_.EditHistory().PushUndo(host_.EditedImage(), label, refreshFile);
}

void CEditExecutor::EditChanged()
{
    host_.SetModified(true);
    host_.Repaint();
}

void CEditExecutor::EndEdit(int32_t frame) { host_.FramesEdited(frame); }

void CEditExecutor::Undo(int steps)
{
    host_.StopDragAndWorkers();
    int32_t frame = host_.EditedFrame();
    host_.EditHistory().Undo(host_.EditedImage(), steps, &frame);
    host_.SetEditedFrame(frame);
    host_.HistoryMoved();
}

void CEditExecutor::Redo(int steps)
{
    host_.StopDragAndWorkers();
    int32_t frame = host_.EditedFrame();
    host_.EditHistory().Redo(host_.EditedImage(), steps, &frame);
    host_.SetEditedFrame(frame);
    host_.HistoryMoved();
}

} // namespace vex
