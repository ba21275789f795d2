// The colour transform sheet: its pages' sliders and texts, and its preview,
// made off the window's thread, never waiting on itself, equal to the
// operation applied to the reduced frame and never touching the frame.

#include <atomic>
#include <chrono>
#include <future>

#include <QCoreApplication>
#include <QLabel>
#include <QSlider>
#include <QTabWidget>

#include "editor/dialogs/transform/Gamma.h"
#include "editor/dialogs/ModalDialog.h"
#include "editor/dialogs/transform/TransformPage.h"
#include "tests/app/TransformSheetSupport.h"

namespace vex {
namespace {

using test::Applied;
using test::CommandCase;
using test::MakePicture;
using test::Reduced;
using test::Numbers;
using test::SamePixels;
using test::TransformCommands;
using TransformSheetTest = test::TransformSheetTest;

TEST_F(TransformSheetTest, PagesStartAtTheirPositionsWithTheirTexts)
{
    // One expected slider: its label in the page's spec, its starting position and the text shown
    // beside it at that position.
    struct Slider {
        const char* label;
        int start;
        const char* text;
    };
    struct Case {
        const char* title;
        std::vector<Slider> sliders;
    };
    // Indexed by tab position, so pages[p] must stay in the order of the sheet's tabs; the Gamma
    // start text 1.18 is GammaOfPosition(30), which is 1.1764706, rounded to two places.
    const Case pages[] = {
        {"Threshold", {{"Level", 128, "128"}}},
        {"Gamma", {{"Gamma", 30, "1.18"}}},
        {"Colorize Basic", {{"Hue", 128, "128"}, {"Saturation", 128, "128"}}},
        {"Colorize", {{"Red", 128, "128"}, {"Green", 128, "128"}, {"Blue", 128, "128"}}},
    };
    Load(1);
    // Every transform command opens the same sheet and only the starting tab differs, so all pages
    // are checked each time.
    for (const CommandCase& command : TransformCommands()) {
        Run(command.id, [&](CTransformSheet& s) {
            EXPECT_EQ(s.windowTitle(), QStringLiteral("Color Transformation"));
            EXPECT_EQ(s.Tabs()->currentIndex(), command.page) << "command " << command.id;
            EXPECT_TRUE(s.ApplyButton()->isEnabled()) << "have Apply disabled at the start";
            EXPECT_TRUE(s.IsChanged());
            EXPECT_EQ(s.Tabs()->count(), kTransformPageCount);
            for (int p = 0; p < kTransformPageCount; ++p) {
                const Case& want = pages[p];
                EXPECT_EQ(s.Tabs()->tabText(p), QLatin1String(want.title)) << "tab " << p;
                CTransformPage* page = s.Page(p);
                EXPECT_EQ(page->SliderCount(), int(want.sliders.size())) << want.title;
                // The loop stops at the smaller count, so a wrong slider count, already reported
                // above, cannot index past either list.
                for (int i = 0; i < std::min(page->SliderCount(), int(want.sliders.size())); ++i) {
                    const Slider& w = want.sliders[size_t(i)];
                    QSlider* slider = page->Slider(i);
                    EXPECT_EQ(page->Spec().sliders[i].label, std::string(w.label)) << want.title;
                    EXPECT_EQ(slider->minimum(), 0) << want.title << " " << w.label;
                    EXPECT_EQ(slider->maximum(), 255) << want.title << " " << w.label;
                    EXPECT_EQ(slider->tickInterval(), 15) << want.title << " " << w.label;
                    EXPECT_EQ(slider->value(), w.start) << want.title << " " << w.label;
                    EXPECT_EQ(page->Text(i)->text(), QLatin1String(w.text))
                        << want.title << " " << w.label << ": have " << page->Text(i)->text().toStdString();
                }
            }
            // Cancel closes the sheet; Labels() is checked once, after every command's sheet has
            // been cancelled.
            return Cancel(s);
        });
    }
    EXPECT_TRUE(Labels().empty());
}

TEST_F(TransformSheetTest, GammaFollowsTheSliderInSinglePrecision)
{
    // Exact float equality: the expected values fit position × 10 / 255 in single precision, e.g.
    // 30 × 10 / 255 = 1.1764706.
    EXPECT_EQ(GammaOfPosition(30), 1.1764706f);
    EXPECT_EQ(GammaOfPosition(0), 0.0f);
    EXPECT_EQ(GammaOfPosition(255), 10.0f);
    struct Case {
        int position;
        const char* text;
    };
    Load(1);
    Run(kCmdGamma, [](CTransformSheet& s) {
        CTransformPage* page = s.Page(kGammaPage);
        // Texts are the gamma rounded to two places: 128 gives 5.0196, shown as 5.02; 1 gives
        // 0.039, shown as 0.04.
        for (const Case& c : {Case{0, "0.00"}, Case{255, "10.00"}, Case{128, "5.02"}, Case{1, "0.04"}}) {
            page->Slider(0)->setValue(c.position);
            EXPECT_EQ(page->Text(0)->text(), QLatin1String(c.text)) << "position " << c.position;
            // The request carries the float gamma widened to double, not a value worked out again
            // in double precision, so the comparison can be exact.
            EXPECT_EQ(page->Request().args.at(0).number, double(GammaOfPosition(c.position)));
        }
        return Cancel(s);
    });
}

TEST_F(TransformSheetTest, MovingSlidersChangesNoFrameAndCancelLeavesEverything)
{
    Load(2);
    // Frame 1 is selected so the sheet works on a frame other than the first, while both frames
    // are compared against the snapshot.
    view_->SelectFrame(1);
    const std::vector<Raster> before = Frames();
    for (const CommandCase& c : TransformCommands()) {
        Run(c.id, [&](CTransformSheet& s) {
            for (int p = 0; p < kTransformPageCount; ++p) {
                s.Tabs()->setCurrentIndex(p);
                for (int i = 0; i < s.Page(p)->SliderCount(); ++i) {
                    // Ending on 200 leaves every slider away from its starting position, so each
                    // page's request differs from the one it opened with.
                    for (int v : {0, 17, 255, 200}) s.Page(p)->Slider(i)->setValue(v);
                }
                // Wait lets the preview's work finish before the frames are compared, so a preview
                // written into a frame would be caught here.
                s.Preview()->Wait();
                for (size_t f = 0; f < before.size(); ++f)
                    EXPECT_TRUE(SamePixels(Frame(int(f)), before[f])) << "page " << p << " frame " << f;
            }
            EXPECT_TRUE(s.ApplyButton()->isEnabled());
            return Cancel(s);
        });
        // After Cancel nothing may be recorded: no labels, nothing to redo, no modified flag and
        // nothing in asked_.
        EXPECT_TRUE(Labels().empty()) << c.operation;
        EXPECT_FALSE(view_->History().CanRedo()) << c.operation;
        EXPECT_FALSE(view_->IsModified()) << c.operation;
        EXPECT_TRUE(asked_.empty()) << c.operation;
        for (size_t f = 0; f < before.size(); ++f)
            EXPECT_TRUE(SamePixels(Frame(int(f)), before[f])) << c.operation << " frame " << f;
    }
}

TEST_F(TransformSheetTest, PreviewIsTheOperationOnTheReducedFrame)
{
    struct Case {
        int page;
        std::vector<int> positions;
        const char* operation;
        std::vector<proc::ParamValue> args;
    };
    const Case cases[] = {
        {kThresholdPage, {90}, "Threshold", Numbers({90})},
        {kGammaPage, {77}, "Gamma", Numbers({double(GammaOfPosition(77))})},
        {kColorizePage, {40, 200}, "Colorize", Numbers({40, 200})},
        {kColorizeRgbPage, {10, 0, 255}, "ColorizeRGB", Numbers({10, 0, 255})},
    };
    struct Shape {
        uint32_t bits, w, h;
        QSize want; // the reduced size in the 192 x 192 area
    };
    // Worked reductions into 192 × 192: 12 × 9 scales by 16 to 192 × 144; 300 × 40 scales by 0.64
    // to 192 × 25.6, kept as 25; 5 × 20 scales by 9.6 to 48 × 192.
    const Shape shapes[] = {{24, 12, 9, {192, 144}}, {8, 300, 40, {192, 25}}, {4, 5, 20, {48, 192}}};
    for (const Shape& shape : shapes) {
        Load(1, shape.bits, shape.w, shape.h);
        const Raster source = Frame(0);
        for (const Case& c : cases) {
            // The sheet is always opened through the Threshold command and the case's page is
            // reached by switching tabs, so the preview follows the current tab, not the command.
            Run(kCmdThreshold, [&](CTransformSheet& s) {
                s.Tabs()->setCurrentIndex(c.page);
                for (size_t i = 0; i < c.positions.size(); ++i)
                    s.Page(c.page)->Slider(int(i))->setValue(c.positions[i]);
                s.Preview()->Wait();
                const Raster& shown = s.Preview()->Shown();
                EXPECT_EQ(QSize(int(shown.GetWidth()), int(shown.GetHeight())), shape.want)
                    << c.operation << " at " << shape.bits;
                // The expected picture is built with the same helpers from the unchanged source,
                // so the shown picture must equal the operation applied after reduction.
                const Raster want = Applied(Reduced(source, CTransformSheet::PreviewArea()), c.operation, c.args);
                EXPECT_TRUE(SamePixels(shown, want))
                    << c.operation << " at " << shape.bits << " bits";
                return Cancel(s);
            });
        }
        // After four cancelled sheets the frame still matches the copy taken before any of them.
        EXPECT_TRUE(SamePixels(Frame(0), source));
    }
}

TEST_F(TransformSheetTest, RefreshAskedDuringARefreshRunsOnceAfterIt)
{
    const Raster source = MakePicture(40, 30, 99);
    // A preview used on its own, without a sheet, with a 64 × 64 area.
    CTransformPreview preview(source, QSize(64, 64));
    std::promise<void> entered, release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<int> runs{0};
    std::atomic<bool> heldTooLong{false};
    // The hook runs once for each picture made, and runs counts them; the first call blocks until
    // release is set, so later refreshes arrive while it is still running.
    preview.SetWorkerHook([&] {
        if (runs++ == 0) {
            entered.set_value();
            // A refresh that waited for this one would never let it go.
            if (released.wait_for(std::chrono::seconds(10)) != std::future_status::ready) heldTooLong = true;
        }
    });
    preview.Refresh({"ColorizeRGB", Numbers({1, 2, 3})});
    // The next refreshes are sent only once the first picture is being made.
    ASSERT_EQ(entered.get_future().wait_for(std::chrono::seconds(10)), std::future_status::ready);
    // Asked while the first runs: both return at once, and only the last
    // one is made.
    preview.Refresh({"ColorizeRGB", Numbers({50, 0, 0})});
    preview.Refresh({"Threshold", Numbers({60})});
    // Neither refresh may start a second worker or wait for the first: runs stays 1 while the
    // first is held.
    EXPECT_EQ(runs.load(), 1) << "a refresh started beside the running one";
    release.set_value();
    preview.Wait();
    EXPECT_FALSE(heldTooLong.load());
    // The middle request, ColorizeRGB 50, 0, 0, is dropped; the second picture is the last one
    // asked, Threshold 60, as the next check confirms.
    EXPECT_EQ(runs.load(), 2) << "have " << runs.load() << " pictures made, want the running one and one after";
    EXPECT_TRUE(SamePixels(preview.Shown(), Applied(Reduced(source, QSize(64, 64)), "Threshold", Numbers({60}))));

    // Without Wait the picture arrives through the window's event loop.
    preview.Refresh({"Threshold", Numbers({200})});
    const Raster want = Applied(Reduced(source, QSize(64, 64)), "Threshold", Numbers({200}));
    // Bounded wait: events are handled in 50 ms slices until the new picture shows or ten seconds
    // pass.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!SamePixels(preview.Shown(), want) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(SamePixels(preview.Shown(), want)) << "have no picture from the event loop";
    // This request made exactly one more picture.
    EXPECT_EQ(runs.load(), 3);
}

TEST_F(TransformSheetTest, SheetNeedsAnEditorWithAFrame)
{
    int opened = 0;
    // The driver counts dialogs that open and rejects each one, so no modal window can block the
    // test.
    SetDialogDriver([&opened](QDialog&) {
        ++opened;
        return int(QDialog::Rejected);
    });
    // A null editor and an editor with no frame are both refused.
    EXPECT_FALSE(RunTransformSheet(nullptr, kGammaPage));
    CIconView empty;
    EXPECT_FALSE(RunTransformSheet(&empty, kGammaPage));
    // opened stays 0, so both refusals come before any dialog is shown.
    EXPECT_EQ(opened, 0);
}

TEST_F(TransformSheetTest, FloatingSelectionIsPlacedBeforeTheSheetShowsTheFrame)
{
    Load(1);
    // The copy is taken before Select All clears the frame beneath the lifted pixels.
    const Raster original = Frame(0);
    // Select All lifts the whole frame and clears it underneath.
    view_->SelectAll();
    ASSERT_NE(std::as_const(view_->GetImage()).GetFloatingSelection(), nullptr);
    Run(kCmdRgb, [&](CTransformSheet& s) {
        s.Preview()->Wait();
        // The preview matches the original frame, so the lifted selection was put back before the
        // sheet read the frame; 128, 128, 128 are the Red, Green and Blue starting positions.
        EXPECT_TRUE(SamePixels(s.Preview()->Shown(), Applied(Reduced(original, CTransformSheet::PreviewArea()),
                                                             "ColorizeRGB", Numbers({128, 128, 128}))))
            << "the preview shows the frame without its lifted pixels";
        return Ok(s);
    });
    // Ok applies those starting values to the whole original frame and leaves no floating
    // selection.
    EXPECT_TRUE(SamePixels(Frame(0), Applied(original, "ColorizeRGB", Numbers({128, 128, 128}))));
    EXPECT_EQ(std::as_const(view_->GetImage()).GetFloatingSelection(), nullptr);
}

} // namespace
} // namespace vex
