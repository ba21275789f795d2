// Odd and hostile sources and targets: no cursors, unreadable files among
// good ones, inheritance loops, cancelling, targets that cannot be written,
// and the shape of an X theme we write.

#include <fstream>

#include <gtest/gtest.h>

#include "image/ByteOrder.h"
#include "theme/CursorRoles.h"
#include "theme/CursorSizing.h"
#include "theme/ThemeConvert.h"
#include "theme/ThemeFiles.h"
#include "theme/ThemeFixtures.h"
#include "theme/WindowsScheme.h"
#include "theme/XTheme.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

// One square still cursor from test::PatternImage; tests give each file its own seed so that files
// of the same role can be told apart by their pixels, as the inheritance test does.
XcursorFile Still(uint32_t size, uint32_t seed)
{
    XcursorFile file;
    file.images.push_back(test::PatternImage(size, size, size, size / 4, size / 4, seed));
    return file;
}

// Every test converts at the single size 32 unless a list is given; an empty list is passed
// through unchanged, so the "no sizes" refusal can be reached.
ThemeOptions Options(const fs::path& source, const fs::path& out, ThemeTarget target, std::vector<uint32_t> sizes = {32})
{
    ThemeOptions o;
    o.source = source.string();
    o.outputDir = out.string();
    o.target = target;
    o.sizes = sizes;
    return o;
}

// Each case must fail, name its cause in the error text, and leave its own output folder absent or
// empty; each case has a separate output folder so one case's leftovers cannot hide another's.
TEST(ThemeSources, FailuresSayWhyAndWriteNothing)
{
    test::TempFolder tmp;
    fs::create_directories(tmp / "empty");
    std::ofstream(tmp / "empty" / "readme.txt") << "no cursors here";
    fs::create_directories(tmp / "broken");
    std::ofstream(tmp / "broken" / "arrow.cur") << "not a cursor";
    // One plain file serves twice: as a source that is not a folder, and as the parent of an
    // output path that cannot be created.
    std::ofstream(tmp / "a-file") << "x";
    // A valid theme, so the output and size cases fail only for the fault they name.
    test::WriteXThemeFolder(tmp / "good", "Good", "", {{"left_ptr", Still(32, 1)}});
    const struct {
        const char* what;
        fs::path source, out;
        std::vector<uint32_t> sizes;
        const char* wantInError;
    } cases[] = {
        {"missing source", tmp / "nowhere", tmp / "out1", {32}, "cannot read the source folder"},
        {"source is a file", tmp / "a-file", tmp / "out2", {32}, "cannot read the source folder"},
        {"no cursors", tmp / "empty", tmp / "out3", {32}, "no cursors found"},
        {"every cursor unreadable", tmp / "broken", tmp / "out4", {32}, "could be read"},
        {"output below a file", tmp / "good", tmp / "a-file" / "out", {32}, "cannot write to"},
        {"no sizes", tmp / "good", tmp / "out5", {}, "no sizes"},
        {"size too large", tmp / "good", tmp / "out6", {32, 512}, "1 to 256"},
    };
    for (const auto& c : cases) {
        const ThemeReport report = ConvertCursorTheme(Options(c.source, c.out, ThemeTarget::Windows, c.sizes));
        EXPECT_FALSE(report.ok) << c.what;
        EXPECT_NE(report.error.find(c.wantInError), std::string::npos) << c.what << ": have error " << report.error;
        std::error_code ec;
        // The error_code overloads keep the check from throwing when the output path lies below a
        // file; exists then gives false.
        EXPECT_TRUE(!fs::exists(c.out, ec) || fs::is_empty(c.out, ec)) << c.what << ": have files in " << c.out;
    }
}

