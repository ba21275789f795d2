// hyprcursor output: the manifest, and each shape's archive opened with
// libzip, its meta.hl and its PNG images.

#include <zip.h>

#include <gtest/gtest.h>

#include "image/MemoryStream.h"
#include "image/Raster.h"
#include "theme/CursorRoles.h"
#include "theme/ThemeConvert.h"
#include "theme/ThemeFixtures.h"

namespace vex {
namespace {
namespace fs = std::filesystem;

// Every entry of the archive by name.
std::map<std::string, std::string> ReadArchive(const fs::path& path)
{
    // Entries are keyed by entry name and hold the uncompressed bytes. An archive that cannot be
    // opened gives an empty map, so the callers' count checks fail instead of crashing.
    std::map<std::string, std::string> entries;
    int code = 0;
    // On failure libzip writes its error code into code, which the message prints.
    zip_t* zip = zip_open(path.c_str(), ZIP_RDONLY, &code);
    EXPECT_NE(zip, nullptr) << path << ": libzip error " << code;
    if (!zip) return entries;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        // zip_stat_index supplies the entry's name and uncompressed size, which sizes the buffer
        // before the read.
        zip_stat_index(zip, static_cast<zip_uint64_t>(i), 0, &st);
        std::string data(static_cast<size_t>(st.size), '\0');
        zip_file_t* f = zip_fopen_index(zip, static_cast<zip_uint64_t>(i), 0);
        EXPECT_NE(f, nullptr);
        // A failed open skips the entry, leaving it out of the map.
        if (!f) continue;
        // The read must return exactly the uncompressed size.
        EXPECT_EQ(zip_fread(f, data.data(), st.size), static_cast<zip_int64_t>(st.size));
        zip_fclose(f);
        entries[st.name] = data;
    }
    zip_close(zip);
    return entries;
}

// The arrow is 32 x 32 with hotspot (8, 4). The busy cursor has two steps of 40 and 90 ms. Both
// are converted at sizes 24 and 48.
TEST(Hyprcursor, ShapesAreArchivesWithMetaAndPngs)
{
    test::TempFolder tmp;
    XcursorFile arrow, busy;
    arrow.images.push_back(test::PatternImage(32, 32, 32, 8, 4, 1));
    const uint32_t delays[] = {40, 90};
    for (uint32_t k = 0; k < 2; ++k) busy.images.push_back(test::PatternImage(32, 32, 32, 16, 16, k, delays[k]));
    test::WriteXThemeFolder(tmp / "src", "Hyp", "", {{"left_ptr", arrow}, {"watch", busy}});
    ThemeOptions options;
    options.source = (tmp / "src").string();
    options.outputDir = (tmp / "out").string();
    options.target = ThemeTarget::Hyprcursor;
    options.sizes = {24, 48};
    const ThemeReport report = ConvertCursorTheme(options);
    ASSERT_TRUE(report.ok) << report.error;
    // Output goes to outputDir under the theme's Name from index.theme.
    const fs::path dir = tmp / "out" / "Hyp";

    const std::string manifest = test::ReadText(dir / "manifest.hl");
    // Only the prefix of the version line is checked, not its value.
    for (const char* line : {"name = Hyp\n", "cursors_directory = hyprcursors\n", "version = "})
        EXPECT_NE(manifest.find(line), std::string::npos) << "want " << line << " in\n" << manifest;

    const auto still = ReadArchive(dir / "hyprcursors" / "left_ptr.hlc");
    ASSERT_EQ(still.count("meta.hl"), 1u);
    const std::string& meta = still.at("meta.hl");
    // Hotspots are written as fractions of the side with six decimals: 8 / 32 = 0.25 and 4 / 32 =
    // 0.125.
    for (const char* line : {"resize_algorithm = bilinear\n", "hotspot_x = 0.250000\n", "hotspot_y = 0.125000\n",
                             "define_size = 24, 24.png\n", "define_size = 48, 48.png\n", "define_override = default\n"})
        EXPECT_NE(meta.find(line), std::string::npos) << "want " << line << " in\n" << meta;
    // Besides default, every alias of the first role in CursorRoles() needs its own override line.
    for (const std::string& alias : CursorRoles()[0].aliases)
        EXPECT_NE(meta.find("define_override = " + alias + "\n"), std::string::npos) << alias;
    for (const auto& [name, side] : {std::pair<std::string, uint32_t>{"24.png", 24}, {"48.png", 48}}) {
        ASSERT_EQ(still.count(name), 1u) << name;
        Raster png;
        // The stream reads the map entry in place; still outlives it.
        MemoryStream stream(reinterpret_cast<const uint8_t*>(still.at(name).data()), still.at(name).size());
        ASSERT_TRUE(png.Decode(&stream, TypePng)) << name << ": " << png.GetLastError();
        EXPECT_EQ(png.GetWidth(), side);
        EXPECT_TRUE(png.AlphaIsValid()) << name;
    }

    const auto animated = ReadArchive(dir / "hyprcursors" / "watch.hlc");
    ASSERT_EQ(animated.count("meta.hl"), 1u);
    // An animated shape lists, for each size, one file per step named SIZE_STEP.png with that
    // step's delay in ms.
    for (const char* line : {"define_size = 24, 24_0.png, 40\n", "define_size = 24, 24_1.png, 90\n",
                             "define_size = 48, 48_0.png, 40\n", "define_size = 48, 48_1.png, 90\n"})
        EXPECT_NE(animated.at("meta.hl").find(line), std::string::npos) << "want " << line << " in\n"
                                                                         << animated.at("meta.hl");
    // The archive holds meta.hl plus 2 sizes x 2 steps of PNGs, and nothing else.
    EXPECT_EQ(animated.size(), 5u);
}

} // namespace
} // namespace vex
