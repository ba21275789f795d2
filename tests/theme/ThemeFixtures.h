#pragma once
// Themes made by the tests themselves: synthetic cursor images, X themes
// written with our Xcursor writer, Windows cursors written with our writers,
// and a temporary folder that cleans up after itself.

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "image/codecs/icon/XcursorFile.h"
#include "theme/CursorImages.h"

namespace vex::test {

class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A width x height image of nominal size `nominal`: a pattern of opaque and
// half-transparent pixels seeded by `seed`, premultiplied, with the hotspot.
XcursorImage PatternImage(uint32_t nominal, uint32_t width, uint32_t height, uint32_t xhot, uint32_t yhot,
                          uint32_t seed, uint32_t delayMs = 0);

// An X theme folder: index.theme (Name=, Inherits= when given) and
// cursors/NAME for every file given.
void WriteXThemeFolder(const std::filesystem::path& folder, const std::string& name, const std::string& inherits,
                       const std::map<std::string, XcursorFile>& cursors);

// The steps of an Xcursor file (failing the test when it cannot).
ThemeCursor FromX(const XcursorFile& file);

// Reads a cursor file of either form back through the theme readers.
ThemeCursor ReadBack(const std::filesystem::path& path);

// Every file below `folder`, relative, sorted.
std::vector<std::string> ListTree(const std::filesystem::path& folder);

std::string ReadText(const std::filesystem::path& path);

} // namespace vex::test
