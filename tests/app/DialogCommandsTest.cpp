// The image commands that open a dialog: the values chosen in the dialog
// reach the operation (the result equals the operation applied directly),
// the undo label pushed, and what a cancelled dialog leaves behind.

#include <QCheckBox>
#include <QDialog>
#include <QRadioButton>

#include "editor/dialogs/BorderDialog.h"
#include "editor/dialogs/CanvasDialog.h"
#include "editor/dialogs/FrameRateDialog.h"
#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/SetDegreeDialog.h"
#include "window/ChildCommands.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/dialogs/RotateAnimation.h"
#include "editor/dialogs/PropertiesDialog.h"
#include "editor/dialogs/ResizeDialog.h"
#include "editor/dialogs/ShearDialog.h"
#include "image/Limits.h"
#include "processing/Geometry.h"
#include "processing/OperationTable.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;
using Answer = CEditExecutor::Answer;

// Returns false as soon as width, height, depth or any pixel colour differs, so a size mismatch
// never reaches the pixel loop. Two rasters of equal depth with no pixels compare equal.
bool SamePixels(const Raster& a, const Raster& b)
{
    if (a.GetWidth() != b.GetWidth() || a.GetHeight() != b.GetHeight() || a.GetBpp() != b.GetBpp()) return false;
    for (uint32_t y = 0; y < a.GetHeight(); ++y)
        for (uint32_t x = 0; x < a.GetWidth(); ++x)
            if (!(a.GetPixelColor(x, y) == b.GetPixelColor(x, y))) return false;
    return true;
}

// Fills only the number member of the parameter, which is how plain numeric arguments are written
// in the expected argument lists below.
proc::ParamValue N(double v)
{
    proc::ParamValue p;
    p.number = v;
    return p;
}

// Stores the colour argument after ColorRefToRgb, so the expected list holds the colour in the
// same form the dialogs pass on.
proc::ParamValue C(uint32_t colorRef)
{
    proc::ParamValue p;
    p.colour = ColorRefToRgb(colorRef);
    return p;
}

// Runs the operation on a copy, so the frame given stays as it was and can be compared against
// later. A failed run is recorded with the operation's name, but the copy is still returned so the
// caller's comparison also reports.
Raster Applied(const Raster& frame, const char* operation, const std::vector<proc::ParamValue>& args)
{
    Raster copy(frame);
    EXPECT_TRUE(proc::FindOperation(operation)->run(copy, args)) << operation;
    return copy;
}

// Holds one child window and one view for all cases, the answers given to the executor's question
// and to prompts, the prompts recorded, and how many dialogs the last Run opened.
class DialogCommandsTest : public test::AppTest {
protected:
    // The windows need the application, which the fixture makes first.
    void SetUp() override
    {
        test::AppTest::SetUp();
        childWindow_ = std::make_unique<CChildFrame>();
        view_ = std::make_unique<CIconView>();
    }
    void TearDown() override
    {
        // The driver is cleared first because the one installed by Run captures this fixture. The
        // view goes before the child window, the reverse of their creation in SetUp, and the base
        // fixture tears down last.
        SetDialogDriver(nullptr);
        view_.reset();
        childWindow_.reset();
        test::AppTest::TearDown();
    }
public:
    // Replaces the view's image with count frames of w by h. The save prompt answering No lets a
    // case load over the previous case's edits without saving them. The save point makes
    // IsModified report only what the command changes. The executor's question is answered with
    // answer_, and every prompt is recorded in told_ and answered with promptAnswer_.
    void Load(int count, uint32_t w = 12, uint32_t h = 9)
    {
        const Raster first = MakePicture(w, h, 10, 5);
        // Each case loads over the last one's edits.
        view_->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
        ASSERT_TRUE(view_->SetImage(QString(), &first, 0));
        // Frame i for i ≥ 1 gets seed 10 + 30 * i, so three frames get seeds 10, 40 and 70. Every
        // frame gets 5 as its last argument, which the frame-rate case reads back as frame 0's
        // delay.
        for (int i = 1; i < count; ++i) view_->GetImage().Append(MakePicture(w, h, uint8_t(10 + 30 * i), 5));
        view_->MarkSavePoint(0, &view_->GetImage());
        view_->Executor().SetQuestion([this](const QString&, const QString&) { return answer_; });
        view_->SetPrompt([this](const PromptRequest& r) {
            told_.push_back(r);
            return promptAnswer_;
        });
    }
    // Runs the command with `fill` choosing in its dialog; the dialog
    // closes with OK when `fill` returns true.
    template <class Dialog>
    void Run(int id, std::function<bool(Dialog&)> fill)
    {
        // Counts every dialog the command opens. A dialog of another type, or fill returning
        // false, gives Rejected without accept. Otherwise accept runs and the dialog's own result
        // is returned, so a dialog whose accept turns a value down still reports that.
        opened_ = 0;
        SetDialogDriver([this, fill](QDialog& d) {
            ++opened_;
            auto* typed = dynamic_cast<Dialog*>(&d);
            EXPECT_NE(typed, nullptr) << "another dialog opened";
            if (!typed || !fill(*typed)) return int(QDialog::Rejected);
            d.accept();
            return d.result();
        });
        // The command gets the fixture's window and view. The assertion stops the test when Run
        // returns false for the id.
        ChildCommandContext context{*childWindow_, *view_};
        ASSERT_TRUE(CChildFrame::Commands().Run(&context, id)) << id;
    }
protected:
    // The view's undo labels in the order History gives them. Checking them shows whether the
    // command pushed exactly one record and what it was called.
    std::vector<std::string> Labels() const { return view_->History().GetUndoLabels(); }
    // Dereferences ReadFrame directly, so callers pass only indexes below the frame count.
    const CFrameImage& Frame(int i) const { return *view_->GetImage().ReadFrame(i); }

