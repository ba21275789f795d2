// The tool sheet in the General Info Bar and its Info, Ani and Gif pages,
// seen against a one-frame icon, a multi-frame animated cursor and a GIF
// with a comment; the bit depth and comment edits they run.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include "browser/MultiImageView.h"
#include "editor/ChildFrame.h"
#include "editor/IconView.h"
#include "editor/InfoPages.h"
#include "editor/ToolBarSheet.h"
#include "image/codecs/RasterANI.h"
#include "resources/Commands.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::AppTest;

// A child window on its own with a General Info Bar that shows it.
struct SheetRig {
    CChildFrame child;
    CGeneralInfoBar bar;
    SheetRig()
    {
        bar.SetActiveChild([this] { return &child; });
        child.SetInfoBar(&bar);
    }
    CIconView& Editor() { return *child.GetEditor(); }
    CToolBarInfoPage& Info() { return *bar.Sheet()->InfoPage(); }
    CToolBarAniPage& Ani() { return *bar.Sheet()->AniPage(); }
    CToolBarGifPage& Gif() { return *bar.Sheet()->GifPage(); }
};

class ToolSheetTest : public AppTest {
protected:
    // A one-frame icon of w x h at 24 bits with its hotspot field set.
    QString WriteOneFrameIcon(const char* name, uint32_t w, uint32_t h)
    {
        std::vector<Raster> list{test::MakePicture(w, h, 7)};
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteFrames(p, TypeIco, list));
        return p;
    }
    QString WriteCursor(const char* name, int frames)
    {
        std::vector<Raster> list;
        for (int i = 0; i < frames; ++i) {
            Raster r = test::MakePicture(32, 32, uint8_t(20 * i), 10);
            r.SetHotspot(uint32_t(i), uint32_t(2 * i));
            list.push_back(std::move(r));
        }
        std::vector<Raster*> pointers;
        for (Raster& r : list) pointers.push_back(&r);
        MemoryStream s;
        RasterANI ani;
        EXPECT_TRUE(ani.EncodeFrames(&s, pointers.data(), int(pointers.size())));
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteBytes(p, s, size_t(s.Size())));
        return p;
    }
    QString WriteCommentedGif(const char* name, const char* comment)
    {
        std::vector<Raster> list;
        for (int i = 0; i < 2; ++i) {
            Raster r = test::MakePicture(16, 16, uint8_t(60 * i), 5);
            r.DecreaseBpp(8, false);
            r.SetFrameDelay(5);
            if (i == 0) r.SetComment(comment);
            list.push_back(std::move(r));
        }
        const QString p = Path(name);
        EXPECT_TRUE(test::WriteFrames(p, TypeGif, list));
        return p;
    }
};

TEST_F(ToolSheetTest, SizeTextsFollowTheScreenResolution)
{
    struct Case {
        int w, h, rx, ry;
        const char *inchesW, *inchesH, *cmW, *cmH, *resolution;
    };
    const Case cases[] = {
        {96, 96, 96, 96, "1.0000", "1.0000", "2.5400", "2.5400", "96 x 96 dots per inches"},
        {48, 120, 96, 120, "0.5000", "1.0000", "1.2700", "2.5400", "96 x 120 dots per inches"},
        {1, 3, 72, 72, "0.0139", "0.0417", "0.0353", "0.1058", "72 x 72 dots per inches"},
        // A screen that reports nothing counts as 96 dpi rather than dividing by zero.
        {96, 48, 0, -5, "1.0000", "0.5000", "2.5400", "1.2700", "96 x 96 dots per inches"},
    };
    for (const Case& c : cases) {
        const SizeTexts t = MakeSizeTexts(c.w, c.h, c.rx, c.ry);
        const std::string have = (t.inchesWidth + "|" + t.inchesHeight + "|" + t.cmWidth + "|" + t.cmHeight + "|" +
                                  t.resolution).toStdString();
        const std::string want = std::string(c.inchesW) + "|" + c.inchesH + "|" + c.cmW + "|" + c.cmH + "|" + c.resolution;
        EXPECT_EQ(have, want) << c.w << "x" << c.h << " at " << c.rx << "x" << c.ry;
    }
}

