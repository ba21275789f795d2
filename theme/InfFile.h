#pragma once
// The parts of a Windows setup information file (install.inf) a cursor scheme
// uses: sections of lines, each line split into comma-separated fields with
// quotes honoured, and the [Strings] section whose %name% references the
// other lines use. Names of sections and strings are compared ignoring case.

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace vex {

struct InfLine {
    std::string key;                 // the text before '=', trimmed; empty when there is none
    std::vector<std::string> fields; // the text after '=' (or the whole line), split at commas outside quotes
};

struct InfFile {
    std::map<std::string, std::vector<InfLine>> sections; // by lower-case name
    std::map<std::string, std::string> strings;           // [Strings], by lower-case key, quotes removed

    // %name% replaced from [Strings] (unknown names, such as %10%, become
    // empty), %% becomes %, and surrounding quotes are dropped.
    std::string Expand(std::string_view text) const;
};

InfFile ParseInf(std::string_view text);

} // namespace vex
