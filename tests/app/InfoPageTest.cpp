// The Info page of the tool sheet: where the image comes from, its sizes on
// this screen, the bit depth with Apply and the hotspot, against a one-frame
// icon, a 32-bit icon, no image and a never-saved image.

#include <QScreen>

#include "browser/MultiImageView.h"
#include "editing/FrameImage.h"
#include "editor/pages/InfoPage.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;
using test::ToolSheetTest;

// Each case passes a pixel size and the screen's dots per inch to MakeSizeTexts. Inches are pixels
// over dpi to four places, and centimetres are inches times 2.54. For example, 48 pixels at 96 dpi
// gives 0.5000 inches and 1.2700 cm.
TEST_F(ToolSheetTest, SizeTextsFollowTheScreenResolution)
{
    struct Case {
        int w, h, rx, ry;
        const char *inchesW, *inchesH, *cmW, *cmH, *resolution;
    };
    // The third row checks rounding at four places. At 72 dpi, 1 pixel is 0.01389 inches, shown as
    // 0.0139, and 0.03528 cm, shown as 0.0353.
    const Case cases[] = {
        {96, 96, 96, 96, "1.0000", "1.0000", "2.5400", "2.5400", "96 x 96 dots per inches"},
        {48, 120, 96, 120, "0.5000", "1.0000", "1.2700", "2.5400", "96 x 120 dots per inches"},
        {1, 3, 72, 72, "0.0139", "0.0417", "0.0353", "0.1058", "72 x 72 dots per inches"},
        // A screen that reports nothing counts as 96 dpi rather than dividing by zero.
        {96, 48, 0, -5, "1.0000", "0.5000", "2.5400", "1.2700", "96 x 96 dots per inches"},
    };
    // The expected row shows that a zero and a negative reading are each replaced by 96, on each
    // axis.
    for (const Case& c : cases) {
        const SizeTexts t = MakeSizeTexts(c.w, c.h, c.rx, c.ry);
        // The five texts are joined with bars so that a failure prints the whole row next to the
        // wanted one, not only the first field that differs.
        const std::string have = (t.inchesWidth + "|" + t.inchesHeight + "|" + t.cmWidth + "|" + t.cmHeight + "|" +
                                  t.resolution).toStdString();
        const std::string want = std::string(c.inchesW) + "|" + c.inchesH + "|" + c.cmW + "|" + c.cmH + "|" + c.resolution;
        EXPECT_EQ(have, want) << c.w << "x" << c.h << " at " << c.rx << "x" << c.ry;
    }
}

TEST_F(ToolSheetTest, InfoPageDescribesAOneFrameIcon)
{
    SheetRig rig;
    const QString path = WriteOneFrameIcon("wide.ico", 96, 48);
    ASSERT_TRUE(rig.child.OpenImage(path, 0));
    CToolBarInfoPage& info = rig.Info();
    // Pinning 96 x 96 keeps the size texts the same on any test machine. Refresh is called after
    // each change of the override, so the texts are computed again.
    info.SetResolutionOverride(std::make_pair(96, 96));
    info.Refresh();
    EXPECT_EQ(info.PathText()->text(), QFileInfo(path).absoluteFilePath());
    EXPECT_EQ(info.NameText()->text(), QStringLiteral("wide.ico"));
    // The index text carries a trailing space, so the comparison includes it.
    EXPECT_EQ(info.IndexText()->text(), QStringLiteral("0 "));
    EXPECT_EQ(info.WidthText()->text(), QStringLiteral("96"));
    EXPECT_EQ(info.HeightText()->text(), QStringLiteral("48"));
    EXPECT_EQ(info.InchesWidthText()->text(), QStringLiteral("1.0000"));
    EXPECT_EQ(info.InchesHeightText()->text(), QStringLiteral("0.5000"));
    EXPECT_EQ(info.CmWidthText()->text(), QStringLiteral("2.5400"));
    EXPECT_EQ(info.CmHeightText()->text(), QStringLiteral("1.2700"));
    EXPECT_EQ(info.ResolutionText()->text(), QStringLiteral("96 x 96 dots per inches"));
    // The depth is read back from the loaded frame rather than written out, so the test holds
    // whatever depth the icon writer produced. The assert makes sure a radio exists for that depth
    // before it is used.
    const int bpp = int(rig.Editor().GetImage().GetBpp(0));
    ASSERT_NE(info.DepthRadio(bpp), nullptr) << "have depth " << bpp;
    EXPECT_TRUE(info.DepthRadio(bpp)->isChecked());
    EXPECT_EQ(info.SelectedDepth(), bpp);
    // Apply is only enabled while the chosen radio differs from the frame's stored depth.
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

// Every pixel is opaque except pixel (0,0), so the frame keeps a valid alpha mask beside its 24
// stored bits.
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
    // The frame stores 24 bpp with alpha, yet the page and the frame strip's caption both report
    // 32, which has a radio of its own.
    ASSERT_EQ(frame.GetBpp(), 24u);
    ASSERT_TRUE(frame.AlphaIsValid());
    CToolBarInfoPage& info = rig.Info();
    EXPECT_EQ(info.DepthText()->text(), QStringLiteral("32 bpp (24 + alpha)"));
    EXPECT_TRUE(info.DepthRadio(32)->isChecked()) << "32 is a depth of its own";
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
    // Updating the bar with no path on the Info slot puts the page into its no-image state.
    rig.bar.Update(std::nullopt, 0, kSlotInfo);
    CToolBarInfoPage& info = rig.Info();
    for (int bits : {1, 4, 8, 24}) EXPECT_FALSE(info.DepthRadio(bits)->isEnabled()) << bits;
    // -1 means no depth radio is selected.
    EXPECT_EQ(info.SelectedDepth(), -1);
    EXPECT_FALSE(info.ApplyButton()->isEnabled());
    EXPECT_FALSE(info.HotspotButton()->isEnabled());
    EXPECT_FALSE(info.HotspotText()->isEnabled());
    EXPECT_TRUE(info.PathText()->text().isEmpty());
    EXPECT_TRUE(info.NameText()->text().isEmpty());
    // The same after an image was shown and the browser asked for nothing.
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    EXPECT_TRUE(rig.Info().HotspotButton()->isEnabled());
    // Opening an empty path clears the editor, and the page disables its controls again.
    rig.child.OpenImage(QString(), 0);
    EXPECT_FALSE(rig.Info().HotspotButton()->isEnabled());
    EXPECT_FALSE(rig.Info().DepthRadio(24)->isEnabled());
}

