// The one edit route: which frames a command changes after the "Multiple
// Frames" question, the undo label it pushes, and that a failed, refused or
// escaped edit leaves every frame and the undo history as they were.

#include <QDialog>
#include <QTimer>

#include "editor/IconView.h"
#include "image/Limits.h"
#include "processing/OperationTable.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using Answer = CEditExecutor::Answer;
using test::AppTest;
using test::MakePicture;

// Two commands share the same question flow: Mirror takes the Workers route and Negative the
// Direct one, so every case is checked on both routes.
const EditCommand kMirror{0, "Mirror", "Mirror all?", "Mirror Single-Frame", "Mirror Multi-Frame", EditRun::Workers};
const EditCommand kNegative{0, "Negative", "Negate all?", "Negative Single-Frame", "Negative Multi-Frame",
                            EditRun::Direct};

// The operation applied straight to a copy of the frame: what the editor must show.
Raster Expected(const Raster& frame, const char* operation, const std::vector<proc::ParamValue>& args = {})
{
    Raster copy(frame);
    // The operation is looked up by name and run on a copy, so the original frame stays the
    // reference for frames that must not change; a failed run is reported with the operation's
    // name.
    EXPECT_TRUE(proc::FindOperation(operation)->run(copy, args)) << operation;
    return copy;
}

bool SamePixels(const Raster& a, const Raster& b)
{
    // A size mismatch counts as a difference before any pixel is read, which also keeps the loops
    // inside both images.
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight()) return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
    return true;
}

class EditExecutorTest : public AppTest {
protected:
    // A view holding `count` different 24-bit frames of w x h.
    void Load(CIconView& view, int count, uint32_t w = 12, uint32_t h = 9)
    {
        // Each frame gets a different third argument (10, 40, 70, ...) so that an edit on the
        // wrong frame shows up as a pixel difference; in the ten-frame test, 10 + 30 * 9 = 280
        // wraps to 24 as uint8_t and is still distinct.
        const Raster first = MakePicture(w, h, 10);
        ASSERT_TRUE(view.SetImage(QString(), &first, 0));
        for (int i = 1; i < count; ++i) view.GetImage().Append(MakePicture(w, h, uint8_t(10 + 30 * i)));
        // Marking the save point after the appends makes the loaded frames count as unmodified, so
        // IsModified reflects only the edit under test.
        view.MarkSavePoint(0, &view.GetImage());
    }
    // Answers the question with `answer` and counts how often it was asked.
    void Answering(CIconView& view, Answer answer)
    {
        // Records the caption and text of the last question and returns the fixed answer without
        // showing any dialog.
        view.Executor().SetQuestion([this, answer](const QString& text, const QString& caption) {
            ++asked_;
            lastCaption_ = caption;
            lastQuestion_ = text;
            return answer;
        });
    }
    // Number of questions asked; tests reset it before each run.
    int asked_ = 0;
    QString lastCaption_, lastQuestion_;
};

