// Many files leaving a folder at once, reported by the watcher or deleted
// with the Delete command: exactly their tiles go, the selection of the
// others stays, and every name is found at its new place afterwards.
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/IconListCtrl.h"
#include "platform/Settings.h"

namespace vex {
namespace {

using Tiles = std::vector<std::pair<std::string, int>>;

Tiles TilesOf(const CIconListCtrl& list)
{
    Tiles out;
    for (const auto& t : list.Tiles()) out.emplace_back(t.name.toStdString(), t.iconIndex);
    return out;
}

Tiles Without(const Tiles& tiles, const std::set<std::string>& gone)
{
    Tiles out;
    for (const auto& t : tiles)
        if (!gone.count(t.first)) out.push_back(t);
    return out;
}

std::vector<std::string> SelectedNames(const CIconListCtrl& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) out.push_back(list.Tiles()[static_cast<size_t>(i)].name.toStdString());
    return out;
}

class TileRemoval : public ::testing::Test {
protected:
    void SetUp() override { SetSearchPattern("*.*"); }

    // count pictures "<prefix>NNN.bmp" and, after the middle one, a program
    // with three icons; listed and settled.
    void MakeFolder(const std::string& prefix, int count)
    {
        dir_ = test::MakeTempDir(prefix + "removal");
        for (int i = 0; i < count; ++i) test::WriteBytes(dir_ + "/" + Name(prefix, i), test::PictureBytes(TypeBmp, 16, uint8_t(i)));
        program_ = Name(prefix, count / 2).substr(0, prefix.size() + 3) + "p.exe";
        test::WriteBytes(dir_ + "/" + program_, test::ProgramWithIcons({1, 2, 3}));
        list_.LoadFolder(QString::fromStdString(dir_ + "/"), {}, -1);
        ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsListing(); }));
        test::DrainEvents();
        ASSERT_EQ(list_.count(), count + 3);
    }

    static std::string Name(const std::string& prefix, int i)
    {
        char n[16];
        std::snprintf(n, sizeof n, "%03d", i);
        return prefix + n + ".bmp";
    }

    QString PathOf(const std::string& name) const { return QString::fromStdString(dir_ + "/" + name); }

    void Select(const std::vector<std::string>& names, int iconOfProgram = 1)
    {
        list_.clearSelection();
        for (const std::string& n : names) {
            const int at = list_.FindFileTiles(PathOf(n));
            ASSERT_GE(at, 0) << n;
            list_.item(n == program_ ? at + iconOfProgram : at)->setSelected(true);
        }
    }

    // The view, the tiles and the index agree with `want`, and every removed
    // name is found nowhere.
    void ExpectList(const Tiles& want, const std::set<std::string>& gone)
    {
        ASSERT_EQ(TilesOf(list_), want);
        ASSERT_EQ(list_.count(), static_cast<int>(want.size()));
        for (int i = 0; i < list_.count(); ++i)
            ASSERT_EQ(list_.item(i)->text().toStdString(), want[static_cast<size_t>(i)].first)
                << "tile " << i << ": have the view's caption, want the tile's name";
        for (size_t i = 0; i < want.size(); ++i) {
            if (i > 0 && want[i - 1].first == want[i].first) continue;
            size_t n = 1;
            while (i + n < want.size() && want[i + n].first == want[i].first) ++n;
            int found = 0;
            EXPECT_EQ(list_.FindFileTiles(PathOf(want[i].first), &found), static_cast<int>(i)) << want[i].first;
            EXPECT_EQ(found, static_cast<int>(n)) << want[i].first;
        }
        for (const std::string& n : gone) EXPECT_EQ(list_.FindFileTiles(PathOf(n)), -1) << n << " was removed";
    }

    std::string dir_, program_;
    CIconListCtrl list_;
};

