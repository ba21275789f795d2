// Windows schemes: the install.inf we write, and finding each role's file in
// the schemes people ship (with and without install.inf).

#include <fstream>

#include <gtest/gtest.h>

#include "theme/CursorRoles.h"
#include "theme/InfFile.h"
#include "theme/ThemeFixtures.h"
#include "theme/WindowsScheme.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

// The content is a single byte, so the scheme is found by file names alone, not by cursor data.
void Touch(const fs::path& path) { std::ofstream(path) << "x"; }

// Binary mode keeps the CR LF and byte-order mark exactly as written.
void WriteText(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Role name -> file name found, for the roles that have one.
std::map<std::string, std::string> Found(const fs::path& folder, WindowsSchemeSource* keep = nullptr)
{
    // FindSchemeFiles fills roleFiles in CursorRoles() order, with an empty path for a role it
    // found nothing for.
    WindowsSchemeSource source;
    FindSchemeFiles(folder, source);
    std::map<std::string, std::string> found;
    for (size_t i = 0; i < source.roleFiles.size(); ++i)
        if (!source.roleFiles[i].empty()) found[CursorRoles()[i].name] = source.roleFiles[i].filename().string();
    // The whole source is copied out so callers can check its name and warnings too.
    if (keep) *keep = source;
    return found;
}

// This is the round trip of our own writer: InstallInfText is parsed with ParseInf, and the same
// folder is then found through FindSchemeFiles.
TEST(InstallInf, WrittenSchemeListsTheRolesInOrderAndReadsBack)
{
    std::vector<std::string> files;
    // Wait is the only animated file, so it alone gets .ani.
    for (const CursorRole& role : CursorRoles()) files.push_back(role.name == "Wait" ? "Wait.ani" : role.name + ".cur");
    files[16].clear(); // Person left out
    const std::string text = InstallInfText("My Scheme", files);
    EXPECT_NE(text.find("\r\n"), std::string::npos) << "have lines without CR LF";

    // Section names are looked up in lower case.
    const InfFile inf = ParseInf(text);
    ASSERT_EQ(inf.sections.count("scheme.reg"), 1u);
    const InfLine& line = inf.sections.at("scheme.reg").at(0);
    // The scheme line has five fields: root, key, scheme name, an empty flag field, and the comma
    // list of 17 paths.
    ASSERT_EQ(line.fields.size(), 5u);
    EXPECT_EQ(inf.Expand(line.fields[2]), "My Scheme");
    const std::string list = inf.Expand(line.fields[4]);
    std::vector<std::string> parts;
    // Splitting keeps empty parts, so the cleared Person slot still counts. For example, "a,,b"
    // gives a, "" and b.
    for (size_t from = 0;;) {
        const size_t comma = list.find(',', from);
        parts.push_back(list.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    ASSERT_EQ(parts.size(), 17u) << list;
    for (size_t i = 0; i < 17; ++i) {
        // Each expanded path is expected to start at \Cursors\My Scheme\; a role with no file
        // stays an empty slot.
        const std::string want = files[i].empty() ? "" : "\\Cursors\\My Scheme\\" + files[i];
        EXPECT_EQ(parts[i], want) << "role " << CursorRoles()[i].name;
    }
    EXPECT_EQ(inf.sections.count("defaultuninstall"), 1u);

    test::TempFolder folder;
    // The written text is put into a folder with the files it names, so FindSchemeFiles reads it
    // back like a shipped scheme.
    WriteText(folder / "install.inf", text);
    for (const std::string& f : files)
        if (!f.empty()) Touch(folder / f);
    const auto found = Found(folder.Path());
    EXPECT_EQ(found.size(), 16u);
    // Only the first 16 roles are checked, since Person at place 16 has no file.
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(found.at(CursorRoles()[i].name), files[i]);
}

// Other points covered: the string keys differ in case from their %uses% (%Text% against text),
// and [Strings] carries a trailing comment. CUR_DIR names another folder, yet files are taken from
// the scheme's own folder.
TEST(InstallInf, SchemesAsPeopleWriteThemAreUnderstood)
{
    // The common template: [Strings] with quoted values under other names,
    // %10%, comments, CR LF, a byte-order mark, mixed case.
    const std::string common =
        "\xEF\xBB\xBF; a scheme\r\n[Version]\r\nsignature=\"$CHICAGO$\"\r\n\r\n"
        "[Scheme.Reg]\r\n"
        "HKCU,\"Control Panel\\Cursors\\Schemes\",\"%SCHEME_NAME%\",,\"%10%\\%CUR_DIR%\\%pointer%,%10%\\%CUR_DIR%\\%help%,"
        "%10%\\%CUR_DIR%\\%work%,%10%\\%CUR_DIR%\\%busy%,%10%\\%CUR_DIR%\\%cross%,%10%\\%CUR_DIR%\\%Text%,"
        "%10%\\%CUR_DIR%\\%Hand%,%10%\\%CUR_DIR%\\%unavailiable%,%10%\\%CUR_DIR%\\%Vert%,%10%\\%CUR_DIR%\\%Horz%,"
        "%10%\\%CUR_DIR%\\%Dgn1%,%10%\\%CUR_DIR%\\%Dgn2%,%10%\\%CUR_DIR%\\%move%,%10%\\%CUR_DIR%\\%alternate%,"
        "%10%\\%CUR_DIR%\\%link%\"\r\n\r\n"
        "[Strings] ; names\r\nCUR_DIR = \"Cursors\\Ocean\"\r\nSCHEME_NAME = \"Ocean Blue\"\r\n"
        "pointer = \"Normal.ani\"\r\nhelp = \"Help.cur\"\r\nwork = \"Working.ani\"\r\nbusy = \"Busy.ani\"\r\n"
        "cross = \"Precision.cur\"\r\ntext = \"Text.cur\"\r\nhand = \"Handwriting.cur\"\r\n"
        "unavailiable = \"Unavailable.cur\"\r\nvert = \"Vertical.cur\"\r\nhorz = \"Horizontal.cur\"\r\n"
        "dgn1 = \"Diagonal1.cur\"\r\ndgn2 = \"Diagonal2.cur\"\r\nmove = \"Move.cur\"\r\n"
        "alternate = \"Alternate.cur\"\r\nlink = \"Link.cur\"\r\n";
    test::TempFolder folder;
    // The mixed-case file name Install.INF must still be found.
    WriteText(folder / "Install.INF", common);
    // normal.ani differs in case from the Normal.ani in [Strings], and the result keeps the name
    // on disk. Pin.cur is named nowhere in the inf.
    for (const char* f : {"normal.ani", "Help.cur", "Working.ani", "Busy.ani", "Precision.cur", "Text.cur",
                          "Handwriting.cur", "Unavailable.cur", "Vertical.cur", "Horizontal.cur", "Diagonal1.cur",
                          "Diagonal2.cur", "Move.cur", "Alternate.cur", "Link.cur", "Pin.cur"})
        Touch(folder / f);
    WindowsSchemeSource source;
    const auto found = Found(folder.Path(), &source);
    // The scheme name comes from the expanded %SCHEME_NAME% field.
    EXPECT_EQ(source.name, "Ocean Blue");
    const std::map<std::string, std::string> want{
        {"Arrow", "normal.ani"},       {"Help", "Help.cur"},         {"AppStarting", "Working.ani"},
        {"Wait", "Busy.ani"},          {"Crosshair", "Precision.cur"}, {"IBeam", "Text.cur"},
        {"NWPen", "Handwriting.cur"},  {"No", "Unavailable.cur"},     {"SizeNS", "Vertical.cur"},
        {"SizeWE", "Horizontal.cur"},  {"SizeNWSE", "Diagonal1.cur"}, {"SizeNESW", "Diagonal2.cur"},
        {"SizeAll", "Move.cur"},       {"UpArrow", "Alternate.cur"},  {"Hand", "Link.cur"},
        {"Pin", "Pin.cur"}, // not in the inf: found by its name
    };
    EXPECT_EQ(found, want);
}

TEST(InstallInf, OtherLayoutsAndNoInfAtAll)
{
    {
        // Only per-role values under Control Panel\Cursors, unquoted.
        test::TempFolder folder;
        // Role values are named directly: Arrow, and IBEAM in upper case, under a key spelled out
        // in lower case. The paths point at other folders, yet each file is matched by its name in
        // this folder.
        WriteText(folder / "install.inf", "[Wreg]\nHKCU,Control Panel\\Cursors,Arrow,0x00020000,%10%\\Cursors\\x\\A1.cur\n"
                                          "hkey_current_user,\"control panel\\cursors\",IBEAM,0x00020000,\"%10%\\B1.cur\"\n");
        Touch(folder / "A1.cur");
        // b1.CUR on disk matches B1.cur from the inf, case-insensitively, and keeps its own case.
        Touch(folder / "b1.CUR");
        const auto found = Found(folder.Path());
        EXPECT_EQ(found, (std::map<std::string, std::string>{{"Arrow", "A1.cur"}, {"IBeam", "b1.CUR"}}));
    }
    {
        // No install.inf: names as Windows shows them, short names, X names.
        test::TempFolder folder;
        // Both working.ani and left_ptr_watch.ani could serve AppStarting; the case expects
        // left_ptr_watch.ani. notes.txt and unknown.cur match no role and are left out.
        for (const char* f : {"Normal Select.cur", "busy.ani", "working.ani", "cross.cur", "text.cur", "dgn1.cur",
                              "link.cur", "left_ptr_watch.ani", "notes.txt", "unknown.cur"})
            Touch(folder / f);
        const auto found = Found(folder.Path());
        const std::map<std::string, std::string> want{{"Arrow", "Normal Select.cur"}, {"Wait", "busy.ani"},
                                                      {"AppStarting", "left_ptr_watch.ani"}, {"Crosshair", "cross.cur"},
                                                      {"IBeam", "text.cur"},  {"SizeNWSE", "dgn1.cur"},
                                                      {"Hand", "link.cur"}};
        EXPECT_EQ(found, want);
    }
    {
        // A scheme line naming a file that is not there: a warning, the role empty.
        test::TempFolder folder;
        // gone.cur does not exist, and x.cur names no role, so no role gets a file.
        WriteText(folder / "install.inf", "[Scheme.Reg]\nHKCU,\"Control Panel\\Cursors\\Schemes\",\"S\",,\"%10%\\gone.cur\"\n");
        Touch(folder / "x.cur");
        WindowsSchemeSource source;
        EXPECT_TRUE(Found(folder.Path(), &source).empty());
        // Exactly one warning is expected, and it names the missing file.
        ASSERT_EQ(source.warnings.size(), 1u);
        EXPECT_NE(source.warnings[0].find("gone.cur"), std::string::npos) << source.warnings[0];
    }
}

} // namespace
} // namespace vex