    std::unique_ptr<CChildFrame> childWindow_;
    std::unique_ptr<CIconView> view_;
    // Yes by default, so a question from the executor in a single-frame case does not stop the
    // command.
    Answer answer_ = Answer::Yes;
    QMessageBox::StandardButton promptAnswer_ = QMessageBox::Ok;
    std::vector<PromptRequest> told_;
    int opened_ = 0;
};

// Each case loads a fresh 12x9 frame, runs one command through its dialog and expects the command
// to open exactly one dialog and push one labelled record. The frame must equal the named
// operation applied to the earlier pixels with the listed arguments, the view must be modified,
// and one undo must bring the pixels back.
TEST_F(DialogCommandsTest, ChosenValuesReachTheOperation)
{
    const uint32_t white = 0x00FFFFFF;
    struct Case {
        const char* what;
        int id;
        std::function<void(DialogCommandsTest&)> run;
        const char* operation;
        std::vector<proc::ParamValue> args;
        const char* wantLabel;
    };
    const Case cases[] = {
        {"resize", kCmdResize,
         [](DialogCommandsTest& t) {
             // Apply's own answer is returned, so the dialog closes only if Apply takes the
             // values. The method button 0 is what becomes the last argument, N(0).
             t.Run<CResizeDialog>(kCmdResize, [](CResizeDialog& d) {
                 // Two sides of their own: the proportions are not kept.
                 d.AspectLock()->setChecked(false);
                 d.Field(CResizeDialog::WidthPx)->Type("20");
                 d.Field(CResizeDialog::HeightPx)->Type("7");
                 d.MethodButton(0)->click();
                 return d.Apply();
             });
         },
         "Resize", {N(20), N(7), N(0)}, "Resize Single-Frame"},
        {"border", kCmdAddBorder,
         [](DialogCommandsTest& t) {
             // Only Top and Right are typed, so the expected arguments are 3 for top, the default
             // 10 for left and bottom, and 6 for right.
             t.Run<CBorderDialog>(kCmdAddBorder, [](CBorderDialog& d) {
                 d.SymmetricBox()->setChecked(false);
                 d.Field(CBorderDialog::Top)->Type("3");
                 d.Field(CBorderDialog::Right)->Type("6");
                 return true;
             });
         },
         "AddBorder", {N(3), N(10), N(10), N(6), C(white)}, "Added Border"},
        {"canvas", kCmdResizeCanvas,
         [](DialogCommandsTest& t) {
             // From 12x9 to 17x20 the width grows by 5 and the height by 11. Split around the
             // centre, that gives 2 left and 3 right, 5 top and 6 bottom, which is the AddBorder
             // call listed with this case.
             t.Run<CCanvasDialog>(kCmdResizeCanvas, [](CCanvasDialog& d) {
                 d.WidthField()->Type("17");
                 d.HeightField()->Type("20");
                 return true;
             });
         },
         "AddBorder", {N(5), N(2), N(6), N(3), C(white)}, "Canvas resize"},
        {"shear", kCmdShear,
         [](DialogCommandsTest& t) {
             // Field(false) is the vertical amount and Field(true) the horizontal one. The leading
             // plus in "+7" is taken as 7.
             t.Run<CShearDialog>(kCmdShear, [](CShearDialog& d) {
                 d.Field(false)->Type("-4");
                 d.Field(true)->Type("+7");
                 return true;
             });
         },
         "Shear", {N(-4), N(7), C(white)}, "Shear Single-Frame"},
        {"rotate by angle", kCmdRotateAngle,
         [](DialogCommandsTest& t) {
             t.Run<CSetDegreeDialog>(kCmdRotateAngle, [](CSetDegreeDialog& d) {
                 d.AngleEdit()->setText("30");
                 return true;
             });
         },
         "Rotate", {N(30)}, "Rotate Single-frame."},
    };
    for (const Case& c : cases) {
        CIconView& view = *view_;
        Load(1);
        const Raster before = Frame(0);
        c.run(*this);
        EXPECT_EQ(opened_, 1) << c.what;
        // A wrong label stops the whole test, since the pixel and undo checks would then compare
        // the wrong operation.
        ASSERT_EQ(Labels(), std::vector<std::string>{c.wantLabel}) << c.what;
        // The expected frame is the pre-command copy run through Applied, so any difference
        // between the dialog's values and the listed arguments shows up as a pixel or size
        // mismatch.
        EXPECT_TRUE(SamePixels(Frame(0), Applied(before, c.operation, c.args)))
            << c.what << ": have " << Frame(0).GetWidth() << "x" << Frame(0).GetHeight();
        EXPECT_TRUE(view.IsModified()) << c.what;
        // A single undo step must undo the whole command.
        view.Undo(1);
        EXPECT_TRUE(SamePixels(Frame(0), before)) << c.what << " after undo";
    }
}

