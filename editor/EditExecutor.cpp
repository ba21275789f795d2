/*
 * Carries out edits so that a failed one leaves the image and its history untouched. Capture
 * snapshots the image, the undo history, the shown frame and the modified flag before anything
 * changes, and Restore puts them back when an operation fails, throws bad_alloc or its workers end
 * incomplete. Run either loops over the frames on the calling thread, or hands each frame to a
 * worker and keeps the snapshot in pending_ until WorkersEnded settles it. A lack of memory is
 * told apart from other failures by comparing AllocationFailures() before and after.
 */
#include "editor/EditExecutor.h"

#include <new>

#include "image/AllocationFailures.h"

namespace vex {

CEditExecutor::CEditExecutor(ImageDocument& document, CEditView& view) : document_(document), view_(view) {}

CEditExecutor::FrameChoice CEditExecutor::ChooseFrames(const char* question)
{
    const CEditableImage& image = document_.GetImage();
    const int32_t current = view_.EditedFrame();
    // With no valid current frame the choice is empty, which Run treats as nothing to do.
    if (!image.IsValidIndex(current)) return {};
    // On a single frame, or for a command with no question, only the current frame is chosen and
    // the single-frame label is used.
    if (image.GetFrameCount() < 2 || !question) return {{current}, false};
    const QString text = QString::fromUtf8(question), caption = QStringLiteral("Multiple Frames");
    // A question set through SetQuestion takes the place of the view's dialog.
    const Answer answer = question_ ? question_(text, caption) : view_.Ask(text, caption);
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
    return Before{document_.GetImage(), document_.History(), view_.EditedFrame(), document_.IsModified()};
}

void CEditExecutor::Restore(Before& before)
{
    document_.GetImage() = std::move(before.image);
    document_.History() = std::move(before.history);
    view_.SetEditedFrame(before.currentFrame);
    document_.SetModified(before.modified);
    // -1 makes views redraw every frame, since any of them may have been rolled back.
    document_.ReportFramesEdited(-1);
}

bool CEditExecutor::Run(const EditCommand& command, std::span<const proc::ParamValue> args)
{
    const proc::OperationSpec* op = proc::FindOperation(command.operation);
    const proc::OperationSpec* first = command.first ? proc::FindOperation(command.first) : nullptr;
    // A run is refused while a worker run is pending, so two runs never share pending_.
    if (!op || (command.first && !first) || pending_ || document_.GetImage().GetFrameCount() == 0) return false;
    // The commit happens before Capture, so a later Restore does not undo it.
    view_.CommitFloatingSelection();
    const FrameChoice choice = ChooseFrames(command.question);
    if (choice.frames.empty()) return false;
    const char* label = choice.all ? command.multiLabel : command.singleLabel;
    const uint64_t failures = AllocationFailures();
    // The snapshot is taken before BeginEdit pushes its undo entry, so Restore also removes that
    // entry.
    Before before = Capture();
    if (!BeginEdit(label, command.refreshFile)) {
        if (AllocationFailures() != failures) document_.ReportOutOfMemory(QString::fromUtf8(label));
        return false;
    }
    // After an all-frames run the strip rebuilds every frame.
    const int32_t touched = choice.all ? -1 : choice.frames.front();
    // The lambda holds its own copy of the arguments instead of the caller's span.
    const std::vector<proc::ParamValue> values(args.begin(), args.end());
    const auto apply = [op, first, values](CFrameImage& frame) {
        // The first operation runs with no arguments; failure of either one fails the frame.
        return (!first || first->run(frame, {})) && op->run(frame, values);
    };

    if (command.run == EditRun::Direct) {
        bool applied = true;
        try {
            for (int32_t i : choice.frames) {
                CFrameImage* frame = document_.GetImage().GetFrame(i);
                if (!frame || !apply(*frame)) {
                    applied = false;
                    break;
                }
                frame->UpdatePlacement();
            }
        } catch (const std::bad_alloc&) {
            // The exception is counted so that the comparison below reports the lack of memory.
            NoteAllocationFailure();
            applied = false;
        }
        if (!applied) {
            Restore(before);
            if (AllocationFailures() != failures) document_.ReportOutOfMemory(QString::fromUtf8(label));
            return false;
        }
        Finish(touched);
        return true;
    }

    // The snapshot moves into pending_, where WorkersEnded restores it or discards it.
    pending_ = Pending{std::move(before), touched, label, failures};
    workersCompleted_ = false;
    for (int32_t i : choice.frames)
        document_.GetImage().RunFrameOperation(i, apply, view_.WorkerSink());
    // The progress window returns when the last worker has ended; WorkersEnded
    // has then finished or undone the edit.
    view_.RunProgress();
    // If pending_ is still set here, WorkersEnded never ran.
    if (pending_) {
        // No window ran: nothing may stay half done.
        WorkersEnded(false, false);
        return false;
    }
    // Set by WorkersEnded: true only when every worker completed and the image was not replaced.
    return workersCompleted_;
}

void CEditExecutor::WorkersEnded(bool completed, bool replaced)
{
    if (!pending_) return;
    // pending_ is cleared before acting, so any further call returns at the check above.
    Pending pending = std::move(*pending_);
    pending_.reset();
    workersCompleted_ = completed && !replaced;
    // A replaced image means the snapshot is dropped, with neither a restore nor a finish.
    if (replaced) return; // the image the edit was made on is gone
    if (!completed) {
        Restore(pending.before);
        // Escaped by the user: no message; a lack of memory: said.
        if (AllocationFailures() != pending.failures) document_.ReportOutOfMemory(QString::fromUtf8(pending.label));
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
    return document_.History().PushUndo(document_.GetImage(), label, refreshFile);
}

void CEditExecutor::EditChanged()
{
    document_.SetModified(true);
    view_.Repaint();
}

void CEditExecutor::EndEdit(int32_t frame) { document_.ReportFramesEdited(frame); }

bool CEditExecutor::Guard(const char* label, const std::function<bool()>& change)
{
    const uint64_t failures = AllocationFailures();
    Before before = Capture();
    bool done = false;
    try {
        // Unlike Run, a change that merely returns false is left as it is; only a rise in
        // allocation failures restores the snapshot.
        done = change();
    } catch (const std::bad_alloc&) {
        NoteAllocationFailure();
    }
    if (!done && AllocationFailures() != failures) {
        Restore(before);
        document_.ReportOutOfMemory(QString::fromUtf8(label));
    }
    return done;
}

void CEditExecutor::Undo(int steps)
{
    view_.StopDragAndWorkers();
    int32_t frame = view_.EditedFrame();
    const uint64_t failures = AllocationFailures();
    // History may move the shown frame to the one the undone entry names, through the pointer.
    const bool moved = document_.History().Undo(document_.GetImage(), steps, &frame);
    view_.SetEditedFrame(frame);
    document_.ReportHistoryMoved();
    // The message appears only when the step failed and the failure count rose.
    if (!moved && AllocationFailures() != failures) document_.ReportOutOfMemory(QStringLiteral("Undo"));
}

void CEditExecutor::Redo(int steps)
{
    view_.StopDragAndWorkers();
    int32_t frame = view_.EditedFrame();
    const uint64_t failures = AllocationFailures();
    const bool moved = document_.History().Redo(document_.GetImage(), steps, &frame);
    view_.SetEditedFrame(frame);
    document_.ReportHistoryMoved();
    if (!moved && AllocationFailures() != failures) document_.ReportOutOfMemory(QStringLiteral("Redo"));
}

} // namespace vex