TEST_F(TileRemoval, WatcherReportsManyFilesGoneAtOnce)
{
    MakeFolder("w", 150);
    const Tiles before = TilesOf(list_);
    std::set<std::string> gone{program_};
    for (int i = 0; i < 150; i += 3) gone.insert(Name("w", i));
    Select({Name("w", 3), Name("w", 4), program_, Name("w", 100)});
    QSignalSpy opened(&list_, &CIconListCtrl::openImageRequested);

    for (const std::string& n : gone) std::filesystem::remove(dir_ + "/" + n);
    const Tiles want = Without(before, gone);
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == static_cast<int>(want.size()); }))
        << "have " << list_.count() << " tiles, want " << want.size();
    test::DrainEvents();
    ExpectList(want, gone);
    EXPECT_EQ(SelectedNames(list_), (std::vector<std::string>{Name("w", 4), Name("w", 100)}));
    for (const auto& call : opened)
        EXPECT_TRUE(std::filesystem::exists(call.at(0).toString().toStdString()))
            << "opened " << call.at(0).toString().toStdString() << " after it was gone";
}

TEST_F(TileRemoval, DeleteCommandRemovesEverySelectedFileInOnePass)
{
    MakeFolder("d", 90);
    const Tiles before = TilesOf(list_);
    std::set<std::string> gone{program_};
    std::vector<std::string> selected{program_};
    for (int i = 1; i < 90; i += 4) {
        gone.insert(Name("d", i));
        selected.push_back(Name("d", i));
    }
    // One of the program's three tiles selected: the whole file goes.
    Select(selected, 0);
    std::vector<PromptRequest> asked;
    list_.SetPrompt([&](const PromptRequest& r) {
        asked.push_back(r);
        return QMessageBox::Yes;
    });
    QSignalSpy opened(&list_, &CIconListCtrl::openImageRequested);
    // What opened until the delete ended, before the tile to select after
    // it comes.
    qsizetype openedOnTheWay = -1;
    QObject::connect(&list_, &CIconListCtrl::deleteFinished, [&] { openedOnTheWay = opened.count(); });

    list_.DeleteSelectedFiles();
    ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsDeleting(); }));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].text.left(48).toStdString(), "Are you sure you want to delete these 24 files?\n");
    for (const std::string& n : gone) EXPECT_FALSE(std::filesystem::exists(dir_ + "/" + n)) << n;
    const Tiles want = Without(before, gone);
    ExpectList(want, gone);
    // Nothing about to be deleted was opened on the way.
    EXPECT_EQ(openedOnTheWay, 0);
    // The watcher's own reports of the deletions change nothing more; the
    // tile that took the first deleted one's place (row 1) is selected.
    ASSERT_TRUE(test::WaitUntil([&] { return SelectedNames(list_) == std::vector<std::string>{want[1].first}; }));
    test::DrainEvents(40);
    ExpectList(want, gone);
}

// A file that will not go stops the deleting; the tiles of the files that
// went have left the list before the message says so.
TEST_F(TileRemoval, TilesOfDeletedFilesGoBeforeAProblemIsTold)
{
    MakeFolder("p", 6);
    const Tiles before = TilesOf(list_);
    Select({Name("p", 1), Name("p", 2), Name("p", 4), Name("p", 5)});
    Tiles atProblem;
    list_.SetPrompt([&](const PromptRequest& r) {
        // Once asked, another program puts a new file in the place of
        // p004.bmp (its tile stays): not the file asked about, so the
        // deleting stops there.
        if (r.caption != "Could not Delete") {
            const std::string fresh = dir_ + ".new";
            test::WriteBytes(fresh, test::PictureBytes(TypeBmp, 16, 99));
            std::filesystem::rename(fresh, dir_ + "/" + Name("p", 4));
        }
        if (r.caption == "Could not Delete") atProblem = TilesOf(list_);
        return QMessageBox::Yes;
    });
    // The selection when the delete has ended, before the tile to select
    // after it comes.
    std::vector<std::string> selectedAtEnd;
    QObject::connect(&list_, &CIconListCtrl::deleteFinished, [&] { selectedAtEnd = SelectedNames(list_); });
    list_.DeleteSelectedFiles();
    ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsDeleting(); }));
    EXPECT_EQ(atProblem, Without(before, {Name("p", 1), Name("p", 2)}));
    EXPECT_TRUE(std::filesystem::exists(dir_ + "/" + Name("p", 5)));
    EXPECT_EQ(selectedAtEnd, (std::vector<std::string>{Name("p", 4), Name("p", 5)}));
}

} // namespace
} // namespace vex
