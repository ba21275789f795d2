#pragma once
// The General Info Bar's contents: the tool sheet, a tab widget whose pages
// show facts about the image in the active editor and hold the drawing
// tools' settings. The bar keeps what the sheet was last built for (path,
// frame, page in front) and the settings that outlive a rebuild.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace vex {

class CChildFrame;
class CIconView;
class CToolBarInfoPage;
class CToolBarAniPage;
class CToolBarGifPage;
class CGeneralInfoBar;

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

// Colours as 0x00BBGGRR.
inline constexpr uint32_t kDefaultForeground = 0x00C88032; // RGB(50, 128, 200)
inline constexpr uint32_t kDefaultBackground = 0x00FFFFFF;

class CToolBarSheet : public QTabWidget {
    Q_OBJECT
public:
    CToolBarSheet(CGeneralInfoBar& bar, QWidget* parent);

    CToolBarInfoPage* InfoPage() const { return info_; }
    CToolBarAniPage* AniPage() const { return ani_; }
    CToolBarGifPage* GifPage() const { return gif_; }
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
};

class CGeneralInfoBar : public QWidget {
    Q_OBJECT
public:
    using ChildSource = std::function<CChildFrame*()>;
    using IconSource = std::function<QIcon(int id)>;

    explicit CGeneralInfoBar(QWidget* parent = nullptr);
    ~CGeneralInfoBar() override;

    // Where the active child window comes from (the main frame's MDI area).
    void SetActiveChild(ChildSource source);
    // Button pictures by command id; without one the buttons show text.
    void SetIconSource(IconSource source) { icons_ = std::move(source); }
    QIcon CommandIcon(int id) const;
    // The window shown and hidden as the bar (its dock); by default the bar
    // itself. Closing it with its close box clears the show-by-default bit.
    void SetBarWindow(QWidget* window);
    QWidget* BarWindow() const { return barWindow_; }

    bool IsBuilt() const { return sheet_ != nullptr; }
    bool IsSheetVisible() const;
    // Shows or hides the bar and records the choice in the display style.
    void ShowBar(bool show);
    CToolBarSheet* Sheet() const { return sheet_; }

    // Remembers the path (none when empty), frame and page; builds the sheet
    // when it does not exist, else hands the Info page the path and frame
    // and refreshes every page; then brings the page to the front.
    void Update(const std::optional<QString>& path, int frameIndex, int pageIndex);
    // Saves the state, throws the sheet away and builds it again for the
    // path and frame with the stored page in front.
    void Rebuild(const std::optional<QString>& path, int frameIndex);
    void RefreshAllPages();
    // Brings the palette page to the front; false while it does not exist.
    bool ShowPalettePage();
    // Writes the bar's position, the page in front and the two colours.
    void SaveState();
    // The stored page in front ("toolbar.p"), 0 by default.
    static int StoredPageIndex();

    const std::optional<QString>& Path() const { return path_; }
    int FrameIndex() const { return frameIndex_; }
    uint32_t ForegroundColour() const { return foreground_; }
    uint32_t BackgroundColour() const { return background_; }

    // The active child window and its editor, or null.
    CChildFrame* ActiveChild() const;
    CIconView* ActiveEditor() const;
    // The pages follow the editor of the child window that is active now.
    void ActiveChildChanged();
    // A command of the active child window, and its enable state.
    void RunChildCommand(int id);
    bool ChildCommandEnabled(int id) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void WatchEditor(CIconView* editor);

    ChildSource activeChild_;
    IconSource icons_;
    QWidget* barWindow_ = this;
    CToolBarSheet* sheet_ = nullptr;
    std::optional<QString> path_;
    int frameIndex_ = 0;
    int pageIndex_ = 0;
    uint32_t foreground_ = kDefaultForeground;
    uint32_t background_ = kDefaultBackground;
    QPointer<CIconView> watched_;
    std::array<QMetaObject::Connection, 3> watch_;
};

} // namespace vex
