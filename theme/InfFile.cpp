/*
 * Reads the parts of an install.inf a scheme needs. ParseInf splits the text at newlines and
 * strips ';' comments outside quotes, then trims. It tracks the current section, splits each line
 * into a key and comma fields, and also files [Strings] entries into a map. Expand later replaces
 * %name% references from that map. All section and string names are stored lower case.
 */
#include "theme/InfFile.h"

#include "theme/CursorRoles.h"

namespace vex {
namespace {

std::string Trim(std::string_view s)
{
    const size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string_view::npos) return {};
    const size_t b = s.find_last_not_of(" \t\r");
    return std::string(s.substr(a, b - a + 1));
}

std::string Unquote(std::string_view s)
{
    std::string t = Trim(s);
    std::string out;
    for (char c : t)
        if (c != '"') out += c;
    return out;
}

// The line without its comment: ';' outside quotes starts one.
std::string StripComment(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A quote toggles quoting, so ';' inside quotes is kept. Example: "a;b";c keeps "a;b".
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == ';' && !quoted) return std::string(line.substr(0, i));
    }
    return std::string(line);
}

std::vector<std::string> SplitFields(std::string_view text)
{
    std::vector<std::string> fields;
    std::string current;
    bool quoted = false;
    for (char c : text) {
        // Quote characters stay in the field, and Unquote or Expand removes them later. Example:
        // a, "b,c" gives the fields a and "b,c".
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            fields.push_back(Trim(current));
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is always pushed, so empty text gives one empty field.
    fields.push_back(Trim(current));
    return fields;
}

// The '=' that separates a key, outside quotes.
size_t KeyEnd(std::string_view line)
{
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        // A comma before any '=' means the line has no key. Example: a,b=c is all fields.
        if (line[i] == '"') quoted = !quoted;
        else if (line[i] == '=' && !quoted) return i;
        else if (line[i] == ',' && !quoted) return std::string_view::npos;
    }
    return std::string_view::npos;
}

} // namespace

std::string InfFile::Expand(std::string_view text) const
{
    const std::string raw = Unquote(text);
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '%') {
            out += raw[i];
            continue;
        }
        // Example: with scheme set to Blue in [Strings], "%Scheme% 100%% %10%" expands to "Blue
        // 100% ".
        const size_t end = raw.find('%', i + 1);
        if (end == std::string::npos) {
            // A lone '%' with no partner is copied as it is, together with the rest of the text.
            out += raw.substr(i);
            break;
        }
        if (end == i + 1) {
            out += '%';
        } else {
            const auto it = strings.find(LowerAscii(raw.substr(i + 1, end - i - 1)));
            if (it != strings.end()) out += it->second;
        }
        // This skips to the closing '%', and the loop's ++i steps past it.
        i = end;
    }
    return out;
}

InfFile ParseInf(std::string_view text)
{
    InfFile inf;
    std::string section;
    size_t start = 0;
    // Files from Windows often start with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string line = Trim(StripComment(text.substr(start, end - start)));
        // Moving past '\n' leaves any '\r' at the line end, which Trim removes.
        start = end + 1;
        if (line.empty()) continue;
        if (line.front() == '[') {
            const size_t close = line.find(']');
            // A missing ']' takes the rest of the line. Example: "[Strings" still names the
            // section strings.
            section = LowerAscii(Trim(line.substr(1, close == std::string::npos ? std::string::npos : close - 1)));
            // An empty section is still created, so sections.count() finds it.
            inf.sections[section];
            continue;
        }
        InfLine entry;
        const size_t eq = KeyEnd(line);
        entry.key = eq == std::string::npos ? std::string() : Trim(line.substr(0, eq));
        entry.fields = SplitFields(eq == std::string::npos ? std::string_view(line) : std::string_view(line).substr(eq + 1));
        if (section == "strings" && !entry.key.empty())
            inf.strings[LowerAscii(Unquote(entry.key))] = Unquote(line.substr(eq + 1));
        // Lines before any section header are filed under the empty section name.
        inf.sections[section].push_back(std::move(entry));
    }
    return inf;
}

} // namespace vex
