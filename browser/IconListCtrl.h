#pragma once
// The file list: one 32 x 32 tile per picture file and per icon of a program,
// library or animated cursor in the shown folder, in file-name order without
// case. An enumeration thread lists the folder and two workers make the
// tiles; a watcher thread keeps the list current. Workers never touch the
// list: they post records tagged with the load's generation and the
// user-interface thread drops every record of an older load.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <QHash>
#include <QListWidget>
#include <QMimeData>
#include <QSet>
#include <QString>
#include <QTimer>

#include "browser/DeleteJob.h"
#include "browser/FolderWatcher.h"
#include "browser/TileNameIndex.h"
#include "platform/Prompt.h"
#include "browser/TileFactory.h"
#include "platform/UiChannel.h"

class QMenu;
class QAction;
class QProgressBar;

namespace vex {

class CIconListCtrl : public QListWidget {
    Q_OBJECT
public:
    struct FileTile {
        QString name;
        int iconIndex = 0;
        // Why the file cannot be read, for its "cannot read" tile; empty
        // for a tile with a picture.
        QString unreadable;
    };

    explicit CIconListCtrl(QWidget* parent = nullptr);
    ~CIconListCtrl() override;

    // Shows folder (ending with "/"): stops the running threads, empties the
    // list, lists the folder anew and restarts the watcher. fileName, when
    // given, is selected once its tiles exist; otherwise the tile at
    // indexToSelect. Returns the tile count (0).
    int LoadFolder(const QString& folder, const QString& fileName, int indexToSelect);
    QString CurrentFolder() const { return folder_; }

    // After the editor saved path: its tiles are made again or added when it
    // lies in the shown folder; a tile of another file selected makes it the
    // file to select (without opening it again: the editor has it). False
    // when the path lies elsewhere.
    bool UpdateFileTile(const QString& path);
    void RemoveFileTiles(const QString& path);
    int FindFileTiles(const QString& path, int* count = nullptr) const;
    const FileTile* SelectedTile() const;
    // Selects the first tile of the file the editor shows, without opening it.
    void SelectEditorFile(const QString& path);
    // Command 32785 "Delete": after asking, the files go to the desktop's
    // trash; the question names any that cannot and are deleted for good.
    // A worker moves them while the window goes on answering: their tiles
    // leave as they go, a bar shows the progress of a long delete, nothing
    // opens in the editor meanwhile, and the first file that will not go
    // (or that is no longer the file asked about) stops it with a message.
    // Then the tile after the first deleted one (or the one before, at the
    // end) is selected and the list stays where it was scrolled. Showing
    // another folder or closing the list stops the delete: the file being
    // moved finishes, the others stay. A Delete while one runs is ignored.
    void DeleteSelectedFiles();
    bool IsDeleting() const { return deleting_; }
    // The bar of a long delete (none before the first).
    QProgressBar* DeleteProgress() const { return deleteProgress_; }
    // What deletes each file on the worker (DeleteEntryFile unless replaced).
    void SetRemover(CDeleteJob::Remover remover) { remover_ = std::move(remover); }

    // F2 and the tiles' menu: asks for a new name of the selected tile's
    // file and renames it.
    void RenameSelectedFile();
    // Renames the shown folder's file oldName to newName; the tiles move to
    // the new name's place, stay selected and the list does not scroll.
    // Refused, with a message naming the file and the reason: an empty
    // name, one with '/', "." or "..", a name some file already has.
    bool RenameFile(const QString& oldName, const QString& newName);
    // Copies (or moves, with move) the files at paths into the shown
    // folder; their tiles go in name order. A name the folder already has
    // is refused, never overwritten; what did not go is told in one message.
    // Returns how many went.
    int AddFiles(const QStringList& paths, bool move);
    // What dragging the selected tiles out carries: their files' URLs.
    QMimeData* SelectedFilesMimeData() const;
    // The selected tiles' files (each once), in list order.
    QStringList SelectedPaths() const;
    // The tiles' menu, as a right click on the selected tiles shows it.
    QMenu* TileMenu() const { return menu_; }
    QAction* RenameAction() const { return renameAction_; }

    // The device pixel ratio tiles are made for (the screen's unless set);
    // takes effect at the next LoadFolder.
    void SetTileScale(double scale) { scaleOverride_ = scale; }
    double TileScale() const { return tileScale_; }

