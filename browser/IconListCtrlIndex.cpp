/*
 * Keeps the name-to-position index in step as single tiles leave the list, and finds a file's
 * tiles by full path through it. RemoveTileAt drops the widget item and the tile, then tells the
 * index, whose Remove repairs the entry of every tile after the removed one. TilesOfPath turns a
 * path into a name within the shown folder, takes that name's positions from the index and keeps
 * those whose full path matches. RemoveFileTiles and FindFileTiles both build on it.
 */
#include "browser/IconListCtrlIndex.h"

#include <algorithm>

#include "browser/FileFinder.h"
#include "browser/IconListCtrl.h"

namespace vex {

void TileNameIndex::Remove(const QString& name, int position, int count,
                           const std::function<const QString&(int)>& nameAt)
{
    auto it = positions_.find(name);
    if (it != positions_.end()) {
        auto& list = it.value();
        list.erase(std::remove(list.begin(), list.end(), position), list.end());
        if (list.empty()) positions_.erase(it);
    }
    // Each later tile holds one entry, under its own name: one step up each.
    for (int at = position; at < count; ++at) {
        // Example: tiles a, b, b, c, with a removed at 0 and count 3: b's entries 1 and 2 become 0
        // and 1, and c's 3 becomes 2.
        auto later = positions_.find(nameAt(at));
        if (later == positions_.end()) continue;
        for (int& p : later.value())
            if (p == at + 1) {
                p = at;
                break;
            }
    }
}

// The list's side: its tiles looked up and removed through the index.

void CIconListCtrl::RemoveTileAt(int index)
{
    // The name is copied before the erase because the index still needs it afterwards.
    const QString name = tiles_[static_cast<size_t>(index)].name;
    delete takeItem(index);
    tiles_.erase(tiles_.begin() + index);
    index_.Remove(name, index, static_cast<int>(tiles_.size()),
                  [this](int at) -> const QString& { return tiles_[static_cast<size_t>(at)].name; });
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
    // A path outside the shown folder has no tiles.
    if (!NameInFolder(path, name)) return {};
    std::vector<int> found;
    for (int i : index_.Positions(name))
        if (TilePath(tiles_[static_cast<size_t>(i)]) == path) found.push_back(i);
    return found;
}

void CIconListCtrl::RemoveFileTiles(const QString& path)
{
    const std::vector<int> found = TilesOfPath(path);
    // Removing from the highest position down leaves the lower positions still to remove where
    // they were.
    for (auto it = found.rbegin(); it != found.rend(); ++it) RemoveTileAt(*it);
}

int CIconListCtrl::FindFileTiles(const QString& path, int* count) const
{
    const std::vector<int> found = TilesOfPath(path);
    if (count) *count = static_cast<int>(found.size());
    // -1 with a count of 0 when the path has no tiles; otherwise the lowest position.
    return found.empty() ? -1 : found.front();
}

} // namespace vex
