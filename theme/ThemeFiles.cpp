/*
 * File helpers for the theme conversion: a size-bounded read, a write, a case-insensitive lookup,
 * file-name cleanup and a staging folder swap. The expected order is MakeStagingFolder, then
 * writing into the staging folder, then CommitStagingFolder, or RemoveTree to abandon. Failures of
 * the read and write helpers come back as messages that start with the path.
 */
#include "theme/ThemeFiles.h"

#include <atomic>
#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "theme/CursorRoles.h"

namespace vex {

namespace fs = std::filesystem;

bool ReadThemeFile(const fs::path& path, std::vector<uint8_t>& bytes, std::string& error)
{
    std::error_code ec;
    const uintmax_t size = fs::file_size(path, ec);
    if (ec) {
        error = path.string() + ": cannot read the file (" + ec.message() + ")";
        return false;
    }
    // The size is checked before any buffer is allocated.
    if (size > kMaxThemeFileBytes) {
        error = path.string() + ": the file is larger than a cursor file can be";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    bytes.resize(static_cast<size_t>(size));
    if (!in || !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        error = path.string() + ": cannot read the file";
        return false;
    }
    return true;
}

bool WriteThemeFile(const fs::path& path, const void* data, size_t size, std::string& error)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    // Each step runs only while the stream is still good, so any failure, including one at close,
    // is reported once below.
    if (out) out.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (out) out.close();
    if (!out) {
        error = path.string() + ": cannot write the file";
        return false;
    }
    return true;
}

bool WriteThemeText(const fs::path& path, const std::string& text, std::string& error)
{
    return WriteThemeFile(path, text.data(), text.size(), error);
}

fs::path FindIgnoringCase(const fs::path& folder, const std::string& name)
{
    std::error_code ec;
    // The exact name is tried first. The scan then returns the first match in directory order. A
    // missing or unreadable folder gives an empty path.
    if (fs::exists(folder / name, ec)) return folder / name;
    const std::string key = LowerAscii(name);
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (LowerAscii(it->path().filename().string()) == key) return it->path();
    return {};
}

std::string SafeFileName(const std::string& name)
{
    std::string out;
    // Example: "a/b: c " becomes "a_b_ c". Leading dots are removed, so "..x" becomes "x". A name
    // with nothing left becomes "cursors".
    for (char c : name) out += (c == '/' || c == '\\' || c == '\0' || c == ':') ? '_' : c;
    while (!out.empty() && (out.front() == '.' || out.front() == ' ')) out.erase(out.begin());
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out.empty() ? "cursors" : out;
}

bool MakeStagingFolder(const fs::path& target, fs::path& staging, std::string& error)
{
    static std::atomic<unsigned> counter{0};
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // Example: target /out/Blue, process 42 and counter 0 give /out/.Blue.partial-42-0. The
        // counter is atomic and shared by every call.
        staging = target.parent_path() / ("." + target.filename().string() + ".partial-" + std::to_string(getpid()) +
                                          "-" + std::to_string(counter++));
        // An existing folder returns false with no error, so the next counter value is tried. A
        // real error stops the attempts.
        if (fs::create_directory(staging, ec)) return true;
        if (ec) break;
    }
    error = "cannot write to " + target.parent_path().string() + (ec ? " (" + ec.message() + ")" : "");
    return false;
}

bool CommitStagingFolder(const fs::path& staging, const fs::path& target, std::string& error)
{
    std::error_code ec;
    fs::path old;
    // symlink_status counts a link at the target as existing, even a dangling one, so the link is
    // moved aside rather than followed.
    if (fs::exists(fs::symlink_status(target, ec))) {
        old = staging;
        old += ".old";
        // The old target is parked beside staging, named after it with ".old" appended.
        fs::rename(target, old, ec);
        if (ec) {
            error = "cannot replace " + target.string() + " (" + ec.message() + ")";
            return false;
        }
    }
    fs::rename(staging, target, ec);
    if (ec) {
        // The old target is put back on a best-effort basis; the result of that rename is not
        // checked.
        if (!old.empty()) fs::rename(old, target, ec);
        error = "cannot move the theme to " + target.string();
        return false;
    }
    // The old theme is deleted only after the new one is in place.
    if (!old.empty()) RemoveTree(old);
    return true;
}

void RemoveTree(const fs::path& path)
{
    std::error_code ec;
    // Errors are ignored, so a partial removal goes unreported.
    fs::remove_all(path, ec);
}

} // namespace vex