// The resize runs on three frames of width 12 and the executor's question is answered per case.
// Yes resizes all three under the multi-frame label, No only the current one under the
// single-frame label, and Cancel pushes nothing and changes no frame.
TEST_F(DialogCommandsTest, MultiFrameAnswerDecidesTheFramesAndTheLabel)
{
    struct Case {
        Answer answer;
        const char* wantLabel; // none: nothing pushed
        int wantChanged;
    };
    for (const Case& c : {Case{Answer::Yes, "Resize Multi-Frame", 3}, Case{Answer::No, "Resize Single-Frame", 1},
                          Case{Answer::Cancel, nullptr, 0}}) {
        Load(3);
        answer_ = c.answer;
        Run<CResizeDialog>(kCmdResize, [](CResizeDialog& d) {
            d.Field(CResizeDialog::WidthPx)->Type("5");
            return d.Apply();
        });
        EXPECT_EQ(Labels().size(), c.wantLabel ? 1u : 0u);
        if (c.wantLabel) {
            EXPECT_EQ(Labels().front(), c.wantLabel);
        }
        int changed = 0;
        // A frame counts as changed when its width went from 12 to 5.
        for (int i = 0; i < 3; ++i) changed += Frame(i).GetWidth() == 5;
        EXPECT_EQ(changed, c.wantChanged) << c.wantLabel;
    }
}

// Each command's dialog is rejected on two frames of an animated image. Afterwards there must be
// no undo or redo record, no modified flag, and the same frame count and pixels as the copy taken
// before. Run's return is not checked here.
TEST_F(DialogCommandsTest, CancelledDialogsChangeNothing)
{
    for (int id : {kCmdResize, kCmdAddBorder, kCmdResizeCanvas, kCmdShear, kCmdRotateAngle, kCmdAddRotateFrame,
                   kCmdImageProperties, kCmdSaveAsNewFrame}) {
        Load(2);
        view_->GetImage().SetAnimated(1);
        const CEditableImage before = view_->GetImage();
        // This driver rejects without counting, so opened_ is not used by this test.
        SetDialogDriver([](QDialog&) { return int(QDialog::Rejected); });
        ChildCommandContext context{*childWindow_, *view_};
        CChildFrame::Commands().Run(&context, id);
        EXPECT_TRUE(Labels().empty()) << id;
        EXPECT_FALSE(view_->History().CanRedo()) << id;
        EXPECT_FALSE(view_->IsModified()) << id;
        ASSERT_EQ(view_->GetImage().GetFrameCount(), before.GetFrameCount()) << id;
        for (int i = 0; i < before.GetFrameCount(); ++i)
            EXPECT_TRUE(SamePixels(Frame(i), *before.ReadFrame(i))) << id << " frame " << i;
    }
}

