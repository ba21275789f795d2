// Painting the canvas: the fast scaled drawing against the image's own
// drawing, the hatch, the grid from zoom 5 and the hit test of the handles.

#include <functional>
#include <random>
#include <set>

#include <QCoreApplication>
#include <QThread>

#include "editor/CanvasPainter.h"
#include "editor/IconView.h"
#include "image/Bridge.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

// A picture of the depth with varied pixels; `variant` adds a key colour
// (1), an alpha plane (2) or palette alpha (3).
Raster Varied(uint32_t bpp, int variant, uint32_t w = 7, uint32_t h = 5)
{
    Raster r = MakePicture(w, h, 77);
    if (bpp < 24) r.DecreaseBpp(bpp, false);
    std::mt19937 rng(bpp * 10 + variant);
    if (variant == 1) {
        if (bpp < 24) r.SetTransIndex(1);
        else {
            r.SetTransIndex(0);
            r.SetTransColor(r.GetPixelColor(2, 2));
        }
    } else if (variant == 2) {
        r.AlphaCreate();
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) r.AlphaSet(x, y, uint8_t(rng()));
        r.SetAlphaMax(200);
    } else if (variant == 3 && bpp < 24) {
        for (uint32_t i = 0; i < r.GetNumColors(); ++i) {
            RgbQuad c = r.GetPaletteColor(uint8_t(i));
            c.reserved = uint8_t(rng());
            r.SetPaletteColor(uint8_t(i), c);
        }
        r.AlphaPaletteEnable(true);
    }
    return r;
}

TEST(CanvasPainter, ScaledDrawingMatchesTheImagesOwnDrawing)
{
    struct Place {
        int64_t x, y, w, h;
        RasterRect clip;
    };
    const Place places[] = {{0, 0, -1, -1, {}},         {3, 2, 21, 15, {}},      {-4, -3, 70, 50, {}},
                            {5, 1, 3, 2, {}},           {2, 2, 35, 25, {4, 3, 30, 20}}, {10, 8, 14, 10, {}}};
    for (uint32_t bpp : {1u, 4u, 8u, 24u}) {
        for (int variant = 0; variant < 4; ++variant) {
            const Raster src = Varied(bpp, variant);
            for (const Place& p : places) {
                QImage a(48, 36, QImage::Format_RGB32), b(48, 36, QImage::Format_RGB32);
                for (int y = 0; y < 36; ++y)
                    for (int x = 0; x < 48; ++x) a.setPixel(x, y, 0xFF000000u | uint32_t(x * 5 << 16 | y * 7 << 8 | 90));
                b = a.copy();
                PaintTarget ta{reinterpret_cast<uint32_t*>(a.bits()), 48, 36, a.bytesPerLine() / 4, p.clip};
                PaintTarget tb{reinterpret_cast<uint32_t*>(b.bits()), 48, 36, b.bytesPerLine() / 4, p.clip};
                ASSERT_EQ(src.Draw(ta, p.x, p.y, p.w, p.h), DrawScaled(src, tb, p.x, p.y, p.w, p.h));
                ASSERT_EQ(a, b) << "bpp " << bpp << " variant " << variant << " at " << p.x << "," << p.y << " "
                                << p.w << "x" << p.h;
                // With two expected backgrounds, some of which the target holds.
                QImage c = b.copy(), d = b.copy();
                for (int y = 0; y < 36; y += 3)
                    for (int x = 0; x < 48; x += 2) {
                        c.setPixel(x, y, 0xFFDDDDDDu);
                        c.setPixel(x + 1, y, 0xFFFFFFFFu);
                    }
                d = c.copy();
                PaintTarget tc{reinterpret_cast<uint32_t*>(c.bits()), 48, 36, c.bytesPerLine() / 4, p.clip};
                PaintTarget td{reinterpret_cast<uint32_t*>(d.bits()), 48, 36, d.bytesPerLine() / 4, p.clip};
                const uint32_t under[2] = {0xFFDDDDDDu, 0xFFFFFFFFu};
                src.Draw(tc, p.x, p.y, p.w, p.h);
                DrawScaled(src, td, p.x, p.y, p.w, p.h, under);
                ASSERT_EQ(c, d) << "bpp " << bpp << " variant " << variant << " over two backgrounds";
            }
        }
    }
}

