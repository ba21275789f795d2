#pragma once
// The main frame: menus, the five toolbars, the status bar, the histogram bar
// and the General Info Bar, the child windows in an MDI area, the frame-level
// commands, the bar layout and the close sequence.

#include <array>
#include <functional>
#include <map>

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "platform/CommandRouter.h"
#include "platform/CommandTable.h"
#include "platform/CommandTarget.h"

class QDockWidget;
class QLabel;
class QMenu;
class QTimer;
class QMdiArea;
class QMdiSubWindow;
class QToolBar;

namespace vex {

class CChildFrame;
class CEditorStatus;
class CGeneralInfoBar;
class CHistogramBar;

class CMainFrame : public QMainWindow, public CommandTarget {
    Q_OBJECT
public:
    explicit CMainFrame(QWidget* parent = nullptr);
    ~CMainFrame() override;

    // Bar layout under "Bars": the saved one when every bar it names exists
    // here, otherwise the default layout.
    void RestoreBarLayout();
    void SaveBarLayout();
    // The window's size, position and maximised state, stored at close and
    // restored at start while "Save position" is ticked. Restoring answers
    // false when nothing usable is stored or the option is off.
    void SavePlacement();
    bool RestorePlacement();
    void ApplyDefaultBarLayout();

    // 1 when `path` exists and is shown (a folder, or a file's folder with
    // the file selected), 2 when it does not exist. It is shown in the active
    // child window, or in `in`, whose editor then keeps a file it already
    // holds (a file it has just saved) instead of loading it again.
    int OpenPath(const QString& path, CChildFrame* in = nullptr);
    // A new browser window on the saved folder and file; returns it.
    CChildFrame* NewWindow(bool toSavedPlace = true);

    CChildFrame* ActiveChild() const;
    QList<CChildFrame*> Children() const;

    // The close sequence without closing the window; false when a save
    // question was cancelled.
    bool SaveStateForClose();

    // Tests replace the save question; by default each child frame asks.
    void SetSaveQuestion(std::function<bool(CChildFrame*)> ask) { askSave_ = std::move(ask); }

    CommandRouter& Router() { return router_; }
    QToolBar* ToolBar(int barId) const;
    QDockWidget* Dock(int barId) const;
    // The General Info Bar's contents (the tool sheet and its state).
    CGeneralInfoBar* InfoBar() const { return infoSheet_; }
    // The histogram bar's contents (curves, check boxes, buttons).
    CHistogramBar* HistogramBar() const { return histogramBar_; }
    // What the status bar says about the active editor.
    CEditorStatus* EditorStatus() const { return editorStatus_; }
    QMdiArea* MdiArea() const { return mdi_; }

    // The frame's title: "Vexmira - [caption]" over a maximised child
    // window, "Vexmira - caption" over another, "Vexmira" without one.
    QString FrameTitle() const;
    // Brings the title, the child windows' titles and their list up to date
    // at once (they follow by themselves a moment after every change).
    void UpdateTitles();
    // Lays the child windows over each other, each a step lower and
    // further right and as large as the steps allow.
    void Cascade();
    // Lines up the minimised child windows along the bottom of the area.
    void ArrangeIcons();
    // The Window menu's entries for the open windows, in their order.
    QList<QAction*> WindowListActions() const { return windowItems_; }

    // Every command the main frame handles, one row each.
    static const CommandRows<CMainFrame>& Commands();
    bool OnCommand(int id) override;
    bool OnUpdateCommand(int id, CommandState& state) override;

signals:
    // A toolbar button's drop-down arrow was pressed; `where` is the button's
    // bottom-left corner in global coordinates.
    void DropDownRequested(int id, const QPoint& where);

protected:
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreateStatusBar();
    void CreateFloatingBars();
    void ShowEditorStatus();
    void ChildActivated();
    void FloatDock(QDockWidget* dock, int right, int top);
    void WatchChild(QMdiSubWindow* sub, CChildFrame* child);
    void ScheduleTitles();
    void ChildStateChanged(QMdiSubWindow* sub, Qt::WindowStates before, Qt::WindowStates now);
    void FillWindowMenu();
    QMdiSubWindow* ActiveSubWindow() const;

    CommandRouter router_;
    QMdiArea* mdi_ = nullptr;
    std::map<int, QToolBar*> toolBars_;
    QDockWidget* histogram_ = nullptr;
    CHistogramBar* histogramBar_ = nullptr;
    QDockWidget* infoBar_ = nullptr;
    CGeneralInfoBar* infoSheet_ = nullptr;
    CEditorStatus* editorStatus_ = nullptr;
    // Zoom, pointer position, colour under the pointer, frame size and depth.
    std::array<QLabel*, 4> statusPanes_{};
    std::function<bool(CChildFrame*)> askSave_;
    QPointer<QMdiSubWindow> lastActive_;
    QTimer* titleTimer_ = nullptr;
    QMenu* windowMenu_ = nullptr;
    QList<QAction*> windowItems_;
    QPointer<QAction> windowSeparator_;
};

// What a child window is called in titles and in the Window menu: its
// image's title, or its folder while it holds no image.
QString ChildCaption(CChildFrame* child);

// The folder to show and the file to select for an existing `path`.
void SplitOpenPath(const QString& path, bool isFolder, QString& folder, QString& fileName);

// Where the default "Path" points: the documents folder, else the home folder.
QString DefaultBrowsePath();

} // namespace vex
