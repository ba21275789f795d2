// The frame strip beside the editor: its selection follows the frame shown
// (stepping, playback, loading) without pausing playback, delays carry the
// unit of their format, and captions keep their lines in a narrow strip.
// The window's views of the image follow the document the window owns.

#include <vector>

#include <QApplication>
#include <QSignalSpy>

#include "browser/MultiImageView.h"
#include "window/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/views/SizeStrip.h"
#include "image/ImageType.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;
using test::MakePicture;

class FrameStripTest : public AppTest {};

TEST_F(FrameStripTest, SelectionFollowsNextPreviousAndPlayback)
{
    CChildFrame frame;
    frame.resize(900, 600);
    frame.show();
    CMultiImageView* strip = frame.FrameStrip();
    ASSERT_NE(strip, nullptr);
    CIconView* editor = frame.GetEditor();
    ASSERT_TRUE(frame.OpenImage(WriteGif("three.gif", {10, 20, 30}), 0));
    ASSERT_EQ(strip->FrameCount(), 3);
    EXPECT_EQ(strip->CurrentRow(), 0) << "a loaded image shows its first frame";
    ASSERT_TRUE(editor->IsPlaying());
    // Each tick of the animation moves the selection and playback goes on.
    for (int want : {1, 2, 0, 1}) {
        editor->OnAnimationTick();
        EXPECT_EQ(strip->CurrentRow(), want);
        EXPECT_TRUE(editor->IsPlaying()) << "following the editor is not a click";
    }
    const struct {
        int delta, want;
    } steps[] = {{1, 2}, {1, 0}, {-1, 2}, {-1, 1}};
    for (const auto& s : steps) {
        editor->StepFrame(s.delta);
        EXPECT_EQ(editor->GetCurrentFrame(), s.want);
        EXPECT_EQ(strip->CurrentRow(), s.want) << "after a step of " << s.delta;
    }
    editor->StopAnimation();
    EXPECT_EQ(strip->CurrentRow(), 0);
    // A click in the strip still reaches the editor.
    strip->ListBox()->setCurrentRow(2);
    EXPECT_EQ(editor->GetCurrentFrame(), 2);
}

TEST_F(FrameStripTest, DelaysCarryTheUnitOfTheirFormat)
{
    struct Case {
        uint32_t type;
        uint32_t delay;
        const char* want;
    };
    const Case cases[] = {
        {TypeGif, 10, "Delay - 10 \u00d7 1/100 s"},
        {TypeAni, 6, "Delay - 6 \u00d7 1/60 s"},
        {TypeIco, 0, "Delay - 0"},
        {TypeUnknown, 0, "Delay - 0"},
    };
    for (const Case& c : cases) {
        Raster frame = MakePicture(4, 4, 1, c.delay);
        frame.SetType(c.type);
        const QString caption = FrameCaption(frame, 0, 2);
        EXPECT_EQ(caption.section(QLatin1Char('\n'), 1, 1).toStdString(), c.want) << "type " << c.type;
    }
    // Through the editor: a GIF's frames say hundredths of a second.
    CChildFrame frame;
    ASSERT_TRUE(frame.OpenImage(WriteGif("slow.gif", {25, 50}), 0));
    EXPECT_EQ(frame.FrameStrip()->Caption(1).section(QLatin1Char('\n'), 1, 1),
              QString::fromUtf8("Delay - 50 \u00d7 1/100 s"));
}

TEST_F(FrameStripTest, CaptionsKeepTheirLinesInANarrowStrip)
{
    CMultiImageView strip;
    std::vector<Raster> frames;
    for (int i = 0; i < 3; ++i) {
        frames.push_back(MakePicture(32, 32, uint8_t(i), 10));
        frames.back().SetType(TypeGif);
    }
    strip.resize(500, 400);
    strip.show();
    strip.SetFrames(frames);
    QApplication::processEvents();
    CImageListBox* list = strip.ListBox();
    ASSERT_NE(list, nullptr);
    const int wide = list->visualItemRect(list->item(0)).height();
    // Narrower than the longest line: lines are cut, never broken into more.
    strip.resize(150, 400);
    QApplication::processEvents();
    EXPECT_EQ(list->visualItemRect(list->item(0)).height(), wide);
    // Four lines beside a 96-pixel thumbnail.
    EXPECT_EQ(strip.Caption(0).count(QLatin1Char('\n')), 3);
    EXPECT_GE(wide, kThumbnailSide);
    EXPECT_LT(wide, kThumbnailSide + 4 * list->fontMetrics().lineSpacing());
}