TEST_F(EditExecutorTest, TheAnswerChoosesTheFramesAndTheLabel)
{
    struct Case {
        const char* what;
        int frames;
        Answer answer;
        bool changed;
        const char* label; // nullptr: no entry
        std::vector<int> edited;
    };
    // Yes edits every frame under the multi-frame label and No only the selected frame 1 under the
    // single-frame label; Cancel changes nothing; a single frame is never asked about, so even a
    // Cancel answer cannot stop its edit.
    const Case cases[] = {
        {"Yes on three frames", 3, Answer::Yes, true, "Multi-Frame", {0, 1, 2}},
        {"No on three frames", 3, Answer::No, true, "Single-Frame", {1}},
        {"Cancel on three frames", 3, Answer::Cancel, false, nullptr, {}},
        {"one frame, never asked", 1, Answer::Cancel, true, "Single-Frame", {0}},
    };
    for (const EditCommand* command : {&kMirror, &kNegative}) {
        for (const Case& c : cases) {
            const std::string what = std::string(command->operation) + ", " + c.what;
            CIconView view;
            Load(view, c.frames);
            // Selecting frame 1 rather than 0 keeps a No answer distinguishable from an edit of
            // the first frame.
            if (c.frames > 1) view.SelectFrame(1);
            asked_ = 0;
            Answering(view, c.answer);
            // A full copy of the image taken before the run, used as the reference for pixels and
            // for the undo check.
            const CEditableImage before = view.GetImage();

            EXPECT_EQ(view.Executor().Run(*command, {}), c.changed) << what;

            EXPECT_EQ(asked_, c.frames > 1 ? 1 : 0) << what;
            if (c.frames > 1) {
                EXPECT_EQ(lastCaption_, QStringLiteral("Multiple Frames")) << what;
                EXPECT_EQ(lastQuestion_, QString::fromUtf8(command->question)) << what;
            }
            const auto labels = view.History().GetUndoLabels();
            if (c.label) {
                ASSERT_EQ(labels.size(), 1u) << what;
                // Labels are matched by substring: "Mirror Multi-Frame" contains "Multi-Frame".
                EXPECT_NE(labels[0].find(c.label), std::string::npos) << what << ": have " << labels[0];
            } else {
                EXPECT_TRUE(labels.empty()) << what;
            }
            EXPECT_EQ(view.IsModified(), c.changed) << what;
            // The title gains " *" exactly when the image is modified.
            EXPECT_EQ(view.GetTitle().endsWith(QStringLiteral(" *")), c.changed) << what;
            for (int i = 0; i < c.frames; ++i) {
                const bool edited = std::find(c.edited.begin(), c.edited.end(), i) != c.edited.end();
                const Raster& was = *before.GetFrame(i);
                // Edited frames are compared with the operation applied directly; all other frames
                // with their earlier pixels.
                const Raster want = edited ? Expected(was, command->operation) : was;
                EXPECT_TRUE(SamePixels(*std::as_const(view.GetImage()).GetFrame(i), want))
                    << what << ": frame " << i << (edited ? " should have changed" : " should be as before");
            }
            if (c.changed) {
                // One undo restores all edited frames at once and returns to the save point.
                view.Undo(1);
                for (int i = 0; i < c.frames; ++i)
                    EXPECT_TRUE(SamePixels(*std::as_const(view.GetImage()).GetFrame(i), *before.GetFrame(i)))
                        << what << ": undo, frame " << i;
                EXPECT_FALSE(view.IsModified()) << what << ": undo";
            }
        }
    }
}

TEST_F(EditExecutorTest, FloatingSelectionIsCommittedBeforeTheEdit)
{
    CIconView view;
    Load(view, 1);
    // A lifted white 2 x 2 block sitting at (3, 4).
    Raster lifted;
    lifted.Create(2, 2, 24);
    for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) lifted.SetPixelColor(x, y, MakeRgb(255, 255, 255));
    // The rectangle from (3, 4) to (5, 6) matches the 2 x 2 block.
    view.GetImage().SetSelectionRect(3, 4, 5, 6, false);
    view.GetImage().SetFloatingSelection(&lifted);
    ASSERT_TRUE(view.Executor().Run(kNegative, {}));
    // Run commits the floating selection first, so none is left afterwards.
    EXPECT_EQ(std::as_const(view.GetImage()).GetFloatingSelection(), nullptr);
    // The committed white block was negated with the rest: black.
    const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(0);
    // The selection's row 4 is read as height - 1 - 4, so selection rows and pixel rows count from
    // opposite edges; with the default height 9, that is pixel row 4.
    EXPECT_EQ(frame->GetPixelColor(3, frame->GetHeight() - 1 - 4), MakeRgb(0, 0, 0));
}