TEST_F(ToolSheetTest, PagesStandInTheirTabOrderAndOpeningBuildsTheSheet)
{
    SheetRig rig;
    EXPECT_FALSE(rig.bar.IsBuilt());
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    ASSERT_TRUE(rig.bar.IsBuilt());
    CToolBarSheet& sheet = *rig.bar.Sheet();
    QStringList tabs;
    for (int i = 0; i < sheet.count(); ++i) tabs << sheet.tabText(i);
    EXPECT_EQ(tabs, QStringList({"Info", "Ani", "Gif"}));
    EXPECT_EQ(sheet.Page(kSlotInfo), sheet.InfoPage());
    EXPECT_EQ(sheet.Page(kSlotAni), sheet.AniPage());
    EXPECT_EQ(sheet.Page(kSlotGif), sheet.GifPage());
    // The pages of later features have their slots, not yet a page.
    for (int slot : {kSlotColourEditor, kSlotLineStyle, kSlotText, kSlotPalette})
        EXPECT_EQ(sheet.Page(slot), nullptr) << "slot " << slot;
    EXPECT_FALSE(rig.bar.ShowPalettePage());
    // The stored page 0 has no page yet: the first tab is in front.
    EXPECT_EQ(sheet.FrontSlot(), kSlotInfo);
}

TEST_F(ToolSheetTest, InfoPageDescribesAOneFrameIcon)
{
    SheetRig rig;
    const QString path = WriteOneFrameIcon("wide.ico", 96, 48);
    ASSERT_TRUE(rig.child.OpenImage(path, 0));
    CToolBarInfoPage& info = rig.Info();
    info.SetResolutionOverride(std::make_pair(96, 96));
    info.Refresh();
    EXPECT_EQ(info.PathText()->text(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(info.NameText()->text(), QStringLiteral("wide.ico"));
    EXPECT_EQ(info.IndexText()->text(), QStringLiteral("0 "));
    EXPECT_EQ(info.WidthText()->text(), QStringLiteral("96"));
    EXPECT_EQ(info.HeightText()->text(), QStringLiteral("48"));
    EXPECT_EQ(info.InchesWidthText()->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(info.InchesHeightText()->text(), QStringLiteral("0.5000"));
    EXPECT_EQ(info.CmWidthText()->text(), QStringLiteral("2.5400"));
    EXPECT_EQ(info.CmHeightText()->text(), QStringLiteral("1.2700"));
    EXPECT_EQ(info.ResolutionText()->text(), QStringLiteral("96 x 96 dots per inches"));
    const int bpp = int(rig.Editor().GetImage().GetBpp(0));
    ASSERT_NE(info.DepthRadio(bpp), nullptr) << "have depth " << bpp;
    EXPECT_TRUE(info.DepthRadio(bpp)->isChecked());
    EXPECT_EQ(info.SelectedDepth(), bpp);
    EXPECT_FALSE(info.ApplyButton()->isEnabled()) << "nothing chosen yet";
    EXPECT_TRUE(info.HotspotButton()->isEnabled());
    EXPECT_EQ(info.HotspotText()->text(), QStringLiteral("Current: (0,0)"));

    // The screen's own resolution otherwise.
    info.SetResolutionOverride(std::nullopt);
    info.Refresh();
    const QScreen* screen = info.screen();
    ASSERT_NE(screen, nullptr);
    const int rx = qRound(screen->logicalDotsPerInchX()), ry = qRound(screen->logicalDotsPerInchY());
    EXPECT_EQ(info.ResolutionText()->text(), QStringLiteral("%1 x %2 dots per inches").arg(rx).arg(ry));
    EXPECT_EQ(info.InchesWidthText()->text(), QString::asprintf("%.4f", 96.0 / rx));
}

TEST_F(ToolSheetTest, A32BitIconShowsAs32BppOnThePageAndInTheStrip)
{
    std::vector<Raster> list{test::MakePicture(24, 24, 4)};
    ASSERT_TRUE(list[0].AlphaCreate());
    list[0].AlphaSet(uint8_t{255});
    list[0].AlphaSet(0, 0, 0);
    const QString path = Path("alpha.ico");
    ASSERT_TRUE(test::WriteFrames(path, TypeIco, list));
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(path, 0));
    const CFrameImage& frame = *std::as_const(rig.Editor().GetImage()).GetFrame(0);
    ASSERT_EQ(frame.GetBpp(), 24u);
    ASSERT_TRUE(frame.AlphaIsValid());
    CToolBarInfoPage& info = rig.Info();
    EXPECT_EQ(info.DepthText()->text(), QStringLiteral("32 bpp (24 + alpha)"));
    EXPECT_TRUE(info.DepthRadio(24)->isChecked()) << "the radios hold the stored depth";
    EXPECT_FALSE(info.ApplyButton()->isEnabled());
    ASSERT_NE(rig.child.FrameStrip(), nullptr);
    EXPECT_TRUE(rig.child.FrameStrip()->Caption(0).endsWith(QStringLiteral("Bpp - 32")))
        << rig.child.FrameStrip()->Caption(0).toStdString();
    // Down to 8 bits the page says what is stored.
    info.DepthRadio(8)->click();
    info.ApplyButton()->click();
    EXPECT_EQ(info.DepthText()->text(), QStringLiteral("8 bpp"));
}

TEST_F(ToolSheetTest, WithoutAnImageTheDepthAndHotspotAreDisabled)
{
    SheetRig rig;
    rig.bar.Update(std::nullopt, 0, kSlotInfo);
    CToolBarInfoPage& info = rig.Info();
    for (int bits : {1, 4, 8, 24}) EXPECT_FALSE(info.DepthRadio(bits)->isEnabled()) << bits;
    EXPECT_EQ(info.SelectedDepth(), -1);
    EXPECT_FALSE(info.ApplyButton()->isEnabled());
    EXPECT_FALSE(info.HotspotButton()->isEnabled());
    EXPECT_FALSE(info.HotspotText()->isEnabled());
    EXPECT_TRUE(info.PathText()->text().isEmpty());
    EXPECT_TRUE(info.NameText()->text().isEmpty());
    // The same after an image was shown and the browser asked for nothing.
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    EXPECT_TRUE(rig.Info().HotspotButton()->isEnabled());
    rig.child.OpenImage(QString(), 0);
    EXPECT_FALSE(rig.Info().HotspotButton()->isEnabled());
    EXPECT_FALSE(rig.Info().DepthRadio(24)->isEnabled());
}

TEST_F(ToolSheetTest, ANeverSavedImageKeepsThePreviousFileTexts)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("first.ico", 32, 16), 0));
    CToolBarInfoPage& info = rig.Info();
    const QString path = info.PathText()->text();
    ASSERT_FALSE(path.isEmpty());
    // An untitled 8-bit picture with a hotspot replaces the file's image.
    Raster untitled = test::MakePicture(10, 12, 3);
    untitled.DecreaseBpp(8, false);
    untitled.SetHotspot(4, 5);
    ASSERT_TRUE(rig.Editor().SetImage(QString(), &untitled, 0));
    rig.bar.Update(rig.Editor().GetPathName(), 0, kSlotInfo);
    EXPECT_EQ(info.PathText()->text(), path);
    EXPECT_EQ(info.NameText()->text(), QStringLiteral("first.ico"));
    EXPECT_EQ(info.WidthText()->text(), QStringLiteral("32"));
    EXPECT_EQ(info.HeightText()->text(), QStringLiteral("16"));
    EXPECT_TRUE(info.DepthRadio(8)->isChecked());
    EXPECT_EQ(info.HotspotText()->text(), QStringLiteral("Current: (4,5)"));
}

