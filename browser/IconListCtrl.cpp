#include "browser/IconListCtrl.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>
#include <unistd.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QIcon>
#include <QPixmap>
#include <QScrollBar>
#include <QSet>
#include <QStorageInfo>

#include "browser/ZeltoShowEvent.h"
#include "browser/DriveType.h"
#include "browser/FileFinder.h"
#include "browser/TileCaption.h"
#include "platform/Settings.h"

namespace vex {
namespace {

// A delete running this long shows its progress.
const int kDeleteProgressDelayMs = 400;
// A tile's width; its caption takes two lines of it below the picture.
const int kTileWidth = 100;

} // namespace

CIconListCtrl::CIconListCtrl(QWidget* parent) : QListWidget(parent), channel_(new UiChannel(this))
{
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);
    setIconSize(QSize(kTileSide, kTileSide));
    // Every tile has room for the picture and two lines of caption. Each
    // claims the same size: measured from its caption, the first tile's
    // size (which all share) would change with whichever file came first
    // and with the moment the list was laid out.
    const int cellHeight = kTileSide + 2 * fontMetrics().lineSpacing() + 12;
    setGridSize(QSize(kTileWidth, cellHeight));
    tileItem_ = QSize(kTileWidth - 4, cellHeight - 2);
    setUniformItemSizes(true);
    setWordWrap(true);
    setItemDelegate(new CTileDelegate(this));
    setTextElideMode(Qt::ElideMiddle);
    // Tiles are dragged out as files (a press on a tile no longer starts a
    // rubber band), and files dragged in are copied or moved here.
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDefaultDropAction(Qt::CopyAction);
    CreateTileMenu();
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setFrameShape(QFrame::StyledPanel);
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QListWidget::itemSelectionChanged, this, &CIconListCtrl::OnSelectionChanged);
    removalTimer_.setSingleShot(true);
    removalTimer_.setInterval(kRemovalGatherMs);
    connect(&removalTimer_, &QTimer::timeout, this, &CIconListCtrl::FlushRemovals);
    deleteProgressTimer_.setSingleShot(true);
    deleteProgressTimer_.setInterval(kDeleteProgressDelayMs);
    connect(&deleteProgressTimer_, &QTimer::timeout, this, &CIconListCtrl::ShowDeleteProgress);
}

CIconListCtrl::~CIconListCtrl()
{
    // Every thread ends before the list goes.
    generation_.fetch_add(1);
    deleteJob_.Cancel();
    watcher_.Stop();
    StopListing();
}

QMessageBox::StandardButton CIconListCtrl::Ask(const PromptRequest& request)
{
    return prompt_ ? prompt_(request) : ShowPrompt(this, request);
}

QString CIconListCtrl::TilePath(const FileTile& tile) const
{
    return QString::fromStdString(CFileFinder::Join(folder_.toStdString(), tile.name.toStdString()));
}

int CIconListCtrl::LoadFolder(const QString& folder, const QString& fileName, int indexToSelect)
{
    // A new generation first, so running workers stop at their next check.
    generation_.fetch_add(1);
    // The files of a running delete are no longer in sight: it stops.
    CancelDelete();
    watcher_.Stop();
    StopListing();
    listing_ = false;
    folder_ = folder;
    clear();
    tiles_.clear();
    index_.Clear();
    early_.clear();
    removalTimer_.stop();
    pendingRemovals_.clear();
    aliases_.clear();
    pendingName_ = fileName;
    pendingNoOpen_ = false;
    pendingIndex_ = fileName.isEmpty() ? indexToSelect : -1;
    patterns_ = GetSearchPattern();
    tileScale_ = scaleOverride_ > 0 ? scaleOverride_ : devicePixelRatioF();
    if (folder_.isEmpty()) return 0;
    StartListing();
    StartWatcher();
    return 0;
}