// A failed or refused edit: frames, history and the modified mark as before.
TEST_F(EditExecutorTest, FailedOrRefusedEditChangesNothing)
{
    const EditCommand resize{0, "Resize", "Resize all?", "Resize Single-Frame", "Resize Multi-Frame",
                             EditRun::Direct};
    // Three default parameters with no size set, which make Resize fail on both routes.
    std::vector<proc::ParamValue> toNothing(3);
    struct Case {
        const char* what;
        bool refuseSnapshot;
        EditCommand command;
        std::vector<proc::ParamValue> args;
    };
    const Case cases[] = {
        {"failing direct operation", false, resize, toNothing},
        {"failing worker operation", false, {0, "Resize", "Resize all?", "S", "M", EditRun::Workers}, toNothing},
        {"snapshot refused", true, kNegative, {}},
    };
    for (const Case& c : cases) {
        CIconView view;
        Load(view, 3);
        Answering(view, Answer::Yes);
        // An earlier edit undone: one undo and one redo entry to keep.
        ASSERT_TRUE(view.Executor().Run(kNegative, {}));
        ASSERT_TRUE(view.Executor().Run(kNegative, {}));
        view.Undo(1);
        const CEditableImage before = view.GetImage();
        // The labels, position, count and modified flag captured here must all survive the failed
        // run.
        const auto undo = view.History().GetUndoLabels(), redo = view.History().GetRedoLabels();
        const uint32_t position = view.History().GetPosition(), count = view.History().Count();
        const bool modified = view.IsModified();
        // A history memory limit of 1 leaves no room for the snapshot taken before the edit, so
        // the run is refused.
        if (c.refuseSnapshot) view.History().SetMemoryLimit(1);

        EXPECT_FALSE(view.Executor().Run(c.command, c.args)) << c.what;

        EXPECT_EQ(view.History().GetUndoLabels(), undo) << c.what;
        EXPECT_EQ(view.History().GetRedoLabels(), redo) << c.what;
        EXPECT_EQ(view.History().GetPosition(), position) << c.what;
        EXPECT_EQ(view.History().Count(), count) << c.what;
        EXPECT_EQ(view.IsModified(), modified) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SamePixels(*std::as_const(view.GetImage()).GetFrame(i), *before.GetFrame(i)))
                << c.what << ": frame " << i;
    }
}

// An edit that cannot get the memory for its result says so once, naming
// the image, and leaves the frames and the history as they were; an edit
// that fails for another reason says nothing.
TEST_F(EditExecutorTest, EditWithoutMemoryForItsResultSaysSoAndChangesNothing)
{
    // Only the first two parameters get a size; 3000 x 3000 at 3 bytes a pixel is 27,000,000
    // bytes, far past the 1 << 20 limit set below.
    std::vector<proc::ParamValue> large(3), nothing(3);
    large[0].number = 3000;
    large[1].number = 3000;
    struct Case {
        const char* what;
        EditRun run;
        const std::vector<proc::ParamValue>* args;
        bool told;
    };
    const Case cases[] = {
        {"direct, past the memory", EditRun::Direct, &large, true},
        {"workers, past the memory", EditRun::Workers, &large, true},
        {"direct, no size", EditRun::Direct, &nothing, false},
        {"workers, no size", EditRun::Workers, &nothing, false},
    };
    for (const Case& c : cases) {
        const EditCommand resize{0, "Resize", "Resize all?", "Resize Single-Frame", "Resize Multi-Frame", c.run};
        CIconView view;
        Load(view, 3);
        Answering(view, Answer::Yes);
        std::vector<PromptRequest> told;
        view.SetPrompt([&told](const PromptRequest& r) {
            told.push_back(r);
            return QMessageBox::Ok;
        });
        const CEditableImage before = view.GetImage();
        // Room for the frames, none for a picture of 3000 x 3000.
        SetRasterMemoryLimit(1 << 20);
        EXPECT_FALSE(view.Executor().Run(resize, *c.args)) << c.what;
        // The global limit is restored before any assertion, so an ASSERT that returns early
        // cannot leave it lowered for later tests.
        SetRasterMemoryLimit(kMaxImageBytes);

        EXPECT_TRUE(view.History().GetUndoLabels().empty()) << c.what;
        EXPECT_FALSE(view.IsModified()) << c.what;
        for (int i = 0; i < 3; ++i)
            EXPECT_TRUE(SamePixels(*std::as_const(view.GetImage()).GetFrame(i), *before.GetFrame(i)))
                << c.what << ": frame " << i;
        // Only the memory cases prompt; a plain failure shows nothing.
        ASSERT_EQ(told.size(), c.told ? 1u : 0u) << c.what;
        if (c.told) {
            EXPECT_EQ(told[0].caption, QStringLiteral("Not Enough Memory")) << c.what;
            // The multi-frame label appears because the Yes answer chose all frames.
            EXPECT_TRUE(told[0].text.contains(QStringLiteral("not enough memory for Resize Multi-Frame")))
                << c.what << ": " << told[0].text.toStdString();
            // The title is compared without its " *" mark.
            EXPECT_TRUE(told[0].text.contains(view.GetTitle().remove(QStringLiteral(" *"))))
                << c.what << ": " << told[0].text.toStdString();
        }
    }
}

