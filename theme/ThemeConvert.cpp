/*
 * Converts one cursor theme folder into another form. ConvertCursorTheme checks the role table and
 * the sizes, then opens the source as an X theme or a Windows scheme. It makes a staging folder
 * beside the target and converts each role through ConvertRole, which reads, sizes and writes it.
 * It then writes the index file and moves staging into place. A role that cannot be read becomes a
 * warning and a missing entry. Any failure after staging exists removes the staging folder through
 * abandon.
 */
#include "theme/ThemeConvert.h"

#include <algorithm>
#include <filesystem>

#include "theme/CursorRoles.h"
#include "theme/CursorSizing.h"
#include "theme/Hyprcursor.h"
#include "theme/ThemeFiles.h"
#include "theme/WindowsScheme.h"
#include "theme/XTheme.h"

namespace vex {
namespace fs = std::filesystem;
namespace {

constexpr uint32_t kLargestThemeSize = 256;

// Where each role of the source comes from, whichever its form.
struct SourceTheme {
    bool isX = false;
    std::string name;
    // Indexed like CursorRoles(); an empty path means the source has no file for that role.
    std::vector<fs::path> roleFiles;
};

bool OpenSource(const fs::path& folder, SourceTheme& source, ThemeReport& report)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        report.error = "cannot read the source folder " + folder.string() + (ec ? " (" + ec.message() + ")" : "");
        return false;
    }
    if (IsXThemeFolder(folder)) {
        XThemeSource x;
        OpenXTheme(folder, x);
        source.isX = true;
        source.name = x.name;
        for (const CursorRole& role : CursorRoles()) source.roleFiles.push_back(FindRoleFile(x, role));
        report.warnings.insert(report.warnings.end(), x.warnings.begin(), x.warnings.end());
    } else {
        WindowsSchemeSource w;
        FindSchemeFiles(folder, w);
        source.name = w.name;
        source.roleFiles = w.roleFiles;
        report.warnings.insert(report.warnings.end(), w.warnings.begin(), w.warnings.end());
    }
    // This is also true when roleFiles is empty.
    if (std::all_of(source.roleFiles.begin(), source.roleFiles.end(), [](const fs::path& p) { return p.empty(); })) {
        report.error = "no cursors found in " + folder.string();
        return false;
    }
    // A folder given with a trailing separator has an empty filename. Example: "themes/Blue/"
    // gives an empty name here, so the parent's name "Blue" is used next.
    if (source.name.empty()) source.name = fs::absolute(folder).lexically_normal().filename().string();
    if (source.name.empty()) source.name = fs::absolute(folder).lexically_normal().parent_path().filename().string();
    return true;
}

// The role's own file, or for a Windows scheme, which must fill every slot,
// the file of the role standing in for it.
fs::path SourceFileFor(const SourceTheme& source, size_t role, ThemeTarget target)
{
    const auto& roles = CursorRoles();
    std::vector<bool> tried(roles.size(), false);
    int r = static_cast<int>(role);
    // Only a Windows target follows fallbacks. `tried` stops a cycle in the fallback chain.
    // Example: a missing role whose fallback role has a file takes that file.
    while (r >= 0 && !tried[static_cast<size_t>(r)]) {
        if (!source.roleFiles[static_cast<size_t>(r)].empty()) return source.roleFiles[static_cast<size_t>(r)];
        if (target != ThemeTarget::Windows) break;
        tried[static_cast<size_t>(r)] = true;
        r = roles[static_cast<size_t>(r)].fallback;
    }
    return {};
}

// Writes one role into the staging folder; false with `error` when its
// source cannot be read (a warning, not a failure of the theme).
bool ConvertRole(const SourceTheme& source, const fs::path& file, const CursorRole& role, const ThemeOptions& options,
                 const fs::path& staging, std::string& written, std::string& error)
{
    ThemeCursor cursor, sized;
    // The reader is chosen by the source's form, not by the target.
    const bool read = source.isX ? ReadXCursor(file, cursor, error) : ReadWindowsCursor(file, cursor, error);
    if (!read || !SizeCursor(cursor, options.sizes, sized, error)) return false;
    switch (options.target) {
    case ThemeTarget::X11:
        written = role.xName;
        return WriteXRole(staging / "cursors", role, sized, error);
    case ThemeTarget::Windows:
        // The Windows file name depends on whether the sized cursor is animated.
        written = SchemeFileName(role.name, sized.Animated());
        return WriteWindowsCursor(staging / written, sized, error);
    case ThemeTarget::Hyprcursor:
        written = role.xName;
        return WriteHyprShape(staging / "hyprcursors", role, sized, error);
    }
    // Reached only for a target value outside the three cases.
    return false;
}

bool WriteThemeIndex(const ThemeOptions& options, const std::string& name, const std::vector<std::string>& files,
                     const fs::path& staging, std::string& error)
{
    const std::string comment = "Converted by Vexmira";
    switch (options.target) {
    case ThemeTarget::X11: return WriteThemeText(staging / "index.theme", IndexThemeText(name, comment), error);
    // install.inf receives the list indexed by role, with empty entries for roles not written.
    case ThemeTarget::Windows: return WriteThemeText(staging / "install.inf", InstallInfText(name, files), error);
    case ThemeTarget::Hyprcursor: return WriteThemeText(staging / "manifest.hl", HyprManifestText(name, comment), error);
    }
    return false;
}