// A 32x32 frame reduced to 8 bits goes onto a 40x48 canvas as a template. It must come back as a
// single layer of the old 32x32 size at (4, 8), which is (40 - 32) / 2 by (48 - 32) / 2, on a
// frame that keeps 8 bits.
TEST_F(DialogCommandsTest, CanvasAsTemplatePlacesTheOldPictureOnTheNewCanvas)
{
    Load(1, 32, 32);
    view_->GetImage().GetFrame(0)->DecreaseBpp(8, false);
    Run<CCanvasDialog>(kCmdResizeCanvas, [](CCanvasDialog& d) {
        d.WidthField()->Type("40");
        d.HeightField()->Type("48");
        d.TemplateBox()->setChecked(true);
        return true;
    });
    EXPECT_EQ(Labels(), std::vector<std::string>{"Canvas resize"});
    EXPECT_EQ(Frame(0).GetWidth(), 40u);
    EXPECT_EQ(Frame(0).GetHeight(), 48u);
    EXPECT_EQ(Frame(0).GetBpp(), 8u) << "the frame keeps its depth";
    ASSERT_EQ(Frame(0).GetLayerCount(), 1);
    const RasterRect r = Frame(0).GetLayerRect(0);
    EXPECT_EQ(r.left, 4);
    EXPECT_EQ(r.top, 8);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
}

TEST_F(DialogCommandsTest, RotateByAngleReducesAFullTurnToNothing)
{
    Load(1);
    Run<CSetDegreeDialog>(kCmdRotateAngle, [](CSetDegreeDialog& d) {
        d.AngleEdit()->setText("720");
        return true;
    });
    // The dialog brings 720 to 360 and says so; the command then rotates by 0.
    ASSERT_EQ(told_.size(), 1u);
    // The message comes from the dialog through the view's prompt, which Load records in told_.
    EXPECT_EQ(told_[0].caption, QStringLiteral("Value out of range"));
    EXPECT_TRUE(Labels().empty());
    EXPECT_FALSE(view_->IsModified());
}

// Each entry pairs the source frame with the turn expected for that position. A turn of -1 marks
// an unchanged source frame. A turn of 0 or more marks a rotated copy that also carries delay 10.
// With 90 in 4 each step is 22.5. With 360 in 4 the steps are 90, 180 and 270, and no entry holds
// 360.
TEST_F(DialogCommandsTest, RotateAsAnimationBuildsTurningFrames)
{
    struct Case {
        const char* what;
        int frames;
        int current;
        const char* angle;
        const char* count; // empty: "In x Frames" left unticked
        bool onlySelected;
        // The new list: (source frame, turn) per entry.
        std::vector<std::pair<int, double>> want;
    };
    const Case cases[] = {
        {"one frame, 90 in 4", 1, 0, "90", "4", true, {{0, -1}, {0, 22.5}, {0, 45}, {0, 67.5}, {0, 90}}},
        {"two frames, 90 in 4", 2, 0, "90", "4", false, {{0, 0}, {0, 22.5}, {1, 45}, {1, 67.5}, {1, 90}}},
        {"360 in 4 on frame 1 of 3", 3, 1, "360", "4", true, {{0, -1}, {1, -1}, {1, 90}, {1, 180}, {1, 270}, {2, -1}}},
        // No count: one step, never a division by zero.
        {"two frames, 90 without a count", 2, 0, "90", "", false, {{0, 0}, {1, 90}}},
        // 360 in one frame keeps its one step rather than dropping it.
        {"one frame, 360 in 1", 1, 0, "360", "1", true, {{0, -1}, {0, 360}}},
    };
    for (const Case& c : cases) {
        Load(c.frames, 8, 6);
        // The current frame is the one rotated when only the selected frame is used.
        view_->SelectFrame(c.current);
        // The pre-command image is the source of every expected entry.
        const CEditableImage before = view_->GetImage();
        Run<CSetDegreeDialog>(kCmdAddRotateFrame, [&c](CSetDegreeDialog& d) {
            d.AngleEdit()->setText(QLatin1String(c.angle));
            if (*c.count) {
                d.InFramesBox()->setChecked(true);
                d.CountEdit()->setText(QLatin1String(c.count));
            }
            // The only-selected box is set only while it is enabled. Centring is turned off so a
            // rotated entry equals Rotate of its source with no size change.
            if (d.OnlySelectedBox()->isEnabled()) d.OnlySelectedBox()->setChecked(c.onlySelected);
            d.CentreBox()->setChecked(false);
            return true;
        });
        ASSERT_EQ(Labels(), std::vector<std::string>{"Rotate Animation"}) << c.what;
        ASSERT_EQ(view_->GetImage().GetFrameCount(), int(c.want.size())) << c.what;
        EXPECT_TRUE(view_->GetImage().IsAnimated()) << c.what;
        for (size_t i = 0; i < c.want.size(); ++i) {
            const auto [source, turn] = c.want[i];
            Raster want(*before.ReadFrame(source));
            // Rotated entries are built with the same Rotate call and must carry delay 10.
            // Untouched entries are compared to their source's pixels only.
            if (turn >= 0) {
                ASSERT_TRUE(Rotate(want, float(turn))) << c.what;
                EXPECT_EQ(Frame(int(i)).GetFrameDelay(), 10u) << c.what << " entry " << i;
            }
            EXPECT_TRUE(SamePixels(Frame(int(i)), want)) << c.what << " entry " << i;
        }
    }
}