// The window owns the document its editor shows; the frame strip and the
// size strip rebuild from it once per load and per move in the history,
// each time showing the frame the editor already chose.
TEST_F(FrameStripTest, ViewsFollowTheWindowsDocument)
{
    CChildFrame frame;
    frame.resize(900, 600);
    frame.show();
    CIconView* editor = frame.GetEditor();
    ASSERT_NE(frame.SharedDocument(), nullptr);
    EXPECT_EQ(frame.SharedDocument(), editor->SharedDocument());
    EXPECT_EQ(&frame.GetDocument(), &editor->Document());
    // A canvas made on its own has a document of its own.
    CIconView alone;
    ASSERT_NE(alone.SharedDocument(), nullptr);
    EXPECT_NE(alone.SharedDocument(), frame.SharedDocument());

    CMultiImageView* strip = frame.FrameStrip();
    CSizeStrip* sizes = frame.SizeStrip();
    ASSERT_NE(strip, nullptr);
    struct Seen {
        int editorFrame, stripFrames, stripRow, sizeFrames, sizeFrame;
    };
    // What the views show whenever the document tells of a change of every
    // frame; connected after them, so they have followed it.
    std::vector<Seen> seen;
    QObject::connect(&frame.GetDocument(), &ImageDocument::Changed, &frame, [&](int changed) {
        if (changed < 0)
            seen.push_back({editor->GetCurrentFrame(), strip->FrameCount(), strip->CurrentRow(), sizes->FrameCount(),
                            sizes->CurrentFrame()});
    });
    const auto expectSeen = [&](int frames, const char* when) {
        ASSERT_EQ(seen.size(), 1u) << when;
        const Seen s = seen.front();
        EXPECT_EQ(s.stripFrames, frames) << when;
        EXPECT_EQ(s.sizeFrames, frames) << when;
        EXPECT_EQ(s.editorFrame, editor->GetCurrentFrame()) << when;
        if (frames > 0) {
            EXPECT_EQ(s.stripRow, s.editorFrame) << when;
            EXPECT_EQ(s.sizeFrame, s.editorFrame) << when;
        }
        seen.clear();
    };

    const QString three = WriteIcon("three.ico", 3);
    ASSERT_TRUE(frame.OpenImage(three, 2));
    expectSeen(3, "a load");
    EXPECT_EQ(editor->GetCurrentFrame(), 2);
    ASSERT_TRUE(frame.OpenImage(WriteIcon("two.ico", 2), 1));
    expectSeen(2, "a second load");
    EXPECT_EQ(editor->GetCurrentFrame(), 1);

    // A removed frame, and the history bringing it back and removing it again.
    ASSERT_TRUE(frame.OpenImage(three, 2));
    seen.clear();
    ASSERT_TRUE(editor->RemoveCurrentFrame());
    expectSeen(2, "a frame removed");
    editor->Undo();
    expectSeen(3, "undo");
    editor->Redo();
    expectSeen(2, "redo");

    // A load on a worker: the views go empty at once and show the frames
    // when they come, again with the frame the editor chose.
    editor->SetBackgroundLoadBytes(0);
    editor->SetSavePrompt([](const QString&, const QString&) { return CIconView::SaveAnswer::No; });
    QSignalSpy finished(editor, &CIconView::LoadFinished);
    ASSERT_TRUE(frame.OpenImage(three, 1));
    expectSeen(0, "a load begun");
    ASSERT_TRUE(finished.wait(10000));
    expectSeen(3, "a load delivered");
    EXPECT_EQ(editor->GetCurrentFrame(), 1);
}

} // namespace
} // namespace vex