// The path, name and size texts still describe first.ico at 32 x 16, not the 10 x 12 picture. The
// depth radio and hotspot text follow the new picture.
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
    // The editor's path name for the untitled picture is passed as it is, and the page keeps the
    // last file's texts.
    rig.bar.Update(rig.Editor().GetPathName(), 0, kSlotInfo);
    EXPECT_EQ(info.PathText()->text(), path);
    EXPECT_EQ(info.NameText()->text(), QStringLiteral("first.ico"));
    EXPECT_EQ(info.WidthText()->text(), QStringLiteral("32"));
    EXPECT_EQ(info.HeightText()->text(), QStringLiteral("16"));
    EXPECT_TRUE(info.DepthRadio(8)->isChecked());
    EXPECT_EQ(info.HotspotText()->text(), QStringLiteral("Current: (4,5)"));
}

// Each Apply adds one undo entry, and its label is the newest at the front of the list.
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

    // Undoing the three edits restores 8 bits and clears the modified flag. The checked radio
    // follows without another Update.
    rig.Editor().Undo(3);
    EXPECT_EQ(rig.Editor().GetImage().GetBpp(0), 8u);
    EXPECT_TRUE(info.DepthRadio(8)->isChecked()) << "the page follows the undo";
    EXPECT_FALSE(rig.Editor().IsModified());
}

TEST_F(ToolSheetTest, ChangeBitDepthConvertsTemplatesAndRefusesTheSameDepth)
{
    // This test drives CIconView directly, with no tool sheet.
    CIconView view;
    Raster picture = test::MakePicture(8, 8, 1);
    ASSERT_TRUE(view.SetImage(QString(), &picture, 0));
    view.GetImage().GetFrame(0)->AddLayer(test::MakePicture(4, 4, 2));
    // Both refusals leave the history empty, as the count check shows.
    EXPECT_FALSE(view.ChangeBitDepth(24)) << "already 24 bits";
    EXPECT_FALSE(view.ChangeBitDepth(16)) << "not a depth the editor makes";
    EXPECT_EQ(view.History().Count(), 0u);
    // The 4 x 4 layer is converted with the frame, and the alpha palette ends up off.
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
    // Starting from the pencil, the button must switch the tool. Only the tool bits of the draw
    // style are compared.
    rig.Editor().SelectTool(ToolPencil);
    rig.Info().HotspotButton()->click();
    EXPECT_EQ(rig.Editor().GetDrawStyle() & kToolBits, uint32_t{ToolHotspot});
}

} // namespace
} // namespace vex
