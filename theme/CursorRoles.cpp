/*
 * Builds the table of cursor roles from tab-separated text, each line giving a role's name,
 * primary X name, X aliases, Windows file names and the role it falls back to, and finds the role
 * a cursor file belongs to from its stem. The built-in table is parsed once on first use and
 * shared by every caller. Fallbacks are resolved to table indexes in a second pass, so a role may
 * name one listed after it.
 */
#include "theme/CursorRoles.h"

#include <algorithm>
#include <cctype>

namespace vex {
namespace {

// Empty parts are kept: "a,,b" gives three parts, and an empty text gives one empty part.
std::vector<std::string> Split(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return parts;
}

std::vector<std::string> NameList(const std::string& field)
{
    // "-" or an empty field means no names; items keep any spaces around them.
    if (field == "-" || field.empty()) return {};
    return Split(field, ',');
}

} // namespace

std::string LowerAscii(std::string_view text)
{
    std::string out(text);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool ParseCursorRoles(std::string_view text, std::vector<CursorRole>& roles, std::string& error)
{
    roles.clear();
    std::vector<std::string> fallbacks;
    int lineNumber = 0;
    // Line numbers count from 1 and include blank and comment lines, so errors point at the text's
    // own lines; a trailing CR from CRLF text is dropped.
    for (std::string line : Split(text, '\n')) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        const std::vector<std::string> fields = Split(line, '\t');
        if (fields.size() != 5 || fields[0].empty() || fields[1].empty()) {
            error = "cursor role table, line " + std::to_string(lineNumber) + ": want 5 tab-separated fields";
            return false;
        }
        CursorRole role;
        role.name = fields[0];
        role.xName = fields[1];
        role.aliases = NameList(fields[2]);
        // Windows names are lowered here so RoleForFileStem can match stems in any case.
        for (const std::string& n : NameList(fields[3])) role.windowsNames.push_back(LowerAscii(n));
        fallbacks.push_back(fields[4]);
        roles.push_back(std::move(role));
    }
    for (size_t i = 0; i < roles.size(); ++i) {
        if (fallbacks[i] == "-") continue;
        const auto it = std::find_if(roles.begin(), roles.end(), [&](const CursorRole& r) { return r.name == fallbacks[i]; });
        // A role that falls back to itself is refused like an unknown name.
        if (it == roles.end() || it == roles.begin() + static_cast<long>(i)) {
            error = "cursor role table: " + roles[i].name + " falls back to an unknown role " + fallbacks[i];
            return false;
        }
        roles[i].fallback = static_cast<int>(it - roles.begin());
    }
    if (roles.empty()) {
        error = "cursor role table: no roles";
        return false;
    }
    return true;
}

const std::vector<CursorRole>& CursorRoles()
{
    // On a table error the list is left empty and the message dropped, so callers see no roles.
    static const std::vector<CursorRole> roles = [] {
        std::vector<CursorRole> parsed;
        std::string error;
        if (!ParseCursorRoles(CursorRoleTableText(), parsed, error)) parsed.clear();
        return parsed;
    }();
    return roles;
}

std::vector<std::string> XNamesOf(const CursorRole& role)
{
    std::vector<std::string> names{role.xName};
    names.insert(names.end(), role.aliases.begin(), role.aliases.end());
    return names;
}

int RoleForFileStem(std::string_view stem)
{
    const std::string key = LowerAscii(stem);
    const auto& roles = CursorRoles();
    // Returns the index of the first role in table order that matches, or -1.
    const auto find = [&](auto matches) {
        for (size_t i = 0; i < roles.size(); ++i)
            if (matches(roles[i])) return static_cast<int>(i);
        return -1;
    };
    // Windows names are tried first, then role names, then X names and aliases, all compared in
    // lower case; a stem matching none of them gives -1.
    int found = find([&](const CursorRole& r) {
        return std::find(r.windowsNames.begin(), r.windowsNames.end(), key) != r.windowsNames.end();
    });
    if (found < 0) found = find([&](const CursorRole& r) { return LowerAscii(r.name) == key; });
    if (found < 0) found = find([&](const CursorRole& r) {
        for (const std::string& n : XNamesOf(r))
            if (LowerAscii(n) == key) return true;
        return false;
    });
    return found;
}

} // namespace vex
