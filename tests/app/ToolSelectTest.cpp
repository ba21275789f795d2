// The rectangle selection: a drag lifts the pixels into a floating
// selection, a drag inside moves them as one "Move Selection" entry, and they
// land on their frame when another tool is chosen, another frame is shown,
// an image command runs or their handles reshape the rectangle; a selection
// reaching past the frame grows the frame.

#include "editor/EditExecutor.h"
#include "tests/app/ToolTestSupport.h"

namespace vex {
namespace {

using test::kGreen;
using test::MakePicture;
using test::Pixel;
using test::SameColour;

// Zoom factors the looped tests repeat at.
constexpr int kZooms[] = {1, 3, 10};

class ToolSelectTest : public test::ToolRig {
protected:
    // Lifts (2, 2)..(15, 13) and moves it by (3, 1) with the mouse, pressing
    // more than the handles' reach inside the rectangle (at zoom 1 the
    // handles answer 5 pixels around the edges).
    void LiftAndMove(int zoom, std::vector<Raster> frames)
    {
        Show(std::move(frames), zoom);
        view_->SelectTool(ToolSelect);
        // This drag lifts columns 2..15 and rows 2..13, a 14 by 12 block, into the floating
        // selection.
        Drag({{2, 2}, {8, 8}, {16, 14}});
        // Pressing at (8, 8) and releasing at (11, 9) moves the block by (3, 1).
        Drag({{8, 8}, {9, 8}, {11, 9}});
    }
    // The picture as it must look once the moved pixels landed.
    static Raster Landed(const Raster& before)
    {
        Raster want(before);
        // First the lifted area takes the background green. Rows are written bottom-up, hence
        // GetHeight() - 1 - y.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 16; ++x) want.SetPixelColor(x, int64_t(want.GetHeight()) - 1 - y, ColorRefToRgb(kGreen));
        // Then the original block is copied, shifted by (3, 1). The order matters because the two
        // areas overlap and the moved pixels must cover the green.
        for (int y = 2; y < 14; ++y)
            for (int x = 2; x < 16; ++x)
                want.SetPixelColor(x + 3, int64_t(want.GetHeight()) - 1 - (y + 1), Pixel(before, x, y));
        return want;
    }
};

TEST_F(ToolSelectTest, ADragLiftsThePixelsWithoutAnEntry)
{
    for (int zoom : kZooms) {
        SetUp();
        const Raster before = MakePicture(32, 32, 9);
        Show(before, zoom);
        view_->SelectTool(ToolSelect);
        Drag({{2, 2}, {4, 3}, {6, 5}});
        const CEditableImage& image = view_->GetImage();
        // The rectangle ends exclusively at the release point, so dragging from (2, 2) to (6, 5)
        // lifts columns 2..5 and rows 2..4.
        EXPECT_EQ(image.GetSelectionRect(true), (RasterRect{2, 2, 6, 5})) << "zoom " << zoom;
        const Raster* floating = image.GetFloatingSelection();
        ASSERT_NE(floating, nullptr) << "zoom " << zoom;
        EXPECT_EQ(floating->GetWidth(), 4u);
        EXPECT_EQ(floating->GetHeight(), 3u);
        // The floating block's corners hold the picture's pixels (2, 2) and (5, 4).
        EXPECT_TRUE(SameColour(Pixel(*floating, 0, 0), Pixel(before, 2, 2)));
        EXPECT_TRUE(SameColour(Pixel(*floating, 3, 2), Pixel(before, 5, 4)));
        EXPECT_EQ(Changed(before, Frame()), Square(2, 2, 5, 4)) << "the lifted area takes the background colour";
        EXPECT_TRUE(SameColour(Pixel(Frame(), 2, 2), ColorRefToRgb(kGreen)));
        EXPECT_TRUE(Labels().empty()) << "zoom " << zoom;
        EXPECT_EQ(view_->GetCurrentTemplate(), -2) << "the selection is the selected object";
        TearDown();
    }
}

TEST_F(ToolSelectTest, MovingTheFloatingPixelsIsOneEntryAndChoosingAToolLandsThem)
{
    for (int zoom : kZooms) {
        SetUp();
        const Raster before = MakePicture(32, 32, 9);
        LiftAndMove(zoom, {before});
        // The rectangle shifts by the move: 2 + 3 = 5, 2 + 1 = 3, 16 + 3 = 19 and 14 + 1 = 15.
        EXPECT_EQ(view_->GetImage().GetSelectionRect(true), (RasterRect{5, 3, 19, 15})) << "zoom " << zoom;
        EXPECT_EQ(Labels(), std::vector<std::string>{"Move Selection"}) << "zoom " << zoom;
        EXPECT_EQ(refreshes_, 1);
        EXPECT_TRUE(view_->IsModified());
        // Landing adds no entry: the single undo below reverses the move itself and puts the block
        // back at its lifted rectangle.
        view_->SelectTool(ToolPencil);
        EXPECT_FALSE(view_->GetImage().HasSelectionRect());
        EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr);
        EXPECT_TRUE(SamePixels(Landed(before), Frame())) << "zoom " << zoom << ": have "
                                                         << Changed(Landed(before), Frame()).size() << " pixels off";
        view_->Undo(1);
        ASSERT_NE(view_->GetImage().GetFloatingSelection(), nullptr) << "undo brings the lifted pixels back";
        EXPECT_EQ(view_->GetImage().GetSelectionRect(true), (RasterRect{2, 2, 16, 14}));
        TearDown();
    }
}

TEST_F(ToolSelectTest, ShowingAnotherFrameLandsThePixelsOnTheirOwnFrame)
{
    const Raster first = MakePicture(32, 32, 9), second = MakePicture(32, 32, 77);
    using Change = std::function<void(CIconView&)>;
    const std::pair<const char*, Change> changes[] = {
        {"frame strip", [](CIconView& v) { v.SelectFrame(1); }},
        {"next frame", [](CIconView& v) { v.StepFrame(1); }},
        {"previous frame", [](CIconView& v) { v.StepFrame(-1); }},
    };
    // With two frames, stepping back from frame 0 also reaches frame 1, which the check below
    // requires of every change.
    for (const auto& [what, change] : changes) {
        SetUp();
        LiftAndMove(3, {first, second});
        change(*view_);
        EXPECT_EQ(view_->GetCurrentFrame(), 1) << what;
        EXPECT_FALSE(view_->GetImage().HasSelectionRect()) << what;
        EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr) << what;
        // The block lands on frame 0, where it was lifted, even though frame 1 is now shown.
        EXPECT_TRUE(SamePixels(Landed(first), Frame(0))) << what;
        EXPECT_TRUE(SamePixels(second, Frame(1))) << what << ": the other frame is untouched";
        TearDown();
    }
}

