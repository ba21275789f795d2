#pragma once
// The cursor roles of a Windows scheme and their X names, read from the table
// in cursor-roles.tsv (compiled into the library).

#include <string>
#include <string_view>
#include <vector>

namespace vex {

struct CursorRole {
    std::string name;                      // registry value name: Arrow, Help, ...
    std::string xName;                     // the file of the role in an X theme
    std::vector<std::string> aliases;      // further X names, in lookup order
    std::vector<std::string> windowsNames; // file stems of schemes without install.inf, lower case
    int fallback = -1;                     // the role standing in when a source lacks this one
};

// The table as shipped.
const char* CursorRoleTableText();

// Parses the table: tab-separated rows of role, X name, aliases, Windows file
// names and fallback, '#' lines ignored. False with `error` for a malformed
// table.
bool ParseCursorRoles(std::string_view text, std::vector<CursorRole>& roles, std::string& error);

// The shipped table, parsed once; empty only if the shipped file is broken
// (the tests catch that).
const std::vector<CursorRole>& CursorRoles();

// The X name and the aliases of a role, in lookup order.
std::vector<std::string> XNamesOf(const CursorRole& role);

// The role a scheme file stands for by its name without extension, ignoring
// case: the Windows names first, then the role names, then the X names; -1
// when none matches.
int RoleForFileStem(std::string_view stem);

std::string LowerAscii(std::string_view text);

} // namespace vex
