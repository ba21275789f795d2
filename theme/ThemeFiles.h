#pragma once
// File and folder chores of theme conversion: bounded whole-file reads, plain
// writes, case-insensitive lookups in a folder, and the temporary folder a
// theme is built in before it takes its place.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace vex {

// Cursor files are small; anything larger is refused before it is read.
inline constexpr uint64_t kMaxThemeFileBytes = 64ull * 1024 * 1024;

bool ReadThemeFile(const std::filesystem::path& path, std::vector<uint8_t>& bytes, std::string& error);
bool WriteThemeFile(const std::filesystem::path& path, const void* data, size_t size, std::string& error);
bool WriteThemeText(const std::filesystem::path& path, const std::string& text, std::string& error);

// The entry of `folder` whose name equals `name` ignoring ASCII case; empty
// when there is none.
std::filesystem::path FindIgnoringCase(const std::filesystem::path& folder, const std::string& name);

// A name usable as one folder or file name: no separators, no leading dot,
// not empty.
std::string SafeFileName(const std::string& name);

// A new, empty folder beside `target` (same parent, so the final rename stays
// on one file system).
bool MakeStagingFolder(const std::filesystem::path& target, std::filesystem::path& staging, std::string& error);
// Moves `staging` to `target`, replacing a theme already there.
bool CommitStagingFolder(const std::filesystem::path& staging, const std::filesystem::path& target, std::string& error);
void RemoveTree(const std::filesystem::path& path);

} // namespace vex
