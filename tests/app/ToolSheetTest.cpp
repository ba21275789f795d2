// The tool sheet itself: its pages in their tab order, one in every slot,
// the stored page and colours, the rebuild on opening an image
// and the pages following edits made elsewhere.

#include "editor/pages/ColourPage.h"
#include "editor/pages/ToolBarSubDraw.h"
#include "editor/pages/ToolBarText.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;
using test::ToolSheetTest;

TEST_F(ToolSheetTest, PagesStandInTheirTabOrderAndOpeningBuildsTheSheet)
{
    SheetRig rig;
    EXPECT_FALSE(rig.bar.IsBuilt());
    ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
    ASSERT_TRUE(rig.bar.IsBuilt());
    CToolBarSheet& sheet = *rig.bar.Sheet();
    QStringList tabs;
    for (int i = 0; i < sheet.count(); ++i) tabs << sheet.tabText(i);
    EXPECT_EQ(tabs, QStringList({"Edit", "Sub-Draw", "Info", "Text", "Ani", "Gif", "Palette"}));
    EXPECT_EQ(sheet.Page(kSlotInfo), sheet.InfoPage());
    EXPECT_EQ(sheet.Page(kSlotAni), sheet.AniPage());
    EXPECT_EQ(sheet.Page(kSlotGif), sheet.GifPage());
    EXPECT_EQ(sheet.Page(kSlotColourEditor), static_cast<QWidget*>(sheet.ColourPage()));
    EXPECT_EQ(sheet.Page(kSlotLineStyle), static_cast<QWidget*>(sheet.LineStylePage()));
    EXPECT_EQ(sheet.Page(kSlotText), static_cast<QWidget*>(sheet.TextPage()));
    EXPECT_NE(sheet.Page(kSlotPalette), nullptr);
    // The stored page 0 is the colour editor page.
    EXPECT_EQ(sheet.FrontSlot(), kSlotColourEditor);
    EXPECT_TRUE(rig.bar.ShowPalettePage());
    EXPECT_EQ(sheet.FrontSlot(), kSlotPalette);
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
