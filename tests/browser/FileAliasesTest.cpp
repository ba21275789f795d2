// Links to another file of the shown folder are names of it: the folder
// shows one tile per real file, its aliases named in the tile's tool-tip, as
// a cursor theme's cursors/ folder names one cursor by every name a program
// may ask for.

#include <filesystem>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/FileAliases.h"
#include "browser/IconListCtrl.h"
#include "image/codecs/icon/XcursorFile.h"
#include "platform/Settings.h"

namespace vex {
namespace {

namespace fs = std::filesystem;

std::vector<CFileFinder::Entry> Listed(const std::string& dir, const std::vector<std::string>& names)
{
    std::vector<CFileFinder::Entry> out;
    for (const std::string& n : names) out.push_back({dir + "/" + n, n, CFileFinder::kAttrNormal});
    return out;
}

// A folder of real files and links: left_ptr with two links to it (one
// listed before it), watch alone, two links to a file outside the folder, and
// a hard link, which is a file of its own.
std::string MakeAliasFolder(const char* name)
{
    const std::string dir = test::MakeTempDir(name);
    const std::string outside = test::MakeTempDir(std::string(name) + "-outside");
    test::WriteBytes(dir + "/left_ptr.ico", test::PictureBytes(TypeIco, 32, 10));
    test::WriteBytes(dir + "/watch.ico", test::PictureBytes(TypeIco, 32, 20));
    test::WriteBytes(outside + "/hand.ico", test::PictureBytes(TypeIco, 32, 30));
    fs::create_symlink("left_ptr.ico", dir + "/arrow.ico");
    fs::create_symlink("left_ptr.ico", dir + "/top_left_arrow.ico");
    fs::create_symlink(outside + "/hand.ico", dir + "/hand2.ico");
    fs::create_symlink(outside + "/hand.ico", dir + "/pointer.ico");
    fs::create_hard_link(dir + "/watch.ico", dir + "/wait.ico");
    return dir;
}

TEST(FileAliases, LinksFoldIntoTheFileTheyName)
{
    const std::string dir = MakeAliasFolder("fold");
    const auto folded =
        FoldAliases(Listed(dir, {"arrow.ico", "hand2.ico", "left_ptr.ico", "pointer.ico", "top_left_arrow.ico",
                                 "wait.ico", "watch.ico"}));
    struct Want {
        const char* name;
        std::vector<std::string> aliases;
    };
    const Want want[] = {
        {"hand2.ico", {"pointer.ico"}},
        {"left_ptr.ico", {"arrow.ico", "top_left_arrow.ico"}},
        {"wait.ico", {}},
        {"watch.ico", {}},
    };
    ASSERT_EQ(folded.size(), std::size(want));
    for (size_t i = 0; i < folded.size(); ++i) {
        EXPECT_EQ(folded[i].entry.name, want[i].name) << "entry " << i;
        EXPECT_EQ(folded[i].aliases, want[i].aliases) << want[i].name;
    }
}

TEST(FileAliases, ADanglingLinkStaysAsItIs)
{
    const std::string dir = test::MakeTempDir("dangling");
    fs::create_symlink(dir + "/gone.ico", dir + "/broken.ico");
    const auto folded = FoldAliases(Listed(dir, {"broken.ico"}));
    ASSERT_EQ(folded.size(), 1u);
    EXPECT_TRUE(folded[0].aliases.empty());
}

TEST(FileAliases, TheFileListShowsOneTilePerRealFileWithItsAliasesInTheToolTip)
{
    const std::string dir = MakeAliasFolder("tiles");
    SetSearchPattern("*.*");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    std::vector<std::string> names;
    for (const auto& t : list.Tiles()) names.push_back(t.name.toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"hand2.ico", "left_ptr.ico", "wait.ico", "watch.ico"}));
    ASSERT_EQ(list.count(), 4);
    EXPECT_EQ(list.AliasesOf("left_ptr.ico"), (QStringList{"arrow.ico", "top_left_arrow.ico"}));
    EXPECT_EQ(list.item(1)->toolTip(), QStringLiteral("left_ptr.ico\nAlso named: arrow.ico, top_left_arrow.ico"));
    EXPECT_EQ(list.item(0)->toolTip(), QStringLiteral("hand2.ico\nAlso named: pointer.ico"));
    EXPECT_EQ(list.item(3)->toolTip(), QStringLiteral("watch.ico"));
}

// A saved X theme's cursors/ folder: extension-less Xcursor files, each
// named again by links; one tile per cursor, every tile a picture.
TEST(FileAliases, AnXThemesCursorsShowOnceEachWithTheirAliases)
{
    const std::string dir = test::MakeTempDir("cursors");
    for (const char* name : {"left_ptr", "watch"}) {
        XcursorFile file;
        for (uint32_t size : {24u, 32u}) {
            XcursorImage image;
            image.nominalSize = image.width = image.height = size;
            image.pixels.assign(size_t(size) * size, 0xFF3060A0u);
            file.images.push_back(std::move(image));
        }
        std::string error;
        ASSERT_TRUE(WriteXcursorFile(dir + "/" + name, file, error)) << error;
    }
    for (const char* alias : {"arrow", "default", "top_left_arrow"}) fs::create_symlink("left_ptr", dir + "/" + alias);
    fs::create_symlink("watch", dir + "/wait");
    SetSearchPattern("*.*");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    std::vector<std::string> names;
    for (const auto& t : list.Tiles()) {
        names.push_back(t.name.toStdString());
        EXPECT_TRUE(t.unreadable.isEmpty()) << t.name.toStdString() << ": " << t.unreadable.toStdString();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"left_ptr", "watch"}));
    EXPECT_EQ(list.AliasesOf("left_ptr"), (QStringList{"arrow", "default", "top_left_arrow"}));
    EXPECT_EQ(list.AliasesOf("watch"), QStringList{"wait"});
}

// Links made while the folder is shown join the tile of their file, and
// leave its tool-tip when removed; a new real file still gets its tile.
TEST(FileAliases, LinksMadeWhileShownJoinTheirFilesTile)
{
    const std::string dir = test::MakeTempDir("watched");
    test::WriteBytes(dir + "/left_ptr.ico", test::PictureBytes(TypeIco, 32, 10));
    SetSearchPattern("*.*");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing() && list.IsWatching(); }));
    ASSERT_EQ(list.count(), 1);

    fs::create_symlink("left_ptr.ico", dir + "/default.ico");
    test::WriteBytes(dir + "/watch.ico", test::PictureBytes(TypeIco, 32, 20));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 2; })) << "the new file's tile";
    ASSERT_TRUE(test::WaitUntil([&] { return !list.AliasesOf("left_ptr.ico").isEmpty(); }));
    EXPECT_EQ(list.AliasesOf("left_ptr.ico"), QStringList{"default.ico"});
    EXPECT_EQ(list.item(0)->toolTip(), QStringLiteral("left_ptr.ico\nAlso named: default.ico"));
    test::DrainEvents();
    EXPECT_EQ(list.count(), 2) << "the link has no tile of its own";

    fs::remove(dir + "/default.ico");
    ASSERT_TRUE(test::WaitUntil([&] { return list.AliasesOf("left_ptr.ico").isEmpty(); }));
    EXPECT_EQ(list.item(0)->toolTip(), QStringLiteral("left_ptr.ico"));
    EXPECT_EQ(list.count(), 2);
}

} // namespace
} // namespace vex
