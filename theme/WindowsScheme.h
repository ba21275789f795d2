#pragma once
// Windows cursor schemes: a folder of .cur and .ani files, usually with an
// install.inf naming the file of each role.

#include <filesystem>
#include <string>
#include <vector>

#include "theme/CursorImages.h"

namespace vex {

struct WindowsSchemeSource {
    std::string name;                              // the scheme's name, empty when it states none
    std::vector<std::filesystem::path> roleFiles; // one per role of the table, empty when absent
    std::vector<std::string> warnings;
};

// Whether the folder looks like a scheme: an install.inf or a .cur/.ani file.
bool IsWindowsSchemeFolder(const std::filesystem::path& folder);

// Finds each role's file: from install.inf (the scheme line under
// Control Panel\Cursors\Schemes in role order, else the per-role values under
// Control Panel\Cursors, else the file names its [Strings] give, by name),
// then, for roles still without one, from the names of the files in the folder.
void FindSchemeFiles(const std::filesystem::path& folder, WindowsSchemeSource& out);

// Reads a .cur (one step, every size of the file) or an .ani (every step with
// every size of its icon file; the steps' times in milliseconds).
bool ReadWindowsCursor(const std::filesystem::path& path, ThemeCursor& out, std::string& error);

// Writes a cursor already brought to its sizes: a .cur holding every size for
// a still cursor, an .ani whose steps each hold every size for an animated one.
bool WriteWindowsCursor(const std::filesystem::path& path, const ThemeCursor& sized, std::string& error);
// The file name of a role's cursor in a written scheme.
std::string SchemeFileName(const std::string& role, bool animated);

// install.inf for `files` (one per role of the table, empty for a role left
// out): copies the files, adds the scheme and makes it current; its
// [DefaultUninstall] section removes the scheme, its files and resets the
// cursors to the system's.
std::string InstallInfText(const std::string& schemeName, const std::vector<std::string>& files);

} // namespace vex