// With centring left at its default, all five frames share frame 0's size, and that size is larger
// than 32, so the original frame is enlarged too. The second half asks for 65535 frames under a
// small memory limit and expects a refusal: nothing pushed, one frame left and one message.
TEST_F(DialogCommandsTest, RotateAsAnimationCentresAndRefusesPastTheMemoryCap)
{
    Load(1, 32, 32);
    Run<CSetDegreeDialog>(kCmdAddRotateFrame, [](CSetDegreeDialog& d) {
        d.AngleEdit()->setText("90");
        d.InFramesBox()->setChecked(true);
        d.CountEdit()->setText("4");
        return true;
    });
    ASSERT_EQ(view_->GetImage().GetFrameCount(), 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_EQ(Frame(i).GetWidth(), Frame(0).GetWidth()) << i;
        EXPECT_EQ(Frame(i).GetHeight(), Frame(0).GetHeight()) << i;
    }
    EXPECT_GT(Frame(0).GetWidth(), 32u);

    Load(1, 32, 32);
    view_->History().SetMemoryLimit(64 * 1024);
    Run<CSetDegreeDialog>(kCmdAddRotateFrame, [](CSetDegreeDialog& d) {
        d.AngleEdit()->setText("90");
        d.InFramesBox()->setChecked(true);
        d.CountEdit()->setText("65535");
        return true;
    });
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(view_->GetImage().GetFrameCount(), 1);
    ASSERT_EQ(told_.size(), 1u);
    EXPECT_EQ(told_[0].text, QStringLiteral("The animation would need more memory than the editor allows."));
}

// Calls BuildRotateAnimation directly with a memory cap of 2^40 so memory never limits the result.
// Only the frame limit can stop it, and the count asked for is ten past kMaxFrames.
TEST_F(DialogCommandsTest, RotateAsAnimationKeepsWithinTheFrameLimit)
{
    CEditableImage image;
    image.Append(MakePicture(1, 1, 0));
    image.Append(MakePicture(1, 1, 1));
    RotateAnimationRequest r;
    r.angle = 90;
    r.count = kMaxFrames + 10;
    r.current = 7; // past the frames: the last one
    r.onlySelected = true;
    r.memoryCap = uint64_t{1} << 40;
    const RotateAnimationResult result = BuildRotateAnimation(image, r);
    ASSERT_TRUE(result.frames);
    EXPECT_EQ(result.frames->GetFrameCount(), kMaxFrames);
}

// The delay 77 goes to the selected frame 1 only; frame 0 keeps the 5 from Load. The label names
// the zero-based frame index and the rate.
TEST_F(DialogCommandsTest, FrameRateNamesTheFrameAndTheRate)
{
    Load(3);
    view_->GetImage().SetAnimated(1);
    view_->SelectFrame(1);
    Run<CFrameRateDialog>(kCmdFrameRate, [](CFrameRateDialog& d) {
        d.DelayEdit()->setText("77");
        return true;
    });
    EXPECT_EQ(Labels(), std::vector<std::string>{"Change Frame #1 to Rate 77"});
    EXPECT_EQ(Frame(1).GetFrameDelay(), 77u);
    EXPECT_EQ(Frame(0).GetFrameDelay(), 5u);
    // The same delay again changes nothing.
    Run<CFrameRateDialog>(kCmdFrameRate, [](CFrameRateDialog&) { return true; });
    // The second run accepts the dialog with 77 already in place, and the undo list still holds
    // one record.
    EXPECT_EQ(Labels().size(), 1u);
}

