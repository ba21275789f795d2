// The file list's tiles as files: renamed (F2), dragged out as file URLs,
// files dropped in copied or moved here, and the tiles' menu.
#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QDrag>
#include <QFileInfo>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QUrl>

#include "browser/FileFinder.h"
#include "browser/FileProperties.h"
#include "browser/IconListCtrl.h"

namespace vex {
namespace {

// Renames without ever replacing a file of the new name; errno on failure.
int RenameNoReplace(const QString& from, const QString& to)
{
    const QByteArray a = QFile::encodeName(from), b = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL or ENOSYS means the flag or the call is not supported; any other error is the
    // rename's own and is returned as it is.
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without the no-replace flag: checked, then renamed.
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) return EEXIST;
    return ::rename(a.constData(), b.constData()) == 0 ? 0 : errno;
}

QString SystemReason(int error)
{
    // Lower case so the reason reads inside the message's sentence.
    return QString::fromLocal8Bit(std::strerror(error)).toLower();
}

} // namespace

void CIconListCtrl::CreateTileMenu()
{
    // The menu is a child of the list, so it goes when the list goes.
    menu_ = new QMenu(this);
    menu_->addAction("&Open", this, &CIconListCtrl::OpenSelectedTile);
    renameAction_ = menu_->addAction("&Rename...", this, &CIconListCtrl::RenameSelectedFile);
    renameAction_->setShortcut(Qt::Key_F2);
    menu_->addAction("&Delete", this, &CIconListCtrl::DeleteSelectedFiles);
    menu_->addSeparator();
    menu_->addAction("&Copy", this, &CIconListCtrl::CopySelectedFiles);
    menu_->addAction("Copy &Path", this, &CIconListCtrl::CopySelectedPaths);
    menu_->addSeparator();
    menu_->addAction("&Show in File Manager", this, &CIconListCtrl::ShowSelectedInFileManager);
    menu_->addAction("Prop&erties", this, &CIconListCtrl::ShowSelectedProperties);
    // F2 works while the list has the keyboard, menu shown or not.
    renameAction_->setShortcutContext(Qt::WidgetShortcut);
    addAction(renameAction_);
}

void CIconListCtrl::contextMenuEvent(QContextMenuEvent* e)
{
    // A right click takes the tile under the pointer; the menu key takes the current tile.
    QListWidgetItem* under = e->reason() == QContextMenuEvent::Mouse ? itemAt(e->pos()) : currentItem();
    // A click on empty space shows no menu.
    if (!under) return;
    // A click outside the selection makes the tile under it the selection,
    // as a left click would.
    if (!under->isSelected()) SelectTile(row(under), true);
    // Opened by keyboard, the menu appears at the middle of the tile.
    menu_->exec(e->reason() == QContextMenuEvent::Mouse ? e->globalPos()
                                                         : viewport()->mapToGlobal(visualItemRect(under).center()));
}

QStringList CIconListCtrl::SelectedPaths() const
{
    std::vector<int> rows;
    // Rows outside tiles_ are skipped; the sort puts the rest in list order, as selection ranges
    // need not come in it.
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r >= 0 && r < static_cast<int>(tiles_.size())) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    QStringList paths;
    for (const int r : rows) {
        const QString path = TilePath(tiles_[static_cast<size_t>(r)]);
        // The tiles of one file usually sit together, so repeats next to each other are skipped
        // here; removeDuplicates catches any that are not. Example: rows 3 and 4, two icons of one
        // program, give one path.
        if (paths.isEmpty() || paths.back() != path) paths << path;
    }
    paths.removeDuplicates();
    return paths;
}

void CIconListCtrl::OpenSelectedTile()
{
    const FileTile* tile = SelectedTile();
    // A "cannot read" tile opens nothing.
    if (tile && tile->unreadable.isEmpty()) emit openImageRequested(TilePath(*tile), tile->iconIndex);
}

QMimeData* CIconListCtrl::SelectedFilesMimeData() const
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return nullptr;
    // The caller owns the result; the clipboard or the drag takes it over.
    auto* data = new QMimeData;
    QList<QUrl> urls;
    for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
    data->setUrls(urls);
    // The desktop's file managers paste files copied with this.
    QByteArray gnome("copy");
    // The payload is "copy" followed by one encoded URL per line.
    for (const QUrl& u : urls) gnome += '\n' + u.toEncoded();
    data->setData("x-special/gnome-copied-files", gnome);
    // Plain paths, one per line, for programs that paste only text.
    data->setText(paths.join('\n'));
    return data;
}