TEST(ThemeSources, UnreadableFileAmongGoodOnesIsAWarning)
{
    test::TempFolder tmp;
    test::WriteXThemeFolder(tmp / "mixed", "Mixed", "", {{"left_ptr", Still(32, 1)}, {"xterm", Still(32, 2)}});
    // A file that begins like an Xcursor but is not one, placed beside two readable cursors.
    std::ofstream(tmp / "mixed" / "cursors" / "watch") << "Xcur but not really";
    const ThemeReport report = ConvertCursorTheme(Options(tmp / "mixed", tmp / "out", ThemeTarget::X11));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.written, (std::vector<std::string>{"left_ptr", "xterm"}));
    // The bad file costs one warning that names it, not the whole conversion; the role "Wait" must
    // also be listed among the missing ones.
    ASSERT_EQ(report.warnings.size(), 1u);
    EXPECT_NE(report.warnings[0].find("watch"), std::string::npos) << report.warnings[0];
    EXPECT_NE(std::find(report.missing.begin(), report.missing.end(), "Wait"), report.missing.end());
}

TEST(ThemeSources, InheritanceLoopsEndAndInheritedRolesAreFound)
{
    test::TempFolder tmp;
    // A inherits B, B inherits C and A, C inherits B, A and a theme that does not exist, so both
    // loops lead back to A and B; the lists use commas, a space and semicolons.
    test::WriteXThemeFolder(tmp / "A", "A", "B", {{"left_ptr", Still(32, 1)}});
    test::WriteXThemeFolder(tmp / "B", "B", "C, A", {{"xterm", Still(32, 2)}, {"left_ptr", Still(32, 9)}});
    test::WriteXThemeFolder(tmp / "C", "C", "B;A;no-such-theme", {{"hand2", Still(32, 3)}});
    XThemeSource source;
    OpenXTheme(tmp / "A", source);
    // The chain holds each theme once, in the order first reached (A, B, C): the loops add
    // nothing, and the unknown name costs one warning instead of failing.
    ASSERT_EQ(source.chain.size(), 3u);
    EXPECT_EQ(source.chain[1].filename(), "B");
    EXPECT_EQ(source.chain[2].filename(), "C");
    ASSERT_EQ(source.warnings.size(), 1u);
    EXPECT_NE(source.warnings[0].find("no-such-theme"), std::string::npos);
    // The theme's own file wins over an inherited one of the same role.
    EXPECT_EQ(FindRoleFile(source, CursorRoles()[0]), tmp / "A" / "cursors" / "left_ptr");

    // Roles that A lacks are filled from B (xterm) and from C (hand2).
    const ThemeReport report = ConvertCursorTheme(Options(tmp / "A", tmp / "out", ThemeTarget::X11));
    ASSERT_TRUE(report.ok) << report.error;
    EXPECT_EQ(report.written, (std::vector<std::string>{"left_ptr", "xterm", "hand2"}));
    // The written arrow has the pixels of A's own seed-1 cursor, not those of B's seed-9 one.
    EXPECT_EQ(test::ReadBack(tmp / "out" / "A" / "cursors" / "left_ptr").steps[0].images[0].pixels,
              Still(32, 1).images[0].pixels);
}

TEST(ThemeSources, CancellingLeavesNothingBehind)
{
    test::TempFolder tmp;
    test::WriteXThemeFolder(tmp / "src", "Src", "", {{"left_ptr", Still(32, 1)}, {"xterm", Still(32, 2)}});
    // stopAt 0 cancels at the very first progress call and 17 at the last one, after every role is
    // done; either way the output tree must stay empty.
    for (int stopAt : {0, 1, 5, 17}) {
        std::vector<int> calls;
        const ThemeReport report = ConvertCursorTheme(Options(tmp / "src", tmp / "out", ThemeTarget::Windows),
                                                      [&](int done, int total) {
                                                          EXPECT_EQ(total, 17);
                                                          calls.push_back(done);
                                                          // Returning false cancels: the callback keeps going
                                                          // while done < stopAt, so the last call it sees has
                                                          // done equal to stopAt.
                                                          return done < stopAt;
                                                      });
        EXPECT_FALSE(report.ok) << "stop at " << stopAt;
        EXPECT_TRUE(report.cancelled) << "stop at " << stopAt;
        EXPECT_EQ(calls.back(), stopAt);
        // gtest streams this message only when the check fails, so front() is never called on an
        // empty list.
        EXPECT_TRUE(test::ListTree(tmp / "out").empty()) << "stop at " << stopAt << ": have " << test::ListTree(tmp / "out").front();
    }
    // Progress runs once per role, then once at the end.
    std::vector<int> calls;
    const ThemeReport report = ConvertCursorTheme(Options(tmp / "src", tmp / "out", ThemeTarget::Windows),
                                                  [&](int done, int) {
                                                      calls.push_back(done);
                                                      return true;
                                                  });
    ASSERT_TRUE(report.ok) << report.error;
    ASSERT_EQ(calls.size(), 18u);
    // done counts the roles already finished, so the first call reports 0 and the last 17.
    for (int i = 0; i < 18; ++i) EXPECT_EQ(calls[static_cast<size_t>(i)], i);
}

