/*
 * Hosts the tree control in a zero-margin layout, fills it from given roots or this machine's, and
 * relays showFolder as folderChanged. The saved settings choose the first folder. A drop is
 * reduced to the first existing local path.
 */
#include "browser/ShellTreeView.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "browser/FileFinder.h"
#include "platform/Settings.h"

namespace vex {

CMyShellTreeView::CMyShellTreeView(QWidget* parent, const TreeRoots* roots) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    tree_ = new CShellTreeCtrl(this);
    layout->addWidget(tree_);
    // Roots passed in are used instead of scanning the machine's volumes, and are read only here.
    tree_->AddRoots(roots ? *roots : SystemTreeRoots());
    setAcceptDrops(true);
    connect(tree_, &CShellTreeCtrl::showFolder, this, &CMyShellTreeView::folderChanged);
}

CMyShellTreeView::~CMyShellTreeView() = default;

void CMyShellTreeView::NavigateTo(const QString& folder, const QString& fileName)
{
    tree_->NavigateTo(folder, fileName);
}

void CMyShellTreeView::NavigateToSaved()
{
    std::string path, file;
    GetSettingString(kSectionDisplay, "Path", path);
    GetSettingString(kSectionDisplay, "PathFile", file);
    QString folder = QString::fromStdString(path);
    if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Checked after either source, so a saved path that is no longer a directory also falls back
    // to home.
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
    NavigateTo(folder, QString::fromStdString(file));
}

void CMyShellTreeView::RefreshChildren()
{
    // Walks from the current item up to its top-level ancestor, refreshing every level.
    for (QTreeWidgetItem* item = tree_->CurrentItem(); item; item = item->parent()) tree_->RefreshChildren(item);
}

void CMyShellTreeView::dragEnterEvent(QDragEnterEvent* e)
{
    // Any URL list is accepted while dragging; filtering happens at the drop.
    if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void CMyShellTreeView::dropEvent(QDropEvent* e)
{
    // The drop is accepted only when a path was actually emitted.
    if (DropUrls(e->mimeData()->urls())) e->acceptProposedAction();
}

bool CMyShellTreeView::DropUrls(const QList<QUrl>& urls)
{
    // Local paths from file URLs only; the first one is opened.
    for (const QUrl& url : urls) {
        // Non-file URLs and paths that no longer exist are passed over; only the first path that
        // qualifies is emitted.
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (!CFileFinder::Exists(path.toStdString())) continue;
        emit pathDropped(path);
        return true;
    }
    return false;
}

} // namespace vex
