// The text tool driven through the canvas: text as plain pixels of the frame
// in exactly the text colour, or as a template card with or without an
// arrow, one "Insert Text" entry per click, at several zooms.

#include <map>
#include <set>

#include <QMouseEvent>

#include "editing/FrameImage.h"
#include "editing/templates/TemplateRender.h"
#include "editor/IconView.h"
#include "editor/ToolSettings.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

// Drives the text tool of a CIconView through mouse events on a white 64 x 48 picture and checks
// what each click leaves in frame 0: plain pixels, a template layer, or nothing. The fixture owns
// the view and the CToolSettings it reads. Each case calls Load to put in a fresh picture and
// choose the tool, then SetText to change the tool settings, then Click. Click finds the window
// point of an image pixel by scanning the viewport with ImagePointAt, so the checks hold wherever
// the view places the image. Colours tallies a raster's pixel colours as 0x00BBGGRR and,
// optionally, the box of one ink colour in top-down coordinates.
constexpr uint32_t kWhite = 0x00FFFFFF;

class TextToolTest : public test::AppTest {
protected:
    void SetUp() override
    {
        test::AppTest::SetUp();
        // Widgets need the application the fixture's set-up creates.
        view_ = std::make_unique<CIconView>();
        view_->resize(800, 600);
        view_->SetToolSettings(&settings_);
        // Counts refreshes so the tests can check that one insert asks for exactly one refresh and
        // a refused click asks for none.
        view_->History().onRefreshFile = [this] { ++fileRefreshes_; };
        // Each case loads over the last one's edits.
        view_->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
        TextToolSettings text = settings_.Text();
        // Set once here. SetText copies the current settings, so this height carries into every
        // case and into the width and pixel-count checks.
        text.font.height = -16;
        settings_.SetText(text);
    }
    // A white 64 x 48 picture at the given zoom with the text tool chosen.
    void Load(float zoom)
    {
        Raster white;
        // Built as 24 bits with no alpha step, unlike the alpha tests' pictures. The frame rect
        // below spans the whole picture.
        ASSERT_TRUE(white.Create(64, 48, 24));
        for (int64_t y = 0; y < 48; ++y)
            for (int64_t x = 0; x < 64; ++x) white.SetPixelColor(x, y, ColorRefToRgb(kWhite));
        white.SetFrameRect(RasterRect{0, 0, 64, 48});
        ASSERT_TRUE(view_->SetImage(QString(), &white, 0));
        // ZoomAbout is skipped when the zoom already matches. The assert then checks that the view
        // took the requested zoom, 0.5 included.
        if (zoom != view_->GetZoom()) view_->ZoomAbout(QPoint(0, 0), zoom);
        ASSERT_FLOAT_EQ(view_->GetZoom(), zoom);
        view_->SelectTool(ToolText);
    }
    void SetText(const std::string& text, uint32_t colour, bool asTemplate, bool transparent = true,
                 bool arrow = true)
    {
        // Reads the current settings first so that the font height from SetUp and any other fields
        // stay as they are.
        TextToolSettings s = settings_.Text();
        s.text = text;
        s.colour = colour;
        s.asTemplate = asTemplate;
        s.transparentBackground = transparent;
        s.addArrow = arrow;
        settings_.SetText(s);
    }
    // The window point over the middle of image pixel p, wherever the view
    // puts the image.
    QPoint WindowPointOf(QPoint p) const
    {
        const QSize size = view_->viewport()->size();
        // Scans from the top left, so the first hit is the top-left window point of image pixel p.
        // At zoom 3 that pixel covers 3 x 3 points, and step / 2 = 1 moves to its middle. At zoom
        // 0.5, int(0.5) = 0, so step is 1 and the offset is 0.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                if (view_->ImagePointAt(QPoint(x, y), false) == p) {
                    const int step = std::max(1, int(view_->GetZoom()));
                    return QPoint(x + step / 2, y + step / 2);
                }
        // Records a failure and returns (0, 0), which Click would then press.
        ADD_FAILURE() << "pixel " << p.x() << "," << p.y() << " is not in the window";
        return {};
    }
    void Click(QPoint imagePoint)
    {
        const QPoint at = WindowPointOf(imagePoint);
        // A press followed by a release at the same point, so the tool sees one complete click.
        // The release carries no held buttons.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent event(type, QPointF(at), view_->viewport()->mapToGlobal(QPointF(at)), Qt::LeftButton,
                              type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QCoreApplication::sendEvent(view_->viewport(), &event);
        }
    }
    // Colour (0x00BBGGRR) -> pixel count, with the bounding box of `ink`.
    static std::map<uint32_t, int> Colours(const Raster& r, uint32_t ink = 0xFFFFFFFF, QRect* inkBox = nullptr)
    {
        // The default ink has a top byte that no packed colour below can have, so no box is
        // gathered unless an ink is passed.
        std::map<uint32_t, int> count;
        QRect box;
        for (int64_t row = 0; row < r.GetHeight(); ++row)
            for (int64_t x = 0; x < r.GetWidth(); ++x) {
                const RgbQuad c = r.GetPixelColor(x, row);
                // Packs the channels as 0x00BBGGRR, the same layout as the text colours, so
                // RGB(200, 0, 50) gives 0x003200C8.
                const uint32_t ref = uint32_t(c.red) | uint32_t(c.green) << 8 | uint32_t(c.blue) << 16;
                ++count[ref];
                // Rows run bottom up, so y = height - 1 - row makes the box top-down. With 48
                // rows, row 0 becomes y 47. This makes the box comparable with the clicked image
                // points.
                if (ref == ink) box |= QRect(int(x), int(r.GetHeight() - 1 - row), 1, 1);
            }
        if (inkBox) *inkBox = box;
        return count;
    }
    // Fetched on each call rather than kept, because Load puts a new image into the view.
    const CFrameImage& Frame() const { return *view_->GetImage().GetFrame(0); }

    std::unique_ptr<CIconView> view_;
    CToolSettings settings_;
    int fileRefreshes_ = 0;
};

