// Child windows, opening paths, the bar layout and the close sequence.

#include <algorithm>

#include <QDataStream>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QGuiApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStandardPaths>
#include <QStatusBar>
#include <QToolBar>

#include "window/ChildFrame.h"
#include "editor/pages/GeneralInfoBar.h"
#include "platform/Settings.h"
#include "resources/Commands.h"
#include "shell/MainFrame.h"

namespace vex {
namespace {

// "Bars" holds the ids of the bars it describes ahead of Qt's own state, so a
// layout naming a bar this version lacks can be refused as a whole.
constexpr quint32 kBarsMagic = 0x56584252; // "VXBR"
constexpr qint32 kBarsVersion = 1;
constexpr int kQtStateVersion = 1;
// "Placement": the normal rectangle and the maximised state.
constexpr quint32 kPlacementMagic = 0x56585750; // "VXWP"
constexpr qint32 kPlacementVersion = 1;

} // namespace

QString DefaultBrowsePath()
{
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (!documents.isEmpty() && QFileInfo(documents).isDir()) return documents;
    return QDir::homePath();
}

CChildFrame* CMainFrame::NewWindow(bool toSavedPlace)
{
    auto* child = new CChildFrame;
    child->SetInfoBar(infoSheet_);
    connect(child, &CChildFrame::pathDropped, this, [this](const QString& path) { OpenPath(path); });
    connect(child, &CChildFrame::showSavedFileRequested, this, [this, child](const QString& path) { OpenPath(path, child); });
    QMdiSubWindow* sub = mdi_->addSubWindow(child);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    WatchChild(sub, child);
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    lastActive_ = sub;
    child->RestoreSplitterSizes();
    if (toSavedPlace) {
        std::string folder;
        if (!GetSettingString(kSectionDisplay, "Path", folder) || folder.empty())
            folder = DefaultBrowsePath().toStdString();
        std::string file;
        GetSettingString(kSectionDisplay, "PathFile", file);
        child->NavigateTo(QString::fromStdString(folder), QString::fromStdString(file));
    }
    UpdateTitles();
    return child;
}

void SplitOpenPath(const QString& path, bool isFolder, QString& folder, QString& fileName)
{
    fileName.clear();
    if (isFolder) {
        folder = path;
        return;
    }
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    folder = slash < 0 ? QDir::currentPath() : path.left(slash);
    // A file in the root folder keeps the root as its folder.
    if (folder.isEmpty()) folder = QStringLiteral("/");
    fileName = path.mid(slash + 1);
}

int CMainFrame::OpenPath(const QString& path, CChildFrame* in)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) return 2;
    QString folder;
    QString fileName;
    SplitOpenPath(path, info.isDir(), folder, fileName);
    CChildFrame* child = in ? in : ActiveChild();
    // The requested place replaces the saved one at once, so the new
    // window does not load the saved file first.
    if (!child) child = NewWindow(false);
    child->NavigateTo(folder, fileName, in == nullptr);
    UpdateTitles();
    return 1;
}

bool CMainFrame::SaveStateForClose()
{
    // Each child window asks about its own modified image, once.
    for (CChildFrame* child : Children()) {
        if (!askSave_(child)) return false;
    }
    infoSheet_->SaveState();
    CChildFrame* active = ActiveChild();
    if (active) active->SaveSplitterSizes();
    SaveBarLayout();
    SavePlacement();
    if (active && !active->CurrentFolder().isEmpty())
        SetSettingString(kSectionDisplay, "Path", active->CurrentFolder().toStdString());
    SetSettingString(kSectionDisplay, "PathFile", active ? active->CurrentFileName().toStdString() : std::string());
    return true;
}

void CMainFrame::SaveBarLayout()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    QList<qint32> ids;
    for (const auto& [id, bar] : toolBars_) ids << id;
    ids << kBarHistogram << kBarInfo;
    out << kBarsMagic << kBarsVersion << ids << !statusBar()->isHidden() << saveState(kQtStateVersion);
    SetProfileBytes("Bars", bytes);
}

void CMainFrame::SavePlacement()
{
    if ((GetDisplayStyle() & kStyleSavePosition) == 0) return;
    // The size the window goes back to when not maximised, and whether it is.
    const bool maximised = isMaximized();
    const QRect normal = maximised || isMinimized() ? normalGeometry() : geometry();
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << kPlacementMagic << kPlacementVersion << normal << maximised;
    SetProfileBytes("Placement", bytes);
}

bool CMainFrame::RestorePlacement()
{
    if ((GetDisplayStyle() & kStyleSavePosition) == 0) return false;
    QByteArray bytes;
    if (!GetProfileBytes("Placement", bytes) || bytes.isEmpty()) return false;
    QDataStream in(bytes);
    quint32 magic = 0;
    qint32 version = 0;
    QRect normal;
    bool maximised = false;
    in >> magic >> version >> normal >> maximised;
    if (in.status() != QDataStream::Ok || magic != kPlacementMagic || version != kPlacementVersion ||
        normal.width() < 100 || normal.height() < 100)
        return false;
    // A place on a screen that has gone is not used: the window would be
    // out of sight.
    const QList<QScreen*> screens = QGuiApplication::screens();
    const bool seen = std::any_of(screens.begin(), screens.end(), [&normal](QScreen* screen) {
        return screen->availableGeometry().intersects(normal);
    });
    if (!seen) return false;
    setGeometry(normal);
    if (maximised) setWindowState(windowState() | Qt::WindowMaximized);
    return true;
}

void CMainFrame::RestoreBarLayout()
{
    QByteArray bytes;
    if (GetProfileBytes("Bars", bytes)) {
        QDataStream in(bytes);
        quint32 magic = 0;
        qint32 version = 0;
        QList<qint32> ids;
        bool statusVisible = true;
        QByteArray state;
        in >> magic >> version >> ids >> statusVisible >> state;
        const bool known = std::all_of(ids.begin(), ids.end(), [this](qint32 id) { return ToolBar(id) || Dock(id); });
        if (in.status() == QDataStream::Ok && magic == kBarsMagic && version == kBarsVersion && !ids.isEmpty() &&
            known && restoreState(state, kQtStateVersion)) {
            statusBar()->setVisible(statusVisible);
            return;
        }
    }
    ApplyDefaultBarLayout();
}

void CMainFrame::FloatDock(QDockWidget* dock, int right, int top)
{
    dock->setFloating(true);
    const QSize size = dock->frameGeometry().size().isValid() ? dock->frameGeometry().size() : dock->sizeHint();
    dock->move(right - size.width() + 1, top);
}

void CMainFrame::ApplyDefaultBarLayout()
{
    // Basic, rotate and transformation side by side, the drawing tools and
    // templates in a second row.
    for (const ToolBarInfo& info : ToolBars()) removeToolBar(ToolBar(info.barId));
    for (const ToolBarInfo& info : ToolBars()) {
        QToolBar* bar = ToolBar(info.barId);
        if (info.newRow) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->show();
    }
    // The histogram docks to the right of the canvas rather than floating
    // over the menus; the info bar keeps its place, a histogram's height down.
    histogram_->setFloating(false);
    addDockWidget(Qt::RightDockWidgetArea, histogram_);
    const QRect frame = frameGeometry();
    FloatDock(infoBar_, frame.right() - 40, frame.top() + histogram_->sizeHint().height() + 40);
}

} // namespace vex
