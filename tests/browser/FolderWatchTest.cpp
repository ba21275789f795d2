#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/FolderWatcher.h"
#include "browser/IconListCtrl.h"
#include "platform/Settings.h"

namespace vex {
namespace {

int RedOfTile(const CIconListCtrl& list, int row)
{
    const QImage img = list.item(row)->icon().pixmap(kTileSide, kTileSide).toImage();
    return qRed(img.pixel(4, 4));
}

class FolderWatch : public ::testing::Test {
protected:
    void SetUp() override { SetSearchPattern("*.*"); }
};

// Created, rewritten (closed after writing) and deleted files show up,
// change and go while the list is shown.
TEST_F(FolderWatch, CreatedChangedAndDeletedFilesFollowTheFolder)
{
    const std::string dir = test::MakeTempDir("watch");
    test::WriteBytes(dir + "/a.bmp", test::PictureBytes(TypeBmp, 16, 10));
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing() && list.count() == 1; }));
    ASSERT_TRUE(list.IsWatching());

    test::WriteBytes(dir + "/b.bmp", test::PictureBytes(TypeBmp, 16, 100));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 2; }));
    EXPECT_EQ(list.Tiles()[1].name.toStdString(), "b.bmp");
    EXPECT_NEAR(RedOfTile(list, 1), 100, 2);

    // Rewritten in place: same position, new picture.
    test::WriteBytes(dir + "/b.bmp", test::PictureBytes(TypeBmp, 16, 200));
    ASSERT_TRUE(test::WaitUntil([&] { return std::abs(RedOfTile(list, 1) - 200) <= 2; }));
    EXPECT_EQ(list.count(), 2);

    std::filesystem::remove(dir + "/a.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 1; }));
    EXPECT_EQ(list.Tiles()[0].name.toStdString(), "b.bmp");

    // A file moved in counts as created; one moved out as deleted.
    const std::string other = test::MakeTempDir("elsewhere");
    test::WriteBytes(other + "/c.bmp", test::PictureBytes(TypeBmp, 16, 30));
    std::filesystem::rename(other + "/c.bmp", dir + "/c.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 2; }));
    std::filesystem::rename(dir + "/b.bmp", other + "/b.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 1; }));
    EXPECT_EQ(list.Tiles()[0].name.toStdString(), "c.bmp");
}

TEST_F(FolderWatch, FilesOutsideThePatternsAreIgnored)
{
    const std::string dir = test::MakeTempDir("patterns");
    SetSearchPattern("*.bmp");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    test::WriteBytes(dir + "/x.ico", test::PictureBytes(TypeIco, 16, 1));
    test::WriteBytes(dir + "/y.BMP", test::PictureBytes(TypeBmp, 16, 1));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 1; }));
    test::DrainEvents();
    EXPECT_EQ(list.Tiles()[0].name.toStdString(), "y.BMP");
    SetSearchPattern("*.*");
}

// Hidden names stay out of the list as they stay out of its listing: a safe
// save writes a hidden temporary file beside the picture and renames it, and
// a tile for it would be selected and then vanish under the user.
TEST_F(FolderWatch, HiddenFilesAreIgnored)
{
    const std::string dir = test::MakeTempDir("hidden");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    test::WriteBytes(dir + "/.made.ico.1f.tmp", test::PictureBytes(TypeIco, 16, 1));
    std::filesystem::rename(dir + "/.made.ico.1f.tmp", dir + "/made.ico");
    test::WriteBytes(dir + "/.x.bmp", test::PictureBytes(TypeBmp, 16, 1));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 1; }));
    test::DrainEvents();
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.Tiles()[0].name.toStdString(), "made.ico");
}

// inotify does not recurse: folders are watched in the shown folder and in
// its parent, each on its own.
TEST_F(FolderWatch, FolderChangesBesideAndBelowAreReported)
{
    const std::string parent = test::MakeTempDir("tree");
    const std::string dir = parent + "/shown";
    std::filesystem::create_directory(dir);
    CIconListCtrl list;
    QSignalSpy folders(&list, &CIconListCtrl::folderTreeChanged);
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    std::filesystem::create_directory(parent + "/sibling");
    ASSERT_TRUE(test::WaitUntil([&] { return folders.count() >= 1; }));
    const int seen = static_cast<int>(folders.count());
    std::filesystem::create_directory(dir + "/child");
    ASSERT_TRUE(test::WaitUntil([&] { return folders.count() > seen; }));
    EXPECT_EQ(list.count(), 0);
}

