/*
 * Builds and keeps the folder tree. Top-level items store their path in kPathRole, while deeper
 * items keep only their caption, so ItemPath rebuilds a full path by climbing to the nearest item
 * that holds one. Children are filled lazily by Populate on expansion, and RefreshChildren
 * re-syncs them when an item becomes current. The busy_ flag makes OnCurrentChanged only record
 * the item while NavigateTo walks the tree or RefreshChildren deletes items. As a result
 * showFolder is emitted once per navigation rather than once per step.
 */
#include "browser/ShellTreeCtrl.h"

#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QStyle>

#include "browser/DriveType.h"
#include "browser/FileFinder.h"

namespace vex {

namespace {

const char* const kNetworkCaption = "Network Neighborhood";

QString WithSlash(const QString& path)
{
    // At most one '/' is appended, so "/" stays "/", and callers can concatenate or prefix-test
    // assuming a trailing separator.
    return path.endsWith('/') ? path : path + '/';
}

// Whether path lies in (or is) folder, compared by whole components.
bool PathIsIn(const QString& path, const QString& folder)
{
    // Both sides get a trailing slash, so "/data/photos" is not inside "/data/photo", while
    // "/data/photo" is inside itself.
    const QString f = WithSlash(folder);
    return WithSlash(path).startsWith(f);
}

QIcon IconFor(int image)
{
    // Any picture number without a case falls back to the network drive icon.
    QStyle* style = QApplication::style();
    switch (image) {
    case kImageOpenFolder: return style->standardIcon(QStyle::SP_DirOpenIcon);
    case kImageClosedFolder: return style->standardIcon(QStyle::SP_DirClosedIcon);
    case kDriveRemovable: return style->standardIcon(QStyle::SP_DriveFDIcon);
    case kDriveFixed: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case kDriveRemote: return style->standardIcon(QStyle::SP_DriveNetIcon);
    case kDriveCdRom: return style->standardIcon(QStyle::SP_DriveCDIcon);
    case kDriveRamDisk: return style->standardIcon(QStyle::SP_DriveHDIcon);
    case kImageDocuments: return style->standardIcon(QStyle::SP_DirHomeIcon);
    case kImageInaccessible: return style->standardIcon(QStyle::SP_MessageBoxCritical);
    default: return style->standardIcon(QStyle::SP_DriveNetIcon);
    }
}

} // namespace

TreeRoots SystemTreeRoots()
{
    TreeRoots out;
    // The tree starts where the first start shows: the documents folder, or
    // the home folder when there is none.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when there is no documents location or it is not a directory.
    if (documents.isEmpty() || !QFileInfo(documents).isDir()) documents = QDir::homePath();
    // A home of "/" is left out, so the root is not listed twice beside the volume loop's own
    // entry.
    if (!documents.isEmpty() && QFileInfo(documents).isDir() && documents != QLatin1String("/"))
        out.roots.push_back({QDir(documents).dirName(), documents, kImageDocuments});
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        if (!v.isValid() || !v.isReady()) continue;
        const std::string fs = v.fileSystemType().toStdString();
        const std::string device = v.device().toStdString();
        // Network file systems go below the network node, captioned with their mount point, and
        // skip the device filters below.
        if (IsNetworkFileSystem(fs)) {
            out.network.push_back({v.rootPath(), v.rootPath(), kImageClosedFolder});
            continue;
        }
        // Volumes a person stores files on: the root and real devices.
        if (v.rootPath() != "/" && device.rfind("/dev/", 0) != 0) continue;
        if (fs == "squashfs") continue;
        out.roots.push_back({v.rootPath(), v.rootPath(), DriveTypeOfVolume(device, fs)});
    }
    return out;
}

CShellTreeCtrl::CShellTreeCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QTreeWidget::itemExpanded, this, &CShellTreeCtrl::OnExpanded);
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) { OnCurrentChanged(item); });
}

void CShellTreeCtrl::SetImage(QTreeWidgetItem* item, int image, int selectedImage)
{
    item->setData(0, kImageRole, image);
    // A negative selected image means the same picture in both states.
    item->setData(0, kSelectedImageRole, selectedImage < 0 ? image : selectedImage);
    item->setIcon(0, IconFor(image));
}

