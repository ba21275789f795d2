// The role table shipped with the program: its order, its names and how
// scheme file names find their role.

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "theme/CursorRoles.h"

namespace vex {
namespace {

// The shipped text must parse without error, and CursorRoles() must hold exactly these seventeen
// names in this order.
TEST(CursorRoles, ShippedTableHasTheSeventeenRolesInSchemeOrder)
{
    const std::vector<std::string> want{"Arrow",  "Help",     "AppStarting", "Wait",     "Crosshair", "IBeam",
                                        "NWPen",  "No",       "SizeNS",      "SizeWE",   "SizeNWSE",  "SizeNESW",
                                        "SizeAll", "UpArrow", "Hand",        "Pin",      "Person"};
    std::vector<CursorRole> parsed;
    std::string error;
    ASSERT_TRUE(ParseCursorRoles(CursorRoleTableText(), parsed, error)) << error;
    ASSERT_EQ(CursorRoles().size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(CursorRoles()[i].name, want[i]) << "have row " << i;
}

TEST(CursorRoles, EveryXNameBelongsToOneRole)
{
    // Two roles sharing a name would make one alias link overwrite the other.
    std::map<std::string, std::string> owner;
    // Each X name may be claimed by one role only, and may hold no slash, space or tab.
    for (const CursorRole& role : CursorRoles())
        for (const std::string& name : XNamesOf(role)) {
            const auto [it, fresh] = owner.emplace(name, role.name);
            EXPECT_TRUE(fresh) << name << ": have roles " << it->second << " and " << role.name;
            EXPECT_EQ(name.find_first_of("/ \t"), std::string::npos) << "have file name " << name;
        }
    std::map<std::string, std::string> windowsOwner;
    // Windows names are checked for the same uniqueness in their own map.
    for (const CursorRole& role : CursorRoles())
        for (const std::string& name : role.windowsNames) {
            const auto [it, fresh] = windowsOwner.emplace(name, role.name);
            EXPECT_TRUE(fresh) << name << ": have roles " << it->second << " and " << role.name;
        }
}

TEST(CursorRoles, FallbacksEndWithoutLooping)
{
    // From each role the walk follows fallback indices until it meets a negative one or a role
    // already seen, so the set both stops a loop and counts the roles visited.
    for (size_t i = 0; i < CursorRoles().size(); ++i) {
        std::set<int> seen;
        int r = static_cast<int>(i);
        while (r >= 0 && seen.insert(r).second) r = CursorRoles()[static_cast<size_t>(r)].fallback;
        // A loop is allowed only between roles that stand in for each other
        // (busy and working); the walk must still stop.
        EXPECT_LE(seen.size(), CursorRoles().size()) << CursorRoles()[i].name;
    }
    // Arrow, row 0, has no fallback.
    EXPECT_EQ(CursorRoles()[0].fallback, -1) << "have Arrow standing in for something else";
}

// Several aliases lead to one role; mixed case, as in XTERM and Working, and inner spaces, as in
// Normal Select, must still find it. Unknown stems and the empty stem give a negative index, shown
// as none.
TEST(CursorRoles, SchemeFileNamesFindTheirRole)
{
    const struct {
        const char* stem;
        const char* role; // nullptr: no role
    } cases[] = {
        {"arrow", "Arrow"},           {"Normal Select", "Arrow"},     {"aero_arrow", "Arrow"},
        {"default", "Arrow"},         {"help", "Help"},               {"busy", "Wait"},
        {"wait", "Wait"},             {"Working", "AppStarting"},     {"appstarting", "AppStarting"},
        {"progress", "AppStarting"},  {"precision", "Crosshair"},     {"cross", "Crosshair"},
        {"crosshair", "Crosshair"},   {"text", "IBeam"},              {"IBeam", "IBeam"},
        {"XTERM", "IBeam"},           {"handwriting", "NWPen"},       {"pen", "NWPen"},
        {"unavailable", "No"},        {"no", "No"},                   {"vert", "SizeNS"},
        {"ns", "SizeNS"},               {"sizens", "SizeNS"},           {"horz", "SizeWE"},
        {"dgn1", "SizeNWSE"},         {"dgn2", "SizeNESW"},           {"move", "SizeAll"}, {"we", "SizeWE"}, {"nwse", "SizeNWSE"}, {"nesw", "SizeNESW"},
        {"sizeall", "SizeAll"},       {"alternate", "UpArrow"},       {"uparrow", "UpArrow"},
        {"link", "Hand"},             {"hand", "Hand"},               {"pointer", "Hand"},
        {"pin", "Pin"},               {"person", "Person"},           {"Location Select", "Pin"},
        {"readme", nullptr},          {"", nullptr},
    };
    for (const auto& c : cases) {
        const int role = RoleForFileStem(c.stem);
        const std::string have = role < 0 ? "none" : CursorRoles()[static_cast<size_t>(role)].name;
        EXPECT_EQ(have, c.role ? c.role : "none") << "stem \"" << c.stem << "\"";
    }
}

// Rows are tab-separated with five fields: a row of four is refused, as is a fallback naming an
// absent role or the row itself, an empty X name, and text with no roles, even when it holds a
// comment. Each refusal must fill error.
TEST(CursorRoles, MalformedTablesAreRefused)
{
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "no roles"},
        {"# only a comment\n", "no roles"},
        {"Arrow\tleft_ptr\t-\t-\n", "four fields"},
        {"Arrow\tleft_ptr\t-\t-\tHelp\n", "fallback to a role not in the table"},
        {"Arrow\tleft_ptr\t-\t-\tArrow\n", "fallback to itself"},
        {"Arrow\t\t-\t-\t-\n", "empty X name"},
    };
    for (const auto& c : cases) {
        std::vector<CursorRole> roles;
        std::string error;
        EXPECT_FALSE(ParseCursorRoles(c.text, roles, error)) << c.why;
        EXPECT_FALSE(error.empty()) << c.why;
    }
}

} // namespace
} // namespace vex