TEST(CanvasPainter, HatchStaysAlignedToTheWindow)
{
    QImage whole(24, 16, QImage::Format_RGB32), part(8, 8, QImage::Format_RGB32);
    PaintTarget tw{reinterpret_cast<uint32_t*>(whole.bits()), 24, 16, whole.bytesPerLine() / 4, {}};
    PaintTarget tp{reinterpret_cast<uint32_t*>(part.bits()), 8, 8, part.bytesPerLine() / 4, {}};
    FillHatch(tw, 0, 0, 0xDDDDDD, 0xFFFFFF);
    // The part stands for a clip box at (13, 5) of the same window.
    FillHatch(tp, 13, 5, 0xDDDDDD, 0xFFFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) EXPECT_EQ(part.pixel(x, y), whole.pixel(13 + x, 5 + y));
    // Both diagonals of every 8 x 8 cell carry the hatch colour.
    EXPECT_EQ(whole.pixel(0, 0) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(whole.pixel(7, 0) & 0xFFFFFF, 0xDDDDDDu);
    EXPECT_EQ(whole.pixel(3, 0) & 0xFFFFFF, 0xFFFFFFu);
}

// A 24-bit picture from grey levels given top row first.
Raster Greys(uint32_t w, uint32_t h, const std::function<uint8_t(uint32_t x, uint32_t y)>& level)
{
    Raster r;
    r.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t v = level(x, y);
            r.SetPixelColor(x, h - 1 - y, MakeRgb(v, v, v));
        }
    return r;
}

std::vector<uint32_t> Reduced(const Raster& src, int32_t w, int32_t h)
{
    std::vector<uint32_t> out(size_t(w) * size_t(h), 0xDEADBEEFu);
    ReduceByArea(src, w, h, RasterRect{0, 0, w, h}, out.data(), w);
    return out;
}

TEST(CanvasPainter, AreaReductionAveragesThePixelsUnderEachReducedPixel)
{
    const Raster checker = Greys(8, 8, [](uint32_t x, uint32_t y) { return uint8_t((x + y) % 2 ? 0 : 255); });
    struct Case {
        int32_t w, h;
        uint32_t low, high; // the range every reduced grey lies in
    };
    // Halved, each reduced pixel covers two black and two white ones: grey,
    // where sampling would give black or white. Other sizes mix unevenly but
    // stay grey.
    const Case cases[] = {{4, 4, 127, 128}, {2, 2, 127, 128}, {1, 1, 127, 128}, {5, 5, 90, 165}, {3, 7, 90, 165}};
    for (const Case& c : cases) {
        for (uint32_t p : Reduced(checker, c.w, c.h)) {
            EXPECT_EQ(p >> 24, 255u) << c.w << "x" << c.h;
            const uint32_t grey = p & 0xFF;
            EXPECT_EQ(p & 0xFFFFFFu, grey * 0x010101u);
            EXPECT_GE(grey, c.low) << c.w << "x" << c.h;
            EXPECT_LE(grey, c.high) << c.w << "x" << c.h;
        }
    }
    // Each source pixel counts by the part of it a reduced pixel covers:
    // 0, 90, 180 in two gives (0 + 45) / 1.5 and (45 + 180) / 1.5.
    const Raster ramp = Greys(3, 1, [](uint32_t x, uint32_t) { return uint8_t(90 * x); });
    const std::vector<uint32_t> two = Reduced(ramp, 2, 1);
    EXPECT_EQ(two[0], 0xFF1E1E1Eu);
    EXPECT_EQ(two[1], 0xFF969696u);
    // Larger than the source: nothing is written.
    EXPECT_EQ(Reduced(ramp, 4, 1)[0], 0xDEADBEEFu);
}