void CShellTreeCtrl::AddRoots(const TreeRoots& roots)
{
    for (const TreeRoot& r : roots.roots) {
        auto* item = new QTreeWidgetItem(this, QStringList(r.caption));
        SetImage(item, r.image, r.image);
        item->setData(0, kPathRole, r.path);
        item->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    }
    // The network node is added after every root and has no kPathRole. ItemPath therefore returns
    // empty for it, and RootFor skips it. Its children come from network_ only when Populate is
    // called on it.
    networkRoot_ = new QTreeWidgetItem(this, QStringList(kNetworkCaption));
    SetImage(networkRoot_, kImageNetwork, kImageNetwork);
    networkRoot_->setData(0, kNetworkRootRole, true);
    networkRoot_->setChildIndicatorPolicy(QTreeWidgetItem::ShowIndicator);
    network_ = roots.network;
}

QString CShellTreeCtrl::ItemPath(const QTreeWidgetItem* item) const
{
    // Captions are collected upward until an item with a path, then appended from root to leaf.
    // For example, root "/mnt/data" with child "a" and grandchild "b" gives "/mnt/data/a/b/".
    QStringList parts;
    for (; item; item = item->parent()) {
        if (item == networkRoot_) return {};
        const QVariant path = item->data(0, kPathRole);
        if (path.isValid()) {
            QString out = WithSlash(path.toString());
            for (auto it = parts.rbegin(); it != parts.rend(); ++it) out += *it + '/';
            return out;
        }
        parts.push_back(item->text(0));
    }
    return {};
}

QTreeWidgetItem* CShellTreeCtrl::FindChild(QTreeWidgetItem* parent, const QString& caption)
{
    // Exact: two folders whose names differ only in case are two folders.
    for (int i = 0; i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption) return parent->child(i);
    return nullptr;
}

QTreeWidgetItem* CShellTreeCtrl::InsertChild(QTreeWidgetItem* parent, const QString& caption, int image,
                                             bool hasChildren, int selectedImage)
{
    const auto policy =
        hasChildren ? QTreeWidgetItem::ShowIndicator : QTreeWidgetItem::DontShowIndicatorWhenChildless;
    // An existing caption keeps its item and subtree; only the expand indicator is updated, not
    // the pictures.
    if (QTreeWidgetItem* existing = FindChild(parent, caption)) {
        existing->setChildIndicatorPolicy(policy);
        return existing;
    }
    // Sorted insertion: case-insensitive order, with ties broken by plain comparison. Inserting
    // "apple" among "Apple", "banana": "Apple" ties but is not greater, so the scan moves on.
    // "banana" compares greater, so "apple" lands at index 1.
    int at = 0;
    while (at < parent->childCount()) {
        const int c = QString::compare(parent->child(at)->text(0), caption, Qt::CaseInsensitive);
        if (c > 0 || (c == 0 && parent->child(at)->text(0) > caption)) break;
        ++at;
    }
    auto* item = new QTreeWidgetItem(QStringList(caption));
    SetImage(item, image, selectedImage);
    item->setChildIndicatorPolicy(policy);
    parent->insertChild(at, item);
    return item;
}

bool CShellTreeCtrl::Populate(const QString& path, QTreeWidgetItem* item)
{
    bool added = false;
    if (item == networkRoot_) {
        // Network mounts keep their own path on the child, so ItemPath stops at them instead of at
        // the network node.
        for (const TreeRoot& r : network_) {
            QTreeWidgetItem* child = InsertChild(item, r.caption, kImageClosedFolder, true, kImageOpenFolder);
            child->setData(0, kPathRole, r.path);
            added = true;
        }
    } else {
        CFileFinder finder;
        finder.SetBase(path.toStdString());
        finder.Find("*", CFileFinder::kAttrDirectory);
        finder.Sort(1);
        for (const auto& e : finder.Entries()) {
            // Only real subdirectories are listed; "." and ".." are dropped.
            if (e.name == "." || e.name == ".." || (e.attributes & CFileFinder::kAttrDirectory) == 0) continue;
            // A folder the process cannot both read and enter gets the inaccessible picture in
            // both states and no expand indicator. FolderHasSubfolders is probed only for
            // accessible folders.
            const bool closed = ::access(e.path.c_str(), R_OK | X_OK) != 0;
            const int image = closed ? kImageInaccessible : kImageClosedFolder;
            // Populate only adds; re-running it reuses existing items through InsertChild, and
            // RefreshChildren removes vanished ones first.
            InsertChild(item, QString::fromStdString(e.name), image, !closed && CFileFinder::FolderHasSubfolders(e.path),
                        closed ? kImageInaccessible : kImageOpenFolder);
            added = true;
        }
    }
    // No child: the expand button goes.
    if (!added)
        item->setChildIndicatorPolicy(QTreeWidgetItem::DontShowIndicatorWhenChildless);
    return added;
}

