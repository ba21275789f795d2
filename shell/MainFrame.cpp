/*
 * Builds the main window from the command, menu and toolbar tables. Each command gets one QAction
 * registered with router_, which sends commands to the active child frame or the frame itself and
 * refreshes action states when idle. Activating an MDI window updates lastActive_, calls the
 * child's own activation hook and re-points the status panes, histogram and info sheet at that
 * child's editor. Actions must exist before menus and toolbars, which fetch them from router_. The
 * destructor detaches signals and watchers so nothing calls back into a half-destroyed frame, and
 * closeEvent refuses to close when SaveStateForClose fails.
 */
#include "shell/MainFrame.h"

#include <algorithm>

#include <QAction>
#include <QCloseEvent>
#include <QDockWidget>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QToolBar>
#include <QTimer>
#include <QToolButton>

#include "window/ChildFrame.h"
#include "editor/views/EditorStatus.h"
#include "editor/views/HistogramBar.h"
#include "editor/pages/GeneralInfoBar.h"
#include "resources/Commands.h"
#include "shell/Artwork.h"

namespace vex {
namespace {

// Example: bar id 5 gives the object name "Bar5"; toolbars, the status bar and the docks all use
// this form.
QString BarName(int barId) { return QStringLiteral("Bar%1").arg(barId); }

// Splits "text\taccelerator" and "status\ntool-tip" onto an action.
void Describe(QAction* action, const CommandInfo& info, const char* textOverride)
{
    // Example: "&Open...\tCtrl+O" sets the text "&Open..." and the key Ctrl+O.
    const QString text = QString::fromUtf8(textOverride ? textOverride : info.text);
    const int tab = text.indexOf(QLatin1Char('\t'));
    action->setText(tab < 0 ? text : text.left(tab));
    QList<QKeySequence> keys;
    if (tab >= 0) keys << QKeySequence(text.mid(tab + 1), QKeySequence::PortableText);
    // Further keys are separated by "; ".
    if (*info.extraKeys) keys << QKeySequence::listFromString(QString::fromUtf8(info.extraKeys), QKeySequence::PortableText);
    // An action with overridden text gets no shortcuts, so no key ends up bound to two actions.
    if (!textOverride) action->setShortcuts(keys);
    const QString prompt = QString::fromUtf8(info.prompt);
    const int newline = prompt.indexOf(QLatin1Char('\n'));
    // The status tip is the prompt up to its first newline. With no newline it is the whole
    // prompt, and no tool-tip is set.
    action->setStatusTip(newline < 0 ? prompt : prompt.left(newline));
    // The tool-tip names the first key, so a toolbar teaches its keys.
    if (newline >= 0) {
        QString tip = prompt.mid(newline + 1);
        // Example: the tip "Open a file" with Ctrl+O becomes "Open a file (Ctrl+O)", in the
        // platform's native key text.
        if (!keys.isEmpty()) tip += QStringLiteral(" (%1)").arg(keys.front().toString(QKeySequence::NativeText));
        action->setToolTip(tip);
    }
    action->setCheckable(info.checkable);
}

} // namespace

CMainFrame::CMainFrame(QWidget* parent) : QMainWindow(parent), router_(this)
{
    setWindowTitle(QStringLiteral("Vexmira"));
    setWindowIcon(ProgramIcon());
    setMinimumSize(300, 300);
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowNestedDocks);

    // A single-shot timer with zero interval runs UpdateTitles once, on a later pass of the event
    // loop.
    titleTimer_ = new QTimer(this);
    titleTimer_->setSingleShot(true);
    titleTimer_->setInterval(0);
    connect(titleTimer_, &QTimer::timeout, this, &CMainFrame::UpdateTitles);
    mdi_ = new QMdiArea(this);
    setCentralWidget(mdi_);
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        // Titles are rescheduled even when the area reports no active window; the child hooks run
        // only for a real window.
        ScheduleTitles();
        if (!sub) return;
        // Remembered so that ActiveChild can still find this window when the area has no current
        // window.
        lastActive_ = sub;
        if (auto* child = qobject_cast<CChildFrame*>(sub->widget())) child->OnActivate();
        ChildActivated();
    });

    // By default the save question is put to the child itself.
    askSave_ = [](CChildFrame* child) { return child->ConfirmSaveChanges(); };
    router_.SetMainTarget(this);
    router_.SetActiveChild([this]() -> CommandTarget* { return ActiveChild(); });
    // A toolbar arrow opens the active child window's list (undo and redo
    // history, template choosers).
    connect(this, &CMainFrame::DropDownRequested, this, [this](int id, const QPoint& where) {
        if (CChildFrame* child = ActiveChild()) child->OnDropDown(id, where);
    });

    // Order matters: the menus and toolbars look up the actions that CreateActions registered with
    // router_.
    CreateActions();
    CreateMenus();
    CreateToolBars();
    CreateStatusBar();
    CreateFloatingBars();
    // Sets the initial enabled and checked states before the idle refresh takes over.
    router_.RefreshAll();
    router_.StartIdleRefresh();
}

