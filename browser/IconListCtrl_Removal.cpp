#include "browser/IconListCtrl.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "browser/FileFinder.h"

namespace vex {

// The file list's tiles looked up and removed through its name index.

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

void CIconListCtrl::FlushRemovals()
{
    removalTimer_.stop();
    if (pendingRemovals_.isEmpty()) return;
    RemoveNamedTiles(std::exchange(pendingRemovals_, {}));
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

} // namespace vex
