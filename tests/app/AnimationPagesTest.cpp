// The Ani and Gif pages of the tool sheet: the decoder's frame count, the
// playback buttons, and the GIF comment with Edit, cut on a character
// boundary, against a multi-frame cursor and a GIF with a comment.

#include "editor/pages/AniPage.h"
#include "editor/pages/GifPage.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;
using test::ToolSheetTest;

// An eight-frame cursor drives both pages: each counts 8 frames, and the step count stays empty.
TEST_F(ToolSheetTest, AniPageOfAnEightFrameCursor)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteCursor("eight.ani", 8), 0));
    ASSERT_EQ(rig.Editor().FrameCount(), 8u);
    CToolBarAniPage& ani = rig.Ani();
    EXPECT_EQ(ani.TitleText()->text(), QStringLiteral("Ani Title."));
    EXPECT_EQ(ani.CreatorText()->text(), QStringLiteral("Creator."));
    EXPECT_EQ(ani.FrameCountText()->text(), QStringLiteral("8 "));
    EXPECT_TRUE(ani.StepCountText()->text().isEmpty());
    EXPECT_EQ(rig.Gif().FrameCountText()->text(), QStringLiteral("8 ")) << "the Gif page counts the same way";

    // The playback buttons are the child window's commands.
    ASSERT_TRUE(rig.Editor().IsPlaying());
    // Opening a multi-frame image starts playback, and all five playback buttons are enabled.
    for (int id : {kCmdPrevFrame, kCmdPlay, kCmdStop, kCmdPause, kCmdNextFrame})
        EXPECT_TRUE(ani.Playback()->Button(id)->isEnabled()) << id;
    // Stop both halts playback and rewinds to frame 0, so two Next presses land on frame 2.
    ani.Playback()->Button(kCmdStop)->click();
    EXPECT_FALSE(rig.Editor().IsPlaying());
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 0);
    ani.Playback()->Button(kCmdNextFrame)->click();
    ani.Playback()->Button(kCmdNextFrame)->click();
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 2);
    EXPECT_EQ(rig.Info().HotspotText()->text(), QStringLiteral("Current: (2,4)")) << "the pages follow the frame";
    ani.Playback()->Button(kCmdPrevFrame)->click();
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 1);
    // The Gif page's buttons drive the same editor as the Ani page's.
    rig.Gif().Playback()->Button(kCmdPlay)->click();
    EXPECT_TRUE(rig.Editor().IsPlaying());
    rig.Gif().Playback()->Button(kCmdPause)->click();
    EXPECT_FALSE(rig.Editor().IsPlaying());

    // A one-frame icon does not play: the buttons are off.
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    // After a one-frame icon is opened in the same child, every button on both pages is disabled.
    for (int id : {kCmdPrevFrame, kCmdPlay, kCmdStop, kCmdPause, kCmdNextFrame}) {
        EXPECT_FALSE(rig.Ani().Playback()->Button(id)->isEnabled()) << id;
        EXPECT_FALSE(rig.Gif().Playback()->Button(id)->isEnabled()) << id;
    }
}

TEST_F(ToolSheetTest, GifPageShowsTheCommentReadOnly)
{
    SheetRig rig;
    // The commented GIF has two frames; its comment shows read-only, with Edit enabled.
    ASSERT_TRUE(rig.child.OpenImage(WriteCommentedGif("note.gif", "made by hand"), 0));
    CToolBarGifPage& gif = rig.Gif();
    EXPECT_EQ(gif.TitleText()->text(), QStringLiteral("Gif Title."));
    EXPECT_EQ(gif.FrameCountText()->text(), QStringLiteral("2 "));
    EXPECT_EQ(gif.CommentBox()->toPlainText(), QStringLiteral("made by hand"));
    EXPECT_TRUE(gif.CommentBox()->isReadOnly());
    EXPECT_TRUE(gif.EditButton()->isEnabled());
}