TEST_F(ToolSheetTest, ApplyChangesTheDepthAsOneEdit)
{
    SheetRig rig;
    Raster picture = test::MakePicture(8, 8, 9);
    picture.DecreaseBpp(8, false);
    ASSERT_TRUE(rig.Editor().SetImage(QString(), &picture, 0));
    rig.bar.Update(std::nullopt, 0, kSlotInfo);
    CToolBarInfoPage& info = rig.Info();
    ASSERT_TRUE(info.DepthRadio(8)->isChecked());

    struct Step {
        int bits;
        const char* label;
    };
    // Up from 8 names itself; a decrease has an empty label.
    const Step steps[] = {{24, "Increase Bpp From 8 to 24"}, {1, ""}, {4, "Increase Bpp From 1 to 4"}};
    for (const Step& s : steps) {
        info.DepthRadio(s.bits)->click();
        EXPECT_TRUE(info.ApplyButton()->isEnabled()) << s.bits;
        info.ApplyButton()->click();
        EXPECT_EQ(rig.Editor().GetImage().GetBpp(0), uint32_t(s.bits));
        ASSERT_FALSE(rig.Editor().History().GetUndoLabels().empty());
        EXPECT_EQ(rig.Editor().History().GetUndoLabels().front(), s.label) << s.bits;
        EXPECT_TRUE(info.DepthRadio(s.bits)->isChecked()) << s.bits;
        EXPECT_FALSE(info.ApplyButton()->isEnabled()) << "the shown depth is the frame's again";
    }
    EXPECT_TRUE(rig.Editor().IsModified());
    // Choosing the frame's own depth again leaves Apply off.
    info.DepthRadio(8)->click();
    EXPECT_TRUE(info.ApplyButton()->isEnabled());
    info.DepthRadio(4)->click();
    EXPECT_FALSE(info.ApplyButton()->isEnabled());

    rig.Editor().Undo(3);
    EXPECT_EQ(rig.Editor().GetImage().GetBpp(0), 8u);
    EXPECT_TRUE(info.DepthRadio(8)->isChecked()) << "the page follows the undo";
    EXPECT_FALSE(rig.Editor().IsModified());
}