void CIconListCtrl::CopySelectedFiles() const
{
    if (QMimeData* data = SelectedFilesMimeData()) QApplication::clipboard()->setMimeData(data);
}

void CIconListCtrl::CopySelectedPaths() const
{
    const QStringList paths = SelectedPaths();
    if (!paths.isEmpty()) QApplication::clipboard()->setText(paths.join('\n'));
}

void CIconListCtrl::ShowSelectedInFileManager() const
{
    const QStringList paths = SelectedPaths();
    if (paths.isEmpty()) return;
    // The desktop's file manager shows the files themselves when it offers
    // the freedesktop interface; otherwise the folder is opened.
    QDBusConnection bus = QDBusConnection::sessionBus();
    const QString service("org.freedesktop.FileManager1");
    // The service counts when it is running or when the bus can start it.
    if (bus.isConnected() && bus.interface() &&
        (bus.interface()->isServiceRegistered(service).value() ||
         bus.interface()->activatableServiceNames().value().contains(service))) {
        QStringList uris;
        for (const QString& p : paths) uris << QUrl::fromLocalFile(p).toString();
        QDBusMessage call = QDBusMessage::createMethodCall(service, "/org/freedesktop/FileManager1", service,
                                                           "ShowItems");
        // The URIs, then an empty startup id.
        call << uris << QString();
        // Only the sending is checked; no reply is awaited.
        if (bus.send(call)) return;
    }
    // The fallback opens the folder of the first file only.
    QProcess::startDetached("xdg-open", {QFileInfo(paths.front()).absolutePath()});
}

void CIconListCtrl::ShowSelectedProperties()
{
    const FileTile* tile = SelectedTile();
    if (!tile) return;
    CFilePropertiesDialog dialog(TilePath(*tile), this);
    dialog.exec();
}

void CIconListCtrl::RenameSelectedFile()
{
    const FileTile* tile = SelectedTile();
    if (!tile) return;
    const QString oldName = tile->name;
    std::optional<QString> newName;
    // A replaced asker takes the dialog's place entirely.
    if (nameAsker_) {
        newName = nameAsker_(oldName);
    } else {
        QInputDialog dialog(this);
        dialog.setWindowTitle("Rename");
        dialog.setLabelText(QString("New name of %1:").arg(oldName));
        dialog.setTextValue(oldName);
        // The name is chosen without its extension, which typing keeps; once
        // shown, as showing chooses all of it.
        if (auto* edit = dialog.findChild<QLineEdit*>()) {
            const int dot = oldName.lastIndexOf('.');
            // The zero timer runs after the dialog has shown itself and chosen the whole text.
            // Example: "app.exe" has its dot at 3, so "app" is chosen; ".hidden" (dot at 0) or a
            // name without a dot is chosen whole.
            QTimer::singleShot(0, edit, [edit, dot, size = oldName.size()] { edit->setSelection(0, dot > 0 ? dot : size); });
        }
        if (dialog.exec() == QDialog::Accepted) newName = dialog.textValue();
    }
    // Cancelling or keeping the old name renames nothing.
    if (newName && *newName != oldName) RenameFile(oldName, *newName);
}

