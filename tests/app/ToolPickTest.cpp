// The tools that pick and reshape: the hotspot, the transparent colour of
// every frame, and the selected template's handles (resize and arrow point,
// each one undo entry on release). Points off the current frame are ignored.

#include "editing/FrameImage.h"
#include "editing/templates/TemplateRender.h"
#include "tests/app/ToolTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;

class ToolPickTest : public test::ToolRig {};

TEST_F(ToolPickTest, TheHotspotIsThePressedPixel)
{
    for (int zoom : {1, 3, 10}) {
        SetUp();
        Show(std::vector<Raster>{MakePicture(32, 32, 9), MakePicture(40, 40, 50)}, zoom);
        view_->SelectTool(ToolHotspot);
        Click({3, 5});
        EXPECT_EQ(Frame().GetHotspotX(), 3) << "zoom " << zoom;
        EXPECT_EQ(Frame().GetHotspotY(), 5) << "zoom " << zoom;
        EXPECT_EQ(Labels(), std::vector<std::string>{"Set Hotspot"});
        EXPECT_EQ(refreshes_, 1);
        EXPECT_TRUE(view_->IsModified());
        // (35, 35) lies on the canvas (frame 1 is larger) but off frame 0.
        Click({35, 35});
        EXPECT_EQ(Frame().GetHotspotX(), 3) << "zoom " << zoom;
        EXPECT_EQ(Labels().size(), 1u);
        view_->Undo(1);
        // Undo returns the hotspot to 0, where the test picture starts.
        EXPECT_EQ(Frame().GetHotspotX(), 0);
        TearDown();
    }
}

// Frames with 8 and 4 bits of other palettes and one without a palette.
std::vector<Raster> PaletteFrames()
{
    // grey and sixteen get grey palettes of 8 and 4 bits, reversed gets its own 8-bit palette, and
    // rgb comes from MakePicture.
    Raster grey, reversed, sixteen, rgb = MakePicture(16, 16, 3);
    grey.Create(16, 16, 8);
    grey.SetGrayPalette();
    reversed.Create(16, 16, 8);
    for (int i = 0; i < 256; ++i) reversed.SetPaletteColor(uint8_t(i), uint8_t(255 - i), uint8_t(i), 0);
    sixteen.Create(16, 16, 4);
    sixteen.SetGrayPalette();
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) grey.SetPixelIndex(x, 15 - y, uint8_t(y * 16 + x));
    for (Raster* r : {&grey, &reversed, &sixteen}) r->SetFrameRect(RasterRect{0, 0, 16, 16});
    return {grey, reversed, sixteen, rgb};
}

TEST_F(ToolPickTest, TheTransparentColourGoesToEveryFrame)
{
    for (int zoom : {1, 3, 10}) {
        SetUp();
        std::vector<Raster> frames = PaletteFrames();
        Show(frames, zoom);
        view_->SelectTool(ToolTransparent);
        // Pixel (8, 12) of the grey frame has index 200.
        Click({8, 12});
        const RgbQuad picked = MakeRgb(200, 200, 200);
        // Both 8-bit frames take the picked index 200 as is, even though their palettes differ.
        // The 4-bit frame takes the index nearest to the picked grey. The frame without a palette
        // records index 0 and the picked colour itself.
        const int32_t want[] = {200, 200, frames[2].GetNearestIndex(picked), 0};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(Frame(i).GetTransIndex(), want[i]) << "frame " << i << " at zoom " << zoom;
            // Palette frames report the transparent colour as their own palette entry at the
            // chosen index.
            EXPECT_EQ(Frame(i).GetTransColor(), i == 3 ? picked : Frame(i).GetPaletteColor(uint8_t(want[i])))
                << "frame " << i;
        }
        EXPECT_EQ(Labels(), std::vector<std::string>{"Updated Transparent Color."});
        // Setting the transparent colour records its entry without asking for a refresh.
        EXPECT_EQ(refreshes_, 0);
        EXPECT_TRUE(view_->IsModified());
        view_->Undo(1);
        // One undo restores each frame's own starting index.
        for (int i = 0; i < 4; ++i) EXPECT_EQ(Frame(i).GetTransIndex(), frames[i].GetTransIndex()) << "frame " << i;
        TearDown();
    }
}

// (20, 20) is on the 32 by 32 canvas but outside the 16 by 16 current frame. Both frames keep -1,
// the index they start with.
TEST_F(ToolPickTest, APickOffTheFrameIsIgnored)
{
    Show(std::vector<Raster>{MakePicture(16, 16, 9), MakePicture(32, 32, 50)}, 3);
    view_->SelectTool(ToolTransparent);
    Click({20, 20});
    EXPECT_TRUE(Labels().empty());
    EXPECT_EQ(Frame().GetTransIndex(), -1);
    EXPECT_EQ(Frame(1).GetTransIndex(), -1);
}