    const std::vector<FileTile>& Tiles() const { return tiles_; }
    bool IsListing() const { return listing_; }
    bool IsWatching() const { return watcher_.IsRunning(); }

    // Message boxes and the not-ready test of a folder (errno of listing it)
    // can be replaced, so tests give the answers.
    void SetPrompt(PromptFunction prompt) { prompt_ = std::move(prompt); }
    void SetFolderProbe(std::function<int(const std::string&)> probe) { probe_ = std::move(probe); }
    // The tile maker the workers call (MakeFileTiles unless replaced).
    using TileMaker = std::function<std::vector<TileImage>(const std::string& path, const std::string& name,
                                                           const std::atomic<bool>* cancel)>;
    void SetTileMaker(TileMaker maker) { maker_ = std::move(maker); }
    // The question for a new name (a small dialog unless replaced): the
    // name typed, or nothing when cancelled.
    using NameAsker = std::function<std::optional<QString>(const QString& oldName)>;
    void SetNameAsker(NameAsker asker) { nameAsker_ = std::move(asker); }
    // The question for files dropped from elsewhere: Qt::CopyAction,
    // Qt::MoveAction or Qt::IgnoreAction (cancelled).
    using DropChooser = std::function<Qt::DropAction(const QStringList& paths)>;
    void SetDropChooser(DropChooser chooser) { dropChooser_ = std::move(chooser); }

    // The full path of a tile's file.
    QString TilePath(const FileTile& tile) const;
    // The other names of a shown file: links to it in the same folder, which
    // have no tiles of their own.
    QStringList AliasesOf(const QString& name) const { return aliases_.value(name); }

signals:
    void openImageRequested(const QString& path, int iconIndex);
    void showNothingRequested();
    // "Invalid File." answered Yes: the active child frame reloads the folder.
    void refreshRequested();
    // Folders appeared or vanished beside or below the shown folder.
    void folderTreeChanged();
    // The enumeration of the current load has ended.
    void listingFinished();
    // A shown file was renamed here: the editor showing it takes the new name.
    void fileRenamed(const QString& oldPath, const QString& newPath);
    // A delete has ended (every file went, or one would not and was told),
    // its tiles are gone and the tile to select is on its way.
    void deleteFinished();

protected:
    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void startDrag(Qt::DropActions supported) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dropEvent(QDropEvent* e) override;

private:
    // What one enumeration works from: its own copies, plus the atomics the
    // tile workers share.
    struct Listing {
        uint64_t generation = 0;
        std::string folder;
        std::string patterns;
        std::string pendingName;
        std::function<int(const std::string&)> probe;
        TileMaker maker;
        std::atomic<bool> cancel{false};
        std::atomic<int> next{0};
    };

