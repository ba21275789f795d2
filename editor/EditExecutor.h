#pragma once
// The one route for every edit that changes the editor's image. An image
// command is a row of data (EditCommand) that the executor carries out, in
// this order: commit the floating selection; on a multi-frame image ask
// "Multiple Frames"; push one undo entry with the row's label; run the
// operation on the chosen frames, on worker threads behind the progress
// window or directly; then mark the document modified and report the edit
// to it, which every view of the image follows. An edit that fails or is escaped leaves
// every frame and the undo history as they were; one that failed for want of
// memory says so, naming the image. Tools open, change and
// close their edits through the same object (BeginEdit / EditChanged /
// EndEdit), so no path changes the image without an undo entry.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <QString>

#include "editing/EditableImage.h"
#include "editing/ImageDocument.h"
#include "editing/UndoHistory.h"
#include "editor/EditView.h"
#include "processing/OperationTable.h"

namespace vex {

enum class EditRun {
    Direct,  // on the user-interface thread, frame after frame
    Workers, // one worker thread per frame, behind the progress window
};

struct EditCommand {
    int id;                  // the command id of the menus and toolbars
    const char* operation;   // a row of the operation table
    const char* question;    // asked on a multi-frame image ("Multiple Frames")
    const char* singleLabel; // undo label when one frame changes
    const char* multiLabel;  // undo label when every frame changes
    EditRun run;
    bool refreshFile = false; // the file list also refreshes the image's entry
    // A row of the operation table run on each chosen frame before
    // `operation`, without arguments (pseudo colours need grey levels).
    const char* first = nullptr;
};

class CEditExecutor {
public:
    using Answer = EditAnswer;
    // Asks the multi-frame question in place of the host; tests answer it
    // without a dialog.
    using Question = std::function<Answer(const QString& text, const QString& caption)>;

    CEditExecutor(ImageDocument& document, CEditView& view);
    void SetQuestion(Question question) { question_ = std::move(question); }

    // Carries out one command with the operation's arguments. True when the
    // image changed; false when there was nothing to do, the user cancelled,
    // the entry could not be recorded or the operation failed (and then
    // nothing changed).
    bool Run(const EditCommand& command, std::span<const proc::ParamValue> args);
    // Which frames a command changes: on a multi-frame image the question
    // decides (Yes: every frame with pixels, `all` set; No: the current one;
    // Cancel: none); otherwise the current frame. None without a current frame.
    struct FrameChoice {
        std::vector<int32_t> frames;
        bool all = false;
    };
    FrameChoice ChooseFrames(const char* question);

    // ---- edits that tools and other commands make themselves ----
    // Pushes `label` before a change; false when it cannot be recorded, and
    // the caller must then change nothing.
    bool BeginEdit(const std::string& label, bool refreshFile);
    // The current frame changed: modified mark, title, repaint.
    void EditChanged();
    // The change is complete: the frame strip redraws `frame` (-1: every
    // frame), scroll sizes, histogram.
    void EndEdit(int32_t frame);

    // Runs a change a tool or command makes itself (between BeginEdit and
    // EndEdit). When memory runs out on the way the image, history and
    // frame are put back as they were and the lack is said, naming the
    // image; `label` names the change. True when the change says it was made.
    bool Guard(const char* label, const std::function<bool()>& change);

    // ---- history ----
    void Undo(int steps);
    void Redo(int steps);

    // The progress window of a worker run closed (called by the host).
    // `completed`: every worker's result is in. `replaced`: the image was
    // replaced meanwhile (a load, undo or redo stopped the workers).
    void WorkersEnded(bool completed, bool replaced);
    bool WorkersPending() const { return pending_.has_value(); }

private:
    // What the image, history and view state were before an edit.
    struct Before {
        CEditableImage image;
        CUndoHistory history;
        int32_t currentFrame = 0;
        bool modified = false;
    };
    struct Pending {
        Before before;
        int32_t frame; // -1: several frames
        const char* label;
        uint64_t failures; // AllocationFailures() when the edit began
    };

    Before Capture() const;
    void Restore(Before& before);
    void Finish(int32_t frame);

    ImageDocument& document_;
    CEditView& view_;
    Question question_;
    std::optional<Pending> pending_;
    bool workersCompleted_ = false;
};

} // namespace vex
