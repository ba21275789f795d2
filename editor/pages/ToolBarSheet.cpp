/*
 * Builds the tool sheet's tabs and maps slots to them. The constructor makes every page, keeps
 * typed pointers to six of them, and places each through SetPage, which keeps the tabs in slot
 * order whatever order the pages arrive in. Page, FrontSlot and ShowSlot translate between slots
 * and the front tab, and RefreshAll refreshes the Ani, Info, Gif and Palette pages.
 */
#include "editor/pages/ToolBarSheet.h"

#include "editor/pages/AniPage.h"
#include "editor/pages/ColourPage.h"
#include "editor/pages/GifPage.h"
#include "editor/pages/InfoPage.h"
#include "editor/pages/ToolBarSubDraw.h"
#include "editor/pages/PalettePage.h"
#include "editor/pages/ToolBarText.h"

namespace vex {

CToolBarSheet::CToolBarSheet(CSheetHost& host, CToolSettings& settings, QWidget* parent) : QTabWidget(parent)
{
    setObjectName(QStringLiteral("ToolBarSheet"));
    setDocumentMode(true);
    info_ = new CToolBarInfoPage(host, this);
    ani_ = new CToolBarAniPage(host, this);
    gif_ = new CToolBarGifPage(host, this);
    colour_ = new CToolBarEdit(settings, this);
    lineStyle_ = new CToolBarSubDraw(settings, this);
    text_ = new CToolBarText(settings, this);
    SetPage(kSlotColourEditor, colour_, QStringLiteral("Edit"));
    SetPage(kSlotLineStyle, lineStyle_, QStringLiteral("Sub-Draw"));
    SetPage(kSlotText, text_, QStringLiteral("Text"));
    SetPage(kSlotInfo, info_, QStringLiteral("Info"));
    SetPage(kSlotAni, ani_, QStringLiteral("Ani"));
    SetPage(kSlotGif, gif_, QStringLiteral("Gif"));
    SetPage(kSlotPalette, new CToolBarPalette(host, this), QStringLiteral("Palette"));
}

QWidget* CToolBarSheet::Page(int slot) const
{
    return slot >= 0 && slot < kSlotCount ? pages_[size_t(slot)] : nullptr;
}

void CToolBarSheet::SetPage(int slot, QWidget* page, const QString& title)
{
    // A null page, an out-of-range slot or a slot already filled is ignored, so the first page
    // given to a slot stays.
    if (slot < 0 || slot >= kSlotCount || !page || pages_[size_t(slot)]) return;
    int tab = 0;
    // The tab index is the count of filled earlier slots: Text (slot 3), placed after slots 0 and
    // 1, goes to tab 2, and Info (slot 2), placed next, also lands at tab 2 and pushes Text to tab
    // 3.
    for (int s = 0; s < slot; ++s) tab += pages_[size_t(s)] != nullptr;
    pages_[size_t(slot)] = page;
    insertTab(tab, page, title);
}

int CToolBarSheet::FrontSlot() const
{
    for (int s = 0; s < kSlotCount; ++s)
        if (pages_[size_t(s)] && pages_[size_t(s)] == currentWidget()) return s;
    // With no page in front, as on an empty sheet, slot 0 is reported.
    return 0;
}

bool CToolBarSheet::ShowSlot(int slot)
{
    QWidget* page = Page(slot);
    if (!page) return false;
    setCurrentWidget(page);
    return true;
}

void CToolBarSheet::RefreshAll()
{
    ani_->Refresh();
    info_->Refresh();
    gif_->Refresh();
    // The palette page has no typed member, so it is found through its slot.
    if (auto* palette = qobject_cast<CToolBarPalette*>(Page(kSlotPalette))) palette->Refresh();
}

} // namespace vex