TEST_F(ToolSheetTest, ChangeBitDepthConvertsTemplatesAndRefusesTheSameDepth)
{
    CIconView view;
    Raster picture = test::MakePicture(8, 8, 1);
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    view.GetImage().GetFrame(0)->AddLayer(test::MakePicture(4, 4, 2));
    EXPECT_FALSE(view.ChangeBitDepth(24)) << "already 24 bits";
    EXPECT_FALSE(view.ChangeBitDepth(16)) << "not a depth the editor makes";
    EXPECT_EQ(view.History().Count(), 0u);
    ASSERT_TRUE(view.ChangeBitDepth(4));
    const CFrameImage& frame = *std::as_const(view.GetImage()).GetFrame(0);
    EXPECT_EQ(frame.GetBpp(), 4u);
    ASSERT_EQ(frame.GetLayerCount(), 1);
    EXPECT_EQ(frame.GetLayer(0)->picture.GetBpp(), 4u);
    EXPECT_FALSE(frame.IsAlphaPaletteEnabled());
}

TEST_F(ToolSheetTest, SetHotspotChoosesTheHotspotTool)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    rig.Editor().SelectTool(ToolPencil);
    rig.Info().HotspotButton()->click();
    EXPECT_EQ(rig.Editor().GetDrawStyle() & kToolBits, uint32_t{ToolHotspot});
}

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
    for (int id : {kCmdPrevFrame, kCmdPlay, kCmdStop, kCmdPause, kCmdNextFrame})
        EXPECT_TRUE(ani.Playback()->Button(id)->isEnabled()) << id;
    ani.Playback()->Button(kCmdStop)->click();
    EXPECT_FALSE(rig.Editor().IsPlaying());
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 0);
    ani.Playback()->Button(kCmdNextFrame)->click();
    ani.Playback()->Button(kCmdNextFrame)->click();
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 2);
    EXPECT_EQ(rig.Info().HotspotText()->text(), QStringLiteral("Current: (2,4)")) << "the pages follow the frame";
    ani.Playback()->Button(kCmdPrevFrame)->click();
    EXPECT_EQ(rig.Editor().GetCurrentFrame(), 1);
    rig.Gif().Playback()->Button(kCmdPlay)->click();
    EXPECT_TRUE(rig.Editor().IsPlaying());
    rig.Gif().Playback()->Button(kCmdPause)->click();
    EXPECT_FALSE(rig.Editor().IsPlaying());

    // A one-frame icon does not play: the buttons are off.
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    for (int id : {kCmdPrevFrame, kCmdPlay, kCmdStop, kCmdPause, kCmdNextFrame}) {
        EXPECT_FALSE(rig.Ani().Playback()->Button(id)->isEnabled()) << id;
        EXPECT_FALSE(rig.Gif().Playback()->Button(id)->isEnabled()) << id;
    }
}

TEST_F(ToolSheetTest, GifPageShowsTheCommentReadOnly)
{
    SheetRig rig;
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
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteCommentedGif("note.gif", "old"), 0)) << c.name;
        ASSERT_TRUE(rig.Editor().IsPlaying());
        CToolBarGifPage& gif = rig.Gif();
        gif.EditButton()->click();
        EXPECT_FALSE(gif.CommentBox()->isReadOnly()) << c.name;
        gif.CommentBox()->setPlainText(c.typed);
        gif.EditButton()->click();
        EXPECT_TRUE(gif.CommentBox()->isReadOnly()) << c.name;
        const CFrameImage& first = *std::as_const(rig.Editor().GetImage()).GetFrame(0);
        EXPECT_EQ(std::string(first.GetComment()), c.stored) << c.name;
        EXPECT_EQ(gif.CommentBox()->toPlainText().toStdString(), c.stored) << c.name;
        EXPECT_EQ(!gif.NoteText()->text().isEmpty(), c.truncated) << c.name << ": have note '"
                                                                  << gif.NoteText()->text().toStdString() << "'";
        EXPECT_FALSE(rig.Editor().IsPlaying()) << c.name << ": the animation stops";
        EXPECT_EQ(rig.Editor().GetCurrentFrame(), 0) << c.name;
        EXPECT_TRUE(rig.Editor().IsModified()) << c.name;
        ASSERT_EQ(rig.Editor().History().GetUndoLabels().size(), 1u) << c.name;
        EXPECT_EQ(rig.Editor().History().GetUndoLabels().front(), "Changed the Comment.") << c.name;
        rig.Editor().Undo(1);
        EXPECT_STREQ(std::as_const(rig.Editor().GetImage()).GetFrame(0)->GetComment(), "old") << c.name;
        EXPECT_EQ(gif.CommentBox()->toPlainText(), QStringLiteral("old")) << c.name << ": the page follows the undo";
    }
}

