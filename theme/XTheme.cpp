/*
 * Reads X11 cursor themes by following their inheritance, and writes the index.theme and cursor
 * files of a new theme. OpenXTheme starts a depth-first walk in Visit, which parses each
 * index.theme and resolves each Inherits= name through FindInherited. The resulting chain lists
 * the theme itself first, then its ancestors in visiting order. FindRoleFile searches that chain
 * in order, so a theme nearer the start shadows every theme behind it.
 */
#include "theme/XTheme.h"

#include <cstdlib>
#include <set>

#include "theme/ThemeFiles.h"

namespace vex {
namespace fs = std::filesystem;
namespace {

struct IndexTheme {
    std::string name;
    std::vector<std::string> inherits;
};

// Carriage returns are trimmed along with spaces and tabs, so index.theme files with CRLF line
// endings parse the same way.
std::string Trim(const std::string& s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r") - a + 1);
}

IndexTheme ReadIndexTheme(const fs::path& folder)
{
    IndexTheme index;
    std::vector<uint8_t> bytes;
    std::string error;
    // A missing or unreadable index.theme gives an empty name and no parents, and no warning is
    // raised.
    if (!ReadThemeFile(folder / "index.theme", bytes, error)) return index;
    const std::string text(bytes.begin(), bytes.end());
    bool inTheme = false;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = Trim(text.substr(start, end - start));
        start = end + 1;
        if (line.empty() || line[0] == '#') continue;
        if (line[0] == '[') {
            // Keys are read only inside [Icon Theme]; any other section header switches reading
            // off until [Icon Theme] appears again.
            inTheme = line == "[Icon Theme]";
            continue;
        }
        const size_t eq = line.find('=');
        if (!inTheme || eq == std::string::npos) continue;
        const std::string key = Trim(line.substr(0, eq)), value = Trim(line.substr(eq + 1));
        if (key == "Name") index.name = value;
        else if (key == "Inherits") {
            size_t from = 0;
            // Parents are separated by commas or semicolons, trimmed, and empty ones dropped:
            // "Adwaita, hicolor;" gives Adwaita and hicolor.
            while (from <= value.size()) {
                const size_t comma = value.find_first_of(",;", from);
                const std::string one = Trim(value.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
                if (!one.empty()) index.inherits.push_back(one);
                if (comma == std::string::npos) break;
                from = comma + 1;
            }
        }
    }
    return index;
}

fs::path FindInherited(const fs::path& beside, const std::string& name)
{
    // A name holding a slash, or one that is "." or "..", is refused, so a lookup stays one level
    // below each search place.
    if (name.find('/') != std::string::npos || name == "." || name == "..") return {};
    std::vector<fs::path> places{beside};
    for (const fs::path& p : IconSearchPaths()) places.push_back(p);
    for (const fs::path& place : places) {
        const fs::path candidate = place / name;
        if (IsXThemeFolder(candidate)) return candidate;
    }
    return {};
}

void Visit(const fs::path& folder, std::set<fs::path>& seen, XThemeSource& out, bool first)
{
    std::error_code ec;
    // The canonical path is the key, so a theme reached through a different spelling or a symlink
    // is visited once. When canonicalising fails, the path as given is the key.
    const fs::path key = fs::weakly_canonical(folder, ec);
    if (!seen.insert(ec ? folder : key).second) return;
    // The folder is added to the chain before its parents, giving pre-order.
    out.chain.push_back(folder);
    const IndexTheme index = ReadIndexTheme(folder);
    // Only the starting theme's Name= becomes the source name.
    if (first) out.name = index.name;
    for (const std::string& parent : index.inherits) {
        const fs::path found = FindInherited(folder.parent_path(), parent);
        if (found.empty()) out.warnings.push_back(folder.filename().string() + " inherits " + parent + ", which was not found");
        else Visit(found, seen, out, false);
    }
}

} // namespace

bool IsXThemeFolder(const fs::path& folder)
{
    std::error_code ec;
    return fs::is_regular_file(folder / "index.theme", ec) || fs::is_directory(folder / "cursors", ec);
}

std::vector<fs::path> IconSearchPaths()
{
    std::vector<fs::path> paths;
    const char* home = std::getenv("HOME");
    if (home && *home) paths.push_back(fs::path(home) / ".icons");
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) paths.push_back(fs::path(dataHome) / "icons");
    else if (home && *home) paths.push_back(fs::path(home) / ".local/share/icons");
    const char* dataDirs = std::getenv("XDG_DATA_DIRS");
    std::string dirs = dataDirs && *dataDirs ? dataDirs : "/usr/local/share:/usr/share";
    size_t from = 0;
    while (from <= dirs.size()) {
        const size_t colon = dirs.find(':', from);
        const std::string one = dirs.substr(from, colon == std::string::npos ? std::string::npos : colon - from);
        // Empty pieces, such as those left by a trailing colon, are skipped. /usr/share/icons is
        // appended afterwards in every case, even when XDG_DATA_DIRS already produced it.
        if (!one.empty()) paths.push_back(fs::path(one) / "icons");
        if (colon == std::string::npos) break;
        from = colon + 1;
    }
    paths.emplace_back("/usr/share/icons");
    return paths;
}

void OpenXTheme(const fs::path& folder, XThemeSource& out)
{
    std::set<fs::path> seen;
    Visit(folder, seen, out, true);
}

fs::path FindRoleFile(const XThemeSource& theme, const CursorRole& role)
{
    std::error_code ec;
    for (const fs::path& folder : theme.chain)
        for (const std::string& name : XNamesOf(role)) {
            const fs::path file = folder / "cursors" / name;
            // fs::exists follows symlinks, so an alias link whose target is gone does not count
            // and the search moves on.
            if (fs::exists(file, ec)) return file;
        }
    return {};
}

bool ReadXCursor(const fs::path& path, ThemeCursor& out, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!ReadThemeFile(path, bytes, error)) return false;
    XcursorFile file;
    if (!ParseXcursor(bytes.data(), bytes.size(), file, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    if (file.images.empty()) {
        error = path.string() + ": the file holds no images";
        return false;
    }
    if (!CursorFromXcursor(file, out, error)) {
        error = path.string() + ": " + error;
        return false;
    }
    return true;
}

std::string IndexThemeText(const std::string& name, const std::string& comment)
{
    // No Inherits=: a theme that named "default" would loop once a user
    // made it the default theme.
    return "[Icon Theme]\nName=" + name + "\nComment=" + comment + "\n";
}

bool WriteXRole(const fs::path& cursorsDir, const CursorRole& role, const ThemeCursor& sized, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (!SerializeXcursor(XcursorFromCursor(sized), bytes, error)) return false;
    if (!WriteThemeFile(cursorsDir / role.xName, bytes.data(), bytes.size(), error)) return false;
    std::error_code ec;
    for (const std::string& alias : role.aliases) {
        // The link target is the bare X name, so it resolves inside the same cursors folder. The
        // first alias that cannot be linked stops the function, and files already written remain.
        fs::create_symlink(role.xName, cursorsDir / alias, ec);
        if (ec) {
            error = (cursorsDir / alias).string() + ": cannot make the link (" + ec.message() + ")";
            return false;
        }
    }
    return true;
}

} // namespace vex