bool CheckSizes(const std::vector<uint32_t>& sizes, std::string& error)
{
    // report.error is empty on entry. Each bad size overwrites the message, so the last one is
    // reported.
    if (sizes.empty()) error = "no sizes asked for";
    for (uint32_t s : sizes)
        if (s == 0 || s > kLargestThemeSize) error = "cursor sizes are 1 to " + std::to_string(kLargestThemeSize);
    return error.empty();
}

} // namespace

ThemeReport ConvertCursorTheme(const ThemeOptions& options, const ThemeProgress& progress)
{
    ThemeReport report;
    const auto& roles = CursorRoles();
    if (roles.empty()) {
        report.error = "the cursor role table is broken";
        return report;
    }
    if (!CheckSizes(options.sizes, report.error)) return report;
    SourceTheme source;
    if (!OpenSource(options.source, source, report)) return report;
    // The name as the theme shows it, on one line; the folder's name made safe.
    std::string name = options.name.empty() ? source.name : options.name;
    // Control characters become spaces. Example: a newline in the name would otherwise break a
    // line of the index file.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20) c = ' ';

    std::error_code ec;
    const fs::path outDir(options.outputDir);
    fs::create_directories(outDir, ec);
    if (ec || !fs::is_directory(outDir, ec)) {
        report.error = "cannot write to " + outDir.string() + (ec ? " (" + ec.message() + ")" : "");
        return report;
    }
    const fs::path target = outDir / SafeFileName(name);
    fs::path staging;
    if (!MakeStagingFolder(target, staging, report.error)) return report;
    // Removes the staging folder and clears the written list, then returns a copy of the report as
    // a failure.
    const auto abandon = [&](ThemeReport& r) {
        RemoveTree(staging);
        r.ok = false;
        r.written.clear();
        return r;
    };
    // At most one of these runs, and its error is checked below.
    if (options.target == ThemeTarget::X11) fs::create_directory(staging / "cursors", ec);
    if (options.target == ThemeTarget::Hyprcursor) fs::create_directory(staging / "hyprcursors", ec);
    if (ec) {
        report.error = "cannot write to " + outDir.string() + " (" + ec.message() + ")";
        return abandon(report);
    }

    const int total = static_cast<int>(roles.size());
    std::vector<std::string> files(roles.size());
    for (size_t i = 0; i < roles.size(); ++i) {
        // Called before each role with the number done so far. False cancels and discards
        // everything written.
        if (progress && !progress(static_cast<int>(i), total)) {
            report.cancelled = true;
            report.error = "cancelled";
            return abandon(report);
        }
        // An empty path means the role has no source file, even after following fallbacks.
        const fs::path file = SourceFileFor(source, i, options.target);
        if (file.empty()) {
            report.missing.push_back(roles[i].name);
            continue;
        }
        std::string written, error;
        if (!ConvertRole(source, file, roles[i], options, staging, written, error)) {
            report.warnings.push_back(roles[i].name + ": " + error);
            report.missing.push_back(roles[i].name);
            continue;
        }
        files[i] = written;
        report.written.push_back(written);
    }
    // The final call reports total of total and can still cancel before anything is committed.
    if (progress && !progress(total, total)) {
        report.cancelled = true;
        report.error = "cancelled";
        return abandon(report);
    }
    if (report.written.empty()) {
        report.error = "no cursor of " + options.source + " could be read";
        return abandon(report);
    }
    // The index comes last because install.inf needs the file names of the roles written. Only the
    // commit replaces an existing target.
    if (!WriteThemeIndex(options, name, files, staging, report.error) ||
        !CommitStagingFolder(staging, target, report.error))
        return abandon(report);
    report.ok = true;
    report.themeDir = target.string();
    return report;
}

bool ParseThemeSizes(const std::string& text, std::vector<uint32_t>& sizes, std::string& error)
{
    std::vector<uint32_t> parsed;
    size_t from = 0;
    while (true) {
        const size_t comma = text.find(',', from);
        const std::string part = text.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // At most three digits, so stoul cannot throw or overflow. Empty parts, as in "24,,32" or
        // a trailing comma, are rejected.
        if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) {
            error = "sizes are numbers separated by commas, such as 24,32,48";
            return false;
        }
        const uint32_t v = static_cast<uint32_t>(std::stoul(part));
        if (v < 1 || v > kLargestThemeSize) {
            error = "sizes are 1 to " + std::to_string(kLargestThemeSize) + "; " + part + " is not";
            return false;
        }
        // Sizes must strictly increase. Example: "32,24" fails at 24, and so does "24,24".
        if (!parsed.empty() && v <= parsed.back()) {
            error = "sizes go up, each once; " + part + " is out of order";
            return false;
        }
        parsed.push_back(v);
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    // `sizes` is left untouched unless the whole text parses.
    sizes = std::move(parsed);
    return true;
}

} // namespace vex
