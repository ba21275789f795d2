// vexmira-tool theme SOURCE OUTDIR --to x11|windows|hyprcursor [--sizes LIST] [--name NAME]:
// converts a whole cursor theme. Roles the source lacks and files that could
// not be read are reported on standard error; the theme is still written
// when at least one cursor was.

#include <cstdio>
#include <string>
#include <vector>

#include "theme/ThemeConvert.h"
#include "tools/Tool.h"

namespace vex::tool {
namespace {

// The same exit codes as the main tool: 0 success, 1 failure with the reason on standard error, 2
// usage error.
constexpr int kOk = 0, kFailed = 1, kUsage = 2;

// Prints the reason and the command's usage on standard error and returns kUsage, so callers can
// return its result directly.
int ThemeUsage(const std::string& message)
{
    std::fprintf(stderr,
                 "vexmira-tool: %s\n"
                 "usage: vexmira-tool theme SOURCE OUTDIR --to x11|windows|hyprcursor [--sizes 24,32,48,64,96,128]\n"
                 "                          [--name NAME] [--progress]\n",
                 message.c_str());
    return kUsage;
}

// Leaves target untouched when the text is none of the three names.
bool ParseTarget(const std::string& text, ThemeTarget& target)
{
    if (text == "x11") target = ThemeTarget::X11;
    else if (text == "windows") target = ThemeTarget::Windows;
    else if (text == "hyprcursor") target = ThemeTarget::Hyprcursor;
    else return false;
    return true;
}

} // namespace

// argv starts after the command word. Options may come before, between or after the two paths. An
// option's value is always the next argument, so "--name -x" takes -x as the name, and a lone "-"
// counts as a path.
int Theme(int argc, char** argv)
{
    ThemeOptions options;
    std::vector<std::string> paths;
    bool haveTarget = false, showProgress = false;
    for (int i = 0; i < argc; ++i) {
        const std::string a = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (a == "--to") {
            if (!value || !ParseTarget(value, options.target)) return ThemeUsage("--to needs x11, windows or hyprcursor");
            haveTarget = true;
            ++i;
        } else if (a == "--sizes") {
            std::string error;
            if (!value) return ThemeUsage("--sizes needs a list such as 24,32,48");
            if (!ParseThemeSizes(value, options.sizes, error)) return ThemeUsage("--sizes: " + error);
            ++i;
        } else if (a == "--name") {
            if (!value || !*value) return ThemeUsage("--name needs a name");
            options.name = value;
            ++i;
        } else if (a == "--progress") {
            showProgress = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return ThemeUsage("unknown option for theme: " + a);
        } else {
            paths.push_back(a);
        }
    }
    // Checked only after all arguments, so three paths or a missing --to is a usage error whatever
    // the order.
    if (paths.size() != 2) return ThemeUsage("theme needs SOURCE and OUTDIR");
    if (!haveTarget) return ThemeUsage("theme needs --to x11, windows or hyprcursor");
    options.source = paths[0];
    options.outputDir = paths[1];

    ThemeProgress progress;
    // Without --progress the callback stays empty. With it, each step prints done/total on
    // standard error and always answers true.
    if (showProgress)
        progress = [](int done, int total) {
            std::fprintf(stderr, "%d/%d\n", done, total);
            return true;
        };
    const ThemeReport report = ConvertCursorTheme(options, progress);
    // Warnings print even when the conversion failed; the roles missing from the source print only
    // when it succeeded.
    for (const std::string& w : report.warnings) std::fprintf(stderr, "warning: %s\n", w.c_str());
    if (!report.ok) {
        std::fprintf(stderr, "%s: %s\n", options.source.c_str(), report.error.c_str());
        return kFailed;
    }
    for (const std::string& m : report.missing) std::fprintf(stderr, "not in the source: %s\n", m.c_str());
    // Only the theme folder goes to standard output, as one line a script can read.
    std::printf("%s\n", report.themeDir.c_str());
    return kOk;
}

} // namespace vex::tool