TEST(CanvasPainter, AreaReductionWeighsColoursByTheirOpacity)
{
    // Opaque red beside transparent green: half-covered red, no green.
    Raster pair;
    pair.Create(2, 1, 24);
    pair.SetPixelColor(0, 0, MakeRgb(255, 0, 0));
    pair.SetPixelColor(1, 0, MakeRgb(0, 255, 0));
    ASSERT_TRUE(pair.AlphaCreate());
    pair.AlphaSet(0, 0, 255);
    pair.AlphaSet(1, 0, 0);
    const std::vector<uint32_t> one = Reduced(pair, 1, 1);
    EXPECT_EQ(one[0], 0x80800000u) << std::hex << one[0];
    // Laid over white it is pink, not a green tint.
    uint32_t white = 0xFFFFFFFFu;
    PaintTarget t{&white, 1, 1, 1, {}};
    DrawPremultiplied(one.data(), 1, 1, 1, t, 0, 0);
    EXPECT_EQ(white & 0xFFFFFFu, 0xFF7F7Fu) << std::hex << white;
}

TEST(CanvasPainter, AreaReductionInPartsEqualsTheWhole)
{
    const Raster src = Varied(24, 2, 37, 23);
    const std::vector<uint32_t> whole = Reduced(src, 11, 7);
    std::vector<uint32_t> parts(whole.size(), 0);
    for (const RasterRect& area : {RasterRect{0, 0, 5, 3}, RasterRect{5, 0, 11, 3}, RasterRect{0, 3, 11, 7}})
        ReduceByArea(src, 11, 7, area, parts.data() + area.top * 11 + area.left, 11);
    EXPECT_EQ(parts, whole);
}

TEST(CanvasPainter, TheReducedFrameIsKeptUntilItsPixelsChange)
{
    Raster src = Greys(600, 40, [](uint32_t, uint32_t) { return uint8_t(0); });
    QImage screen(300, 20, QImage::Format_RGB32);
    PaintTarget t{reinterpret_cast<uint32_t*>(screen.bits()), 300, 20, screen.bytesPerLine() / 4, {}};
    ReducedFrameCache cache;
    cache.Draw(src, 300, 20, t, 0, 0);
    EXPECT_EQ(cache.TileCount(), 2u) << "two tiles of 256 across";
    EXPECT_EQ(screen.pixel(10, 10) & 0xFFFFFF, 0u);
    // Pixels changed behind the cache's back still show as they were...
    for (uint32_t y = 0; y < 40; ++y)
        for (uint32_t x = 0; x < 600; ++x) src.SetPixelColor(x, y, MakeRgb(255, 255, 255));
    cache.Draw(src, 300, 20, t, 0, 0);
    EXPECT_EQ(screen.pixel(10, 10) & 0xFFFFFF, 0u);
    // ... until their place is dropped: only the tile showing it is made again.
    cache.Invalidate(RasterRect{520, 0, 540, 40});
    EXPECT_EQ(cache.TileCount(), 1u);
    cache.Draw(src, 300, 20, t, 0, 0);
    EXPECT_EQ(screen.pixel(10, 10) & 0xFFFFFF, 0u);
    EXPECT_EQ(screen.pixel(265, 10) & 0xFFFFFF, 0xFFFFFFu);
    cache.Clear();
    cache.Draw(src, 300, 20, t, 0, 0);
    EXPECT_EQ(screen.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    // Another size is another reduction.
    for (uint32_t x = 0; x < 600; ++x) src.SetPixelColor(x, 39, MakeRgb(0, 0, 0));
    cache.Draw(src, 150, 10, t, 0, 0);
    EXPECT_EQ(screen.pixel(10, 0) & 0xFF, 191u) << "a quarter of the top pixel is black";
}

// A 24-bit picture whose grey level at (x, y), top row first, is level(x, y);
// written row by row, as a big picture needs.
Raster BigGreys(uint32_t w, uint32_t h, const std::function<uint8_t(uint32_t x, uint32_t y)>& level)
{
    Raster r;
    r.Create(w, h, 24);
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = r.GetBits(h - 1 - y);
        for (uint32_t x = 0; x < w; ++x) row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = level(x, y);
    }
    return r;
}

uint32_t GreyAt(const QImage& image, int x, int y) { return image.pixel(x, y) & 0xFF; }

// Lets the event loop run until done() holds; bounded by rounds, not timed.
bool WaitUntil(const std::function<bool()>& done, int rounds = 4000)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done()) return true;
        QThread::msleep(2);
    }
    return done();
}

