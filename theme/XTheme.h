#pragma once
// X11 cursor themes: a folder with index.theme ([Icon Theme] Name=,
// Inherits=) and cursors/ holding one Xcursor file per name, aliases being
// symbolic links.

#include <filesystem>
#include <string>
#include <vector>

#include "theme/CursorImages.h"
#include "theme/CursorRoles.h"

namespace vex {

struct XThemeSource {
    std::string name;                          // index.theme's Name=, empty when absent
    std::vector<std::filesystem::path> chain; // the theme, then the themes it inherits, each once
    std::vector<std::string> warnings;
};

bool IsXThemeFolder(const std::filesystem::path& folder);

// Where inherited themes are looked for after the folder beside the source:
// ~/.icons, $XDG_DATA_HOME/icons, each of $XDG_DATA_DIRS/icons, /usr/share/icons.
std::vector<std::filesystem::path> IconSearchPaths();

// Reads index.theme and follows Inherits= depth first, in the order given,
// visiting every theme once (loops end there). Inherited names not found
// become warnings.
void OpenXTheme(const std::filesystem::path& folder, XThemeSource& out);

// The file that serves the role: the first theme of the chain holding any of
// its names (X name first, then the aliases); empty when none does.
std::filesystem::path FindRoleFile(const XThemeSource& theme, const CursorRole& role);

bool ReadXCursor(const std::filesystem::path& path, ThemeCursor& out, std::string& error);

// index.theme of a written theme.
std::string IndexThemeText(const std::string& name, const std::string& comment);
// cursors/XNAME and a relative link for every alias.
bool WriteXRole(const std::filesystem::path& cursorsDir, const CursorRole& role, const ThemeCursor& sized,
                std::string& error);

} // namespace vex
