#pragma once
// Symbolic links that name another file of the same listing are aliases of
// it, as a cursor theme names one cursor by every name a program may ask for:
// the folder shows one tile per real file, with its aliases beside it.

#include <string>
#include <vector>

#include "browser/FileFinder.h"

namespace vex {

struct AliasedEntry {
    CFileFinder::Entry entry;
    std::vector<std::string> aliases; // names of the links to it, in listing order
};

// Folds every link into the entry it leads to, keeping the listing order of
// what stays. A link stays when it leads to the file of no other entry; of
// several links to one file outside the listing the first stays and the
// others become its aliases. Hard links are files of their own.
std::vector<AliasedEntry> FoldAliases(const std::vector<CFileFinder::Entry>& entries);

// Whether path is a symbolic link that leads to the same file as `other`.
bool IsLinkTo(const std::string& path, const std::string& other);
// Whether path is a symbolic link (to anything).
bool IsSymbolicLink(const std::string& path);

} // namespace vex