// Stopping never waits for a full wait period to pass, and a watcher that
// was asked to stop sends nothing more.
TEST_F(FolderWatch, StopEndsTheThreadAndNothingFollows)
{
    const std::string dir = test::MakeTempDir("stop");
    std::atomic<int> calls{0};
    CFolderWatcher watcher;
    CFolderWatcher::Callbacks cb;
    cb.fileChanged = [&](const std::string&, std::vector<TileImage>) { calls.fetch_add(1); };
    cb.fileRemoved = [&](const std::string&) { calls.fetch_add(1); };
    ASSERT_TRUE(watcher.Start(dir, "*.*", cb));
    EXPECT_TRUE(watcher.IsRunning());
    watcher.Stop();
    EXPECT_FALSE(watcher.IsRunning());
    test::WriteBytes(dir + "/late.bmp", test::PictureBytes(TypeBmp, 16, 1));
    test::DrainEvents();
    EXPECT_EQ(calls.load(), 0);
    // A folder that does not exist cannot be watched.
    EXPECT_FALSE(watcher.Start(dir + "/missing", "*.*", cb));
}

// A folder churned by another program while it is shown: 10,000 files
// written in bursts of 1,000, half of each burst removed straight after.
// The list ends with exactly the files that are left, one tile each. The
// longest time the window's thread spent in one round of events is printed
// (a figure, not a gate: machines differ). Under the sanitizers, which make
// every file many times slower, two bursts take the same paths.
TEST_F(FolderWatch, ThousandsOfFilesWrittenAndRemovedInBurstsEndAsTheFolderIs)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr int kBursts = 2;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
    constexpr int kBursts = 2;
#else
    constexpr int kBursts = 10;
#endif
#else
    constexpr int kBursts = 10;
#endif
    const std::string dir = test::MakeTempDir("churn");
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, 0);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    ASSERT_TRUE(list.IsWatching());

    const auto bytes = test::PictureBytes(TypeBmp, 16, 40);
    std::atomic<bool> written{false};
    std::atomic<qint64> writtenAfter{0};
    QElapsedTimer clock;
    clock.start();
    std::thread writer([&] {
        for (int burst = 0; burst < kBursts; ++burst) {
            for (int i = 0; i < 1000; ++i)
                test::WriteBytes(dir + "/b" + std::to_string(burst) + "_" + std::to_string(i) + ".bmp", bytes);
            for (int i = 0; i < 1000; i += 2)
                std::filesystem::remove(dir + "/b" + std::to_string(burst) + "_" + std::to_string(i) + ".bmp");
        }
        writtenAfter.store(clock.elapsed());
        written.store(true);
    });
    std::set<std::string> want;
    auto shown = [&] {
        std::set<std::string> names;
        for (const auto& tile : list.Tiles()) names.insert(tile.name.toStdString());
        return names.size() == list.Tiles().size() && names == want;
    };
    qint64 longest = 0;
    // Rounds of events until the writer is done and the list shows the
    // folder, or a deadline no sound machine comes near.
    for (;;) {
        const qint64 before = clock.elapsed();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        longest = std::max(longest, clock.elapsed() - before);
        if (written.load() && want.empty()) {
            for (const auto& entry : std::filesystem::directory_iterator(dir))
                want.insert(entry.path().filename().string());
        }
        if (written.load() && shown()) break;
        if (clock.elapsed() > 300000) break;
        QThread::msleep(1);
    }
    writer.join();
    EXPECT_EQ(want.size(), static_cast<size_t>(kBursts * 500));
    EXPECT_TRUE(shown()) << "the list shows " << list.Tiles().size() << " tiles for " << want.size() << " files";
    std::printf("folder churn: %d files written, %zu left; written in %lld ms, list settled after %lld ms, longest "
                "round of events %lld ms\n",
                kBursts * 1000, want.size(), static_cast<long long>(writtenAfter.load()),
                static_cast<long long>(clock.elapsed()), static_cast<long long>(longest));
    ::testing::Test::RecordProperty("longest_event_round_ms", static_cast<int>(longest));
}

} // namespace
} // namespace vex
