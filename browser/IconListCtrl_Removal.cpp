#include "browser/IconListCtrl.h"

#include <algorithm>
#include <optional>
#include <utility>

#include <QElapsedTimer>
#include <QPointer>
#include <QProgressBar>
#include <QScrollBar>

#include "browser/FileFinder.h"
#include "browser/Trash.h"

namespace vex {
namespace {

// A delete's tiles leave in slices of this many, for at most this long
// per turn of the event loop.
const int kDeleteSliceTiles = 8;
const qint64 kDeleteSliceBudgetMs = 8;

} // namespace

// The file list's tiles looked up and removed through its name index, and
// the Delete command that removes files with their tiles.

void CIconListCtrl::RemoveTilesAt(const std::vector<int>& gone)
{
    if (gone.empty()) return;
    const int before = static_cast<int>(tiles_.size());
    // While tiles go the selection may change many times: nothing opens
    // until the list is whole again, then the selection left decides once.
    batching_ = true;
    selectionMoved_ = false;
    // Tiles going before the selected one only move it: the file it shows is
    // in the editor already, perhaps changed there, and is not opened again.
    const FileTile* chosen = SelectedTile();
    const std::optional<FileTile> was = chosen ? std::optional<FileTile>(*chosen) : std::nullopt;
    // A run of neighbouring tiles leaves the view in one step; the last run
    // first, so the positions of the earlier ones still hold.
    for (size_t end = gone.size(); end > 0;) {
        size_t start = end - 1;
        while (start > 0 && gone[start - 1] == gone[start] - 1) --start;
        model()->removeRows(gone[start], static_cast<int>(end - start));
        end = start;
    }
    size_t kept = 0, passed = 0;
    for (size_t at = 0; at < tiles_.size(); ++at) {
        if (passed < gone.size() && gone[passed] == static_cast<int>(at)) {
            ++passed;
            continue;
        }
        if (kept != at) tiles_[kept] = std::move(tiles_[at]);
        ++kept;
    }
    tiles_.resize(kept);
    index_.Remove(gone, before);
    batching_ = false;
    if (!selectionMoved_) return;
    const FileTile* now = SelectedTile();
    if (was && now && now->name == was->name && now->iconIndex == was->iconIndex) return;
    OnSelectionChanged();
}

void CIconListCtrl::RemoveNamedTiles(const QSet<QString>& names)
{
    std::vector<int> gone;
    for (const QString& name : names) {
        const std::vector<int> at = index_.Positions(name);
        gone.insert(gone.end(), at.begin(), at.end());
    }
    std::sort(gone.begin(), gone.end());
    RemoveTilesAt(gone);
}

void CIconListCtrl::RemovePendingNow()
{
    if (pendingRemovals_.isEmpty()) return;
    const int scrolled = verticalScrollBar()->value();
    RemoveNamedTiles(std::exchange(pendingRemovals_, {}));
    // A removed tile that was current makes the view scroll to the next
    // one; a delete keeps the list where the person has it.
    if (deleting_) KeepScrolledPlace(scrolled);
}

void CIconListCtrl::KeepScrolledPlace(int scrolled)
{
    // Laid out in batches, the list's height grows batch by batch and the
    // place would be cut back to the first batch's end: laid out in one
    // pass it holds.
    setLayoutMode(QListView::SinglePass);
    doItemsLayout();
    setLayoutMode(QListView::Batched);
    verticalScrollBar()->setValue(scrolled);
}

void CIconListCtrl::FlushRemovals()
{
    removalTimer_.stop();
    if (!deleting_) {
        RemovePendingNow();
        return;
    }
    // A delete's tiles go in slices within a time budget: a selected tile
    // costs the selection's upkeep over every other selected one, so a
    // thousand scattered selected tiles would hold the window. What is
    // left goes on the next turn of the event loop.
    QElapsedTimer clock;
    clock.start();
    const int scrolled = verticalScrollBar()->value();
    while (!pendingRemovals_.isEmpty() && clock.elapsed() < kDeleteSliceBudgetMs) {
        QSet<QString> slice;
        for (auto it = pendingRemovals_.begin(); it != pendingRemovals_.end() && slice.size() < kDeleteSliceTiles;) {
            slice.insert(*it);
            it = pendingRemovals_.erase(it);
        }
        RemoveNamedTiles(slice);
    }
    KeepScrolledPlace(scrolled);
    if (!pendingRemovals_.isEmpty()) removalTimer_.start(0);
    else if (deleteWorkerDone_) EndDelete(deleteSerial_);
}

bool CIconListCtrl::NameInFolder(const QString& path, QString& name) const
{
    // TilePath joins the folder and the name; this undoes exactly that join.
    const QString prefix = QString::fromStdString(CFileFinder::Join(folder_.toStdString(), std::string()));
    if (!path.startsWith(prefix)) return false;
    name = path.mid(prefix.size());
    return true;
}

std::vector<int> CIconListCtrl::TilesOfPath(const QString& path) const
{
    QString name;
    if (!NameInFolder(path, name)) return {};
    std::vector<int> found;
    for (int i : index_.Positions(name))
        if (TilePath(tiles_[static_cast<size_t>(i)]) == path) found.push_back(i);
    return found;
}

void CIconListCtrl::RemoveFileTiles(const QString& path)
{
    RemoveTilesAt(TilesOfPath(path));
}

int CIconListCtrl::FindFileTiles(const QString& path, int* count) const
{
    const std::vector<int> found = TilesOfPath(path);
    if (count) *count = static_cast<int>(found.size());
    return found.empty() ? -1 : found.front();
}

void CIconListCtrl::DeleteSelectedFiles()
{
    // The running delete's files must not be asked about and deleted twice.
    if (deleting_) return;
    FlushRemovals();
    // The selected files in list order, from the selection's ranges rather
    // than by asking every tile.
    std::vector<int> rows;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        for (int r = range.top(); r <= range.bottom(); ++r)
            if (r >= 0 && r < static_cast<int>(tiles_.size())) rows.push_back(r);
    std::sort(rows.begin(), rows.end());
    if (rows.empty()) return;
    const int firstRow = rows.front();
    std::vector<DeleteEntry> entries;
    QSet<QString> seen;
    for (const int r : rows) {
        const QString& n = tiles_[static_cast<size_t>(r)].name;
        if (seen.contains(n)) continue;
        seen.insert(n);
        entries.push_back(
            DescribeForDelete(n, QString::fromStdString(CFileFinder::Join(folder_.toStdString(), n.toStdString()))));
    }
    if (entries.empty()) return;
    // Files go to the desktop's trash; the question says which cannot and
    // will be gone for good. The files of one folder share their trash.
    const bool trashable = CanMoveToTrashFrom(folder_);
    size_t permanent = 0;
    for (DeleteEntry& entry : entries) {
        entry.permanent = entry.present && !trashable;
        if (entry.permanent) ++permanent;
    }
    const char* note = "\n\nNote:\tTo delete images within a file select the\n\tImage and remove the frames.";
    PromptRequest ask;
    if (entries.size() == 1) {
        ask.text = QString("Are you sure you want to delete '%1'?").arg(entries[0].name);
        if (permanent) ask.text += "\nIt cannot be moved to the trash and will be deleted permanently.";
        ask.caption = "Confirm deletion.";
    } else {
        ask.text = QString("Are you sure you want to delete these %1 files?").arg(entries.size());
        if (permanent == entries.size())
            ask.text += "\nThey cannot be moved to the trash and will be deleted permanently.";
        else if (permanent)
            ask.text += QString("\n%1 of them cannot be moved to the trash and will be deleted permanently.")
                            .arg(permanent);
        ask.caption = "Confirm multiple file delete.";
    }
    ask.text += note;
    ask.icon = QMessageBox::Question;
    ask.buttons = QMessageBox::Yes | QMessageBox::No;
    ask.defaultButton = QMessageBox::No;
    const uint64_t shown = generation_.load();
    QPointer<CIconListCtrl> self(this);
    if (Ask(ask) != QMessageBox::Yes || !self) return;
    // Another folder shown while the question was open: these files are
    // no longer in sight and stay.
    if (shown != generation_.load() || deleting_) return;

    // The files go one by one on the worker; their tiles leave the list in
    // batches as the reports come, like files deleted elsewhere.
    deleting_ = true;
    deleteWorkerDone_ = false;
    deleteTotal_ = static_cast<int>(entries.size());
    deleteDone_ = 0;
    deleteFirstRow_ = firstRow;
    const uint64_t serial = ++deleteSerial_;
    CDeleteJob::Callbacks callbacks;
    callbacks.deleted = [this, serial](const QString& name) {
        channel_->Post([this, serial, name] { OnFileDeleted(serial, name); });
    };
    callbacks.stopped = [this, serial](const QString&, const QString& problem) {
        channel_->Post([this, serial, problem] { OnDeleteStopped(serial, problem); });
    };
    callbacks.finished = [this, serial] { channel_->Post([this, serial] { OnDeleteDone(serial); }); };
    deleteJob_.Start(std::move(entries), remover_, std::move(callbacks));
    deleteProgressTimer_.start();
}

void CIconListCtrl::OnFileDeleted(uint64_t serial, const QString& name)
{
    if (serial != deleteSerial_ || !deleting_) return;
    ++deleteDone_;
    if (deleteProgress_ && deleteProgress_->isVisibleTo(this)) deleteProgress_->setValue(deleteDone_);
    // A file made anew under the name since it went is another file: its
    // tiles stay.
    if (CFileFinder::Exists(CFileFinder::Join(folder_.toStdString(), name.toStdString()))) return;
    pendingRemovals_.insert(name);
    if (!removalTimer_.isActive()) removalTimer_.start(kRemovalGatherMs);
}

void CIconListCtrl::OnDeleteDone(uint64_t serial)
{
    if (serial != deleteSerial_ || !deleting_) return;
    // The delete ends once the last tiles have gone.
    deleteWorkerDone_ = true;
    FlushRemovals();
}

void CIconListCtrl::OnDeleteStopped(uint64_t serial, const QString& problem)
{
    if (serial != deleteSerial_ || !deleting_) return;
    // The tiles of the files that went leave before the message is read.
    RemovePendingNow();
    QPointer<CIconListCtrl> self(this);
    Ask({problem, "Could not Delete", QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok});
    if (self) EndDelete(serial);
}

void CIconListCtrl::EndDelete(uint64_t serial)
{
    if (serial != deleteSerial_ || !deleting_) return;
    deleteJob_.Join();
    deleting_ = false;
    FlushRemovals();
    deleteProgressTimer_.stop();
    if (deleteProgress_) deleteProgress_->hide();
    // The list stays where it was; the tile that took the first deleted
    // one's place is selected (the last tile when the end was deleted).
    KeepScrolledPlace(verticalScrollBar()->value());
    PostShow(tiles_.empty() ? -1 : std::min(deleteFirstRow_, count() - 1));
    emit deleteFinished();
}

void CIconListCtrl::CancelDelete()
{
    deleteJob_.Cancel();
    ++deleteSerial_;
    deleting_ = false;
    deleteProgressTimer_.stop();
    if (deleteProgress_) deleteProgress_->hide();
}

void CIconListCtrl::ShowDeleteProgress()
{
    if (!deleting_) return;
    if (!deleteProgress_) {
        deleteProgress_ = new QProgressBar(this);
        deleteProgress_->setFormat("Deleting %v of %m files");
        deleteProgress_->setTextVisible(true);
    }
    deleteProgress_->setRange(0, deleteTotal_);
    deleteProgress_->setValue(deleteDone_);
    PlaceDeleteProgress();
    deleteProgress_->show();
    deleteProgress_->raise();
}

void CIconListCtrl::PlaceDeleteProgress()
{
    if (!deleteProgress_) return;
    // Along the bottom of the tiles' area, over the tiles.
    const QRect area = viewport()->geometry();
    const int height = deleteProgress_->sizeHint().height();
    const int margin = 6;
    deleteProgress_->setGeometry(area.left() + margin, area.bottom() + 1 - margin - height,
                                 std::max(0, area.width() - 2 * margin), height);
}

void CIconListCtrl::resizeEvent(QResizeEvent* e)
{
    QListWidget::resizeEvent(e);
    PlaceDeleteProgress();
}

} // namespace vex
