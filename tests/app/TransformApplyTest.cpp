// What the colour transform sheet's Apply and OK leave in the editor: the
// chosen frames equal the page's operation applied directly, with the page's
// undo label and the "Multiple Frames" question, and undo gives the frames
// back; a value the operation refuses leaves no entry and no modified mark.

#include <QSlider>

#include "editor/dialogs/transform/TransformPage.h"
#include "tests/app/TransformSheetSupport.h"

namespace vex {
namespace {

using test::Answer;
using test::Applied;
using test::CommandCase;
using test::Numbers;
using test::SamePixels;
using test::TransformCommands;
using TransformApplyTest = test::TransformSheetTest;

// For each command, at 24 bits and again with paletted 8-bit frames, OK is pressed with no slider
// touched. The frame must then match the operation run directly with the case's startArgs.
TEST_F(TransformApplyTest, OkRightAfterOpeningAppliesTheStartingValues)
{
    for (uint32_t bits : {24u, 8u}) {
        for (const CommandCase& c : TransformCommands()) {
            // Each case loads a fresh picture; the exact one-label assertion below depends on
            // every Load starting with an empty history.
            Load(1, bits);
            const Raster before = Frame(0);
            // Ok is static, so its address converts to the std::function driver that Run takes.
            Run(c.id, &TransformApplyTest::Ok);
            ASSERT_EQ(Labels(), std::vector<std::string>{c.singleLabel}) << c.operation << " at " << bits;
            EXPECT_TRUE(SamePixels(Frame(0), Applied(before, c.operation, c.startArgs)))
                << c.operation << " at " << bits << " bits";
            EXPECT_TRUE(view_->IsModified()) << c.operation;
            EXPECT_TRUE(asked_.empty()) << "a one-frame image asks nothing";
            // The whole edit is a single entry, so one undo restores the frame.
            view_->Undo(1);
            EXPECT_TRUE(SamePixels(Frame(0), before)) << c.operation << " after undo";
        }
    }
}

TEST_F(TransformApplyTest, GammaSliderEndsReachTheEditor)
{
    // Position 255 passes 10 (10000 thousandths).
    Load(1);
    Raster before = Frame(0);
    Run(kCmdGamma, [](CTransformSheet& s) {
        s.Page(kGammaPage)->Slider(0)->setValue(255);
        return Ok(s);
    });
    EXPECT_EQ(Labels(), std::vector<std::string>{"Update Gamma Single-Frame"});
    EXPECT_TRUE(SamePixels(Frame(0), Applied(before, "Gamma", Numbers({10.0}))));

    // Position 0 passes gamma 0, which the operation refuses: the image is
    // not marked modified and keeps no entry for the refused edit.
    Load(1);
    before = Frame(0);
    Run(kCmdGamma, [](CTransformSheet& s) {
        s.Page(kGammaPage)->Slider(0)->setValue(0);
        return Ok(s);
    });
    EXPECT_TRUE(Labels().empty()) << "have " << Labels().size() << " entries";
    EXPECT_FALSE(view_->IsModified());
    EXPECT_TRUE(SamePixels(Frame(0), before));
}

TEST_F(TransformApplyTest, ApplyMatchesTheOperationOnTheChosenFrames)
{
    // Each page moved off its start, applied, then the sheet closed with
    // Cancel: what Apply did stays.
    struct PageCase {
        int id;
        int page;
        std::vector<int> positions;
        const char* operation;
        std::vector<proc::ParamValue> args;
        const char* single;
        const char* multi;
    };
    const PageCase pages[] = {
        {kCmdThreshold, kThresholdPage, {100}, "Threshold", Numbers({100}), "Update Threshold Single-Frame",
         "Update Threshold Multi-Frame"},
        // 2.5490198 arrives as 2.549.
        {kCmdGamma, kGammaPage, {65}, "Gamma", Numbers({2.549}), "Update Gamma Single-Frame",
         "Update Gamma Multi-Frame"},
        {kCmdHueSaturation, kColorizePage, {30, 220}, "Colorize", Numbers({30, 220}), "Colorize Single-Frame",
         "Colorize Multi-Frame"},
        {kCmdRgb, kColorizeRgbPage, {0, 64, 255}, "ColorizeRGB", Numbers({0, 64, 255}), "Colorize (RGB) Single-Frame",
         "Colorize (RGB) Multi-Frame"},
    };
    struct FrameCase {
        int frames;
        Answer answer;
        bool wantMulti;
        bool wantChange; // false: the question was cancelled
    };
    // One frame asks nothing. With three frames, Yes edits every frame with the multi-frame label,
    // No edits only the current frame with the single-frame label, and Cancel edits nothing.
    const FrameCase frameCases[] = {
        {1, Answer::Yes, false, true},
        {3, Answer::Yes, true, true},
        {3, Answer::No, false, true},
        {3, Answer::Cancel, false, false},
    };
    for (const PageCase& p : pages) {
        for (const FrameCase& f : frameCases) {
            const std::string what = std::string(p.operation) + " on " + std::to_string(f.frames) + " frames";
            Load(f.frames);
            // The last frame is made current, so a No answer edits only that frame, the index that
            // the check below uses.
            view_->SelectFrame(f.frames - 1);
            answer_ = f.answer;
            // Load does not clear asked_, so it is cleared here to count this case's questions
            // only.
            asked_.clear();
            const std::vector<Raster> before = Frames();
            Run(p.id, [&](CTransformSheet& s) {
                for (size_t i = 0; i < p.positions.size(); ++i)
                    s.Page(p.page)->Slider(int(i))->setValue(p.positions[i]);
                s.ApplyButton()->click();
                EXPECT_FALSE(s.ApplyButton()->isEnabled()) << what;
                // Nothing new to apply: a second press does nothing.
                s.ApplyButton()->click();
                return Cancel(s);
            });
            // The question comes once, and only for images with more than one frame.
            EXPECT_EQ(asked_.size(), f.frames > 1 ? 1u : 0u) << what;
            if (!f.wantChange) {
                EXPECT_TRUE(Labels().empty()) << what;
                EXPECT_FALSE(view_->IsModified()) << what;
            } else {
                ASSERT_EQ(Labels(), std::vector<std::string>{f.wantMulti ? p.multi : p.single}) << what;
                EXPECT_TRUE(view_->IsModified()) << what;
            }
            for (int i = 0; i < f.frames; ++i) {
                // With 3 frames and No, wantMulti is false, so only i == 2 is expected to change;
                // with Yes, all three are.
                const bool changed = f.wantChange && (f.wantMulti || i == f.frames - 1);
                const Raster want = changed ? Applied(before[size_t(i)], p.operation, p.args) : before[size_t(i)];
                EXPECT_TRUE(SamePixels(Frame(i), want)) << what << ", frame " << i;
            }
            if (f.wantChange) {
                // A single undo restores every frame, so even a multi-frame edit is one entry.
                view_->Undo(1);
                for (int i = 0; i < f.frames; ++i)
                    EXPECT_TRUE(SamePixels(Frame(i), before[size_t(i)])) << what << ", frame " << i << " after undo";
            }
        }
    }
}

TEST_F(TransformApplyTest, MultiFrameQuestionNamesTheEdit)
{
    struct Case {
        int id;
        const char* question;
    };
    const Case cases[] = {
        {kCmdThreshold, "Would you like to Update Threshold for all the frames."},
        {kCmdGamma, "Would you like to Update Gamma for all the frames."},
        {kCmdHueSaturation, "Would you like to Colorize all the frames."},
        {kCmdRgb, "Would you like to Colorize (RGB) all the frames."},
    };
    for (const Case& c : cases) {
        Load(2);
        asked_.clear();
        // Cancel leaves the image alone; only the wording of the question is checked.
        answer_ = Answer::Cancel;
        Run(c.id, &TransformApplyTest::Ok);
        ASSERT_EQ(asked_.size(), 1u) << c.id;
        EXPECT_EQ(asked_[0], QLatin1String(c.question));
    }
}

} // namespace
} // namespace vex