void CIconListCtrl::StartWatcher()
{
    const uint64_t g = generation_.load();
    CFolderWatcher::Callbacks callbacks;
    callbacks.fileChanged = [this, g](const std::string& name, std::vector<TileImage> tiles) {
        auto shared = std::make_shared<std::vector<TileImage>>(std::move(tiles));
        const QString n = QString::fromStdString(name);
        channel_->Post([this, g, n, shared] { OnWatchedFile(g, n, std::move(*shared)); });
    };
    callbacks.fileRemoved = [this, g](const std::string& name) {
        const QString n = QString::fromStdString(name);
        channel_->Post([this, g, n] { OnWatchedRemoval(g, n); });
    };
    callbacks.foldersChanged = [this, g] {
        channel_->Post([this, g] {
            if (g == generation_.load()) emit folderTreeChanged();
        });
    };
    callbacks.folderRelisted = [this, g](const std::vector<std::string>& names) {
        auto present = std::make_shared<QSet<QString>>();
        for (const auto& name : names) present->insert(QString::fromStdString(name));
        channel_->Post([this, g, present] { OnWatchedRelisting(g, *present); });
    };
    callbacks.tileScale = tileScale_;
    // A folder that cannot be watched is still listed.
    watcher_.Start(folder_.toStdString(), patterns_, std::move(callbacks));
}

void CIconListCtrl::OnFileReady(uint64_t generation, int order, const QString& name, const QStringList& aliases,
                                std::vector<TileImage> tiles)
{
    if (generation != generation_.load()) return;
    early_[order] = {name, aliases, std::move(tiles)};
    // Tiles go in listing order whichever worker finished first.
    for (auto it = early_.find(nextOrder_); it != early_.end(); it = early_.find(nextOrder_)) {
        const QString fileName = std::get<0>(it->second);
        if (!std::get<1>(it->second).isEmpty()) aliases_.insert(fileName, std::get<1>(it->second));
        std::vector<TileImage> fileTiles = std::move(std::get<2>(it->second));
        early_.erase(it);
        ++nextOrder_;
        // The watcher saw it go while it was being read.
        if (removedWhileListing_.count(fileName) &&
            !CFileFinder::Exists(CFileFinder::Join(folder_.toStdString(), fileName.toStdString())))
            continue;
        AddFileTiles(fileName, fileTiles, false);
    }
}

void CIconListCtrl::OnFileRetiled(uint64_t generation, const QString& name, std::vector<TileImage> tiles)
{
    // Gone meanwhile (removed, or a new folder shown): nothing to refresh.
    if (generation != generation_.load() || index_.Positions(name).empty() || tiles.empty()) return;
    // Its blank tile was selected (or not) when it came: the picture alone
    // changes, whatever the person chose since.
    const QString pendingName = std::exchange(pendingName_, QString());
    const int pendingIndex = std::exchange(pendingIndex_, -1);
    AddFileTiles(name, tiles, true);
    pendingName_ = pendingName;
    pendingIndex_ = pendingIndex;
}

void CIconListCtrl::OnListingDone(uint64_t generation)
{
    if (generation != generation_.load()) return;
    listing_ = false;
    removedWhileListing_.clear();
    if (tiles_.empty()) PostShow(-1);
    emit listingFinished();
}

void CIconListCtrl::OnNotReady(uint64_t generation, int)
{
    if (generation != generation_.load()) return;
    const std::string folder = folder_.toStdString();
    QString text;
    switch (DriveTypeOf(folder)) {
    case kDriveRemovable:
        text = QString("Please insert a disk into drive %1.").arg(folder_);
        break;
    case kDriveCdRom:
        text = QString("The disk you are trying to read is not ready or there is not disk in the Drive.\n"
                       "Please insert a disk into drive %1.")
                   .arg(folder_);
        break;
    default:
        text = "The drive you are trying to read is not ready.";
        break;
    }
    const auto answer =
        Ask({text, "Device not ready.", QMessageBox::Information, QMessageBox::Ok | QMessageBox::Cancel,
             QMessageBox::Cancel});
    if (generation != generation_.load()) return;
    if (answer == QMessageBox::Ok) {
        StartListing();
        return;
    }
    OnListingDone(generation);
}