class TemplateHandleTest : public test::ToolRig {
protected:
    // A 10 x 10 card at (5, 5) drawn from its description, selected, with an
    // arrow to (30, 30), at zoom 2.
    void ShowCard(bool picture)
    {
        // The card's rectangle 5, 5, 15, 15 excludes its right and bottom edges; at zoom 2 it
        // spans window pixels 10..29.
        Show(MakePicture(40, 40, 9), 2);
        CFrameImage& frame = *view_->GetImage().GetFrame(0);
        Raster card = test::Plain(10, 10, MakeRgb(200, 10, 10));
        card.SetFrameRect(RasterRect{5, 5, 15, 15});
        frame.AddLayer(card);
        CTemplateLayer& layer = *frame.GetLayer(0);
        // The description is copied, edited and written back, with the arrow's point at (30, 30).
        TemplateInfo d = layer.description;
        d.width = d.height = 10;
        d.style = kCardRectangle;
        d.fillColor = 0x00FF0000;
        d.borderColor = 0;
        d.backgroundColor = 0x00FFFFFF;
        d.arrowStyle = kArrowToAnchor;
        // A non-empty path gives the picture case, in which a resize keeps the layer's pixels
        // instead of drawing the card again.
        if (picture) d.currentPath[0] = 'p';
        frame.SetLayerDescription(0, d, 30, 30);
        // Marks this state as saved, so only the handle edits count as modifications.
        view_->MarkSavePoint(0, &view_->GetImage());
        view_->SetCurrentTemplate(0);
        QCoreApplication::processEvents(); // painting frames the template
    }
    const CTemplateLayer& Layer() const { return *Frame().GetLayer(0); }
};

TEST_F(TemplateHandleTest, ACornerHandleResizesTheCardOnceOnRelease)
{
    for (bool picture : {false, true}) {
        SetUp();
        ShowCard(picture);
        view_->SelectTool(ToolPencil); // the handles answer whatever the tool
        view_->SetCurrentTemplate(0);
        QCoreApplication::processEvents();
        Press({15, 15}); // the bottom-right handle
        MoveTo({18, 17});
        MoveTo({20, 18});
        QCoreApplication::processEvents();
        // At zoom 2 the outline runs from window (10, 10) to the pointer at (20, 18) times 2, that
        // is (40, 36), giving 30 by 26.
        EXPECT_EQ(view_->GetFramedRect(), QRect(10, 10, 30, 26)) << "the outline follows the pointer";
        EXPECT_EQ(Frame().GetLayerRect(0), (RasterRect{5, 5, 15, 15})) << "the card waits for the release";
        EXPECT_TRUE(Labels().empty());
        Release({20, 18});
        // The release moves the right and bottom edges to (20, 18), making the card 15 by 13.
        EXPECT_EQ(Frame().GetLayerRect(0), (RasterRect{5, 5, 20, 18})) << "picture " << picture;
        if (picture) {
            EXPECT_EQ(Layer().picture.GetWidth(), 10u) << "a picture keeps its pixels, shown stretched";
        } else {
            EXPECT_EQ(Layer().picture.GetWidth(), 15u) << "the card is drawn again at its new size";
            EXPECT_EQ(Layer().picture.GetHeight(), 13u);
            EXPECT_EQ(Layer().description.width, 15);
            EXPECT_EQ(Layer().description.height, 13);
        }
        EXPECT_EQ(Labels(), std::vector<std::string>{"Resize Template"});
        EXPECT_TRUE(view_->IsModified());
        // Only the layer changes; the frame still matches a freshly made copy of its picture.
        EXPECT_TRUE(Changed(MakePicture(40, 40, 9), Frame()).empty()) << "the frame's own pixels stay";
        view_->Undo(1);
        EXPECT_EQ(Frame().GetLayerRect(0), (RasterRect{5, 5, 15, 15}));
        EXPECT_EQ(Layer().picture.GetWidth(), 10u);
        EXPECT_FALSE(view_->IsModified());
        TearDown();
    }
}

TEST_F(TemplateHandleTest, AHandleDraggedAcrossKeepsTheCardNormalisedAndAtLeastOnePixel)
{
    ShowCard(false);
    Press({15, 15});
    MoveTo({5, 15});
    Release({5, 3});
    // Releasing at (5, 3) puts the right edge on the left edge and the bottom above the top. The
    // result keeps one column, 5..6, and swaps the rows to 3..5.
    EXPECT_EQ(Frame().GetLayerRect(0), (RasterRect{5, 3, 6, 5}));
    EXPECT_EQ(Labels(), std::vector<std::string>{"Resize Template"});
}

TEST_F(TemplateHandleTest, TheArrowPointFollowsThePointerAndIsOneEntry)
{
    ShowCard(false);
    Press({30, 30}); // the arrow's point
    MoveTo({32, 31});
    // The arrow's point lives in the description and moves during the drag, while the card's
    // rectangle stays where it was.
    EXPECT_EQ(Layer().description.x, 32) << "the point moves at once";
    MoveTo({35, 33});
    Release({35, 33});
    EXPECT_EQ(Layer().description.x, 35);
    EXPECT_EQ(Layer().description.y, 33);
    EXPECT_EQ(Frame().GetLayerRect(0), (RasterRect{5, 5, 15, 15}));
    EXPECT_EQ(Labels(), std::vector<std::string>{"Move Arrow Point"});
    EXPECT_TRUE(view_->IsModified());
    view_->Undo(1);
    EXPECT_EQ(Layer().description.x, 30);
    EXPECT_EQ(Layer().description.y, 30);
}

} // namespace
} // namespace vex