    void StopListing();
    void StartListing();
    void StartWatcher();
    void OnFileReady(uint64_t generation, int order, const QString& name, const QStringList& aliases,
                     std::vector<TileImage> tiles);
    void OnListingDone(uint64_t generation);
    // The picture of a file shown first with a blank tile (a big picture).
    void OnFileRetiled(uint64_t generation, const QString& name, std::vector<TileImage> tiles);
    void OnNotReady(uint64_t generation, int errorNumber);
    void OnWatchedFile(uint64_t generation, const QString& name, std::vector<TileImage> tiles);
    void OnWatchedRemoval(uint64_t generation, const QString& name);
    // The watcher lost events and read the folder again: `present` is what it holds.
    void OnWatchedRelisting(uint64_t generation, const QSet<QString>& present);
    // Inserts the tiles of one file (in place over its existing tiles);
    // dropSurplus removes existing tiles beyond the new ones.
    void AddFileTiles(const QString& name, std::vector<TileImage>& tiles, bool dropSurplus);
    // Removes the tiles at `gone` (ascending, each once) in one pass over
    // the list, however many go.
    void RemoveTilesAt(const std::vector<int>& gone);
    // Removes every tile of these files of the shown folder.
    void RemoveNamedTiles(const QSet<QString>& names);
    // The removals gathered so far leave the list (while a delete runs, in
    // slices over several turns of the event loop).
    void FlushRemovals();
    // Every gathered removal leaves the list now.
    void RemovePendingNow();
    // Lays the tiles out at once and scrolls back to `scrolled`.
    void KeepScrolledPlace(int scrolled);
    // The delete's worker reports (IconListCtrl_Removal.cpp); serial tells
    // a report of a delete since stopped.
    void OnFileDeleted(uint64_t serial, const QString& name);
    void OnDeleteStopped(uint64_t serial, const QString& problem);
    void OnDeleteDone(uint64_t serial);
    void EndDelete(uint64_t serial);
    // Stops a running delete without a word (another folder, or closing).
    void CancelDelete();
    void ShowDeleteProgress();
    void PlaceDeleteProgress();
    // A link that appears beside a shown file joins its tile as an alias;
    // false when `name` is no such link.
    bool JoinAsAlias(const QString& name);
    void ForgetAlias(const QString& name);
    QString ToolTipOf(const FileTile& tile) const;
    // The name of the shown folder's file at path; false when path lies
    // elsewhere.
    bool NameInFolder(const QString& path, QString& name) const;
    // The positions of the tiles whose file is at path, lowest first.
    std::vector<int> TilesOfPath(const QString& path) const;
    void PostShow(int index, bool openEditor = true);
    void SelectTile(int index, bool openEditor);
    void OnSelectionChanged();
    QMessageBox::StandardButton Ask(const PromptRequest& request);
    // Where a new file's tiles go: after every name before it.
    int SortedPosition(const QString& name) const;
    // The tiles of a file of the shown folder made (again) now.
    void RefreshFile(const QString& name);
    // The tiles' menu and its commands (IconListCtrl_Files.cpp).
    void CreateTileMenu();
    void OpenSelectedTile();
    void CopySelectedFiles() const;
    void CopySelectedPaths() const;
    void ShowSelectedInFileManager() const;
    void ShowSelectedProperties();
    // Dropped local files from elsewhere, or none.
    QStringList ForeignFiles(const QMimeData* data, const QObject* source) const;
    Qt::DropAction ChooseDrop(const QStringList& paths);

    QString folder_;
    std::vector<FileTile> tiles_;
    TileNameIndex index_; // tiles_ by file name
    QString pendingName_;
    bool pendingNoOpen_ = false;
    int pendingIndex_ = -1;
    bool listing_ = false;
    bool blockOpen_ = false;

    // Load generation: bumped by every LoadFolder and on destruction; workers
    // compare it before each file and each record.
    std::atomic<uint64_t> generation_{0};
    UiChannel* channel_; // the workers' only way to this thread
    std::unique_ptr<Listing> listingState_;
    std::thread lister_;
    // Results ahead of their turn: name, aliases, tiles.
    std::map<int, std::tuple<QString, QStringList, std::vector<TileImage>>> early_;
    QHash<QString, QStringList> aliases_;
    int nextOrder_ = 0;
    std::set<QString> removedWhileListing_;
    // Files the watcher reported gone, removed together a moment later: a
    // thousand files deleted at once cost one pass over the list, not one
    // each.
    QSet<QString> pendingRemovals_;
    QTimer removalTimer_;
    // How long removals gather before they leave the list together.
    static constexpr int kRemovalGatherMs = 20;
    // Tiles are being removed: selection changes wait until they are done.
    bool batching_ = false;
    bool selectionMoved_ = false;
    // The running delete.
    CDeleteJob deleteJob_;
    CDeleteJob::Remover remover_;
    bool deleting_ = false;
    bool deleteWorkerDone_ = false;
    uint64_t deleteSerial_ = 0;
    int deleteTotal_ = 0;
    int deleteDone_ = 0;
    int deleteFirstRow_ = 0;
    QTimer deleteProgressTimer_;
    QProgressBar* deleteProgress_ = nullptr;
    std::string patterns_;
    CFolderWatcher watcher_;

    PromptFunction prompt_;
    std::function<int(const std::string&)> probe_;
    TileMaker maker_;
    NameAsker nameAsker_;
    DropChooser dropChooser_;
    double scaleOverride_ = 0;
    double tileScale_ = 1;
    QSize tileItem_;
    QMenu* menu_ = nullptr;
    QAction* renameAction_ = nullptr;
};

} // namespace vex