TEST(ThemeSources, AnXThemeHasItsIndexFilesAndRelativeAliasLinks)
{
    test::TempFolder tmp;
    // With no name given, the source theme's own name, space included, names the output folder.
    test::WriteXThemeFolder(tmp / "src", "Source Name", "", {{"left_ptr", Still(32, 1)}});
    ThemeOptions options = Options(tmp / "src", tmp / "out", ThemeTarget::X11);
    const ThemeReport first = ConvertCursorTheme(options);
    ASSERT_TRUE(first.ok) << first.error;
    EXPECT_EQ(first.themeDir, (tmp / "out" / "Source Name").string());
    // A slash cannot go into a folder name, so the folder becomes Renamed_Theme while index.theme
    // keeps the name as given.
    options.name = "Renamed/Theme";
    const ThemeReport report = ConvertCursorTheme(options);
    ASSERT_TRUE(report.ok) << report.error;
    const fs::path dir = tmp / "out" / "Renamed_Theme";
    EXPECT_EQ(report.themeDir, dir.string());
    const std::string index = test::ReadText(dir / "index.theme");
    EXPECT_NE(index.find("[Icon Theme]\nName=Renamed/Theme\n"), std::string::npos) << index;
    const CursorRole& arrow = CursorRoles()[0];
    // symlink_status does not follow links, so the primary X name must be a real file, not a link.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "cursors" / arrow.xName)));
    for (const std::string& alias : arrow.aliases) {
        const fs::path link = dir / "cursors" / alias;
        ASSERT_TRUE(fs::is_symlink(link)) << alias;
        // Each alias links to the bare primary name, a relative target that resolves inside the
        // cursors folder wherever the theme lies.
        EXPECT_EQ(fs::read_symlink(link), fs::path(arrow.xName)) << alias;
    }
    // Converting again replaces the theme, with no staging folders left.
    ASSERT_TRUE(ConvertCursorTheme(options).ok);
    std::vector<std::string> top;
    for (const auto& e : fs::directory_iterator(tmp / "out")) top.push_back(e.path().filename().string());
    std::sort(top.begin(), top.end());
    // Only the two theme folders remain after three conversions; converting under a new name
    // leaves the earlier Source Name theme in place.
    EXPECT_EQ(top, (std::vector<std::string>{"Renamed_Theme", "Source Name"}));
}

TEST(ThemeSizes, ListsAreParsedStrictly)
{
    // Sizes must be whole numbers from 1 to 256, strictly ascending and separated by bare commas;
    // anything else refuses the whole text.
    const struct {
        const char* text;
        std::vector<uint32_t> want; // empty: refused
    } cases[] = {
        {"24,32,48,64,96,128", {24, 32, 48, 64, 96, 128}},
        {"32", {32}},
        {"1,256", {1, 256}},
        {"", {}},
        {"0", {}},
        {"257", {}},
        {"32,24", {}},
        {"32,32", {}},
        {"24,,32", {}},
        {"24, 32", {}},
        {"-1", {}},
        {"24,32,", {}},
        {"99999999999", {}},
    };
    for (const auto& c : cases) {
        // Seeded with 7 so that a success must replace the list rather than add to it.
        std::vector<uint32_t> sizes{7};
        std::string error;
        const bool ok = ParseThemeSizes(c.text, sizes, error);
        EXPECT_EQ(ok, !c.want.empty()) << "\"" << c.text << "\"";
        // On refusal only a non-empty error is required; the list's contents are not checked.
        if (ok) EXPECT_EQ(sizes, c.want) << "\"" << c.text << "\"";
        else EXPECT_FALSE(error.empty()) << "\"" << c.text << "\"";
    }
}

} // namespace
} // namespace vex

