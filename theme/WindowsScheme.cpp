/*
 * Works out which .cur or .ani file serves each cursor role of a Windows scheme folder and decodes
 * those files into cursor steps. FindSchemeFiles first resets one empty slot per role, then fills
 * slots from install.inf through ReadInstallInf and Assign, and finally from the names of the
 * folder's cursor files. Every source goes through the same first-wins rule: a slot already filled
 * is never overwritten. ReadWindowsCursor tells an .ani from a .cur by its RIFF header, and both
 * paths decode icon images through DecodeIconFile.
 */
#include "theme/WindowsScheme.h"

#include <algorithm>

#include "image/files/FrameReader.h"
#include "image/MemoryStream.h"
#include "theme/AniFile.h"
#include "theme/CursorRoles.h"
#include "theme/InfFile.h"
#include "theme/ThemeFiles.h"

namespace vex {
namespace fs = std::filesystem;
namespace {

bool IsCursorFile(const fs::path& p)
{
    const std::string ext = LowerAscii(p.extension().string());
    return ext == ".cur" || ext == ".ani";
}

// The last component of a Windows or POSIX path.
std::string BaseName(const std::string& path)
{
    const size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// Compares ignoring ASCII case against every role name; -1 when none matches, which Assign then
// ignores.
int RoleByName(const std::string& name)
{
    const auto& roles = CursorRoles();
    for (size_t i = 0; i < roles.size(); ++i)
        if (LowerAscii(roles[i].name) == LowerAscii(name)) return static_cast<int>(i);
    return -1;
}

// Only the last path component of an INF value is used, looked up case-insensitively in the scheme
// folder. A negative role, an empty file name or a role that already has a file leaves `out`
// unchanged. That is why the first source to name a role wins.
void Assign(const fs::path& folder, WindowsSchemeSource& out, int role, const std::string& value)
{
    const std::string file = BaseName(value);
    if (role < 0 || file.empty() || !out.roleFiles[static_cast<size_t>(role)].empty()) return;
    const fs::path found = FindIgnoringCase(folder, file);
    if (found.empty()) {
        out.warnings.push_back("install.inf names " + file + " for " + CursorRoles()[static_cast<size_t>(role)].name +
                               ", which is not in the folder");
        return;
    }
    out.roleFiles[static_cast<size_t>(role)] = found;
}

void ReadInstallInf(const fs::path& folder, const fs::path& infPath, WindowsSchemeSource& out)
{
    std::vector<uint8_t> bytes;
    std::string error;
    if (!ReadThemeFile(infPath, bytes, error)) {
        out.warnings.push_back(error);
        return;
    }
    const InfFile inf = ParseInf(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    const auto& roles = CursorRoles();
    for (const auto& [section, lines] : inf.sections)
        for (const InfLine& line : lines) {
            const auto& f = line.fields;
            // Registry lines need root, key, value name, flags and at least one data field. Lines
            // written as key = value are skipped here; the [Strings] loop below handles them.
            if (f.size() < 5 || !line.key.empty()) continue;
            const std::string root = LowerAscii(inf.Expand(f[0]));
            if (root != "hkcu" && root != "hkey_current_user") continue;
            const std::string key = LowerAscii(inf.Expand(f[1]));
            if (key == "control panel\\cursors\\schemes") {
                if (out.name.empty()) out.name = inf.Expand(f[2]);
                // The value is one list in role order, whether written as
                // one quoted field or left unquoted across several.
                std::vector<std::string> parts;
                // Every field from the fifth on is split at commas into one flat list, so
                // "a.cur,,c.cur" and three separate fields give the same three parts. An empty
                // part gives an empty base name, which Assign skips, so that role stays open.
                for (size_t i = 4; i < f.size(); ++i) {
                    const std::string value = inf.Expand(f[i]);
                    size_t start = 0;
                    while (true) {
                        const size_t comma = value.find(',', start);
                        parts.push_back(value.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
                        if (comma == std::string::npos) break;
                        start = comma + 1;
                    }
                }
                for (size_t r = 0; r < parts.size() && r < roles.size(); ++r)
                    Assign(folder, out, static_cast<int>(r), parts[r]);
            } else if (key == "control panel\\cursors") {
                // A per-role line names its role in the value-name field and its file in the data
                // field.
                Assign(folder, out, RoleByName(inf.Expand(f[2])), inf.Expand(f[4]));
            }
        }
    // Schemes without registry lines still list their files in [Strings].
    for (const auto& [key, value] : inf.strings)
        if (IsCursorFile(BaseName(value)))
            Assign(folder, out, RoleForFileStem(fs::path(BaseName(value)).stem().string()), value);
    if (out.name.empty()) {
        const auto it = inf.strings.find("scheme_name");
        if (it != inf.strings.end()) out.name = it->second;
    }
}

bool DecodeIconFile(const std::vector<uint8_t>& bytes, std::vector<XcursorImage>& images, std::string& error)
{
    MemoryStream stream(bytes.data(), bytes.size());
    FrameList list;
    // A read failure leaves `images` untouched. A file that reads but yields no frames returns
    // false without setting `error`.
    if (!ReadFrames(stream, TypeCur, list)) {
        error = list.error;
        return false;
    }
    images.clear();
    for (const Raster& frame : list.frames) {
        XcursorImage image;
        if (!ImageFromRaster(frame, image, error)) return false;
        images.push_back(std::move(image));
    }
    return !images.empty();
}

} // namespace

bool IsWindowsSchemeFolder(const fs::path& folder)
{
    std::error_code ec;
    // An unreadable folder ends the loop through `ec` and counts as not a scheme.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsCursorFile(it->path()) || LowerAscii(it->path().filename().string()) == "install.inf") return true;
    return false;
}

void FindSchemeFiles(const fs::path& folder, WindowsSchemeSource& out)
{
    out.roleFiles.assign(CursorRoles().size(), fs::path());
    const fs::path inf = FindIgnoringCase(folder, "install.inf");
    if (!inf.empty()) ReadInstallInf(folder, inf, out);
    std::vector<fs::path> files;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (IsCursorFile(it->path())) files.push_back(it->path());
    // Sorting makes the outcome repeatable: when two files map to one role, the first path in
    // sorted order wins.
    std::sort(files.begin(), files.end());
    for (const fs::path& file : files) {
        const int role = RoleForFileStem(file.stem().string());
        if (role >= 0 && out.roleFiles[static_cast<size_t>(role)].empty()) out.roleFiles[static_cast<size_t>(role)] = file;
    }
}

bool ReadWindowsCursor(const fs::path& path, ThemeCursor& out, std::string& error)
{
    out.steps.clear();
    std::vector<uint8_t> bytes;
    if (!ReadThemeFile(path, bytes, error)) return false;
    const auto fail = [&](const std::string& why) {
        error = path.string() + ": " + why;
        return false;
    };
    // Only a RIFF header selects the animated path; everything else is decoded as a single icon
    // file.
    if (bytes.size() >= 4 && std::equal(bytes.begin(), bytes.begin() + 4, "RIFF")) {
        AniSteps ani;
        if (!ParseAniSteps(bytes.data(), bytes.size(), ani, error)) return fail(error);
        // Steps often show the same icon: each is decoded once.
        std::vector<std::vector<XcursorImage>> decoded(ani.icons.size());
        uint64_t bytes = 0;
        for (size_t k = 0; k < ani.stepIcon.size(); ++k) {
            // `decoded` is indexed by icon, so a step that reuses an icon skips decoding. A
            // decoded icon is never empty, because DecodeIconFile fails on zero frames.
            auto& images = decoded[ani.stepIcon[k]];
            if (images.empty() && !DecodeIconFile(ani.icons[ani.stepIcon[k]], images, error))
                return fail("step " + std::to_string(k + 1) + ": " + error);
            // Each step adds its images to the total, including shared ones, because every step
            // keeps its own copy. Three steps of one 4 KiB icon therefore count as 12 KiB against
            // kMaxCursorBytes.
            for (const XcursorImage& image : images) bytes += ImageBytes(image);
            if (bytes > kMaxCursorBytes) {
                out.steps.clear();
                return fail("the steps together are larger than a cursor may be");
            }
            out.steps.push_back(CursorStep{images, JiffiesToMs(ani.stepJiffies[k])});
        }
        return true;
    }
    CursorStep step;
    if (!DecodeIconFile(bytes, step.images, error)) return fail(error);
    out.steps.push_back(std::move(step));
    return true;
}

} // namespace vex
