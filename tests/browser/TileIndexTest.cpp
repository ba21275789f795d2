// Finding a file's tiles by name, kept current through appends, insertions
// and removals, against the plain scan of every tile it replaces.
#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/IconListCtrl.h"
#include "browser/TileNameIndex.h"
#include "platform/Settings.h"

namespace vex {
namespace {

std::vector<int> Scan(const std::vector<QString>& names, const QString& name)
{
    std::vector<int> out;
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) out.push_back(static_cast<int>(i));
    return out;
}

// Random appends, insertions and removals anywhere, several tiles under one
// name scattered among others.
TEST(TileNameIndex, AgreesWithAScanOfEveryTileAfterEachStep)
{
    std::mt19937 random(20);
    const QString pool[] = {"a.ico", "B.ico", "b.ico", "prog.exe", "x.cur", "long name.bmp", ""};
    std::vector<QString> names;
    TileNameIndex index;
    for (int step = 0; step < 2000; ++step) {
        const bool remove = !names.empty() && random() % 3 == 0;
        if (remove) {
            const int at = static_cast<int>(random() % names.size());
            names.erase(names.begin() + at);
            index.Remove({at}, static_cast<int>(names.size()) + 1);
        } else if (random() % 2 == 0) {
            const QString& name = pool[random() % std::size(pool)];
            names.push_back(name);
            index.Append(name, static_cast<int>(names.size()) - 1);
        } else {
            // A file that came while the folder was shown, in its place.
            const QString& name = pool[random() % std::size(pool)];
            const int at = static_cast<int>(random() % (names.size() + 1));
            names.insert(names.begin() + at, name);
            index.Insert(name, at, static_cast<int>(names.size()) - 1);
        }
        for (const QString& name : pool)
            ASSERT_EQ(index.Positions(name), Scan(names, name))
                << "step " << step << ", name '" << name.toStdString() << "': have the index's positions, want the scan's";
    }
    index.Clear();
    EXPECT_TRUE(index.Positions("a.ico").empty());
}

// Many tiles going at once, in one pass: every survivor's name finds it at
// its new place, every removed position is forgotten.
TEST(TileNameIndex, BatchRemovalsAgreeWithAScan)
{
    const QString pool[] = {"a.ico", "b.ico", "prog.exe", "x.cur", "z.bmp"};
    const auto build = [&](int count, std::vector<QString>& names, TileNameIndex& index) {
        for (int i = 0; i < count; ++i) {
            names.push_back(pool[(i * 7 + i / 3) % std::size(pool)]);
            index.Append(names.back(), i);
        }
    };
    struct Case {
        const char* what;
        int count;
        std::vector<int> gone;
    };
    std::vector<int> everyOther, all, run;
    for (int i = 0; i < 40; ++i) {
        if (i % 2) everyOther.push_back(i);
        all.push_back(i);
        if (i >= 10 && i < 25) run.push_back(i);
    }
    const Case cases[] = {
        {"nothing", 40, {}},          {"the first", 40, {0}},         {"the last", 40, {39}},
        {"every other", 40, everyOther}, {"a run in the middle", 40, run}, {"all", 40, all},
        {"scattered", 40, {0, 1, 5, 17, 18, 30, 38, 39}}, {"one of one", 1, {0}},
    };
    for (const Case& c : cases) {
        std::vector<QString> names;
        TileNameIndex index;
        build(c.count, names, index);
        std::vector<QString> left;
        for (int i = 0; i < c.count; ++i)
            if (!std::binary_search(c.gone.begin(), c.gone.end(), i)) left.push_back(names[static_cast<size_t>(i)]);
        index.Remove(c.gone, c.count);
        for (const QString& name : pool)
            EXPECT_EQ(index.Positions(name), Scan(left, name))
                << c.what << ", name '" << name.toStdString() << "': have the index's positions, want the scan's";
    }
    // Random batches, one after another, on a list that also grows.
    std::mt19937 random(7);
    std::vector<QString> names;
    TileNameIndex index;
    build(500, names, index);
    for (int step = 0; step < 60; ++step) {
        std::vector<int> gone;
        const unsigned keepOneIn = 2 + random() % 20;
        for (int i = 0; i < static_cast<int>(names.size()); ++i)
            if (random() % keepOneIn == 0) gone.push_back(i);
        const int count = static_cast<int>(names.size());
        for (auto it = gone.rbegin(); it != gone.rend(); ++it) names.erase(names.begin() + *it);
        index.Remove(gone, count);
        for (int k = 0; k < 20; ++k) {
            names.push_back(pool[random() % std::size(pool)]);
            index.Append(names.back(), static_cast<int>(names.size()) - 1);
        }
        for (const QString& name : pool)
            ASSERT_EQ(index.Positions(name), Scan(names, name))
                << "batch " << step << ", name '" << name.toStdString() << "': have the index's positions, want the scan's";
    }
}

using Tiles = std::vector<std::pair<std::string, int>>;

Tiles TilesOf(const CIconListCtrl& list)
{
    Tiles out;
    for (const auto& t : list.Tiles()) out.emplace_back(t.name.toStdString(), t.iconIndex);
    return out;
}

// A program that gains icons keeps its tiles in place and has the new ones
// appended; once other files go and it loses icons, exactly its surplus goes.
TEST(TileNameIndex, ListRefreshesAndRemovesScatteredTilesOfOneFile)
{
    SetSearchPattern("*.*");
    const std::string dir = test::MakeTempDir("tileindex");
    test::WriteBytes(dir + "/a.exe", test::ProgramWithIcons({1, 2}));
    test::WriteBytes(dir + "/b.ico", test::PictureBytes(TypeIco, 16, 3));
    test::WriteBytes(dir + "/c.exe", test::ProgramWithIcons({4, 5, 6}));
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    ASSERT_EQ(TilesOf(list), (Tiles{{"a.exe", 0}, {"a.exe", 1}, {"b.ico", 0}, {"c.exe", 0}, {"c.exe", 1}, {"c.exe", 2}}));
    const QString a = QString::fromStdString(dir + "/a.exe");

    test::WriteBytes(dir + "/a.exe", test::ProgramWithIcons({1, 2, 7, 8}));
    ASSERT_TRUE(list.UpdateFileTile(a));
    // The program's new icons join its others, before the next file.
    EXPECT_EQ(TilesOf(list), (Tiles{{"a.exe", 0}, {"a.exe", 1}, {"a.exe", 2}, {"a.exe", 3}, {"b.ico", 0},
                                    {"c.exe", 0}, {"c.exe", 1}, {"c.exe", 2}}));
    int n = 0;
    EXPECT_EQ(list.FindFileTiles(a, &n), 0);
    EXPECT_EQ(n, 4);

    list.RemoveFileTiles(QString::fromStdString(dir + "/b.ico"));
    list.RemoveFileTiles(QString::fromStdString(dir + "/nothing.ico"));
    test::WriteBytes(dir + "/a.exe", test::ProgramWithIcons({9}));
    ASSERT_TRUE(list.UpdateFileTile(a));
    EXPECT_EQ(TilesOf(list), (Tiles{{"a.exe", 0}, {"c.exe", 0}, {"c.exe", 1}, {"c.exe", 2}}));
    const QString c = QString::fromStdString(dir + "/c.exe");
    EXPECT_EQ(list.FindFileTiles(c, &n), 1);
    EXPECT_EQ(n, 3);
    // Only the shown folder's own files are found: not by name alone.
    EXPECT_EQ(list.FindFileTiles("/elsewhere/c.exe", &n), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(list.FindFileTiles(QString::fromStdString(dir + "/sub/c.exe"), &n), -1);
    EXPECT_EQ(list.count(), static_cast<int>(list.Tiles().size()));
}

} // namespace
} // namespace vex
