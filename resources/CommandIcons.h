#pragma once
// The picture of each command that shows one (toolbar buttons, tools and
// their menu entries): the freedesktop icon name the desktop's theme is asked
// for first, and the file of our own icon set used where the theme has none.

#include <span>

namespace vex {

struct CommandIconInfo {
    int id;
    // Standard freedesktop name; null where the naming standard has none.
    const char* themeName;
    // Base name of our own SVG under resources/icons (":/icons/NAME.svg").
    const char* file;
};

// One entry per command with a picture.
std::span<const CommandIconInfo> CommandIcons();
// Null for a command without a picture.
const CommandIconInfo* FindCommandIcon(int id);

} // namespace vex
