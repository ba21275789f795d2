// The tool cursors show where the pixel goes: the hot spot is the pixel the
// arms of the crosshair point at, black on a white outline so it shows on any
// colour, at 1x and on a screen of device pixel ratio 2.

#include <QBitmap>

#include "editor/IconView.h"
#include "editor/tools/ToolTable.h"
#include "tests/app/AppTestSupport.h"

namespace vex {
namespace {

class ToolCursorTest : public test::SettingsFixture {};

// Colour of the cursor at a logical point (device pixel at its top-left).
QColor At(const QImage& image, qreal dpr, QPoint logical)
{
    const QPoint device(int(logical.x() * dpr), int(logical.y() * dpr));
    if (!image.rect().contains(device)) return QColor(0, 0, 0, 0);
    return QColor::fromRgba(image.pixel(device));
}

bool IsBlack(const QColor& c) { return c.alpha() == 255 && c.red() == 0 && c.green() == 0 && c.blue() == 0; }
bool IsWhite(const QColor& c) { return c.alpha() == 255 && c.red() == 255 && c.green() == 255 && c.blue() == 255; }

TEST_F(ToolCursorTest, EveryDrawingCursorPointsAtItsHotSpotInBlackAndWhite)
{
    const int drawing[] = {kCursorPencil, kCursorLine, kCursorText, kCursorFill,
                           kCursorEllipse, kCursorRectangle, kCursorHotspot};
    for (qreal dpr : {1.0, 2.0})
        for (int id : drawing) {
            const QCursor cursor = MakeToolCursor(id, dpr);
            const QPixmap pm = cursor.pixmap();
            ASSERT_FALSE(pm.isNull()) << "cursor " << id;
            EXPECT_EQ(pm.devicePixelRatio(), dpr) << "cursor " << id;
            EXPECT_EQ(pm.width(), int(32 * dpr)) << "cursor " << id << " is 32 logical pixels at ratio " << dpr;
            const QPoint hot = cursor.hotSpot();
            ASSERT_TRUE(QRect(0, 0, 32, 32).contains(hot)) << "cursor " << id;
            const QImage image = pm.toImage().convertToFormat(QImage::Format_ARGB32);
            // The hot pixel stays clear so its own colour shows; the four arms
            // end beside it, black with white on both sides.
            EXPECT_EQ(At(image, dpr, hot).alpha(), 0) << "cursor " << id << " at ratio " << dpr;
            for (QPoint arm : {QPoint(-4, 0), QPoint(4, 0), QPoint(0, -4), QPoint(0, 4)}) {
                const QPoint p = hot + arm;
                const QPoint side = arm.x() ? QPoint(0, 1) : QPoint(1, 0);
                EXPECT_TRUE(IsBlack(At(image, dpr, p))) << "cursor " << id << " arm " << arm.x() << "," << arm.y()
                                                        << " at ratio " << dpr;
                EXPECT_TRUE(IsWhite(At(image, dpr, p + side))) << "cursor " << id << " at ratio " << dpr;
                EXPECT_TRUE(IsWhite(At(image, dpr, p - side))) << "cursor " << id << " at ratio " << dpr;
            }
        }
}

TEST_F(ToolCursorTest, TheMoveCursorsCentreOnTheirHotSpot)
{
    for (qreal dpr : {1.0, 2.0})
        for (int id : {kCursorMove, kCursorMoveObject}) {
            const QCursor cursor = MakeToolCursor(id, dpr);
            const QImage image = cursor.pixmap().toImage().convertToFormat(QImage::Format_ARGB32);
            EXPECT_TRUE(IsBlack(At(image, dpr, cursor.hotSpot()))) << "cursor " << id << " at ratio " << dpr;
            EXPECT_TRUE(IsWhite(At(image, dpr, cursor.hotSpot() + QPoint(1, 1)))) << "cursor " << id;
        }
}

TEST_F(ToolCursorTest, TheEraserCursorCoversTheSquareItClears)
{
    CIconView view;
    Raster pic;
    pic.Create(16, 16, 24);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ZoomIn(); // 1.5
    view.ZoomIn(); // 2
    for (int size = 0; size <= 3; ++size) {
        view.SetEraserSize(size);
        const int side = 2 * (size == 0 ? 2 : size + 2) * 2;
        EXPECT_EQ(view.EraserCursorSize(), QSize(side, side)) << "size " << size;
    }
}

} // namespace
} // namespace vex