// Runs the cache's steps until its reduction is made; the steps taken.
int Finish(ReducedFrameCache& cache, const Raster& src)
{
    int steps = 0;
    while (cache.Busy() && steps < 1000) {
        cache.Continue(&src);
        ++steps;
    }
    return steps;
}

TEST(CanvasPainter, ABigPictureIsSampledUntilItsReductionIsMadeInSteps)
{
    // Black and white columns: sampled, a pixel is one or the other;
    // averaged, grey.
    const Raster stripes = BigGreys(2100, 2000, [](uint32_t x, uint32_t) { return uint8_t(x % 2 ? 255 : 0); });
    QImage screen(300, 300, QImage::Format_RGB32);
    PaintTarget t{reinterpret_cast<uint32_t*>(screen.bits()), 300, 300, screen.bytesPerLine() / 4, {}};
    int asked = 0;
    ReducedFrameCache cache;
    cache.SetScheduler([&] { ++asked; });
    cache.Draw(stripes, 420, 400, t, 0, 0);
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(cache.Busy());
    EXPECT_EQ(cache.TileCount(), 0u);
    for (int x : {10, 11, 150})
        EXPECT_TRUE(GreyAt(screen, x, 10) == 0 || GreyAt(screen, x, 10) == 255) << "sampled at " << x;
    const int steps = Finish(cache, stripes);
    EXPECT_GT(steps, 1) << "made a part at a time";
    EXPECT_EQ(asked, steps) << "each step but the last asks for the next";
    EXPECT_FALSE(cache.Busy());
    cache.Draw(stripes, 420, 400, t, 0, 0);
    EXPECT_GT(cache.TileCount(), 0u);
    for (int x : {10, 11, 150}) {
        EXPECT_GE(GreyAt(screen, x, 10), 100u) << x;
        EXPECT_LE(GreyAt(screen, x, 10), 155u) << x;
    }
    // A smooth picture comes out as its own direct reduction, to a level.
    const Raster ramp = BigGreys(2100, 2000, [](uint32_t x, uint32_t y) { return uint8_t((x + y) * 255 / 4100); });
    cache.Reset();
    cache.Draw(ramp, 420, 400, t, 0, 0);
    Finish(cache, ramp);
    cache.Draw(ramp, 420, 400, t, 0, 0);
    std::vector<uint32_t> direct(420 * 400);
    ReduceByArea(ramp, 420, 400, RasterRect{0, 0, 420, 400}, direct.data(), 420);
    for (int y = 0; y < 300; y += 37)
        for (int x = 0; x < 300; x += 41)
            EXPECT_NEAR(int(GreyAt(screen, x, y)), int(direct[size_t(y * 420 + x)] & 0xFF), 1) << x << "," << y;
    // Beyond the halved reduction's size the tiles come from the picture.
    cache.Draw(ramp, 1400, 1333, t, 0, 0);
    EXPECT_FALSE(cache.Busy());
}

TEST(CanvasPainter, ABigPicturesReductionFollowsEditsAndGoesWithThePicture)
{
    const auto flat = [](uint8_t v) { return BigGreys(2100, 2000, [v](uint32_t, uint32_t) { return v; }); };
    Raster src = flat(0);
    QImage screen(300, 300, QImage::Format_RGB32);
    PaintTarget t{reinterpret_cast<uint32_t*>(screen.bits()), 300, 300, screen.bytesPerLine() / 4, {}};
    ReducedFrameCache cache;
    cache.SetScheduler([] {});
    cache.Draw(src, 420, 400, t, 0, 0);
    Finish(cache, src);
    cache.Draw(src, 420, 400, t, 0, 0);
    EXPECT_EQ(GreyAt(screen, 5, 5), 0u);
    // An edit reported for a place: that place is made again at once.
    for (uint32_t y = 0; y < 100; ++y) std::fill_n(src.GetBits(1999 - y), 300, uint8_t(255));
    cache.Invalidate(RasterRect{0, 0, 100, 100});
    cache.Draw(src, 420, 400, t, 0, 0);
    EXPECT_FALSE(cache.Busy());
    EXPECT_EQ(GreyAt(screen, 5, 5), 255u);
    EXPECT_EQ(GreyAt(screen, 200, 200), 0u);
    // Every pixel changed: what was shown stays until the new reduction is made.
    std::fill_n(src.GetBits(), size_t(src.GetEffWidth()) * 2000, uint8_t(255));
    cache.Clear();
    cache.Draw(src, 420, 400, t, 0, 0);
    EXPECT_TRUE(cache.Busy());
    EXPECT_EQ(GreyAt(screen, 200, 200), 0u);
    Finish(cache, src);
    cache.Draw(src, 420, 400, t, 0, 0);
    EXPECT_EQ(GreyAt(screen, 200, 200), 255u);
    // Another picture, half made: nothing of either earlier one shows.
    const Raster other = flat(90);
    cache.Draw(other, 420, 400, t, 0, 0);
    EXPECT_EQ(GreyAt(screen, 200, 200), 90u);
    cache.Continue(&other);
    const Raster third = flat(40);
    cache.Draw(third, 420, 400, t, 0, 0);
    Finish(cache, third);
    cache.Draw(third, 420, 400, t, 0, 0);
    EXPECT_EQ(GreyAt(screen, 200, 200), 40u);
    EXPECT_EQ(GreyAt(screen, 5, 5), 40u);
}

