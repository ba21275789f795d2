#include "browser/IconListCtrlIndex.h"

#include <algorithm>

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
        auto later = positions_.find(nameAt(at));
        if (later == positions_.end()) continue;
        for (int& p : later.value())
            if (p == at + 1) {
                p = at;
                break;
            }
    }
}

} // namespace vex
