#pragma once
// The General Info Bar's contents: the tool sheet, a tab widget whose pages
// show facts about the image in the active editor and hold the drawing
// tools' settings.

#include <array>

#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace vex {

class CSheetHost;
class CToolSettings;
class CToolBarInfoPage;
class CToolBarAniPage;
class CToolBarGifPage;
class CToolBarEdit;
class CToolBarSubDraw;
class CToolBarText;

// The sheet's pages in their tab order. The persisted page index counts in
// these slots, so it keeps its meaning while some pages are still missing.
enum SheetSlot : int {
    kSlotColourEditor = 0,
    kSlotLineStyle = 1,
    kSlotInfo = 2,
    kSlotText = 3,
    kSlotAni = 4,
    kSlotGif = 5,
    kSlotPalette = 6,
    kSlotCount = 7,
};

class CToolBarSheet : public QTabWidget {
    Q_OBJECT
public:
    CToolBarSheet(CSheetHost& host, CToolSettings& settings, QWidget* parent);

    CToolBarInfoPage* InfoPage() const { return info_; }
    CToolBarAniPage* AniPage() const { return ani_; }
    CToolBarGifPage* GifPage() const { return gif_; }
    CToolBarEdit* ColourPage() const { return colour_; }
    CToolBarSubDraw* LineStylePage() const { return lineStyle_; }
    CToolBarText* TextPage() const { return text_; }
    // The page in `slot`, or null while that page does not exist.
    QWidget* Page(int slot) const;
    // Puts a page into its slot; the tabs keep the slot order.
    void SetPage(int slot, QWidget* page, const QString& title);
    // The slot of the page in front.
    int FrontSlot() const;
    // Brings the page of `slot` to the front; false when the slot is empty.
    bool ShowSlot(int slot);
    void RefreshAll();

private:
    std::array<QWidget*, kSlotCount> pages_{};
    CToolBarInfoPage* info_ = nullptr;
    CToolBarAniPage* ani_ = nullptr;
    CToolBarGifPage* gif_ = nullptr;
    CToolBarEdit* colour_ = nullptr;
    CToolBarSubDraw* lineStyle_ = nullptr;
    CToolBarText* text_ = nullptr;
};

} // namespace vex