TEST_F(ToolSelectTest, AnImageCommandRunsOnTheLandedPixels)
{
    const Raster before = MakePicture(32, 32, 9);
    LiftAndMove(3, {before});
    const EditCommand negative{0, "Negative", nullptr, "Negative", "Negative", EditRun::Direct};
    // Running the command first lands the floating block and then applies Negative to the whole
    // frame.
    ASSERT_TRUE(view_->Executor().Run(negative, {}));
    EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr);
    const Raster landed = Landed(before);
    // (5, 3) and (8, 5) lie in the moved block, (2, 2) lies in the strip it uncovered, and (20,
    // 20) lies outside both; red and blue must be inverted at each.
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{{5, 3}, {8, 5}, {2, 2}, {20, 20}}) {
        const RgbQuad l = Pixel(landed, x, y), have = Pixel(Frame(), x, y);
        EXPECT_EQ(have.red, 255 - l.red) << x << "," << y;
        EXPECT_EQ(have.blue, 255 - l.blue) << x << "," << y;
    }
    // Labels lists the newest entry first, so the command's entry stands above the move's.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Negative", "Move Selection"}));
    view_->Undo(1);
    // Undoing Negative restores the landed frame and does not float the block again.
    EXPECT_TRUE(SamePixels(landed, Frame())) << "undo gives the landed pixels, not a second copy";
    EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr);
}

