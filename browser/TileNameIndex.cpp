/*
 * Maps each file name to the sorted list positions of its tiles and renumbers them as tiles are
 * inserted or removed.
 */
#include "browser/TileNameIndex.h"

#include <algorithm>
#include <iterator>

namespace vex {

// Case-folded order comes first; names equal without case fall back to their UTF-8 bytes, so "A"
// sorts before "a".
bool TileNameLess(const QString& a, const QString& b)
{
    const int c = a.toCaseFolded().compare(b.toCaseFolded());
    if (c != 0) return c < 0;
    return a.toStdString() < b.toStdString();
}

void TileNameIndex::Insert(const QString& name, int position, int count)
{
    // Only positions at or past the new one move on.
    if (position < count) {
        for (auto it = positions_.begin(); it != positions_.end(); ++it)
            for (int& p : it.value())
                if (p >= position) ++p;
    }
    std::vector<int>& list = positions_[name];
    list.insert(std::lower_bound(list.begin(), list.end(), position), position);
}

void TileNameIndex::Remove(const std::vector<int>& gone, int count)
{
    if (gone.empty()) return;
    // Every position's new place, -1 for a tile that goes.
    std::vector<int> moved(static_cast<size_t>(std::max(count, 0)));
    // With gone {1, 3} and count 5, moved becomes 0, -1, 1, -1, 2.
    size_t passed = 0;
    for (int at = 0; at < count; ++at) {
        const bool goes = passed < gone.size() && gone[passed] == at;
        moved[static_cast<size_t>(at)] = goes ? -1 : at - static_cast<int>(passed);
        if (goes) ++passed;
    }
    for (auto it = positions_.begin(); it != positions_.end();) {
        std::vector<int>& list = it.value();
        size_t kept = 0;
        for (const int p : list)
            if (p >= 0 && p < count && moved[static_cast<size_t>(p)] >= 0) list[kept++] = moved[static_cast<size_t>(p)];
        list.resize(kept);
        // Removed or out-of-range positions are dropped, and a name left with none leaves the
        // index.
        it = list.empty() ? positions_.erase(it) : std::next(it);
    }
}

} // namespace vex