namespace vex {
namespace {

TEST(ThemeSources, SmallFilesThatWouldGrowPastTheCursorCapAreRefused)
{
    std::string error;
    // Xcursor: one large frame at one size, many tiny frames at another; each
    // step would repeat the large one.
    XcursorFile file;
    // Repeated in each of the 100 steps the tiny frames make, a 1024 by 1024 frame at 4 bytes a
    // pixel (4 MiB) passes the 256 MiB cap by the 64th step.
    file.images.push_back(test::PatternImage(200, 1024, 1024, 0, 0, 1));
    for (uint32_t k = 0; k < 100; ++k) file.images.push_back(test::PatternImage(1, 1, 1, 0, 0, k, 10));
    ThemeCursor cursor;
    EXPECT_FALSE(CursorFromXcursor(file, cursor, error));
    EXPECT_NE(error.find("larger than a cursor may be"), std::string::npos) << error;
    // On refusal the cursor keeps no steps.
    EXPECT_TRUE(cursor.steps.empty());

    // Many steps at a large size: refused before anything is made.
    ThemeCursor many;
    // Sizing 20000 steps to 256 would need 20000 × 256 × 256 × 4 = 5,242,880,000 bytes, far past
    // the cap, so SizeCursor must refuse before building any image.
    many.steps.assign(20000, CursorStep{{test::PatternImage(1, 1, 1, 0, 0, 0)}, 17});
    ThemeCursor sized;
    error.clear();
    EXPECT_FALSE(SizeCursor(many, {256}, sized, error));
    EXPECT_NE(error.find("larger than a cursor may be"), std::string::npos) << error;

    // An animated cursor whose sequence shows one 256-pixel icon in 2000 steps.
    ThemeCursor big;
    big.steps.push_back(CursorStep{{test::PatternImage(256, 256, 256, 0, 0, 3)}, 0});
    test::TempFolder tmp;
    // A still 256-pixel cursor written as a .cur file; its bytes become the only icon of a
    // hand-built animated file.
    ASSERT_TRUE(WriteWindowsCursor(tmp / "big.cur", big, error)) << error;
    const std::string icon = test::ReadText(tmp / "big.cur");
    // RIFF header with its size patched in later, the ACON form, then an anih chunk of 36 bytes.
    std::vector<uint8_t> riff{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h', 36, 0, 0, 0};
    // Header fields in the order SerializeAniSteps uses: header size, 1 icon, 2000 steps, four
    // zeros, rate 6 and the flags.
    for (uint32_t v : {36u, 1u, 2000u, 0u, 0u, 0u, 0u, 6u, 3u}) AppendLe32(riff, v);
    riff.insert(riff.end(), {'s', 'e', 'q', ' '});
    // A seq chunk of 2000 zero entries makes every step show icon 0.
    AppendLe32(riff, 4 * 2000);
    riff.resize(riff.size() + 4 * 2000, 0);
    riff.insert(riff.end(), {'L', 'I', 'S', 'T'});
    // The LIST size covers the "fram" type, the icon chunk's 8-byte header and the icon's bytes.
    AppendLe32(riff, uint32_t(4 + 8 + icon.size()));
    riff.insert(riff.end(), {'f', 'r', 'a', 'm', 'i', 'c', 'o', 'n'});
    AppendLe32(riff, uint32_t(icon.size()));
    riff.insert(riff.end(), icon.begin(), icon.end());
    // The RIFF size counts everything after its own 8-byte header.
    StoreLe32(riff.data() + 4, uint32_t(riff.size() - 8));
    ASSERT_TRUE(WriteThemeFile(tmp / "many.ani", riff.data(), riff.size(), error)) << error;
    ThemeCursor read;
    error.clear();
    // Reading expands the sequence: 2000 steps of a 256 by 256 icon come to 2000 × 262,144 =
    // 524,288,000 bytes, about twice the cap.
    EXPECT_FALSE(ReadWindowsCursor(tmp / "many.ani", read, error));
    EXPECT_NE(error.find("larger than a cursor may be"), std::string::npos) << error;
}

} // namespace
} // namespace vex
