/*
 * Turns cursors that are already sized into Windows .cur and .ani bytes, and writes the
 * install.inf that registers them as a scheme. WriteWindowsCursor encodes each step through
 * CursorFileBytes; an animated cursor also gets its steps' delays converted to jiffies and is
 * packed by SerializeAniSteps. InstallInfText and its helpers RoleList and InfSafe assume `files`
 * has one entry per role of the CursorRoles table, in table order, with an empty entry for a role
 * left out.
 */
#include <memory>

#include "image/files/FrameWriter.h"
#include "image/MemoryStream.h"
#include "theme/AniFile.h"
#include "theme/CursorRoles.h"
#include "theme/ThemeFiles.h"
#include "theme/WindowsScheme.h"

namespace vex {
namespace {

// One cursor file holding every image of a step, each with its hotspot.
bool CursorFileBytes(const CursorStep& step, std::vector<uint8_t>& out, std::string& error)
{
    // `pictures` is sized before any pointer is taken, so it never reallocates and every pointer
    // in `list` stays valid while encoding.
    std::vector<Raster> pictures(step.images.size());
    std::vector<Raster*> list;
    for (size_t i = 0; i < step.images.size(); ++i) {
        if (!RasterFromImage(step.images[i], pictures[i])) {
            error = "cannot make a picture of a cursor image";
            return false;
        }
        list.push_back(&pictures[i]);
    }
    MemoryStream stream;
    if (!EncodeFrameList(stream, TypeCur, list, WriteOptions{}, error)) return false;
    out.assign(stream.GetBuffer(), stream.GetBuffer() + stream.Size());
    return true;
}

// The registry's order of roles, as %10%\%CUR_DIR%\%Role% references.
std::string RoleList(const std::vector<std::string>& files)
{
    const auto& roles = CursorRoles();
    std::string list;
    // Every role takes a position, even an empty one, so the registry list keeps role order. For
    // files {a, "", c}, the result is ref0,,ref2.
    for (size_t i = 0; i < roles.size(); ++i) {
        if (i) list += ',';
        if (!files[i].empty()) list += "%10%\\%CUR_DIR%\\%" + roles[i].name + "%";
    }
    return list;
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

// A name inside a quoted INF value: no quotes, and % written as %%.
std::string InfSafe(const std::string& s)
{
    std::string out;
    for (char c : s) {
        // A double quote would end the quoted INF value, so it becomes an apostrophe. A lone %
        // would start a string substitution, so it is doubled: "50% Blue" becomes "50%% Blue".
        if (c == '"') out += '\'';
        else if (c == '%') out += "%%";
        else out += c;
    }
    return out;
}

} // namespace

std::string SchemeFileName(const std::string& role, bool animated) { return role + (animated ? ".ani" : ".cur"); }

bool WriteWindowsCursor(const std::filesystem::path& path, const ThemeCursor& sized, std::string& error)
{
    std::vector<uint8_t> bytes;
    if (sized.steps.empty()) {
        error = "a cursor has no images";
        return false;
    }
    // A still cursor is written from its first step only.
    if (!sized.Animated()) {
        if (!CursorFileBytes(sized.steps[0], bytes, error)) return false;
    } else {
        std::vector<std::vector<uint8_t>> icons(sized.steps.size());
        std::vector<uint32_t> jiffies;
        for (size_t k = 0; k < sized.steps.size(); ++k) {
            // Each step becomes a complete .cur image of its own inside the .ani, carrying every
            // size of that step.
            if (!CursorFileBytes(sized.steps[k], icons[k], error)) return false;
            jiffies.push_back(MsToJiffies(sized.steps[k].delayMs));
        }
        if (!SerializeAniSteps(icons, jiffies, bytes, error)) return false;
    }
    return WriteThemeFile(path, bytes.data(), bytes.size(), error);
}

std::string InstallInfText(const std::string& name, const std::vector<std::string>& files)
{
    // The folder name passes through SafeFileName before InfSafe, so CUR_DIR is a single path
    // component under Cursors.
    const std::string schemeName = InfSafe(name), folderName = InfSafe(SafeFileName(name));
    const auto& roles = CursorRoles();
    const std::string cursorKey = "\"Control Panel\\Cursors\"";
    std::string t;
    t += "; Installs the cursor scheme \"" + schemeName + "\": right-click this file and choose Install.\n";
    t += "; To remove it: rundll32.exe setupapi.dll,InstallHinfSection DefaultUninstall 132 <path>\\install.inf\n\n";
    t += "[Version]\nsignature=\"$CHICAGO$\"\n\n";
    t += "[DefaultInstall]\nCopyFiles = Scheme.Cur\nAddReg = Scheme.Reg, Wreg\n\n";
    t += "[DefaultUninstall]\nDelFiles = Scheme.Cur\nDelReg = Scheme.Reg\nAddReg = Scheme.Reset\n\n";
    t += "[DestinationDirs]\nScheme.Cur = 10,\"%CUR_DIR%\"\n\n";
    // A single quoted value holds every role's reference in role order. This is the shape
    // ReadInstallInf splits back into parts.
    t += "[Scheme.Reg]\nHKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",,\"" + RoleList(files) + "\"\n\n";
    // Makes the scheme the current one, as the mouse settings would.
    t += "[Wreg]\nHKCU," + cursorKey + ",,0x00020000,\"%SCHEME_NAME%\"\n";
    for (size_t i = 0; i < roles.size(); ++i)
        if (!files[i].empty())
            t += "HKCU," + cursorKey + "," + roles[i].name + ",0x00020000,\"%10%\\%CUR_DIR%\\%" + roles[i].name + "%\"\n";
    // Uninstalling writes empty values for the scheme name and for the same roles that install
    // set.
    t += "\n[Scheme.Reset]\nHKCU," + cursorKey + ",,0x00020000,\"\"\n";
    for (size_t i = 0; i < roles.size(); ++i)
        if (!files[i].empty()) t += "HKCU," + cursorKey + "," + roles[i].name + ",0x00020000,\"\"\n";
    t += "\n[Scheme.Cur]\n";
    for (size_t i = 0; i < roles.size(); ++i)
        if (!files[i].empty()) t += Quoted(files[i]) + "\n";
    t += "\n[Strings]\nCUR_DIR = " + Quoted("Cursors\\" + folderName) + "\nSCHEME_NAME = " + Quoted(schemeName) + "\n";
    for (size_t i = 0; i < roles.size(); ++i)
        if (!files[i].empty()) t += roles[i].name + " = " + Quoted(files[i]) + "\n";
    std::string crlf;
    // Every \n becomes \r\n, so the text is built with bare newlines and converted once at the
    // end.
    for (char c : t) {
        if (c == '\n') crlf += '\r';
        crlf += c;
    }
    return crlf;
}

} // namespace vex