TEST_F(ToolSheetTest, TheCommentCutIsReportedByTheEditor)
{
    CIconView view;
    bool truncated = true;
    EXPECT_FALSE(view.SetImageComment(QStringLiteral("no frames"), &truncated));
    EXPECT_FALSE(truncated);
    EXPECT_EQ(view.History().Count(), 0u);
    EXPECT_EQ(CutAtCharacter(std::string(300, 'y'), 255), std::string(255, 'y'));
    EXPECT_EQ(CutAtCharacter("\xC3\xA9\xC3\xA9", 3), "\xC3\xA9");
    EXPECT_EQ(CutAtCharacter("\xF0\x9F\x98\x80z", 3), "");
    EXPECT_EQ(CutAtCharacter("abc", 3), "abc");
}

TEST_F(ToolSheetTest, StateIsStoredAndTheFrontPageSurvivesARebuild)
{
    uint32_t value = 0;
    {
        SheetRig rig;
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
        ASSERT_TRUE(rig.bar.Sheet()->ShowSlot(kSlotGif));
        const CToolBarSheet* before = rig.bar.Sheet();
        // Opening another image builds a new sheet with the same page in front.
        ASSERT_TRUE(rig.child.OpenImage(WriteCommentedGif("two.gif", "x"), 0));
        EXPECT_NE(rig.bar.Sheet(), before);
        EXPECT_EQ(rig.bar.Sheet()->FrontSlot(), kSlotGif);
        EXPECT_EQ(rig.Gif().CommentBox()->toPlainText(), QStringLiteral("x"));
        ASSERT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.p", value));
        EXPECT_EQ(value, uint32_t(kSlotGif));
        rig.bar.Sheet()->ShowSlot(kSlotAni);
        rig.bar.SaveState();
    }
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.p", value));
    EXPECT_EQ(value, uint32_t(kSlotAni));
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "cur.edit.color", value));
    EXPECT_EQ(value, 0x00C88032u) << "RGB(50, 128, 200)";
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "cur.edit.color.bk", value));
    EXPECT_EQ(value, 0x00FFFFFFu);
    EXPECT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.l", value));
    EXPECT_TRUE(GetSettingInt(kSectionDisplay, "toolbar.t", value));

    // Stored colours are read back; a page index out of range reads as 0.
    SetSettingInt(kSectionDisplay, "cur.edit.color", 0x00010203);
    SetSettingInt(kSectionDisplay, "cur.edit.color.bk", 0x00040506);
    SetSettingInt(kSectionDisplay, "toolbar.p", 99);
    SheetRig again;
    EXPECT_EQ(again.bar.ForegroundColour(), 0x00010203u);
    EXPECT_EQ(again.bar.BackgroundColour(), 0x00040506u);
    EXPECT_EQ(CGeneralInfoBar::StoredPageIndex(), 0);
    SetSettingInt(kSectionDisplay, "toolbar.p", uint32_t(kSlotAni));
    ASSERT_TRUE(again.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    EXPECT_EQ(again.bar.Sheet()->FrontSlot(), kSlotAni);
}

TEST_F(ToolSheetTest, PagesFollowEditsMadeElsewhere)
{
    SheetRig rig;
    ASSERT_TRUE(rig.child.OpenImage(WriteCursor("three.ani", 3), 0));
    rig.Editor().SelectFrame(1);
    EXPECT_EQ(rig.Info().HotspotText()->text(), QStringLiteral("Current: (1,2)"));
    // The bit depth changed by the editor itself.
    ASSERT_TRUE(rig.Editor().ChangeBitDepth(4));
    EXPECT_TRUE(rig.Info().DepthRadio(4)->isChecked());
    rig.Editor().Undo(1);
    EXPECT_FALSE(rig.Info().DepthRadio(4)->isChecked());
    // Another child window that is not the active one leaves the sheet alone.
    CChildFrame other;
    other.SetInfoBar(&rig.bar);
    const CToolBarSheet* sheet = rig.bar.Sheet();
    ASSERT_TRUE(other.OpenImage(WriteOneFrameIcon("other.ico", 16, 16), 0));
    EXPECT_EQ(rig.bar.Sheet(), sheet);
}

} // namespace
} // namespace vex