void CIconListCtrl::OnWatchedFile(uint64_t generation, const QString& name, std::vector<TileImage> tiles)
{
    if (generation != generation_.load()) return;
    if (tiles.empty()) {
        RemoveFileTiles(QString::fromStdString(CFileFinder::Join(folder_.toStdString(), name.toStdString())));
        return;
    }
    if (index_.Positions(name).empty() && JoinAsAlias(name)) return;
    AddFileTiles(name, tiles, true);
}

void CIconListCtrl::OnWatchedRemoval(uint64_t generation, const QString& name)
{
    if (generation != generation_.load()) return;
    if (listing_) removedWhileListing_.insert(name);
    ForgetAlias(name);
    pendingRemovals_.insert(name);
    if (!removalTimer_.isActive()) removalTimer_.start(kRemovalGatherMs);
}

void CIconListCtrl::OnWatchedRelisting(uint64_t generation, const QSet<QString>& present)
{
    if (generation != generation_.load()) return;
    // Files shown, as tiles or as another file's alias, that are gone.
    QSet<QString> shown;
    for (const FileTile& tile : tiles_) shown.insert(tile.name);
    for (auto it = aliases_.cbegin(); it != aliases_.cend(); ++it)
        for (const QString& alias : *it) shown.insert(alias);
    for (const QString& name : shown)
        if (!present.contains(name)) OnWatchedRemoval(generation, name);
}

void CIconListCtrl::AddFileTiles(const QString& name, std::vector<TileImage>& tiles, bool dropSurplus)
{
    // A file removed and made again: its old tiles go first.
    if (pendingRemovals_.contains(name)) RemovePendingNow();
    const std::vector<int> existing = index_.Positions(name);
    for (size_t k = 0; k < tiles.size(); ++k) {
        int at = 0;
        QIcon icon(QPixmap::fromImage(tiles[k].image));
        const QString unreadable = QString::fromStdString(tiles[k].unreadable);
        const FileTile tile{name, tiles[k].iconIndex, unreadable};
        if (k < existing.size()) {
            // Refreshed in place: same position, new picture and icon number.
            at = existing[k];
            item(at)->setIcon(icon);
            item(at)->setText(name);
            tiles_[static_cast<size_t>(at)] = tile;
        } else {
            // A new file goes in name order; a file's further tiles follow
            // its others.
            at = existing.empty() ? SortedPosition(name) : index_.Positions(name).back() + 1;
            auto* entry = new QListWidgetItem(icon, name);
            entry->setSizeHint(tileItem_);
            const int before = count();
            // A tile put before the selected one moves the selection, which
            // the list reports as a new choice while the tiles are still
            // being shifted: the editor must neither open the file again
            // (asking about its changes) nor open the tile's neighbour.
            const bool wasBlocked = std::exchange(blockOpen_, true);
            if (at >= before) addItem(entry);
            else insertItem(at, entry);
            tiles_.insert(tiles_.begin() + at, tile);
            index_.Insert(name, at, before);
            blockOpen_ = wasBlocked;
        }
        item(at)->setToolTip(ToolTipOf(tile));
        if (at == pendingIndex_) PostShow(at);
        else if (!pendingName_.isEmpty() && pendingName_ == name) PostShow(at, !pendingNoOpen_);
    }
    if (dropSurplus && existing.size() > tiles.size())
        RemoveTilesAt(std::vector<int>(existing.begin() + static_cast<std::ptrdiff_t>(tiles.size()), existing.end()));
}

const CIconListCtrl::FileTile* CIconListCtrl::SelectedTile() const
{
    // The first selected tile in list order: the lowest top of the selected
    // ranges, without asking every tile.
    int first = -1;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid() && (first < 0 || range.top() < first)) first = range.top();
    if (first < 0 || first >= static_cast<int>(tiles_.size())) return nullptr;
    return &tiles_[static_cast<size_t>(first)];
}

void CIconListCtrl::PostShow(int index, bool openEditor)
{
    QCoreApplication::postEvent(this, new ZeltoShowEvent(index, generation_.load(), openEditor));
}