class CanvasTest : public AppTest {
protected:
    QImage PaintAll(CIconView& view)
    {
        int32_t w = 0, h = 0;
        view.GetCanvasSize(w, h);
        const int side = int(std::ceil(std::max(w, h) * view.GetZoom())) + 8;
        QImage buffer(side, side, QImage::Format_RGB32);
        view.PaintCanvas(buffer, QRect(0, 0, side, side));
        return buffer;
    }
};

TEST_F(CanvasTest, FramePixelsShowAtTheZoomOverTheHatch)
{
    CIconView view;
    const Raster pic = MakePicture(16, 16, 5);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ZoomAbout(QPoint(0, 0), 3.0f);
    ASSERT_FLOAT_EQ(view.GetZoom(), 3.0f);
    const QImage img = PaintAll(view);
    for (int y = 0; y < 16; y += 5)
        for (int x = 0; x < 16; x += 3) {
            const RgbQuad c = pic.GetPixelColor(x, 15 - y);
            const uint32_t want = uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue;
            EXPECT_EQ(img.pixel(3 * x + 1, 3 * y + 1) & 0xFFFFFF, want) << x << "," << y;
        }
    // Beyond the canvas the hatch shows.
    const uint32_t outside = img.pixel(54, 10) & 0xFFFFFF;
    EXPECT_TRUE(outside == 0xDDDDDD || outside == 0xFFFFFF);
}

TEST_F(CanvasTest, TransparentPixelsShowACheckerboardOnlyInsideTheFrame)
{
    CIconView view;
    Raster pic;
    pic.Create(16, 16, 24);
    ASSERT_TRUE(pic.AlphaCreate());
    for (uint32_t y = 0; y < 16; ++y)
        for (uint32_t x = 0; x < 16; ++x) pic.AlphaSet(x, y, 0);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ZoomAbout(QPoint(0, 0), 2.0f);
    ASSERT_FLOAT_EQ(view.GetZoom(), 2.0f);
    const QImage img = PaintAll(view); // 40 x 40, the frame 32 x 32
    const std::set<uint32_t> checker = {0xF4F4F4, 0xCBCBCB}, hatch = {0xDDDDDD, 0xFFFFFF};
    std::set<uint32_t> inside;
    // Inside the dotted border: only the checkerboard, both of its colours.
    for (int y = 1; y < 31; ++y)
        for (int x = 1; x < 31; ++x) {
            const uint32_t c = img.pixel(x, y) & 0xFFFFFF;
            ASSERT_TRUE(checker.count(c)) << "inside at " << x << "," << y << " have " << std::hex << c;
            inside.insert(c);
        }
    EXPECT_EQ(inside, checker);
    // Beyond the frame and its handles: only the hatch.
    for (int y = 0; y < 40; ++y)
        for (int x = 37; x < 40; ++x) {
            const uint32_t right = img.pixel(x, y) & 0xFFFFFF, below = img.pixel(y, x) & 0xFFFFFF;
            ASSERT_TRUE(hatch.count(right)) << "outside at " << x << "," << y << " have " << std::hex << right;
            ASSERT_TRUE(hatch.count(below)) << "outside at " << y << "," << x << " have " << std::hex << below;
        }
}