// Frame 1 is changed directly, outside any command, before the dialog opens. The dialog offers
// position 2 and rate 50. The copy is inserted after the current frame with delay 50 and becomes
// current, while frame 1 keeps its delay 33 and pixels.
TEST_F(DialogCommandsTest, SaveAsNewFrameLeavesTheCurrentFrameAsEditedAndAddsACopy)
{
    Load(3);
    view_->SelectFrame(1);
    // An edit of the pixels and, before it, of the delay: both stay.
    view_->GetImage().GetFrame(1)->SetFrameDelay(33);
    view_->GetImage().GetFrame(1)->SetPixelColor(0, 0, MakeRgb(1, 2, 3));
    const Raster edited = Frame(1);
    Run<CPropertiesDialog>(kCmdSaveAsNewFrame, [](CPropertiesDialog& d) {
        EXPECT_EQ(d.Index(), 2);
        EXPECT_EQ(d.RateEdit()->text(), QStringLiteral("50"));
        return true;
    });
    ASSERT_EQ(view_->GetImage().GetFrameCount(), 4);
    EXPECT_TRUE(SamePixels(Frame(1), edited));
    EXPECT_EQ(Frame(1).GetFrameDelay(), 33u);
    EXPECT_TRUE(SamePixels(Frame(2), edited));
    EXPECT_EQ(Frame(2).GetFrameDelay(), 50u);
    EXPECT_EQ(view_->GetCurrentFrame(), 2);
    EXPECT_EQ(Labels(), std::vector<std::string>{"Insert Frame"});
    // One undo step takes the copy away and leaves the edited frame.
    view_->Undo();
    ASSERT_EQ(view_->GetImage().GetFrameCount(), 3);
    EXPECT_TRUE(SamePixels(Frame(1), edited));
}

// The dialog is refused after a direct pixel edit to frame 0. The frame count, the edit and the
// current frame stay, and neither undo nor redo holds anything.
TEST_F(DialogCommandsTest, CancelledNewFrameLeavesNothingToRedo)
{
    Load(2);
    view_->GetImage().GetFrame(0)->SetPixelColor(0, 0, MakeRgb(9, 9, 9));
    const Raster edited = Frame(0);
    Run<CPropertiesDialog>(kCmdSaveAsNewFrame, [](CPropertiesDialog&) { return false; });
    EXPECT_EQ(view_->GetImage().GetFrameCount(), 2);
    EXPECT_TRUE(SamePixels(Frame(0), edited));
    // The pushed record is dropped, not undone: Redo has nothing to bring back.
    EXPECT_TRUE(Labels().empty());
    EXPECT_FALSE(view_->CanRedo());
    EXPECT_EQ(view_->GetCurrentFrame(), 0);
}

// The first run accepts the dialog with nothing changed and pushes nothing. The second moves the
// current frame 0 one place on to index 1, raises its delay from 5 to 15 and gives it 8 bits. The
// frame now at index 0 keeps 24 bits, and the current frame follows to 1.
TEST_F(DialogCommandsTest, ImagePropertiesPushOnlyWhenSomethingChanged)
{
    Load(3);
    Run<CPropertiesDialog>(kCmdImageProperties, [](CPropertiesDialog&) { return true; });
    EXPECT_TRUE(Labels().empty());

    Run<CPropertiesDialog>(kCmdImageProperties, [](CPropertiesDialog& d) {
        d.StepRate(10);
        d.StepPosition(1);
        d.DepthButton(8)->click();
        return true;
    });
    EXPECT_EQ(Labels(), std::vector<std::string>{"Property Changes"});
    EXPECT_EQ(Frame(1).GetFrameDelay(), 15u);
    EXPECT_EQ(Frame(1).GetBpp(), 8u);
    EXPECT_EQ(Frame(0).GetBpp(), 24u);
    EXPECT_EQ(view_->GetCurrentFrame(), 1);
    EXPECT_TRUE(view_->IsModified());
}

} // namespace
} // namespace vex