void CShellTreeCtrl::RefreshChildren(QTreeWidgetItem* item)
{
    if (!item || item == networkRoot_) return;
    const QString path = ItemPath(item);
    // Runs backwards so deleting a child does not shift the indices still to visit.
    for (int i = item->childCount() - 1; i >= 0; --i) {
        QTreeWidgetItem* child = item->child(i);
        // Children holding their own path, such as network mounts, are never removed here.
        if (child->data(0, kPathRole).isValid()) continue;
        if (CFileFinder::IsFolderPath((path + child->text(0)).toStdString())) continue;
        // Deleting the current item makes the tree pick another. busy_ keeps OnCurrentChanged from
        // refreshing and emitting during that.
        busy_ = true;
        // Cleared so currentItem_ does not keep pointing at the deleted item.
        if (child == currentItem_ || child->isSelected()) currentItem_ = nullptr;
        delete child;
        busy_ = false;
    }
    Populate(path, item);
}

void CShellTreeCtrl::OnExpanded(QTreeWidgetItem* item)
{
    // The directory scan can be slow, so a wait cursor shows during it.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Populate(ItemPath(item), item);
    QApplication::restoreOverrideCursor();
    // Expanding also makes the item current, which, unless busy_, refreshes it and emits
    // showFolder.
    if (currentItem() != item) setCurrentItem(item);
}

void CShellTreeCtrl::OnCurrentChanged(QTreeWidgetItem* item)
{
    // Null and the network node leave the current item and path unchanged.
    if (!item || item == networkRoot_) return;
    currentItem_ = item;
    currentPath_ = ItemPath(item);
    // While busy_, only the record is updated; no refresh and no showFolder.
    if (busy_) return;
    RefreshChildren(item);
    emit showFolder(currentPath_, QString());
}

QTreeWidgetItem* CShellTreeCtrl::RootFor(const QString& path, QString& rest)
{
    // The root with the longest path holding the given one.
    QTreeWidgetItem* best = nullptr;
    // Starts at -1 so that any matching root beats none.
    qsizetype bestLength = -1;
    auto consider = [&](QTreeWidgetItem* item) {
        const QString root = item->data(0, kPathRole).toString();
        // Roots without a path are skipped, and the longest holding root wins. For "/mnt/data/x",
        // root "/mnt/data" beats "/", and rest becomes "x/".
        if (root.isEmpty() || !PathIsIn(path, root) || root.size() <= bestLength) return;
        best = item;
        bestLength = root.size();
    };
    for (int i = 0; i < topLevelItemCount(); ++i) consider(topLevelItem(i));
    if (networkRoot_) {
        // The network node is filled first so its mounts are candidates; refilling reuses existing
        // children.
        Populate(QString(), networkRoot_);
        for (int i = 0; i < networkRoot_->childCount(); ++i) consider(networkRoot_->child(i));
    }
    if (best) rest = WithSlash(path).mid(WithSlash(best->data(0, kPathRole).toString()).size());
    return best;
}

void CShellTreeCtrl::NavigateTo(const QString& path, const QString& fileName)
{
    // Relative paths are taken from the current directory; "/" separates.
    QString target = QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path);
    // cleanPath resolves "." and "..", collapses repeated slashes and drops a trailing slash.
    target = QDir::cleanPath(target);
    // Held for the whole walk, so each setCurrentItem below only records its item.
    busy_ = true;
    QString rest;
    QTreeWidgetItem* at = RootFor(target, rest);
    if (at) {
        // The parent is expanded so that a network mount below the network node becomes visible.
        if (at->parent()) at->parent()->setExpanded(true);
        at->setExpanded(true);
        scrollToItem(at);
        setCurrentItem(at);
        // Expanding each item fills its children through OnExpanded before FindChild searches
        // them.
        for (const QString& component : rest.split('/', Qt::SkipEmptyParts)) {
            QTreeWidgetItem* child = FindChild(at, component);
            // A missing component is skipped, and later components are searched under the same
            // item. "/a/missing/b" therefore looks for "b" under "a".
            if (!child) continue;
            child->setExpanded(true);
            scrollToItem(child);
            setCurrentItem(child);
            at = child;
        }
    }
    busy_ = false;
    // Emits the path of the deepest item reached, or the previous path when no root held the
    // target.
    emit showFolder(currentPath_, fileName);
}

} // namespace vex
