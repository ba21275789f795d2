// The status texts of the editor: zoom, the pixel under the pointer and its
// colour (nothing off the canvas), and the current frame's size and depth,
// 32-bit pictures shown as 32 bpp.

#include <QMouseEvent>

#include "editor/views/EditorStatus.h"
#include "editor/IconView.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using EditorStatusTest = test::AppTest;

// Places the picture at (left, top) on the canvas, so a canvas point must have that offset taken
// off before it names a picture pixel.
CFrameImage Frame(const Raster& picture, int32_t left, int32_t top)
{
    CFrameImage frame;
    frame.Place(picture, left, top);
    return frame;
}

// Sends a mouse move with no buttons straight to the viewport; sendEvent delivers it before
// returning, so the status texts can be read on the next line without running the event loop.
void MoveTo(CIconView& view, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(p), view.viewport()->mapToGlobal(QPointF(p)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
}

TEST_F(EditorStatusTest, ZoomAndFrameTexts)
{
    // Each factor is shown as a whole percentage: 0.25 gives 25 and 16 gives 1600.
    const std::pair<float, const char*> zooms[] = {
        {1.0f, "Zoom 100%"}, {0.25f, "Zoom 25%"}, {2.0f, "Zoom 200%"}, {16.0f, "Zoom 1600%"}};
    for (const auto& [zoom, want] : zooms) EXPECT_EQ(ZoomStatus(zoom).toStdString(), want) << zoom;

    // With no frame the text is empty. The same 24-bit picture reads 32 bpp once it has an alpha
    // channel, and 8 bpp after DecreaseBpp to a palette.
    EXPECT_EQ(FrameStatus(nullptr), QString());
    Raster colour = test::MakePicture(4, 3, 1);
    const CFrameImage plain = Frame(colour, 0, 0);
    EXPECT_EQ(FrameStatus(&plain), QStringLiteral("4 x 3, 24 bpp"));
    Raster alpha = colour;
    ASSERT_TRUE(alpha.AlphaCreate());
    const CFrameImage withAlpha = Frame(alpha, 0, 0);
    EXPECT_EQ(FrameStatus(&withAlpha), QStringLiteral("4 x 3, 32 bpp"));
    Raster paletted = colour;
    ASSERT_TRUE(paletted.DecreaseBpp(8, false));
    const CFrameImage eight = Frame(paletted, 0, 0);
    EXPECT_EQ(FrameStatus(&eight), QStringLiteral("4 x 3, 8 bpp"));
}

TEST_F(EditorStatusTest, ColourOfTheFramePixelAtACanvasPoint)
{
    // Colour (x * 16, y * 16, 5), counted from the top row.
    Raster picture = test::MakePicture(4, 3, 5);
    const CFrameImage placed = Frame(picture, 2, 1);
    // The frame covers canvas x 2 to 5 and y 1 to 3. Canvas (5, 3) is therefore picture pixel (3,
    // 2), with colour (48, 32, 5), and each empty case lies one step past an edge.
    struct Case {
        QPoint canvas;
        const char* want;
    };
    const Case cases[] = {
        {{2, 1}, "RGBA(0, 0, 5, 255)"},
        {{5, 3}, "RGBA(48, 32, 5, 255)"},
        {{1, 1}, ""}, // left of the frame
        {{6, 1}, ""}, // right of it
        {{2, 4}, ""}, // below it
        {{2, 0}, ""}, // above it
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColourStatus(placed, c.canvas).toStdString(), c.want) << c.canvas.x() << "," << c.canvas.y();

    Raster alpha = picture;
    ASSERT_TRUE(alpha.AlphaCreate());
    // In a 3-row picture, row 2 counted from the bottom is the top row, so canvas (1, 0) reads
    // colour (16, 0, 5) with alpha 77.
    alpha.AlphaSet(1, 2, 77); // stored bottom-up: the top row's second pixel
    EXPECT_EQ(ColourStatus(Frame(alpha, 0, 0), QPoint(1, 0)), QStringLiteral("RGBA(16, 0, 5, 77)"));

    Raster paletted = picture;
    ASSERT_TRUE(paletted.DecreaseBpp(8, false));
    const CFrameImage eight = Frame(paletted, 0, 0);
    // Bottom-up row 0 is canvas row 2. The expected colour is read back from the reduced picture,
    // so the expectation does not depend on which colours the palette reduction kept.
    const RgbQuad c = paletted.GetPixelColor(3, 0);
    EXPECT_EQ(ColourStatus(eight, QPoint(3, 2)), QStringLiteral("RGBA(%1, %2, %3, 255) index %4")
                                                     .arg(c.red)
                                                     .arg(c.green)
                                                     .arg(c.blue)
                                                     .arg(paletted.GetPixelIndex(3, 0)));
    // The transparent index and a key colour show alpha 0.
    paletted.SetTransIndex(paletted.GetPixelIndex(3, 0));
    // Once that index is made transparent, the same pixel keeps its colour and index but shows
    // alpha 0.
    EXPECT_EQ(ColourStatus(Frame(paletted, 0, 0), QPoint(3, 2)), QStringLiteral("RGBA(%1, %2, %3, 0) index %4")
                                                                     .arg(c.red)
                                                                     .arg(c.green)
                                                                     .arg(c.blue)
                                                                     .arg(paletted.GetPixelIndex(3, 0)));
    // A 24-bit picture with transparent index 0 and key colour (16, 0, 5). Canvas (1, 0) has
    // exactly that colour and reads alpha 0, while (0, 0), with colour (0, 0, 5), stays opaque.
    Raster keyed = picture;
    keyed.SetTransIndex(0);
    keyed.SetTransColor(MakeRgb(16, 0, 5));
    EXPECT_EQ(ColourStatus(Frame(keyed, 0, 0), QPoint(1, 0)), QStringLiteral("RGBA(16, 0, 5, 0)"));
    EXPECT_EQ(ColourStatus(Frame(keyed, 0, 0), QPoint(0, 0)), QStringLiteral("RGBA(0, 0, 5, 255)"));
}

TEST_F(EditorStatusTest, FollowsThePointerTheZoomAndTheFrame)
{
    // The zoom the user kept, so the small picture is not fitted to the editor.
    SetSettingInt(kSectionDisplay, "Zoom", 100);
    SetZoomKept(true);
    CIconView view;
    view.resize(300, 300);
    view.show();
    CEditorStatus status;
    int changes = 0;
    // Counts every Changed signal; the test only needs the count to be above zero after the load.
    QObject::connect(&status, &CEditorStatus::Changed, [&changes] { ++changes; });
    // Watch attaches the status to the view; the later Watch(nullptr) detaches it and empties the
    // texts again.
    status.Watch(&view);
    EXPECT_EQ(status.ZoomText(), QString()) << "nothing to say without an image";
    EXPECT_EQ(status.FrameText(), QString());

    Raster picture = test::MakePicture(6, 4, 9);
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    // Pending events run before the texts are read, so any update the load posted has arrived.
    QApplication::processEvents();
    EXPECT_EQ(status.ZoomText(), QStringLiteral("Zoom 100%"));
    EXPECT_EQ(status.FrameText(), QStringLiteral("6 x 4, 24 bpp"));
    EXPECT_GT(changes, 0);

    // At 100% a window point is a canvas pixel: (1, 2) has colour (16, 32, 9), 9 being the seed.
    MoveTo(view, QPoint(1, 2));
    EXPECT_EQ(status.PositionText(), QStringLiteral("1, 2"));
    EXPECT_EQ(status.ColourText(), QStringLiteral("RGBA(16, 32, 9, 255)"));
    // Off the canvas: no position and no colour.
    MoveTo(view, QPoint(250, 250));
    // (250, 250) is far past the 6 x 4 canvas, whose pixel (0, 0) sits at the viewport's origin.
    EXPECT_EQ(status.PositionText(), QString());
    EXPECT_EQ(status.ColourText(), QString());
    MoveTo(view, QPoint(5, 3));
    EXPECT_EQ(status.PositionText(), QStringLiteral("5, 3"));
    // Leaving the viewport clears the texts, just as moving off the canvas does.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(view.viewport(), &leave);
    EXPECT_EQ(status.PositionText(), QString());
    EXPECT_EQ(status.ColourText(), QString());

    // Two zoom-in steps take 100% to 200%.
    view.ZoomIn();
    view.ZoomIn();
    QApplication::processEvents();
    EXPECT_EQ(status.ZoomText(), QStringLiteral("Zoom 200%"));
    MoveTo(view, QPoint(5, 3));
    // (5, 3) divided by 2 is (2.5, 1.5), which is cut to pixel (2, 1).
    EXPECT_EQ(status.PositionText(), QStringLiteral("2, 1")) << "window points are divided by the zoom";

    // The text is read without running events, so the frame text must follow the depth change at
    // once.
    ASSERT_TRUE(view.ChangeBitDepth(8));
    EXPECT_EQ(status.FrameText(), QStringLiteral("6 x 4, 8 bpp"));

    status.Watch(nullptr);
    EXPECT_EQ(status.ZoomText(), QString());
    EXPECT_EQ(status.PositionText(), QString());
}

} // namespace
} // namespace vex