bool CIconListCtrl::event(QEvent* e)
{
    if (e->type() == ZeltoShowEvent::Type()) {
        const auto* show = static_cast<ZeltoShowEvent*>(e);
        if (show->generation != generation_.load()) return true;
        // A file gone since its tile was made (its tile leaves with the next
        // batch of removals) is not chosen for the user: asking whether it
        // moved would answer nobody's click.
        if (show->index >= 0 && show->index < count() &&
            !CFileFinder::Exists(TilePath(tiles_[static_cast<size_t>(show->index)]).toStdString()))
            return true;
        SelectTile(show->index, show->openEditor);
        return true;
    }
    return QListWidget::event(e);
}

void CIconListCtrl::SelectTile(int index, bool openEditor)
{
    if (index < 0 || index >= count()) {
        if (index < 0 && tiles_.empty()) emit showNothingRequested();
        return;
    }
    if (item(index)->isSelected()) return;
    blockOpen_ = !openEditor;
    clearSelection();
    blockOpen_ = !openEditor;
    setCurrentItem(item(index), QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(index));
    blockOpen_ = false;
}

void CIconListCtrl::SelectEditorFile(const QString& path)
{
    const int first = FindFileTiles(path);
    if (first >= 0) SelectTile(first, false);
}

void CIconListCtrl::OnSelectionChanged()
{
    // While a delete runs the selected tiles are mostly ones about to go:
    // nothing opens on the way; the delete's end selects the tile to show.
    if (batching_ || deleting_) {
        selectionMoved_ = true;
        return;
    }
    if (blockOpen_) return;
    const FileTile* tile = SelectedTile();
    if (!tile) return;
    // A file that cannot be read has nothing to show in the editor.
    if (!tile->unreadable.isEmpty()) {
        emit showNothingRequested();
        return;
    }
    const QString path = TilePath(*tile);
    if (CFileFinder::Exists(path.toStdString())) {
        emit openImageRequested(path, tile->iconIndex);
        return;
    }
    const auto answer = Ask({"The file you selected appears to have been moved,\nwould you like to refresh the display.",
                             "Invalid File.", QMessageBox::Information, QMessageBox::Yes | QMessageBox::No,
                             QMessageBox::NoButton});
    if (answer == QMessageBox::Yes) emit refreshRequested();
}

void CIconListCtrl::mouseReleaseEvent(QMouseEvent* e)
{
    QListWidget::mouseReleaseEvent(e);
    // A click that leaves nothing selected empties the editor.
    if (!SelectedTile()) emit showNothingRequested();
}

bool CIconListCtrl::UpdateFileTile(const QString& path)
{
    const std::string p = path.toStdString();
    const QString shown = folder_.endsWith('/') ? folder_ : folder_ + '/';
    if (folder_.isEmpty() || QString::fromStdString(CFileFinder::FolderPart(p)) != shown) return false;
    const QString name = QString::fromStdString(CFileFinder::FileNamePart(p));
    pendingName_.clear();
    pendingIndex_ = -1;
    pendingNoOpen_ = false;
    const FileTile* selected = SelectedTile();
    if (selected && selected->name != name) {
        pendingName_ = name;
        pendingNoOpen_ = true;
    }
    RefreshFile(name);
    return true;
}

void CIconListCtrl::RefreshFile(const QString& name)
{
    const std::string path = CFileFinder::Join(folder_.toStdString(), name.toStdString());
    auto tiles = MakeFileTiles(path, name.toStdString(), nullptr, tileScale_);
    if (tiles.empty()) {
        RemoveFileTiles(QString::fromStdString(path));
        return;
    }
    AddFileTiles(name, tiles, true);
}

int CIconListCtrl::SortedPosition(const QString& name) const
{
    // Files listed in order append: only a later arrival searches.
    if (tiles_.empty() || !TileNameLess(name, tiles_.back().name)) return static_cast<int>(tiles_.size());
    const auto it = std::upper_bound(tiles_.begin(), tiles_.end(), name,
                                     [](const QString& n, const FileTile& t) { return TileNameLess(n, t.name); });
    return static_cast<int>(it - tiles_.begin());
}

} // namespace vex