TEST_F(TextToolTest, TextAsPixelsIsDrawnInExactlyItsColour)
{
    constexpr uint32_t kInk = 0x003200C8; // RGB(200, 0, 50)
    for (float zoom : {1.0f, 3.0f, 10.0f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        // Reset on each pass, since each zoom expects exactly one refresh from its own click.
        fileRefreshes_ = 0;
        Load(zoom);
        SetText("Hi there", kInk, false);
        // Image pixel (10, 30) counted from the top. The box checks below expect ink right of x 10
        // and ending at or above y 30.
        Click(QPoint(10, 30));
        QRect box;
        const auto colours = Colours(Frame(), kInk, &box);
        // Without antialiasing only the background and the text colour occur.
        EXPECT_EQ(colours.size(), 2u);
        ASSERT_TRUE(colours.count(kInk));
        EXPECT_GT(colours.at(kInk), 20);
        // The text's bottom-left corner lies at the pressed pixel.
        EXPECT_GE(box.left(), 10);
        EXPECT_LE(box.bottom(), 30);
        EXPECT_GT(box.width(), 15);
        // Plain-pixel mode adds no template layer.
        EXPECT_EQ(Frame().GetLayerCount(), 0);
        EXPECT_EQ(view_->History().GetUndoLabels(), std::vector<std::string>{"Insert Text"});
        EXPECT_EQ(fileRefreshes_, 1) << "the file list refreshes the image's entry";
        EXPECT_TRUE(view_->IsModified());
        EXPECT_EQ(view_->GetTitle().right(2), QStringLiteral(" *"));
        // Undoing the single step must bring back the all-white frame and clear the modified
        // state.
        view_->Undo(1);
        EXPECT_EQ(Colours(Frame()).size(), 1u) << "undo removes the whole text";
        EXPECT_FALSE(view_->IsModified());
    }
}

TEST_F(TextToolTest, TextAsTemplateMakesACardWithAnArrow)
{
    constexpr uint32_t kInk = 0x00A00000; // RGB(0, 0, 160)
    for (float zoom : {1.0f, 3.0f}) {
        SCOPED_TRACE(testing::Message() << "zoom " << zoom);
        Load(zoom);
        SetText("Card", kInk, true);
        Click(QPoint(5, 8));
        EXPECT_EQ(Colours(Frame()).size(), 1u) << "the frame's own pixels stay as they were";
        ASSERT_EQ(Frame().GetLayerCount(), 1);
        EXPECT_EQ(view_->GetCurrentTemplate(), 0) << "the new card is the selected template";
        const CTemplateLayer& layer = *Frame().GetLayer(0);
        const RasterRect r = Frame().GetLayerRect(0);
        // The card's rectangle starts at the clicked pixel, and its width equals the width of the
        // card picture.
        EXPECT_EQ(r.left, 5);
        EXPECT_EQ(r.top, 8);
        EXPECT_EQ(r.right - r.left, int32_t(layer.picture.GetWidth()));
        ASSERT_TRUE(layer.text);
        EXPECT_EQ(*layer.text, "Card");
        const TemplateInfo& d = layer.description;
        EXPECT_TRUE(d.style & kCardText);
        EXPECT_EQ(d.arrowStyle, kArrowToAnchor) << "shown, from the card to its anchor";
        // For this click, the anchor the arrow points to is expected at (30, 30) at both zooms.
        EXPECT_EQ(d.x, 30);
        EXPECT_EQ(d.y, 30);
        EXPECT_EQ(d.textColor, kInk);
        EXPECT_EQ(d.transparentTextBackground, 1);
        // The key K = (r, 255 for no green, 255 for blue != 0 -> 128).
        EXPECT_EQ(d.backgroundColor, 0x0080FF00u);
        EXPECT_EQ(d.width, int32_t(layer.picture.GetWidth()));
        // The card: the text colour on its transparent key, nothing else.
        const auto colours = Colours(layer.picture);
        EXPECT_EQ(colours.size(), 2u);
        EXPECT_TRUE(colours.count(kInk));
        EXPECT_TRUE(colours.count(d.backgroundColor));
        // A transparent index must be set, and its colour must be the key recorded as the
        // background, so only the text shows.
        EXPECT_NE(layer.picture.GetTransIndex(), -1);
        const RgbQuad key = layer.picture.GetTransColor();
        EXPECT_EQ(uint32_t(key.red) | uint32_t(key.green) << 8 | uint32_t(key.blue) << 16, d.backgroundColor);
        EXPECT_EQ(view_->History().GetUndoLabels(), std::vector<std::string>{"Insert Text"});
        EXPECT_TRUE(view_->IsModified());
        view_->Undo(1);
        EXPECT_EQ(Frame().GetLayerCount(), 0);
    }
}

TEST_F(TextToolTest, CardOptionsHideTheArrowAndFillTheBackground)
{
    Load(1.0f);
    // The card uses this colour for both fill and border once its text background is opaque.
    settings_.SetBackground(0x0000FF00); // green
    // Black text, opaque background, no arrow.
    SetText("Boxed", 0x00000000, true, false, false);
    Click(QPoint(2, 40));
    ASSERT_EQ(Frame().GetLayerCount(), 1);
    const CTemplateLayer& layer = *Frame().GetLayer(0);
    // Hiding adds a flag to the arrow style rather than replacing it.
    EXPECT_EQ(layer.description.arrowStyle, kArrowToAnchor | kArrowHidden);
    EXPECT_EQ(layer.description.transparentTextBackground, 0);
    EXPECT_EQ(layer.description.fillColor, 0x0000FF00u);
    EXPECT_EQ(layer.description.borderColor, 0x0000FF00u);
    // Black text on the background colour: the key shows nowhere.
    const auto colours = Colours(layer.picture);
    EXPECT_EQ(colours.size(), 2u);
    EXPECT_TRUE(colours.count(0x00000000));
    EXPECT_TRUE(colours.count(0x0000FF00));
}

TEST_F(TextToolTest, ClickingATemplateGivesItTheNewText)
{
    Load(1.0f);
    SetText("First", 0x00000000, true);
    Click(QPoint(4, 4));
    ASSERT_EQ(Frame().GetLayerCount(), 1);
    // Used to aim the second click inside the card, one pixel in from its top-left corner.
    const RasterRect r = Frame().GetLayerRect(0);
    // Plain-pixel mode does not matter over a template: the template takes it.
    SetText("Second text", 0x000000FF, false);
    Click(QPoint(r.left + 1, r.top + 1));
    ASSERT_EQ(Frame().GetLayerCount(), 1);
    const CTemplateLayer& layer = *Frame().GetLayer(0);
    EXPECT_EQ(*layer.text, "Second text");
    EXPECT_EQ(layer.description.textColor, 0x000000FFu);
    EXPECT_TRUE(Colours(layer.picture).count(0x000000FF));
    EXPECT_EQ(Colours(Frame()).size(), 1u);
    // Retexting is a second undo step with the same label.
    EXPECT_EQ(view_->History().GetUndoLabels(), (std::vector<std::string>{"Insert Text", "Insert Text"}));
}

TEST_F(TextToolTest, EveryTextColourStaysVisibleOnItsCard)
{
    // The card's key is derived from the text colour; for (r, 128, 128) the
    // derivation gives the text colour itself, which would make the text
    // transparent.
    for (uint32_t ink : {0x00808080u, 0x00808000u, 0x008080FFu, 0x00000000u, 0x00FFFFFFu, 0x00FF8000u}) {
        // The first three colours have the (r, 128, 128) form, with r = 128, 0 and 255. The rest
        // check that black, white and a mixed colour keep their text too.
        SCOPED_TRACE(testing::Message() << std::hex << "text colour " << ink);
        Load(1.0f);
        SetText("Key", ink, true);
        Click(QPoint(3, 3));
        ASSERT_EQ(Frame().GetLayerCount(), 1);
        const CTemplateLayer& layer = *Frame().GetLayer(0);
        EXPECT_NE(layer.description.backgroundColor, ink);
        const auto colours = Colours(layer.picture);
        ASSERT_TRUE(colours.count(ink));
        // More than 10 pixels in the text colour shows that text was drawn, not that one pixel
        // happened to match.
        EXPECT_GT(colours.at(ink), 10);
    }
}

TEST_F(TextToolTest, NothingHappensWithoutTextOrBelowFullSize)
{
    // Setting the text before Load works because the settings live in the fixture and outlast the
    // image reload.
    SetText("", 0, false);
    Load(1.0f);
    Click(QPoint(10, 10));
    EXPECT_TRUE(view_->History().GetUndoLabels().empty()) << "without text";

    SetText("Small", 0, false);
    // At zoom 0.5 the same click is refused. Nothing is drawn, no undo step is added, the view
    // stays unmodified, and no refresh happens in either refused case.
    Load(0.5f);
    Click(QPoint(10, 10));
    EXPECT_TRUE(view_->History().GetUndoLabels().empty()) << "at zoom 0.5";
    EXPECT_EQ(Colours(Frame()).size(), 1u);
    EXPECT_FALSE(view_->IsModified());
    EXPECT_EQ(fileRefreshes_, 0);
}

} // namespace
} // namespace vex
