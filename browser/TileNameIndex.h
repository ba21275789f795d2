#pragma once
// Where each file's tiles sit in the file list, by file name, so adding,
// refreshing and finding a file's tiles cost the same in a folder of fifty
// thousand files as in one of fifty. The list keeps it current: every tile
// appended, every tile removed.

#include <vector>

#include <QHash>
#include <QString>

namespace vex {

// The file list's order: file names without case; names equal without case
// in one fixed order, as the folder's listing sorts them.
bool TileNameLess(const QString& a, const QString& b);

class TileNameIndex {
public:
    void Clear() { positions_.clear(); }
    // A tile of `name` now sits at `position`, after every tile known so far.
    void Append(const QString& name, int position) { positions_[name].push_back(position); }
    // A tile of `name` now sits at `position` of `count` tiles before it
    // came: the tiles from there on move one place on. An insertion at the
    // end is an append and costs nothing more.
    void Insert(const QString& name, int position, int count);
    // The positions of name's tiles, lowest first; empty when it has none.
    std::vector<int> Positions(const QString& name) const { return positions_.value(name); }
    // Of `count` tiles, those at `gone` (ascending, each once) are removed
    // and the rest moved up to close the gaps: one pass over the index
    // however many go.
    void Remove(const std::vector<int>& gone, int count);

private:
    QHash<QString, std::vector<int>> positions_;
};

} // namespace vex
