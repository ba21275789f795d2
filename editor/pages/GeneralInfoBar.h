#pragma once
// The General Info Bar: it holds the tool sheet, keeps what the sheet was
// last built for (path, frame, page in front) and the settings that outlive a
// rebuild, and follows the editor of the active child window.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

#include <QIcon>
#include <QMetaObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "editor/pages/SheetHost.h"
#include "editor/ToolSettings.h"
#include "platform/CommandTarget.h"

namespace vex {

class CIconView;
class CToolBarSheet;

class CGeneralInfoBar : public QWidget, public CSheetHost {
    Q_OBJECT
public:
    // The active child window: its commands and its editor.
    struct ActivePane {
        CommandTarget* commands = nullptr;
        CIconView* editor = nullptr;
    };
    using PaneSource = std::function<ActivePane()>;
    using IconSource = std::function<QIcon(int id)>;

    explicit CGeneralInfoBar(QWidget* parent = nullptr);
    ~CGeneralInfoBar() override;

    // Where the active child window comes from (the main frame's MDI area).
    void SetActiveChild(PaneSource source);
    // Button pictures by command id; without one the buttons show text.
    void SetIconSource(IconSource source) { icons_ = std::move(source); }
    QIcon CommandIcon(int id) const override;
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
    // Writes the bar's position, the page in front, the two colours and the
    // text page's options.
    void SaveState();
    // The stored page in front ("toolbar.p"), 0 by default.
    static int StoredPageIndex();

    const std::optional<QString>& Path() const { return path_; }
    int FrameIndex() const { return frameIndex_; }
    uint32_t ForegroundColour() const { return settings_->Foreground(); }
    uint32_t BackgroundColour() const { return settings_->Background(); }
    // The drawing tools' settings the colour, line style and text pages edit.
    CToolSettings& Settings() const { return *settings_; }

    // The active child window's editor, or null.
    CIconView* ActiveEditor() const override;
    // The pages follow the editor of the child window that is active now.
    void ActiveChildChanged();
    // A command of the active child window, and its enable state.
    void RunChildCommand(int id) override;
    bool ChildCommandEnabled(int id) const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Build();
    void WatchEditor(CIconView* editor);

    PaneSource activeChild_;
    IconSource icons_;
    QWidget* barWindow_ = this;
    CToolBarSheet* sheet_ = nullptr;
    std::optional<QString> path_;
    int frameIndex_ = 0;
    int pageIndex_ = 0;
    CToolSettings* settings_ = nullptr;
    QPointer<CIconView> watched_;
    std::array<QMetaObject::Connection, 2> watch_;
};

} // namespace vex
