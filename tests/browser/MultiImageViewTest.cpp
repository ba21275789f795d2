/*
 * Checks the frame strip view. SetFrames takes frames from a vector or from a CEditableImage and
 * makes one captioned square thumbnail per frame, keeping its list box while the frame count stays
 * the same. UpdateFrame and a posted ZeltoUpdateListEvent rebuild one thumbnail on a worker, which
 * reports through thumbnailUpdated; a later update supersedes an earlier one. Choosing a row emits
 * frameClicked, and destroying the view mid-conversion must return.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/ZeltoUpdateListEvent.h"
#include "browser/MultiImageView.h"
#include "editing/EditableImage.h"

namespace vex {
namespace {

// Frame i is (16+i)x8 with a delay of 10*i, so the fifth of five (i = 4) is 20x8 with delay 40, as
// the caption checks below expect.
std::vector<Raster> Frames(int n, uint8_t red)
{
    std::vector<Raster> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(test::SolidPicture(16 + i, 8, red, 0, 0));
        out.back().SetFrameDelay(static_cast<uint32_t>(10 * i));
    }
    return out;
}

// The test frames are solid, so the centre pixel's red tells which source colour a thumbnail
// shows.
int RedOf(const QImage& img)
{
    return qRed(img.pixel(kThumbnailSide / 2, kThumbnailSide / 2));
}

TEST(FrameStrip, OneFrameShowsOneCaptionedThumbnail)
{
    CMultiImageView view;
    view.SetFrames(Frames(1, 90));
    ASSERT_EQ(view.FrameCount(), 1);
    // Caption lines are position, delay, size and depth; delay is 0 because Frames gives frame 0 a
    // delay of 10*0.
    EXPECT_EQ(view.Caption(0).toStdString(), "Frame 1 of 1\nDelay - 0\n16x8\nBpp - 24");
    EXPECT_EQ(view.Thumbnail(0).size(), QSize(kThumbnailSide, kThumbnailSide));
    EXPECT_NEAR(RedOf(view.Thumbnail(0)), 90, 1);
}

TEST(FrameStrip, CaptionShowsTheDepthAPersonKnows)
{
    // A 24-bit frame with an alpha plane is a 32-bit picture; the others
    // show their stored depth.
    struct Case {
        uint32_t bpp;
        bool alpha;
        const char* want;
    };
    // Alpha lifts only the 24-bit case to 32; an 8-bit frame with alpha still reads 8.
    const Case cases[] = {{24, true, "Bpp - 32"}, {24, false, "Bpp - 24"}, {8, false, "Bpp - 8"},
                          {8, true, "Bpp - 8"},   {4, false, "Bpp - 4"},   {1, false, "Bpp - 1"}};
    std::vector<Raster> frames;
    for (const Case& c : cases) {
        Raster r = test::SolidPicture(12, 6, 40, 80, 120);
        // SolidPicture gives 24-bit frames, so only lower depths need converting.
        if (c.bpp < 24) {
            EXPECT_TRUE(r.DecreaseBpp(c.bpp, false)) << c.bpp;
        }
        if (c.alpha) {
            EXPECT_TRUE(r.AlphaCreate()) << c.bpp;
        }
        frames.push_back(std::move(r));
    }
    CMultiImageView view;
    view.SetFrames(frames);
    // Only the caption's last line is compared, since size and position differ per frame.
    ASSERT_EQ(view.FrameCount(), int(std::size(cases)));
    for (int i = 0; i < view.FrameCount(); ++i) {
        const QString caption = view.Caption(i);
        EXPECT_TRUE(caption.endsWith(QLatin1String(cases[i].want)))
            << "frame " << i << ": have " << caption.toStdString() << ", want it to end in " << cases[i].want;
    }
}

TEST(FrameStrip, ChangingTheFrameCountMakesANewListBoxKeepingItReusesIt)
{
    CMultiImageView view;
    view.SetFrames(Frames(3, 1));
    // ListBoxesCreated counts list boxes made: three then five frames makes a second, five again
    // reuses it, and no frames leaves none.
    EXPECT_EQ(view.ListBoxesCreated(), 1);
    view.SetFrames(Frames(5, 2));
    EXPECT_EQ(view.ListBoxesCreated(), 2);
    EXPECT_EQ(view.FrameCount(), 5);
    EXPECT_EQ(view.Caption(4).toStdString(), "Frame 5 of 5\nDelay - 40\n20x8\nBpp - 24");
    view.SetFrames(Frames(5, 3));
    EXPECT_EQ(view.ListBoxesCreated(), 2);
    view.SetFrames(std::vector<Raster>{});
    EXPECT_EQ(view.ListBox(), nullptr);
    EXPECT_EQ(view.FrameCount(), 0);
}

TEST(FrameStrip, TakesFramesFromTheEditableImage)
{
    CEditableImage image;
    image.Append(test::SolidPicture(4, 4, 10, 0, 0));
    image.Append(test::SolidPicture(6, 2, 20, 0, 0));
    CMultiImageView view;
    view.SetFrames(image);
    ASSERT_EQ(view.FrameCount(), 2);
    EXPECT_EQ(view.Caption(1).toStdString(), "Frame 2 of 2\nDelay - 0\n6x2\nBpp - 24");
}

// The worker converts its own copy: changing or dropping the editor's frame
// right after the call does not reach the thumbnail.
TEST(FrameStrip, OneFrameIsRebuiltFromACopyOnTheWorker)
{
    CMultiImageView view;
    view.SetFrames(Frames(2, 10));
    QSignalSpy updated(&view, &CMultiImageView::thumbnailUpdated);
    {
        // The frame is cleared and goes out of scope right after UpdateFrame; a red of 200
        // afterwards shows the worker used its own copy.
        Raster frame = test::SolidPicture(30, 30, 200, 0, 0);
        view.UpdateFrame(1, frame);
        frame.Clear(0);
    }
    ASSERT_TRUE(test::WaitUntil([&] { return updated.count() == 1; }));
    // The signal's first argument is the index of the rebuilt frame.
    EXPECT_EQ(updated[0][0].toInt(), 1);
    EXPECT_NEAR(RedOf(view.Thumbnail(1)), 200, 1);
    EXPECT_EQ(view.Caption(1).toStdString(), "Frame 2 of 2\nDelay - 0\n30x30\nBpp - 24");
    // Frame 0 keeps its original red of 10.
    EXPECT_NEAR(RedOf(view.Thumbnail(0)), 10, 1);
}

// Two quick updates: the first is cancelled, only the second is shown.
TEST(FrameStrip, ALaterUpdateWinsOverAnEarlierOne)
{
    CMultiImageView view;
    view.SetFrames(Frames(1, 10));
    QSignalSpy updated(&view, &CMultiImageView::thumbnailUpdated);
    // The large first frame keeps the worker busy, so the second call arrives while the first is
    // still converting.
    view.UpdateFrame(0, test::SolidPicture(2000, 2000, 111, 0, 0));
    view.UpdateFrame(0, test::SolidPicture(8, 8, 222, 0, 0));
    // Waiting until conversion stops, then draining events, lets any late result of the first
    // update show up before counting.
    ASSERT_TRUE(test::WaitUntil([&] { return updated.count() >= 1 && !view.IsConverting(); }));
    test::DrainEvents();
    EXPECT_EQ(updated.count(), 1);
    EXPECT_NEAR(RedOf(view.Thumbnail(0)), 222, 1);
}

TEST(FrameStrip, ZeltoUpdateListRebuildsOneThumbnail)
{
    CMultiImageView view;
    view.SetFrames(Frames(3, 10));
    QSignalSpy updated(&view, &CMultiImageView::thumbnailUpdated);
    auto frame = std::make_shared<const Raster>(test::SolidPicture(5, 5, 77, 0, 0));
    QCoreApplication::postEvent(&view, new ZeltoUpdateListEvent(2, frame));
    // Dropping the test's reference after posting shows the event keeps the frame alive by itself.
    frame.reset();
    ASSERT_TRUE(test::WaitUntil([&] { return updated.count() == 1; }));
    EXPECT_NEAR(RedOf(view.Thumbnail(2)), 77, 1);
    // Without frames there is nothing to update.
    CMultiImageView empty;
    // With no frames, index 0 is out of range and the update is ignored.
    empty.UpdateFrame(0, test::SolidPicture(5, 5, 1, 0, 0));
    EXPECT_EQ(empty.FrameCount(), 0);
}

TEST(FrameStrip, ClickingAFrameSelectsItInTheEditor)
{
    CMultiImageView view;
    view.SetFrames(Frames(3, 10));
    QSignalSpy clicked(&view, &CMultiImageView::frameClicked);
    // A programmatic row change takes the same path as a click.
    view.ListBox()->setCurrentRow(2);
    ASSERT_EQ(clicked.count(), 1);
    EXPECT_EQ(clicked[0][0].toInt(), 2);
}

// Closing the strip while the worker runs cancels and joins it.
TEST(FrameStrip, DestroyingTheStripDuringAConversionIsClean)
{
    for (int round = 0; round < 3; ++round) {
        auto view = std::make_unique<CMultiImageView>();
        view->SetFrames(Frames(1, 10));
        // A 1500x1500 frame keeps the worker running when the view is destroyed on the next line;
        // three rounds repeat the race.
        view->UpdateFrame(0, test::SolidPicture(1500, 1500, 5, 0, 0));
        view.reset();
        test::DrainEvents(3);
    }
    SUCCEED();
}

} // namespace
} // namespace vex