TEST_F(ToolSheetTest, EditStoresTheCommentCutOnACharacterBoundary)
{
    struct Case {
        const char* name;
        QString typed;
        std::string stored;
        bool truncated;
    };
    const QString euro = QString::fromUtf8("\xE2\x82\xAC"); // three bytes
    const QString eAcute = QString::fromUtf8("\xC3\xA9");   // two bytes
    // Comments are cut to at most 255 bytes without splitting a character. 85 euros are exactly
    // 255 bytes and fit. 200 two-byte characters keep 127, which is 254 bytes, since a 128th would
    // make 256. One byte plus 100 euros keeps 84 euros, which is 253 bytes, since an 85th would
    // make 256.
    const Case cases[] = {
        {"short", QStringLiteral("new words"), "new words", false},
        {"300 characters", QString(300, QLatin1Char('x')), std::string(255, 'x'), true},
        {"255 bytes exactly", euro.repeated(85), euro.repeated(85).toStdString(), false},
        {"two-byte characters", eAcute.repeated(200), eAcute.repeated(127).toStdString(), true},
        {"three-byte characters after one byte", QStringLiteral("a") + euro.repeated(100),
         (QStringLiteral("a") + euro.repeated(84)).toStdString(), true},
        {"empty", QString(), std::string(), false},
    };
    for (const Case& c : cases) {
        // A fresh rig per case, so each case's history holds only its own edit.
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteCommentedGif("note.gif", "old"), 0)) << c.name;
        ASSERT_TRUE(rig.Editor().IsPlaying());
        CToolBarGifPage& gif = rig.Gif();
        // The first click unlocks the box; the second stores the text and locks it again.
        gif.EditButton()->click();
        EXPECT_FALSE(gif.CommentBox()->isReadOnly()) << c.name;
        gif.CommentBox()->setPlainText(c.typed);
        gif.EditButton()->click();
        EXPECT_TRUE(gif.CommentBox()->isReadOnly()) << c.name;
        const CFrameImage& first = *std::as_const(rig.Editor().GetImage()).GetFrame(0);
        EXPECT_EQ(std::string(first.GetComment()), c.stored) << c.name;
        EXPECT_EQ(gif.CommentBox()->toPlainText().toStdString(), c.stored) << c.name;
        // A note is shown only when the text was cut.
        EXPECT_EQ(!gif.NoteText()->text().isEmpty(), c.truncated) << c.name << ": have note '"
                                                                  << gif.NoteText()->text().toStdString() << "'";
        EXPECT_FALSE(rig.Editor().IsPlaying()) << c.name << ": the animation stops";
        EXPECT_EQ(rig.Editor().GetCurrentFrame(), 0) << c.name;
        EXPECT_TRUE(rig.Editor().IsModified()) << c.name;
        ASSERT_EQ(rig.Editor().History().GetUndoLabels().size(), 1u) << c.name;
        EXPECT_EQ(rig.Editor().History().GetUndoLabels().front(), "Changed the Comment.") << c.name;
        // Undoing the one edit brings the old comment back into the frame and into the box.
        rig.Editor().Undo(1);
        EXPECT_STREQ(std::as_const(rig.Editor().GetImage()).GetFrame(0)->GetComment(), "old") << c.name;
        EXPECT_EQ(gif.CommentBox()->toPlainText(), QStringLiteral("old")) << c.name << ": the page follows the undo";
    }
}

TEST_F(ToolSheetTest, TheCommentCutIsReportedByTheEditor)
{
    // A view with no image has no frames, so setting a comment fails, clears the truncated flag
    // set to true above, and adds no history entry.
    CIconView view;
    bool truncated = true;
    EXPECT_FALSE(view.SetImageComment(QStringLiteral("no frames"), &truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(view.History().Count(), 0u);
    EXPECT_EQ(CutAtCharacter(std::string(300, 'y'), 255), std::string(255, 'y'));
    // Two two-byte characters with a limit of 3: the second would end past byte 3, so only the
    // first is kept.
    EXPECT_EQ(CutAtCharacter("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9");
    // A four-byte character cannot fit in 3 bytes, so nothing is kept and the trailing z is never
    // reached.
    EXPECT_EQ(CutAtCharacter("\xF0\x9F\x98\x80z", 3), "");
    // Text exactly at the limit is kept whole.
    EXPECT_EQ(CutAtCharacter("abc", 3), "abc");
}

} // namespace
} // namespace vex