CMainFrame::~CMainFrame()
{
    // The child windows (closed ones not yet deleted among them) go after
    // this object's members, when it is only a QMainWindow: nothing they
    // signal as they go may call back into the frame.
    for (QObject* o : findChildren<QObject*>()) disconnect(o, nullptr, this, nullptr);
    titleTimer_->stop();
    titleTimer_ = nullptr;
    // Clears the bars' and the router's hooks, so none of them keeps calling into the frame or a
    // child while both are torn down.
    infoSheet_->SetActiveChild(nullptr);
    editorStatus_->Watch(nullptr);
    histogramBar_->Watch(nullptr);
    router_.SetActiveChild(nullptr);
    router_.SetMainTarget(nullptr);
}

void CMainFrame::CreateActions()
{
    for (const CommandInfo& info : CommandTable()) {
        auto* action = new QAction(this);
        Describe(action, info, nullptr);
        action->setIcon(CommandIcon(info.id));
        // Every shortcut works whether or not a menu holds the action.
        addAction(action);
        router_.AddAction(info.id, action);
    }
}

void CMainFrame::CreateMenus()
{
    for (const MenuInfo& menuInfo : MainMenus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(menuInfo.title));
        for (const MenuItem& item : menuInfo.items) {
            // An id of 0 in a menu table marks a separator.
            if (item.id == 0) {
                menu->addSeparator();
                continue;
            }
            if (!item.textOverride) {
                menu->addAction(router_.Action(item.id));
                continue;
            }
            // A menu item with its own text gets a separate action for the same command id;
            // router_ keeps it alongside the main action.
            auto* alias = new QAction(this);
            Describe(alias, *FindCommand(item.id), item.textOverride);
            menu->addAction(alias);
            router_.AddAction(item.id, alias);
        }
        router_.WatchMenu(menu);
        // The Window menu lists the open windows below its commands.
        const auto isWindowNew = [](const MenuItem& item) { return item.id == kCmdWindowNew; };
        // The Window menu is the one that holds kCmdWindowNew; if several menus held it, the last
        // would win.
        if (std::any_of(menuInfo.items.begin(), menuInfo.items.end(), isWindowNew)) {
            windowMenu_ = menu;
            connect(menu, &QMenu::aboutToShow, this, &CMainFrame::FillWindowMenu);
        }
    }
}

