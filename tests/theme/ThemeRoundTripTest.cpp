// Whole themes both ways: an X theme made here to Windows and back, the
// Breeze Windows cursors to X and back, and Adwaita to Windows. Every role,
// size, hotspot and step time is accounted for.

#include <fstream>
#include <set>

#include <gtest/gtest.h>

#include "Corpus.h"
#include "image/files/FrameReader.h"
#include "theme/CursorRoles.h"
#include "theme/CursorSizing.h"
#include "theme/InfFile.h"
#include "theme/ThemeConvert.h"
#include "theme/ThemeFixtures.h"
#include "theme/WindowsScheme.h"
#include "theme/XTheme.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

// ASSERT on step and size counts returns from this helper before an index could run past the
// shorter list; the caller carries on. Pixels are compared for exact equality.
void ExpectSameCursor(const ThemeCursor& have, const ThemeCursor& want, const std::string& what)
{
    ASSERT_EQ(have.steps.size(), want.steps.size()) << what << ": steps";
    for (size_t k = 0; k < want.steps.size(); ++k) {
        const CursorStep& h = have.steps[k];
        const CursorStep& w = want.steps[k];
        EXPECT_EQ(h.delayMs, w.delayMs) << what << " step " << k;
        ASSERT_EQ(h.images.size(), w.images.size()) << what << " step " << k << ": sizes";
        for (size_t i = 0; i < w.images.size(); ++i) {
            const XcursorImage& a = h.images[i];
            const XcursorImage& b = w.images[i];
            const std::string at = what + " step " + std::to_string(k) + " size " + std::to_string(b.nominalSize);
            EXPECT_EQ(a.nominalSize, b.nominalSize) << at;
            EXPECT_EQ(a.width, b.width) << at;
            EXPECT_EQ(a.height, b.height) << at;
            EXPECT_EQ(a.xhot, b.xhot) << at << ": hotspot x";
            EXPECT_EQ(a.yhot, b.yhot) << at << ": hotspot y";
            EXPECT_TRUE(a.pixels == b.pixels) << at << ": pixels differ";
        }
    }
}

// This builds the expected output: the source made at the requested sizes by the same SizeCursor
// the converter is measured against.
ThemeCursor Sized(const ThemeCursor& cursor, const std::vector<uint32_t>& sizes)
{
    ThemeCursor sized;
    std::string error;
    EXPECT_TRUE(SizeCursor(cursor, sizes, sized, error)) << error;
    return sized;
}

