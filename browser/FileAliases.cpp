/*
 * Groups a folder's directory entries by the file each one leads to, identified by device and
 * inode, so that symbolic links to a listed file fold into that file's entry as aliases; the two
 * helpers tell a link from other files with lstat and follow it with stat.
 */
#include "browser/FileAliases.h"

#include <sys/stat.h>

#include <cstdint>
#include <map>
#include <utility>

namespace vex {
namespace {

using FileId = std::pair<dev_t, ino_t>;

} // namespace

std::vector<AliasedEntry> FoldAliases(const std::vector<CFileFinder::Entry>& entries)
{
    const size_t n = entries.size();
    std::vector<bool> isLink(n, false);
    std::vector<FileId> ids(n);
    std::vector<bool> known(n, false);
    // The entry that stands for each file: its real name when listed, else
    // its first link.
    std::map<FileId, size_t> owner;
    // First pass: each entry's identity, following a link to its target; an entry whose lstat or
    // target stat fails stays unknown and keeps its own tile.
    for (size_t i = 0; i < n; ++i) {
        struct stat st {};
        if (::lstat(entries[i].path.c_str(), &st) != 0) continue;
        isLink[i] = S_ISLNK(st.st_mode);
        if (isLink[i] && ::stat(entries[i].path.c_str(), &st) != 0) continue; // a dangling link stays as it is
        ids[i] = {st.st_dev, st.st_ino};
        known[i] = true;
        auto [it, fresh] = owner.emplace(ids[i], i);
        // A real file takes over from a link that claimed the id first: for a→b, b, c→b, a owns
        // the id until b replaces it, and c leaves b as owner.
        if (!fresh && isLink[it->second] && !isLink[i]) it->second = i;
    }
    std::vector<AliasedEntry> out;
    std::vector<size_t> slot(n, SIZE_MAX);
    for (size_t i = 0; i < n; ++i) {
        // Only a link whose file is owned by another entry drops out; hard links (non-links
        // sharing an id) each keep a tile.
        if (known[i] && owner[ids[i]] != i && isLink[i]) continue;
        slot[i] = out.size();
        out.push_back({entries[i], {}});
    }
    // Every dropped entry is a known link whose owner kept a slot; in the a→b, b, c→b example b
    // gets the aliases a and c.
    for (size_t i = 0; i < n; ++i) {
        if (slot[i] != SIZE_MAX) continue;
        out[slot[owner[ids[i]]]].aliases.push_back(entries[i].name);
    }
    return out;
}

bool IsSymbolicLink(const std::string& path)
{
    struct stat link {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
}

bool IsLinkTo(const std::string& path, const std::string& other)
{
    struct stat link {}, target {}, file {};
    if (::lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    if (::stat(path.c_str(), &target) != 0 || ::stat(other.c_str(), &file) != 0) return false;
    return target.st_dev == file.st_dev && target.st_ino == file.st_ino;
}

} // namespace vex
