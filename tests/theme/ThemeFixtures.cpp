/*
 * Builds the folders, images and readers the theme tests share. TempFolder makes a unique folder
 * with mkdtemp and, when destroyed, reopens permissions and deletes everything under it.
 * PatternImage produces repeatable premultiplied images whose seed changes both colour and
 * transparency, so steps and sizes can be told apart. WriteXThemeFolder writes an index.theme and
 * Xcursor files through the project's own writer; ReadBack picks the Windows or Xcursor reader by
 * extension. The helpers report failures through gtest assertions themselves, so callers get an
 * empty or partial value and the test is already marked failed.
 */
#include "theme/ThemeFixtures.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "theme/WindowsScheme.h"
#include "theme/XTheme.h"

namespace vex::test {
namespace fs = std::filesystem;

TempFolder::TempFolder()
{
    // mkdtemp replaces the trailing XXXXXX in place, which needs the writable buffer
    // std::string::data gives.
    std::string pattern = (fs::temp_directory_path() / "vexmira-theme-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "cannot make a temporary folder";
    path_ = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ec;
    // Owner permissions are added to the root and then to every folder below it, so a folder whose
    // permissions were narrowed can still be listed and emptied. Every error goes to ec, because a
    // destructor must not throw.
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory(ec)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path_, ec);
}

XcursorImage PatternImage(uint32_t nominal, uint32_t width, uint32_t height, uint32_t xhot, uint32_t yhot,
                          uint32_t seed, uint32_t delayMs)
{
    XcursorImage image;
    image.nominalSize = nominal;
    image.width = width;
    image.height = height;
    image.xhot = xhot;
    image.yhot = yhot;
    image.delayMs = delayMs;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // Example: x = 1, y = 0, seed 0 gives v = 7 and a = 255, so r = 7, g = 248, b = 21,
            // which packs to 0xFF07F815.
            const uint32_t v = (x * 7 + y * 13 + seed * 31) & 0xFF;
            // Where (x + y + seed) % 3 is 0 the pixel is fully clear; otherwise alpha is 255 or
            // 128 depending on (x + y) % 3. The seed therefore moves which pixels are clear.
            const uint32_t a = (x + y + seed) % 3 == 0 ? 0 : ((x + y) % 3 == 1 ? 255 : 128);
            // Each channel is multiplied by a / 255, so it never exceeds alpha and a clear pixel
            // is all zero.
            const uint32_t r = v * a / 255, g = (255 - v) * a / 255, b = ((v * 3) & 0xFF) * a / 255;
            image.pixels.push_back(a << 24 | r << 16 | g << 8 | b);
        }
    return image;
}

void WriteXThemeFolder(const fs::path& folder, const std::string& name, const std::string& inherits,
                       const std::map<std::string, XcursorFile>& cursors)
{
    fs::create_directories(folder / "cursors");
    std::ofstream index(folder / "index.theme");
    index << "[Icon Theme]\nName=" << name << "\n";
    if (!inherits.empty()) index << "Inherits=" << inherits << "\n";
    for (const auto& [file, cursor] : cursors) {
        std::string error;
        // The ASSERT ends the helper at the first file the writer rejects, leaving a partial
        // theme.
        ASSERT_TRUE(WriteXcursorFile((folder / "cursors" / file).string(), cursor, error)) << error;
    }
}

ThemeCursor FromX(const XcursorFile& file)
{
    ThemeCursor cursor;
    std::string error;
    // EXPECT rather than ASSERT, so the caller still gets whatever CursorFromXcursor filled in.
    EXPECT_TRUE(CursorFromXcursor(file, cursor, error)) << error;
    return cursor;
}

ThemeCursor ReadBack(const fs::path& path)
{
    ThemeCursor cursor;
    std::string error;
    const std::string ext = path.extension().string();
    // The match is on exactly ".cur" or ".ani"; anything else, including X cursor names without an
    // extension, goes to the Xcursor reader.
    const bool ok = ext == ".cur" || ext == ".ani" ? ReadWindowsCursor(path, cursor, error) : ReadXCursor(path, cursor, error);
    EXPECT_TRUE(ok) << path << ": " << error;
    return cursor;
}

std::vector<std::string> ListTree(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        names.push_back(fs::relative(it->path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string ReadText(const fs::path& path)
{
    // Binary mode keeps CR LF and other bytes as stored.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace vex::test
