#pragma once
// Converts a whole cursor theme between the Windows scheme form (.cur/.ani
// files, optionally with install.inf) and the X11 form (index.theme plus
// cursors/ of Xcursor files and alias links), or writes a hyprcursor theme,
// at the sizes asked for.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vex {

enum class ThemeTarget { X11, Windows, Hyprcursor };

inline const std::vector<uint32_t>& DefaultThemeSizes()
{
    static const std::vector<uint32_t> sizes{24, 32, 48, 64, 96, 128};
    return sizes;
}

struct ThemeOptions {
    std::string source;    // a theme folder: X (index.theme and/or cursors/) or Windows (install.inf or .cur/.ani)
    std::string outputDir; // created when missing; the theme is written inside it
    ThemeTarget target = ThemeTarget::X11;
    std::vector<uint32_t> sizes = DefaultThemeSizes();
    std::string name; // theme name; empty: taken from the source
};

// Called between roles: done and total roles; returns false to cancel.
using ThemeProgress = std::function<bool(int done, int total)>;

struct ThemeReport {
    bool ok = false;
    bool cancelled = false;
    std::string error;                 // why it failed, for the user
    std::string themeDir;              // the folder written
    std::vector<std::string> written;  // roles written, by their name in the target
    std::vector<std::string> missing;  // roles the source lacks (skipped)
    std::vector<std::string> warnings; // files that could not be read, and why
};

ThemeReport ConvertCursorTheme(const ThemeOptions& options, const ThemeProgress& progress = {});

// Parses "24,32,48": ascending, each once, 1..256; false with `error` for anything else.
bool ParseThemeSizes(const std::string& text, std::vector<uint32_t>& sizes, std::string& error);

} // namespace vex
