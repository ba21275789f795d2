// Cancelling a long image command: a 15 x 15 median on every frame of a
// ten-frame 512 x 512 image, escaped from its progress window while the
// workers run, leaves every frame, the undo history and the modified mark
// exactly as they were. Its workers run on threads, so the ThreadSanitizer
// stage runs it too.

#include <QDialog>
#include <QTimer>

#include "editor/IconView.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

bool SamePixels(const Raster& a, const Raster& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return false;
    const size_t rowBytes = (size_t(a.GetWidth()) * a.GetBpp() + 7) / 8;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        if (!std::equal(a.GetBits(y), a.GetBits(y) + rowBytes, b.GetBits(y))) return false;
    return true;
}

class CancelCommandTest : public AppTest {};

TEST_F(CancelCommandTest, EscapedMedianOnTenLargeFramesLeavesEverything)
{
    CIconView view;
    const Raster first = MakePicture(512, 512, 10);
    ASSERT_TRUE(view.SetImage(QString(), &first, 0));
    for (int i = 1; i < 10; ++i) view.GetImage().Append(MakePicture(512, 512, uint8_t(10 + 24 * i)));
    view.MarkSavePoint(0, &view.GetImage());
    view.SetPrompt([](const PromptRequest&) { return QMessageBox::Yes; });

    const EditCommand median{kCmdMedian, "Median", "Would you like to perform this operation on all the frames.",
                             "Median Single-Frame", "Median Multi-Frame", EditRun::Workers};
    // A short edit done and undone: one undo and one redo entry to keep.
    const EditCommand negative{kCmdNegative, "Negative", "Negate all?", "Negative Single-Frame",
                               "Negative Multi-Frame", EditRun::Direct};
    ASSERT_TRUE(view.Executor().Run(negative, {}));
    ASSERT_TRUE(view.Executor().Run(negative, {}));
    view.Undo(1);
    view.SelectFrame(4);
    const CEditableImage before = view.GetImage();
    const auto undo = view.History().GetUndoLabels(), redo = view.History().GetRedoLabels();
    const uint32_t position = view.History().GetPosition(), count = view.History().Count();
    const auto saved = view.History().GetSavedPosition();
    const bool modified = view.IsModified();

    // Escape once the window has been up for a while, with the workers
    // inside their pixel loops.
    bool escaped = false;
    QTimer::singleShot(400, &view, [&escaped] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<QDialog*>(w); dialog && dialog->isVisible()) {
                escaped = true;
                dialog->reject();
            }
    });
    std::vector<proc::ParamValue> size(1);
    size[0].number = 15;
    EXPECT_FALSE(view.Executor().Run(median, size));

    EXPECT_TRUE(escaped) << "have no progress window to escape";
    EXPECT_FALSE(view.IsProcessing());
    EXPECT_FALSE(view.Executor().WorkersPending());
    EXPECT_EQ(view.IsModified(), modified);
    EXPECT_EQ(view.GetCurrentFrame(), 4);
    EXPECT_EQ(view.History().GetUndoLabels(), undo);
    EXPECT_EQ(view.History().GetRedoLabels(), redo);
    EXPECT_EQ(view.History().GetPosition(), position);
    EXPECT_EQ(view.History().Count(), count);
    EXPECT_EQ(view.History().GetSavedPosition(), saved);
    ASSERT_EQ(view.GetImage().GetFrameCount(), 10);
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(SamePixels(*view.GetImage().ReadFrame(i), *before.GetFrame(i))) << "frame " << i << " changed";
    // The way back still works as before: redo brings the second negative.
    view.Redo(1);
    EXPECT_EQ(view.History().GetUndoLabels().size(), undo.size() + 1);
}

} // namespace
} // namespace vex