// The scheme line of install.inf names, in role order, files that exist,
// each the role's own file.
std::vector<std::string> CheckInstallInf(const fs::path& dir)
{
    const InfFile inf = ParseInf(test::ReadText(dir / "install.inf"));
    EXPECT_EQ(inf.sections.count("scheme.reg"), 1u);
    if (!inf.sections.count("scheme.reg")) return {};
    // Field 4 is the comma list of the scheme line, with %strings% expanded.
    const std::string list = inf.Expand(inf.sections.at("scheme.reg").at(0).fields.at(4));
    std::vector<std::string> files;
    for (size_t from = 0;;) {
        const size_t comma = list.find(',', from);
        const std::string part = list.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
        // Only the text after the last backslash is kept. With no backslash, npos + 1 wraps to 0
        // and the whole part stays.
        files.push_back(part.substr(part.find_last_of('\\') + 1));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    EXPECT_EQ(files.size(), 17u) << list;
    for (size_t i = 0; i < files.size() && i < 17; ++i) {
        if (files[i].empty()) continue;
        EXPECT_TRUE(fs::is_regular_file(dir / files[i])) << "install.inf names " << files[i] << ", which is not there";
        // The file's stem must equal the role name at that place, e.g. Wait.ani for Wait.
        EXPECT_EQ(fs::path(files[i]).stem().string(), CursorRoles()[i].name) << "place " << i;
    }
    return files;
}

ThemeReport Convert(const fs::path& source, const fs::path& out, ThemeTarget target, const std::vector<uint32_t>& sizes,
                    const std::string& name = {})
{
    ThemeOptions options;
    options.source = source.string();
    options.outputDir = out.string();
    options.target = target;
    options.sizes = sizes;
    options.name = name;
    const ThemeReport report = ConvertCursorTheme(options);
    EXPECT_TRUE(report.ok) << source << ": " << report.error;
    // Any warning fails the test, since these sources are expected to convert cleanly.
    for (const std::string& w : report.warnings) ADD_FAILURE() << "warning: " << w;
    return report;
}

TEST(ThemeRoundTrip, SyntheticXThemeToWindowsAndBack)
{
    test::TempFolder tmp;
    XcursorFile arrow, busy, beam, hand, shadowed;
    arrow.images = {test::PatternImage(24, 24, 24, 3, 4, 1), test::PatternImage(48, 48, 48, 6, 8, 2)};
    const uint32_t delays[] = {50, 100, 200};
    // The busy cursor's images are stored size by size: indices 0 to 2 are the 32 steps and 3 to 5
    // the 64 steps.
    for (uint32_t size : {32u, 64u})
        for (uint32_t k = 0; k < 3; ++k)
            busy.images.push_back(test::PatternImage(size, size, size, size / 2, size / 2, 10 + k, delays[k]));
    beam.images = {test::PatternImage(32, 32, 32, 15, 15, 20)};
    hand.images = {test::PatternImage(32, 32, 32, 10, 2, 30)};
    shadowed.images = {test::PatternImage(32, 32, 32, 0, 0, 40)};
    // IBeam is found under an alias; Hand only in the inherited theme.
    test::WriteXThemeFolder(tmp / "Synth", "Synth", "Base", {{"left_ptr", arrow}, {"watch", busy}, {"text", beam}});
    test::WriteXThemeFolder(tmp / "Base", "Base", "", {{"hand2", hand}, {"left_ptr", shadowed}});
    const std::vector<uint32_t> sizes{24, 32, 48, 64};
    // Expected cursors per role, made at the four sizes, so sizes the source lacks come from the
    // pick rule.
    const std::map<std::string, ThemeCursor> source{
        {"Arrow", Sized(test::FromX(arrow), sizes)}, {"Wait", Sized(test::FromX(busy), sizes)},
        {"IBeam", Sized(test::FromX(beam), sizes)},  {"Hand", Sized(test::FromX(hand), sizes)}};
    // Roles the source lacks take the cursor of the role standing in for them.
    const std::map<std::string, std::string> windowsFrom{
        {"Arrow", "Arrow"}, {"Help", "Arrow"}, {"AppStarting", "Wait"}, {"Wait", "Wait"}, {"IBeam", "IBeam"},
        {"NWPen", "Arrow"}, {"UpArrow", "Arrow"}, {"Hand", "Hand"},     {"Pin", "Hand"},  {"Person", "Hand"}};

    const ThemeReport windows = Convert(tmp / "Synth", tmp / "win", ThemeTarget::Windows, sizes);
    EXPECT_EQ(windows.missing,
              (std::vector<std::string>{"Crosshair", "No", "SizeNS", "SizeWE", "SizeNWSE", "SizeNESW", "SizeAll"}));
    const fs::path winDir = tmp / "win" / "Synth";
    const std::vector<std::string> files = CheckInstallInf(winDir);
    for (const auto& [role, from] : windowsFrom) {
        const bool animated = from == "Wait";
        // Roles fed from Wait (Wait and AppStarting) are the animated ones and take the .ani name.
        const fs::path file = winDir / SchemeFileName(role, animated);
        ASSERT_TRUE(fs::is_regular_file(file)) << file;
        ExpectSameCursor(test::ReadBack(file), source.at(from), file.filename().string());
    }
    EXPECT_EQ(std::count_if(files.begin(), files.end(), [](const std::string& f) { return !f.empty(); }), 10);

    // The wait cursor's step times as the image core's reader sees them.
    FrameList steps;
    // 50, 100 and 200 ms are whole 1/60 s steps (3, 6, 12), so the core's reader must see them
    // without rounding.
    ASSERT_TRUE(ReadFrames((winDir / "Wait.ani").string(), TypeAni, steps)) << steps.error;
    ASSERT_EQ(steps.frames.size(), 3u);
    for (size_t k = 0; k < 3; ++k) EXPECT_EQ(steps.frames[k].GetFrameDelay(), MsToJiffies(delays[k]));

    // The new name Synth Again sets the output folder.
    const ThemeReport x = Convert(winDir, tmp / "x", ThemeTarget::X11, sizes, "Synth Again");
    const fs::path xDir = tmp / "x" / "Synth Again" / "cursors";
    for (const auto& [role, from] : windowsFrom) {
        const auto& roles = CursorRoles();
        const std::string& name = role; // clang 14 lets no lambda capture a structured binding
        const auto it = std::find_if(roles.begin(), roles.end(), [&](const CursorRole& r) { return r.name == name; });
        // Each role is read from its xName file, and each alias must exist beside it.
        ExpectSameCursor(test::ReadBack(xDir / it->xName), source.at(from), it->xName);
        for (const std::string& alias : it->aliases) EXPECT_TRUE(fs::exists(xDir / alias)) << alias;
    }
    // Sizes the source had are its own pixels after both conversions.
    EXPECT_EQ(test::ReadBack(xDir / "left_ptr").steps[0].images[2].pixels, arrow.images[1].pixels);
    // Step 2 at index 3 (size 64) matches busy.images[5], the 64 image of the last step.
    EXPECT_EQ(test::ReadBack(xDir / "watch").steps[2].images[3].pixels, busy.images[5].pixels);
}

TEST(ThemeRoundTrip, WindowsStepTimesSurviveBothWays)
{
    // A busy cursor whose steps last 1, 3, 12 and 2 jiffies, at two sizes.
    test::TempFolder tmp;
    fs::create_directories(tmp / "Steps");
    // Step times start as whole jiffies, so converting to ms and back must return them exactly.
    const std::vector<uint32_t> jiffies{1, 3, 12, 2};
    ThemeCursor busy;
    for (uint32_t k = 0; k < jiffies.size(); ++k)
        busy.steps.push_back(CursorStep{{test::PatternImage(32, 32, 32, 16, 16, k), test::PatternImage(48, 48, 48, 24, 24, k)},
                                        JiffiesToMs(jiffies[k])});
    std::string error;
    // busy.ani is found as the Wait role by its name, and becomes watch on the X side.
    ASSERT_TRUE(WriteWindowsCursor(tmp / "Steps" / "busy.ani", busy, error)) << error;

    const std::vector<uint32_t> sizes{32, 48};
    // Convert checks the report itself, so its return is not needed here.
    Convert(tmp / "Steps", tmp / "x", ThemeTarget::X11, sizes);
    const ThemeCursor x = test::ReadBack(tmp / "x" / "Steps" / "cursors" / "watch");
    ExpectSameCursor(x, busy, "X watch");
    for (size_t k = 0; k < jiffies.size(); ++k) EXPECT_EQ(x.steps[k].delayMs, JiffiesToMs(jiffies[k]));

    Convert(tmp / "x" / "Steps", tmp / "win", ThemeTarget::Windows, sizes);
    // Both Windows wait roles are written from watch and must carry the same steps and times.
    for (const char* name : {"Wait.ani", "AppStarting.ani"}) {
        FrameList list;
        ASSERT_TRUE(ReadFrames((tmp / "win" / "Steps" / name).string(), TypeAni, list)) << list.error;
        ASSERT_EQ(list.frames.size(), jiffies.size()) << name;
        for (size_t k = 0; k < jiffies.size(); ++k)
            EXPECT_EQ(list.frames[k].GetFrameDelay(), jiffies[k]) << name << " step " << k;
        ExpectSameCursor(test::ReadBack(tmp / "win" / "Steps" / name), busy, name);
    }
}

// The union of every nominal size any source file has, sorted and without duplicates, so no source
// size is lost.
std::vector<uint32_t> SizesOf(const std::vector<ThemeCursor>& cursors)
{
    std::set<uint32_t> sizes;
    for (const ThemeCursor& c : cursors)
        for (const CursorStep& s : c.steps)
            for (const XcursorImage& i : s.images) sizes.insert(i.nominalSize);
    return {sizes.begin(), sizes.end()};
}

TEST(ThemeRoundTrip, BreezeWindowsCursorsToXAndBack)
{
    const fs::path corpus = test::CorpusDir();
    const fs::path cur = corpus / "cur" / "breeze-cursors-for-windows" / "plasma6" / "output";
    const fs::path ani = corpus / "ani" / "breeze-cursors-for-windows";
    // The test is skipped when the sample corpus is not present.
    VEXMIRA_SKIP_WITHOUT_SAMPLES(cur);
    VEXMIRA_SKIP_WITHOUT_SAMPLES(ani);
    const struct {
        const char* scheme;
        std::vector<fs::path> files;
        // The roles are listed in role order because only their count is checked against what the
        // X conversion wrote.
        std::vector<std::string> roles; // in role order
    } schemes[] = {
        {"plasma6",
         {cur / "default.cur", cur / "text.cur", cur / "crosshair.cur", ani / "plasma6" / "output" / "progress.ani"},
         {"Arrow", "AppStarting", "Crosshair", "IBeam"}},
        {"plasma5", {ani / "plasma5" / "output" / "Working.ani"}, {"AppStarting"}},
    };
    for (const auto& s : schemes) {
        test::TempFolder tmp;
        const fs::path scheme = tmp / s.scheme;
        fs::create_directories(scheme);
        std::map<std::string, ThemeCursor> original; // by role
        std::vector<ThemeCursor> all;
        for (const fs::path& f : s.files) {
            fs::copy_file(f, scheme / f.filename());
            // The role comes from the file's stem, e.g. default for Arrow and Working for
            // AppStarting.
            const int role = RoleForFileStem(f.stem().string());
            ASSERT_GE(role, 0) << f;
            original[CursorRoles()[static_cast<size_t>(role)].name] = test::ReadBack(f);
            all.push_back(original[CursorRoles()[static_cast<size_t>(role)].name]);
        }
        const std::vector<uint32_t> sizes = SizesOf(all);

        const ThemeReport x = Convert(scheme, tmp / "x", ThemeTarget::X11, sizes);
        EXPECT_EQ(x.written.size(), s.roles.size()) << s.scheme;
        const ThemeReport back = Convert(tmp / "x" / s.scheme, tmp / "win", ThemeTarget::Windows, sizes);
        const fs::path winDir = tmp / "win" / s.scheme;
        CheckInstallInf(winDir);
        for (const std::string& role : s.roles) {
            // Both outputs must match the original Windows cursor made at the union of sizes.
            const ThemeCursor want = Sized(original.at(role), sizes);
            const auto& roles = CursorRoles();
            const auto it = std::find_if(roles.begin(), roles.end(), [&](const CursorRole& r) { return r.name == role; });
            ExpectSameCursor(test::ReadBack(tmp / "x" / s.scheme / "cursors" / it->xName), want,
                             std::string(s.scheme) + " X " + role);
            ExpectSameCursor(test::ReadBack(winDir / SchemeFileName(role, want.Animated())), want,
                             std::string(s.scheme) + " Windows " + role);
        }
    }
}

TEST(ThemeRoundTrip, AdwaitaToWindowsReadsBack)
{
    const fs::path adwaita = "/usr/share/icons/Adwaita";
    // The test uses a system theme and is skipped where it is not installed.
    if (!fs::is_directory(adwaita / "cursors")) GTEST_SKIP() << "no Adwaita cursor theme at " << adwaita;
    test::TempFolder tmp;
    const std::vector<uint32_t> sizes = DefaultThemeSizes();
    const ThemeReport report = Convert(adwaita, tmp.Path(), ThemeTarget::Windows, sizes);
    // Adwaita is expected to supply a cursor for all 17 roles, directly or through fallbacks.
    EXPECT_EQ(report.written.size(), 17u);
    const std::vector<std::string> files = CheckInstallInf(tmp / "Adwaita");
    ASSERT_EQ(files.size(), 17u);
    XThemeSource source;
    OpenXTheme(adwaita, source);
    for (size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(files[i].empty()) << CursorRoles()[i].name;
        // Read by the image core as any cursor file is.
        FrameList list;
        const fs::path file = tmp / "Adwaita" / files[i];
        const bool animated = file.extension() == ".ani";
        ASSERT_TRUE(ReadFrames(file.string(), animated ? TypeAni : TypeCur, list)) << file << ": " << list.error;
        EXPECT_TRUE(list.Complete()) << file << ": " << list.error;
        if (!animated) {
            // A static .cur holds one image per size.
            EXPECT_EQ(list.frames.size(), sizes.size()) << file << ": want one image per size";
        }

        // The same cursor as the source made at those sizes, its step times
        // in whole 1/60 s.
        int role = static_cast<int>(i);
        fs::path from = FindRoleFile(source, CursorRoles()[i]);
        while (from.empty() && (role = CursorRoles()[static_cast<size_t>(role)].fallback) >= 0)
            from = FindRoleFile(source, CursorRoles()[static_cast<size_t>(role)]);
        ASSERT_FALSE(from.empty()) << CursorRoles()[i].name;
        ThemeCursor want = Sized(test::ReadBack(from), sizes);
        for (CursorStep& step : want.steps)
            if (want.Animated()) step.delayMs = JiffiesToMs(MsToJiffies(step.delayMs));
        const ThemeCursor have = test::ReadBack(file);
        if (animated) {
            // The step count seen by the theme reader must match the frame count seen by the image
            // core.
            EXPECT_EQ(have.steps.size(), list.frames.size()) << file << ": the core's reader sees other steps";
        }
        ExpectSameCursor(have, want, files[i]);
    }
}

} // namespace
} // namespace vex