bool CIconListCtrl::RenameFile(const QString& oldName, const QString& newName)
{
    const QString folder = QString::fromStdString(CFileFinder::Join(folder_.toStdString(), std::string()));
    QString reason;
    // A name of only spaces is refused; other spaces in a name are kept as typed.
    if (newName.trimmed().isEmpty()) reason = "a name cannot be empty";
    else if (newName.contains('/')) reason = "a name cannot contain '/'";
    else if (newName == "." || newName == "..") reason = "a name cannot be '.' or '..'";
    else if (newName == oldName) return true;
    if (reason.isEmpty()) {
        const int error = RenameNoReplace(folder + oldName, folder + newName);
        if (error == EEXIST) reason = "a file of that name already exists";
        else if (error != 0) reason = SystemReason(error);
    }
    if (!reason.isEmpty()) {
        // With a blank new name the message leaves the name out.
        const QString shown = newName.trimmed().isEmpty() ? QString("'%1' could not be renamed: %2.").arg(oldName, reason)
                                                           : QString("'%1' could not be renamed to '%2': %3.")
                                                                 .arg(oldName, newName, reason);
        Ask({shown, "Could not Rename", QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
        return false;
    }
    // The tiles move to the new name's place with their pictures; the
    // selection and the scrolled position stay, and nothing opens again.
    RemovePendingNow();
    const std::vector<int> at = index_.Positions(oldName);
    bool selected = false;
    std::vector<std::pair<QListWidgetItem*, FileTile>> moving;
    for (const int p : at) {
        // The file counts as selected when any of its tiles was.
        selected = selected || item(p)->isSelected();
        // The clones keep each tile's picture, so nothing has to be made again.
        moving.emplace_back(item(p)->clone(), tiles_[static_cast<size_t>(p)]);
    }
    const int scrolled = verticalScrollBar()->value();
    // Selection changes during the move request no opening; the earlier value comes back
    // afterwards.
    const bool wasBlocked = std::exchange(blockOpen_, true);
    // The index gives the positions lowest first, as RemoveTilesAt needs them.
    RemoveTilesAt(at);
    // The aliases follow the file so its tool-tips still list them.
    if (const auto alias = aliases_.find(oldName); alias != aliases_.end()) {
        const QStringList names = alias.value();
        aliases_.erase(alias);
        aliases_.insert(newName, names);
    }
    int first = -1;
    for (auto& [entry, tile] : moving) {
        tile.name = newName;
        // The first tile goes to the new name's sorted place, and each later one right after the
        // tile before it. Example: three icons and a sorted place of 10 give 10, 11 and 12.
        const int place = first < 0 ? SortedPosition(newName) : index_.Positions(newName).back() + 1;
        if (first < 0) first = place;
        entry->setText(newName);
        // Selection is set once, below, not through the clones.
        entry->setSelected(false);
        const int before = count();
        insertItem(place, entry);
        tiles_.insert(tiles_.begin() + place, tile);
        index_.Insert(newName, place, before);
        // The tool-tip is set after the alias move above, since ToolTipOf reads aliases_.
        entry->setToolTip(ToolTipOf(tile));
    }
    if (selected && first >= 0) {
        clearSelection();
        // Only the first moved tile ends up selected and current, even when several were selected.
        setCurrentItem(item(first), QItemSelectionModel::ClearAndSelect);
    }
    // The layout is done now so the old scroll value applies to the final geometry.
    doItemsLayout();
    verticalScrollBar()->setValue(scrolled);
    // A selected file is brought into view at its new place.
    if (selected && first >= 0) scrollToItem(item(first));
    blockOpen_ = wasBlocked;
    // Both paths are full paths in the shown folder.
    emit fileRenamed(folder + oldName, folder + newName);
    return true;
}

void CIconListCtrl::startDrag(Qt::DropActions)
{
    // Nothing is selected: no drag.
    QMimeData* data = SelectedFilesMimeData();
    if (!data) return;
    auto* drag = new QDrag(this);
    drag->setMimeData(data);
    // The drag shows the current tile's picture, when that tile is among the selected.
    if (const QListWidgetItem* current = currentItem(); current && current->isSelected())
        drag->setPixmap(current->icon().pixmap(iconSize(), devicePixelRatioF()));
    // Files leave as copies: a program that moved them would take them from
    // under the list.
    drag->exec(Qt::CopyAction | Qt::LinkAction, Qt::CopyAction);
}

QStringList CIconListCtrl::ForeignFiles(const QMimeData* data, const QObject* source) const
{
    // Tiles dropped back onto their own list are no new files.
    if (!data || source == this || !data->hasUrls() || folder_.isEmpty()) return {};
    QStringList paths;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) paths << url.toLocalFile();
    return paths;
}

void CIconListCtrl::dragEnterEvent(QDragEnterEvent* e)
{
    if (ForeignFiles(e->mimeData(), e->source()).isEmpty()) {
        e->ignore();
        return;
    }
    // Enter and move both accept, so the pointer shows a drop is possible over the whole list.
    e->acceptProposedAction();
}

void CIconListCtrl::dragMoveEvent(QDragMoveEvent* e)
{
    if (ForeignFiles(e->mimeData(), e->source()).isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
}

void CIconListCtrl::dropEvent(QDropEvent* e)
{
    const QStringList paths = ForeignFiles(e->mimeData(), e->source());
    if (paths.isEmpty()) {
        e->ignore();
        return;
    }
    // The source is told the files were copied, so it removes nothing itself; a move, when chosen,
    // happens here.
    e->setDropAction(Qt::CopyAction);
    e->accept();
    // The question comes after the drop has ended, so the program the files
    // came from is not held up while it is open.
    QMetaObject::invokeMethod(
        this,
        [this, paths] {
            const Qt::DropAction action = ChooseDrop(paths);
            // A cancelled question does nothing.
            if (action == Qt::CopyAction || action == Qt::MoveAction) AddFiles(paths, action == Qt::MoveAction);
        },
        Qt::QueuedConnection);
}

Qt::DropAction CIconListCtrl::ChooseDrop(const QStringList& paths)
{
    if (dropChooser_) return dropChooser_(paths);
    // The folder is shown without its trailing separator. Example: "/pics/" shows as "/pics".
    const QString folder = QDir::cleanPath(folder_);
    QMessageBox box(QMessageBox::Question, "Dropped Files",
                    paths.size() == 1
                        ? QString("Copy or move '%1' into %2?").arg(QFileInfo(paths.front()).fileName(), folder)
                        : QString("Copy or move these %1 files into %2?").arg(paths.size()).arg(folder),
                    QMessageBox::Cancel, this);
    QPushButton* copy = box.addButton("&Copy", QMessageBox::AcceptRole);
    QPushButton* move = box.addButton("&Move", QMessageBox::AcceptRole);
    box.setDefaultButton(copy);
    box.exec();
    // Escape or Cancel leaves neither button clicked, which gives IgnoreAction.
    if (box.clickedButton() == copy) return Qt::CopyAction;
    if (box.clickedButton() == move) return Qt::MoveAction;
    return Qt::IgnoreAction;
}

int CIconListCtrl::AddFiles(const QStringList& paths, bool move)
{
    // No folder shown yet: nothing is added.
    if (folder_.isEmpty()) return 0;
    const QString folder = QString::fromStdString(CFileFinder::Join(folder_.toStdString(), std::string()));
    QStringList problems;
    QStringList added;
    for (const QString& source : paths) {
        const QFileInfo info(source);
        const QString name = info.fileName();
        const QString target = folder + name;
        QString reason;
        bool went = false;
        // Folders are refused; isFile follows links, so a link to a file is accepted.
        if (!info.isFile()) reason = "only files can be dropped here";
        else if (info.absolutePath() + '/' == folder) reason = "it is already in this folder";
        else if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            reason = "a file of that name is already in this folder";
        else if (move) {
            // A move first tries a rename, which never replaces a file of the same name.
            int error = RenameNoReplace(source, target);
            // Another volume: copied, then the original removed.
            if (error == EXDEV) {
                QFile from(source);
                if (!from.copy(target)) reason = from.errorString().toLower();
                else if (!QFile::remove(source)) reason = "it was copied, but the original could not be removed";
                // When the copy worked but the original stayed, the file counts as added and is
                // also named in the message.
                went = from.error() == QFile::NoError;
            } else if (error == EEXIST) {
                reason = "a file of that name is already in this folder";
            } else if (error != 0) {
                reason = SystemReason(error);
            } else {
                went = true;
            }
        } else {
            QFile from(source);
            // QFile::copy does not overwrite an existing file; it fails instead.
            went = from.copy(target);
            if (!went) reason = from.errorString().toLower();
        }
        if (went) added << name;
        if (!reason.isEmpty()) problems << QString("%1: %2").arg(name, reason);
    }
    // The watcher would bring the tiles too; they come at once, in name order.
    for (const QString& name : added) RefreshFile(name);
    // Every file that did not go is named in one message, with its reason.
    if (!problems.isEmpty())
        Ask({QString(move ? "These files were not moved:\n%1" : "These files were not copied:\n%1")
                 .arg(problems.join('\n')),
             move ? "Could not Move" : "Could not Copy", QMessageBox::Warning, QMessageBox::Ok, QMessageBox::Ok});
    // The number of files that went, including any copied whose original stayed behind.
    return static_cast<int>(added.size());
}

} // namespace vex