TEST_F(EditExecutorTest, WorkerEditOnEveryFrameRedoesAfterUndo)
{
    CIconView view;
    Load(view, 3, 11, 7);
    Answering(view, Answer::Yes);
    const EditCommand rotate{0, "Rotate", "Rotate all?", "Rotate Single-frame.", "Rotate Multi-frame.",
                             EditRun::Workers};
    // Rotate takes one parameter, the angle: 90 here.
    std::vector<proc::ParamValue> args(1);
    args[0].number = 90;
    const CEditableImage before = view.GetImage();
    ASSERT_TRUE(view.Executor().Run(rotate, args));
    // Processing is already over when Run returns.
    EXPECT_FALSE(view.IsProcessing());
    EXPECT_EQ(view.History().GetUndoLabels(), std::vector<std::string>{"Rotate Multi-frame."});
    // The expected turned size comes from frame 2; all frames share 11 x 7, so it serves for every
    // placement check.
    const Raster turned = Expected(*before.GetFrame(2), "Rotate", args);
    for (int i = 0; i < 3; ++i) {
        const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(i);
        EXPECT_TRUE(SamePixels(*frame, Expected(*before.GetFrame(i), "Rotate", args))) << "frame " << i;
        // The placement keeps its corner and takes the turned size.
        EXPECT_EQ(frame->GetPlacement().right - frame->GetPlacement().left, int32_t(turned.GetWidth())) << i;
    }
    view.Undo(1);
    // Undo brings back width 11; redo brings back the turned width.
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(0)->GetWidth(), 11u);
    view.Redo(1);
    EXPECT_EQ(std::as_const(view.GetImage()).GetFrame(2)->GetWidth(), turned.GetWidth());
    // After the redo the image differs from the save point, so it counts as modified again.
    EXPECT_TRUE(view.IsModified());
}

// Escaping the progress window of a ten-frame worker edit: every frame, the
// undo history and the modified mark stay exactly as before.
TEST_F(EditExecutorTest, EscapedWorkerEditOnTenFramesLeavesEverything)
{
    CIconView view;
    Load(view, 10, 300, 200);
    Answering(view, Answer::Yes);
    // An edit that is done and then undone leaves a redo entry that the escape must keep.
    ASSERT_TRUE(view.Executor().Run(kNegative, {}));
    view.Undo(1);
    const CEditableImage before = view.GetImage();
    const auto undo = view.History().GetUndoLabels(), redo = view.History().GetRedoLabels();
    const uint32_t position = view.History().GetPosition(), count = view.History().Count();
    // The saved position is also checked, so the escape cannot shift the save point.
    const auto saved = view.History().GetSavedPosition();

    // The press of Escape reaches the window as soon as its loop runs.
    QTimer::singleShot(0, &view, [] {
        // Rejects every visible top-level dialog, the progress window among them.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) dialog->reject();
    });
    const EditCommand rotate{0, "Rotate", "Rotate all?", "Rotate Single-frame.", "Rotate Multi-frame.",
                             EditRun::Workers};
    std::vector<proc::ParamValue> args(1);
    args[0].number = 33;
    EXPECT_FALSE(view.Executor().Run(rotate, args));

    EXPECT_FALSE(view.IsProcessing());
    // No worker job is left pending after the escape.
    EXPECT_FALSE(view.Executor().WorkersPending());
    EXPECT_FALSE(view.IsModified());
    EXPECT_EQ(view.History().GetUndoLabels(), undo);
    EXPECT_EQ(view.History().GetRedoLabels(), redo);
    EXPECT_EQ(view.History().GetPosition(), position);
    EXPECT_EQ(view.History().Count(), count);
    EXPECT_EQ(view.History().GetSavedPosition(), saved);
    ASSERT_EQ(view.GetImage().GetFrameCount(), 10);
    for (int i = 0; i < 10; ++i) {
        const CFrameImage* frame = std::as_const(view.GetImage()).GetFrame(i);
        EXPECT_TRUE(SamePixels(*frame, *before.GetFrame(i))) << "frame " << i;
        // A right edge of 300 shows that the placement was not turned either.
        EXPECT_EQ(frame->GetPlacement().right, 300) << "frame " << i;
    }
}

} // namespace
} // namespace vex
