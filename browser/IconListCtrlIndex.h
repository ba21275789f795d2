#pragma once
// Where each file's tiles sit in the file list, by file name, so adding,
// refreshing and finding a file's tiles cost the same in a folder of fifty
// thousand files as in one of fifty. The list keeps it current: every tile
// appended, every tile removed.

#include <functional>
#include <vector>

#include <QHash>
#include <QString>

namespace vex {

class TileNameIndex {
public:
    void Clear() { positions_.clear(); }
    // A tile of `name` now sits at `position`, after every tile known so far.
    void Append(const QString& name, int position) { positions_[name].push_back(position); }
    // The positions of name's tiles, lowest first; empty when it has none.
    std::vector<int> Positions(const QString& name) const { return positions_.value(name); }
    // The tile of `name` at `position` is gone and the `count` tiles after it
    // moved up one; nameAt gives the name of the tile now at a position.
    void Remove(const QString& name, int position, int count, const std::function<const QString&(int)>& nameAt);

private:
    QHash<QString, std::vector<int>> positions_;
};

} // namespace vex