TEST_F(ToolSelectTest, ASelectionPastTheRightEdgeGrowsTheFrameWhenItLands)
{
    const Raster before = MakePicture(16, 16, 9);
    Show(before, 3);
    view_->SelectTool(ToolSelect);
    Drag({{10, 10}, {14, 14}});
    // The canvas grows with the rectangle, so the drag goes step by step.
    Drag({{12, 12}, {13, 12}, {14, 12}, {15, 12}, {16, 12}, {17, 12}, {18, 12}});
    // Six one-pixel steps move the rectangle from columns 10..13 to 16..19, past the 16-pixel-wide
    // frame.
    ASSERT_EQ(view_->GetImage().GetSelectionRect(true), (RasterRect{16, 10, 20, 14}));
    view_->SelectTool(ToolPencil);
    // Landing grows the frame to the rectangle's right edge at 20; its height stays 16.
    EXPECT_EQ(Frame().GetWidth(), 20u);
    EXPECT_EQ(Frame().GetHeight(), 16u);
    EXPECT_EQ(Frame().GetPlacement(), (RasterRect{0, 0, 20, 16}));
    for (int y = 10; y < 14; ++y)
        for (int x = 10; x < 14; ++x)
            EXPECT_TRUE(SameColour(Pixel(Frame(), x + 6, y), Pixel(before, x, y))) << "pixel " << x << "," << y;
    // Landing adds its own resize entry, the newest, next to the move, and two refreshes are
    // counted in all.
    EXPECT_EQ(Labels(), (std::vector<std::string>{"Move Selection, (resize)", "Move Selection"}));
    EXPECT_EQ(refreshes_, 2);
}

TEST_F(ToolSelectTest, AHandleReshapesTheRectangleWhichFloatsAgain)
{
    for (int zoom : {3, 10}) {
        SetUp();
        const Raster before = MakePicture(32, 32, 9);
        Show(before, zoom);
        view_->SelectTool(ToolSelect);
        Drag({{2, 2}, {6, 5}});
        QCoreApplication::processEvents(); // painting frames the selection
        // The bottom-right handle lies at the rectangle's far corner.
        Press({6, 5});
        // Pressing a handle lands the block unmoved, so the frame is exactly the starting picture
        // again.
        EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr) << "the pixels landed";
        EXPECT_TRUE(SamePixels(before, Frame())) << "zoom " << zoom;
        MoveTo({8, 7});
        MoveTo({9, 8});
        Release({9, 8});
        // Dragging the far corner to (9, 8) reshapes the rectangle to 7 by 6, which floats again
        // without an entry.
        EXPECT_EQ(view_->GetImage().GetSelectionRect(true), (RasterRect{2, 2, 9, 8})) << "zoom " << zoom;
        const Raster* floating = view_->GetImage().GetFloatingSelection();
        ASSERT_NE(floating, nullptr) << "zoom " << zoom;
        EXPECT_EQ(floating->GetWidth(), 7u);
        EXPECT_EQ(floating->GetHeight(), 6u);
        EXPECT_TRUE(Labels().empty());
        TearDown();
    }
}

TEST_F(ToolSelectTest, APressOutsideLandsThePixelsAndStartsAgain)
{
    const Raster before = MakePicture(32, 32, 9);
    LiftAndMove(10, {before});
    // The press at (21, 20) lies outside the moved rectangle, so the block lands and a new
    // rectangle is lifted.
    Drag({{21, 20}, {25, 26}});
    const Raster landed = Landed(before);
    EXPECT_EQ(view_->GetImage().GetSelectionRect(true), (RasterRect{21, 20, 25, 26}));
    EXPECT_TRUE(SameColour(Pixel(Frame(), 6, 4), Pixel(landed, 6, 4)));
    EXPECT_TRUE(SameColour(Pixel(Frame(), 22, 21), ColorRefToRgb(kGreen))) << "the new rectangle floats";
    // A click without a drag leaves no selection.
    Click({2, 28});
    EXPECT_FALSE(view_->GetImage().HasSelectionRect());
}

TEST_F(ToolSelectTest, ARectangleOffTheFrameFloatsNothing)
{
    // The canvas is as large as the larger frame; frame 0 covers only 16 x 16.
    const Raster small = MakePicture(16, 16, 9);
    Show(std::vector<Raster>{small, MakePicture(32, 32, 50)}, 3);
    view_->SelectTool(ToolSelect);
    // Columns 20..24 are on the 32 by 32 canvas but off frame 0, so nothing is lifted and frame 0
    // keeps every pixel.
    Drag({{20, 20}, {25, 25}});
    EXPECT_EQ(view_->GetImage().GetFloatingSelection(), nullptr);
    EXPECT_TRUE(SamePixels(small, Frame(0)));
}

} // namespace
} // namespace vex