TEST_F(CanvasTest, EmptyEditorIsSolidGrey)
{
    CIconView view;
    QImage buffer(10, 10, QImage::Format_RGB32);
    view.PaintCanvas(buffer, QRect(0, 0, 10, 10));
    EXPECT_EQ(buffer.pixel(4, 4) & 0xFFFFFF, 0xF1F1F1u);
}

TEST_F(CanvasTest, GridShowsFromZoomFive)
{
    CIconView view;
    // A white picture: only grid lines and the frame's handles are grey.
    Raster pic;
    pic.Create(8, 8, 24);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) pic.SetPixelColor(x, y, MakeRgb(255, 255, 255));
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ToggleGrid();
    view.ZoomAbout(QPoint(0, 0), 4.0f);
    ASSERT_FLOAT_EQ(view.GetZoom(), 4.0f);
    QImage img = PaintAll(view);
    EXPECT_EQ(img.pixel(4 * 3 - 1, 4 * 2 + 2) & 0xFFFFFF, 0xFFFFFFu) << "no grid at zoom 4";
    view.ZoomAbout(QPoint(0, 0), 5.0f);
    img = PaintAll(view);
    // The left edge of column 3 and the top edge of row 2, one pixel before the cell.
    EXPECT_EQ(img.pixel(5 * 3 - 1, 5 * 4 + 2) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(img.pixel(5 * 4 + 2, 5 * 2 - 1) & 0xFFFFFF, 0x808080u);
    EXPECT_EQ(img.pixel(5 * 3 + 2, 5 * 4 + 2) & 0xFFFFFF, 0xFFFFFFu);
    // Without the grid bit nothing is drawn.
    view.ToggleGrid();
    img = PaintAll(view);
    EXPECT_EQ(img.pixel(5 * 3 - 1, 5 * 4 + 2) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(CanvasTest, BelowZoomOneThePictureShowsAveragedAndFollowsEdits)
{
    CIconView view;
    const Raster pic = Greys(64, 64, [](uint32_t x, uint32_t y) { return uint8_t((x + y) % 2 ? 0 : 255); });
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ZoomAbout(QPoint(0, 0), 0.5f);
    ASSERT_FLOAT_EQ(view.GetZoom(), 0.5f);
    QImage img = PaintAll(view);
    // Inside the dotted border every pixel is the grey between black and white.
    for (int y = 2; y < 30; y += 3)
        for (int x = 2; x < 30; x += 5) {
            const uint32_t c = img.pixel(x, y) & 0xFF;
            EXPECT_TRUE(c == 127 || c == 128) << x << "," << y << " have " << c;
        }
    // At zoom 1 and above the pixels stay as they are.
    view.ZoomAbout(QPoint(0, 0), 1.0f);
    img = PaintAll(view);
    EXPECT_EQ(img.pixel(4, 4) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(img.pixel(5, 4) & 0xFFFFFF, 0u);
    // An edit made below zoom 1 shows at once: the whole frame cleared white.
    view.ZoomAbout(QPoint(0, 0), 0.5f);
    PaintAll(view);
    view.SelectAll();
    ASSERT_TRUE(view.ClearSelection());
    img = PaintAll(view);
    EXPECT_EQ(img.pixel(10, 10) & 0xFFFFFF, 0xFFFFFFu);
    view.Undo();
    img = PaintAll(view);
    const uint32_t back = img.pixel(10, 10) & 0xFF;
    EXPECT_TRUE(back == 127 || back == 128) << "back to grey, have " << back;
}

TEST_F(CanvasTest, HandleHitTestUsesFiveUnits)
{
    CIconView view;
    const Raster pic = MakePicture(64, 64, 5);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    PaintAll(view);
    EXPECT_EQ(view.GetFramedRect(), QRect(0, 0, 64, 64));
    struct Case {
        QPoint at;
        int want;
    };
    const Case cases[] = {{{5, 0}, 1},  {{6, 0}, 0},   {{0, 5}, 1},   {{0, 6}, 0},   {{5, 5}, 1},
                          {{32, 2}, 2}, {{64, 0}, 3},  {{0, 64}, 4},  {{30, 63}, 5}, {{63, 60}, 6},
                          {{1, 30}, 7}, {{62, 34}, 8}, {{20, 20}, 0}};
    for (const Case& c : cases) EXPECT_EQ(view.HitTestHandle(c.at), c.want) << c.at.x() << "," << c.at.y();
    // Inside a selection.
    view.GetImage().SetSelectionRect(10, 10, 30, 30, true);
    EXPECT_EQ(view.HitTestHandle(QPoint(20, 20)), 17);
    // Cursors: handles size the frame, the tool decides on the canvas.
    EXPECT_EQ(view.CursorShapeAt(QPoint(0, 0)), Qt::SizeFDiagCursor);
    EXPECT_EQ(view.CursorShapeAt(QPoint(32, 0)), Qt::SizeVerCursor);
    EXPECT_EQ(view.CursorShapeAt(QPoint(64, 0)), Qt::SizeBDiagCursor);
    EXPECT_EQ(view.CursorShapeAt(QPoint(0, 32)), Qt::SizeHorCursor);
    EXPECT_EQ(view.CursorIdAt(QPoint(45, 45)), 149);
    EXPECT_EQ(view.CursorIdAt(QPoint(20, 20)), 149);
    view.SelectTool(ToolSelect);
    view.GetImage().SetSelectionRect(10, 10, 30, 30, true);
    EXPECT_EQ(view.CursorIdAt(QPoint(20, 20)), 153);
    EXPECT_EQ(view.CursorIdAt(QPoint(45, 45)), 158);
    view.SelectTool(ToolEraser);
    EXPECT_EQ(view.CursorIdAt(QPoint(45, 45)), -1);
    EXPECT_EQ(view.CursorIdAt(QPoint(500, 20)), 0);
}

TEST_F(CanvasTest, ImagePointsAreClampedOrRefused)
{
    CIconView view;
    const Raster pic = MakePicture(10, 6, 5);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    view.ZoomAbout(QPoint(0, 0), 2.0f);
    EXPECT_EQ(view.ImagePointAt(QPoint(-1, -1), true), QPoint(-1, -1));
    EXPECT_EQ(view.ImagePointAt(QPoint(5, 3), false), QPoint(2, 1));
    EXPECT_EQ(view.ImagePointAt(QPoint(40, 3), false), QPoint(-1, -1));
    EXPECT_EQ(view.ImagePointAt(QPoint(40, 30), true), QPoint(10, 6));
}

TEST_F(CanvasTest, EraserCursorFollowsZoomAndSize)
{
    CIconView view;
    const Raster pic = MakePicture(10, 6, 5);
    ASSERT_TRUE(view.SetImage(QString(), &pic, 0));
    EXPECT_EQ(view.EraserCursorSize(), QSize(4, 4));
    view.SetEraserSize(2);
    EXPECT_EQ(view.EraserCursorSize(), QSize(8, 8));
    view.ZoomAbout(QPoint(0, 0), 2.0f);
    EXPECT_EQ(view.EraserCursorSize(), QSize(16, 16));
}

} // namespace
} // namespace vex

namespace vex {
namespace {

// A 40 x 40 white frame with one 10 x 10 layer at (5, 5) whose arrow points
// to (30, 30).
void AddArrowLayer(CIconView& view, int32_t style)
{
    CFrameImage* frame = view.GetImage().GetFrame(0);
    Raster card = test::MakePicture(10, 10, 200);
    card.SetFrameRect(RasterRect{5, 5, 15, 15});
    frame->AddLayer(card);
    TemplateInfo d;
    d.arrowStyle = style;
    d.arrowPen = 1;
    d.arrowColor = 0x0000FF; // red as 0x00BBGGRR
    frame->SetLayerDescription(0, d, 30, 30);
}

// A white 40 x 40 picture carrying the arrow layer above.
bool ShowWhiteWithArrowLayer(CIconView& view)
{
    Raster white;
    white.Create(40, 40, 24);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) white.SetPixelColor(x, y, MakeRgb(255, 255, 255));
    if (!view.SetImage(QString(), &white, 0)) return false;
    AddArrowLayer(view, 0x02);
    return true;
}

class TemplateCanvasTest : public CanvasTest {};

TEST_F(TemplateCanvasTest, LayerArrowAndAnchorMarkerArePainted)
{
    CIconView view;
    ASSERT_TRUE(ShowWhiteWithArrowLayer(view));
    view.ZoomAbout(QPoint(0, 0), 2.0f);
    QImage img = PaintAll(view);
    // The marker's red centre at the zoomed anchor.
    EXPECT_EQ(img.pixel(60, 60) & 0xFFFFFF, 0xFF0000u);
    // The layer's picture at its zoomed rectangle.
    const RgbQuad c = test::MakePicture(10, 10, 200).GetPixelColor(0, 9);
    EXPECT_EQ(img.pixel(11, 11) & 0xFFFFFF, uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | c.blue);
    // Selected, the layer is framed and its anchor is handle 9.
    view.SetCurrentTemplate(0);
    img = PaintAll(view);
    EXPECT_EQ(view.GetFramedRect(), QRect(10, 10, 20, 20));
    EXPECT_EQ(view.HitTestHandle(QPoint(60, 61)), 9);
    EXPECT_EQ(view.HitTestHandle(QPoint(19, 19)), 16);
    // A hidden arrow is neither painted nor hit.
    TemplateInfo d;
    int32_t x = 0, y = 0;
    view.GetImage().GetFrame(0)->GetLayerDescription(0, d, x, y);
    d.arrowStyle |= 0x01;
    view.GetImage().GetFrame(0)->SetLayerDescription(0, d, x, y);
    img = PaintAll(view);
    EXPECT_EQ(img.pixel(60, 60) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(view.HitTestHandle(QPoint(60, 61)), 0);
}

TEST_F(TemplateCanvasTest, RenderFrameFlattensLayersAndArrows)
{
    CIconView view;
    ASSERT_TRUE(ShowWhiteWithArrowLayer(view));
    auto flat = view.RenderFrame(0);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(flat->GetWidth(), 40u);
    EXPECT_EQ(flat->GetBpp(), 24);
    // The card's top-left pixel at (5, 5) from the top.
    EXPECT_EQ(flat->GetPixelColor(5, 39 - 5), test::MakePicture(10, 10, 200).GetPixelColor(0, 9));
    // Somewhere along the arrow the line colour shows.
    int red = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            if (flat->GetPixelColor(x, y) == MakeRgb(255, 0, 0)) ++red;
    EXPECT_GT(red, 5);
}

// A big picture below zoom 1 shows sampled at first and averaged once the
// steps run by the event loop have made its reduction; a picture loaded
// meanwhile drops what was being made for the one before.
TEST_F(CanvasTest, ABigPictureShowsAveragedOnceTheEventLoopHasMadeItsReduction)
{
    const Raster stripes = BigGreys(2100, 2000, [](uint32_t x, uint32_t) { return uint8_t(x % 2 ? 255 : 0); });
    const Raster flat = BigGreys(2100, 2000, [](uint32_t, uint32_t) { return uint8_t(90); });
    CIconView view;
    const auto show = [&](const Raster& picture) {
        ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
        view.ZoomAbout(QPoint(0, 0), 0.2f);
        ASSERT_FLOAT_EQ(view.GetZoom(), 0.2f);
    };
    const auto grey = [](uint32_t v) { return v >= 100 && v <= 155; };
    show(stripes);
    EXPECT_FALSE(grey(GreyAt(PaintAll(view), 100, 100))) << "sampled at first";
    ASSERT_TRUE(WaitUntil([&] { return grey(GreyAt(PaintAll(view), 100, 100)); }));
    // The flat picture's reduction is under way when the stripes come back.
    show(flat);
    EXPECT_EQ(GreyAt(PaintAll(view), 100, 100), 90u);
    QCoreApplication::processEvents();
    show(stripes);
    bool flatSeen = false;
    ASSERT_TRUE(WaitUntil([&] {
        const uint32_t v = GreyAt(PaintAll(view), 100, 100);
        flatSeen = flatSeen || v == 90;
        return grey(v);
    }));
    EXPECT_FALSE(flatSeen);
}

} // namespace
} // namespace vex