void CMainFrame::CreateToolBars()
{
    for (const ToolBarInfo& info : ToolBars()) {
        auto* bar = new QToolBar(QString::fromUtf8(info.title), this);
        bar->setObjectName(BarName(info.barId));
        bar->setIconSize(QSize(16, 16));
        bar->setAllowedAreas(Qt::AllToolBarAreas);
        for (int id : info.buttons) {
            if (id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction* action = router_.Action(id);
            bar->addAction(action);
            // Only the ids listed in dropDowns get an arrow; every other button stays plain.
            if (std::find(info.dropDowns.begin(), info.dropDowns.end(), id) == info.dropDowns.end()) continue;
            // The tool button the toolbar made for this action; without one, no arrow is added.
            auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
            if (!button) continue;
            // The arrow's contents (history lists, template choosers) belong
            // to the child frame; the frame only reports where to open them.
            auto* menu = new QMenu(button);
            connect(menu, &QMenu::aboutToShow, this, [this, id, button, menu] {
                // The position reported is the button's bottom-left corner in screen coordinates.
                emit DropDownRequested(id, button->mapToGlobal(button->rect().bottomLeft()));
                // Nothing to show here: the empty menu closes once it opened.
                QMetaObject::invokeMethod(menu, &QMenu::close, Qt::QueuedConnection);
            });
            button->setMenu(menu);
            // With MenuButtonPopup, clicking the button still runs the command and only the arrow
            // opens the menu.
            button->setPopupMode(QToolButton::MenuButtonPopup);
        }
        // newRow starts a new row of top toolbars before this bar is added.
        if (info.newRow) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        // Kept by bar id for ToolBar().
        toolBars_[info.barId] = bar;
    }
}

void CMainFrame::CreateStatusBar()
{
    QStatusBar* bar = statusBar();
    bar->setObjectName(BarName(kBarStatus));
    // The editor's panes, each wide enough for its longest usual text so
    // the row does not jump while the pointer moves.
    const char* names[] = {"zoom", "position", "colour", "frame"};
    const char* widest[] = {"Zoom 3200%", "00000, 00000", "RGBA(255, 255, 255, 255) index 255", "00000 x 00000, 32 bpp"};
    // statusPanes_ is filled in the order zoom, position, colour, frame, the same order
    // ShowEditorStatus writes its texts in.
    for (size_t i = 0; i < statusPanes_.size(); ++i) {
        auto* pane = new QLabel(bar);
        pane->setObjectName(QLatin1String(names[i]));
        // 8 extra pixels beyond the width of the sample text.
        pane->setMinimumWidth(pane->fontMetrics().horizontalAdvance(QLatin1String(widest[i])) + 8);
        bar->addPermanentWidget(pane);
        statusPanes_[i] = pane;
    }
    editorStatus_ = new CEditorStatus(this);
    connect(editorStatus_, &CEditorStatus::Changed, this, &CMainFrame::ShowEditorStatus);
    // Notes stay in the status bar for 10 seconds.
    connect(editorStatus_, &CEditorStatus::Noted, this, [this](const QString& text) { statusBar()->showMessage(text, 10000); });
    // The keyboard indicators; lock states are not readable portably, so
    // they stay greyed as when the locks are off.
    for (const char* indicator : {"CAP", "NUM", "SCRL"}) {
        auto* label = new QLabel(QString::fromLatin1(indicator), bar);
        label->setEnabled(false);
        bar->addPermanentWidget(label);
    }
}

void CMainFrame::CreateFloatingBars()
{
    auto make = [this](int id, const char* title, QWidget* content) {
        auto* dock = new QDockWidget(QString::fromUtf8(title), this);
        dock->setObjectName(BarName(id));
        // NoDockWidgetArea makes these bars float-only; each starts hidden.
        dock->setAllowedAreas(Qt::NoDockWidgetArea);
        dock->setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                          QDockWidget::DockWidgetFloatable);
        dock->setWidget(content);
        addDockWidget(Qt::RightDockWidgetArea, dock);
        dock->setFloating(true);
        dock->hide();
        return dock;
    };
    histogramBar_ = new CHistogramBar;
    // Commands from the histogram bar go through router_, like menu commands.
    histogramBar_->SetCommandSink([this](int id) { router_.Execute(id); });
    histogram_ = make(kBarHistogram, "Histogram", histogramBar_);
    // The histogram docks beside the canvas, on either side or below it.
    histogram_->setAllowedAreas(Qt::LeftDockWidgetArea | Qt::RightDockWidgetArea | Qt::BottomDockWidgetArea);
    infoSheet_ = new CGeneralInfoBar;
    infoSheet_->setMinimumSize(260, 320);
    infoSheet_->SetIconSource(&CommandIcon);
    infoBar_ = make(kBarInfo, "General Info Bar", infoSheet_);
    infoSheet_->SetBarWindow(infoBar_);
    // The info sheet asks for the active child whenever it needs one and gets an empty pane when
    // none is active.
    infoSheet_->SetActiveChild([this] {
        CChildFrame* child = ActiveChild();
        return child ? CGeneralInfoBar::ActivePane{child, child->GetEditor()} : CGeneralInfoBar::ActivePane{};
    });
    // Docked into the right area, where make() added it.
    histogram_->setFloating(false);
    const QRect frame = frameGeometry();
    // Places the floating info bar near the frame's top right: 150 pixels in from the right edge
    // and 170 below the top.
    infoBar_->move(frame.right() - 150, frame.top() + 170);
}

void CMainFrame::ShowEditorStatus()
{
    // The same order as statusPanes_.
    const QString texts[] = {editorStatus_->ZoomText(), editorStatus_->PositionText(), editorStatus_->ColourText(),
                             editorStatus_->FrameText()};
    for (size_t i = 0; i < statusPanes_.size(); ++i) statusPanes_[i]->setText(texts[i]);
}

void CMainFrame::ChildActivated()
{
    CChildFrame* child = ActiveChild();
    infoSheet_->ActiveChildChanged();
    // Null when no child is active, so the panes stop following any editor.
    editorStatus_->Watch(child ? child->GetEditor() : nullptr);
    histogramBar_->Watch(child ? child->GetEditor() : nullptr);
}

QToolBar* CMainFrame::ToolBar(int barId) const
{
    const auto found = toolBars_.find(barId);
    return found == toolBars_.end() ? nullptr : found->second;
}

QDockWidget* CMainFrame::Dock(int barId) const
{
    // Only the histogram and info bars are docks; any other id gives null.
    if (barId == kBarHistogram) return histogram_;
    if (barId == kBarInfo) return infoBar_;
    return nullptr;
}

CChildFrame* CMainFrame::ActiveChild() const
{
    QMdiSubWindow* sub = mdi_->currentSubWindow();
    // Falls back to lastActive_ only while it is still one of the area's windows.
    if (!sub && lastActive_ && mdi_->subWindowList().contains(lastActive_.data())) sub = lastActive_;
    return sub ? qobject_cast<CChildFrame*>(sub->widget()) : nullptr;
}

QList<CChildFrame*> CMainFrame::Children() const
{
    QList<CChildFrame*> children;
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        // A subwindow whose widget is not a CChildFrame is skipped.
        if (auto* child = qobject_cast<CChildFrame*>(sub->widget())) children << child;
    }
    return children;
}

void CMainFrame::closeEvent(QCloseEvent* event)
{
    if (!SaveStateForClose()) {
        // Ignoring the event keeps the window open.
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

} // namespace vex
