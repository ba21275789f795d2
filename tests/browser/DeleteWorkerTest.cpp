// The Delete command's worker: the files go while the window goes on
// answering, their tiles leave as they go, a long delete shows its
// progress, and a delete stops cleanly when another folder is shown or the
// list closes. A gate lets the test hand the worker one file at a time.
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QProgressBar>
#include <QScrollBar>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/DeleteJob.h"
#include "browser/IconListCtrl.h"
#include "platform/Settings.h"

namespace vex {
namespace {

namespace fs = std::filesystem;

// Lets the worker take files only as far as the test allows.
class Gate {
public:
    void Allow(int files)
    {
        std::lock_guard<std::mutex> lock(mutex_);
        allowed_ = files;
        wake_.notify_all();
    }
    // On the worker: waits for the next file's turn; false when the job
    // stops first.
    bool Pass(const std::atomic<bool>& cancel)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        while (passed_ >= allowed_) {
            if (cancel.load()) return false;
            wake_.wait_for(lock, std::chrono::milliseconds(2));
        }
        ++passed_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    int allowed_ = 0;
    int passed_ = 0;
};

std::string Name(int i)
{
    char n[16];
    std::snprintf(n, sizeof n, "f%03d.bmp", i);
    return n;
}

std::vector<std::string> NamesOf(const CIconListCtrl& list)
{
    std::vector<std::string> out;
    for (const auto& t : list.Tiles()) out.push_back(t.name.toStdString());
    return out;
}

std::vector<std::string> SelectedNames(const CIconListCtrl& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) out.push_back(list.Tiles()[static_cast<size_t>(i)].name.toStdString());
    return out;
}

// HOME and the data folder inside the test's folder, so the files lie on
// the home volume and their trash is the test's own.
class DeleteWorker : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSearchPattern("*.*");
        root_ = test::MakeTempDir("deleteworker");
        oldHome_ = qgetenv("HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QByteArray::fromStdString(root_));
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(root_ + "/data"));
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome_);
        qputenv("XDG_DATA_HOME", oldData_);
    }

    // A folder of `count` pictures f000.bmp ... below the test's folder.
    std::string MakeFolder(const std::string& name, int count, uint8_t red = 40)
    {
        const std::string dir = root_ + "/" + name;
        fs::create_directories(dir);
        for (int i = 0; i < count; ++i) test::WriteBytes(dir + "/" + Name(i), test::PictureBytes(TypeBmp, 16, red));
        return dir;
    }

    // Shows dir in list, lets the worker through gate, answers Yes and
    // records every question.
    void Prepare(CIconListCtrl& list, const std::string& dir, Gate& gate)
    {
        list.SetPrompt([this](const PromptRequest& r) {
            asked_.push_back(r);
            return r.buttons & QMessageBox::Yes ? QMessageBox::Yes : QMessageBox::Ok;
        });
        list.SetRemover([&gate](const DeleteEntry& entry, const std::atomic<bool>& cancel) {
            return gate.Pass(cancel) ? DeleteEntryFile(entry) : QString();
        });
        list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
        ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
        test::DrainEvents();
    }

    static void SelectAll(CIconListCtrl& list)
    {
        list.clearSelection();
        for (int i = 0; i < list.count(); ++i) list.item(i)->setSelected(true);
    }

    static int FilesIn(const std::string& dir)
    {
        int n = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir)) ++n;
        return n;
    }

    std::string Trashed(const std::string& name) const { return root_ + "/data/Trash/files/" + name; }

    std::string root_;
    QByteArray oldHome_, oldData_;
    std::vector<PromptRequest> asked_;
};

// The worker moves every file to the trash; meanwhile the list answers:
// the tiles of the files that went leave, the others stay selected, a bar
// shows how far the delete is, and nothing opens in the editor on the way.
TEST_F(DeleteWorker, MovesEveryFileWhileTheListAnswers)
{
    const int total = 120;
    const std::string dir = MakeFolder("all", total);
    Gate gate;
    CIconListCtrl list;
    Prepare(list, dir, gate);
    list.resize(500, 400);
    list.show();
    ASSERT_EQ(list.count(), total);
    SelectAll(list);
    QSignalSpy opened(&list, &CIconListCtrl::openImageRequested);
    QSignalSpy finished(&list, &CIconListCtrl::deleteFinished);

    list.DeleteSelectedFiles();
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].text.left(49).toStdString(), "Are you sure you want to delete these 120 files?\n");
    // The command has returned with the files still to go.
    EXPECT_TRUE(list.IsDeleting());
    EXPECT_EQ(FilesIn(dir), total);

    // The event loop runs: the bar of a long delete comes up.
    ASSERT_TRUE(test::WaitUntil([&] { return list.DeleteProgress() && list.DeleteProgress()->isVisible(); }));
    EXPECT_EQ(list.DeleteProgress()->maximum(), total);
    EXPECT_EQ(list.DeleteProgress()->value(), 0);
    EXPECT_EQ(list.count(), total);

    // A third of the files go: exactly their tiles leave, the rest stay
    // selected, and the bar follows.
    gate.Allow(40);
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == total - 40; })) << list.count();
    EXPECT_TRUE(list.IsDeleting());
    std::vector<std::string> rest;
    for (int i = 40; i < total; ++i) rest.push_back(Name(i));
    EXPECT_EQ(NamesOf(list), rest);
    EXPECT_EQ(SelectedNames(list), rest);
    EXPECT_EQ(list.DeleteProgress()->value(), 40);
    EXPECT_FALSE(fs::exists(dir + "/" + Name(39)));
    EXPECT_TRUE(fs::exists(Trashed(Name(39))));
    EXPECT_TRUE(fs::exists(dir + "/" + Name(40)));

    gate.Allow(total);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
    EXPECT_EQ(finished.count(), 1);
    EXPECT_EQ(NamesOf(list), std::vector<std::string>{});
    EXPECT_EQ(FilesIn(dir), 0);
    for (int i = 0; i < total; ++i) EXPECT_TRUE(fs::exists(Trashed(Name(i)))) << Name(i);
    EXPECT_FALSE(list.DeleteProgress()->isVisible());
    EXPECT_TRUE(opened.isEmpty());
    // No message beside the question; the watcher's own reports of the
    // files leaving change nothing.
    test::DrainEvents(20);
    EXPECT_EQ(asked_.size(), 1u);
    EXPECT_EQ(list.count(), 0);
}

// Files going over many turns of the event loop, from a scrolled list:
// while they go and once they have gone, the list stays where it was
// scrolled, and at the end the tile that took the first deleted one's place
// is selected.
TEST_F(DeleteWorker, ALongDeleteKeepsTheScrolledPlace)
{
    // Far down a list longer than one batch of its layout.
    const int total = 900, first = 600, gone = 120;
    const std::string dir = MakeFolder("scroll", total);
    Gate gate;
    CIconListCtrl list;
    Prepare(list, dir, gate);
    list.resize(500, 300);
    list.show();
    test::DrainEvents();
    list.scrollToItem(list.item(first), QAbstractItemView::PositionAtTop);
    list.clearSelection();
    for (int i = first; i < first + gone; ++i) list.item(i)->setSelected(true);
    test::DrainEvents();
    const int scrolled = list.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);

    list.DeleteSelectedFiles();
    for (int step = 1; step <= 4; ++step) {
        gate.Allow(step * gone / 4);
        ASSERT_TRUE(test::WaitUntil([&] { return list.count() == total - step * gone / 4; })) << step;
        test::DrainEvents(5);
        EXPECT_EQ(list.verticalScrollBar()->value(), scrolled) << "after " << step * gone / 4 << " files";
    }
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
    test::DrainEvents();
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
    ASSERT_TRUE(test::WaitUntil([&] { return SelectedNames(list) == std::vector<std::string>{Name(first + gone)}; }));
    EXPECT_EQ(list.verticalScrollBar()->value(), scrolled);
}

// A delete running stops when the list shows another folder, or closes:
// the file at hand finishes, the others stay where they are, and nothing
// of the stopped delete reaches the list afterwards (the other folder has
// files of the same names).
TEST_F(DeleteWorker, AnotherFolderOrClosingStopsTheDelete)
{
    const int total = 20, before = 5;
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing the list" : "showing another folder");
        const std::string first = MakeFolder(closing ? "close" : "from", total);
        const std::string second = MakeFolder(closing ? "close-other" : "to", total, 90);
        Gate gate;
        auto list = std::make_unique<CIconListCtrl>();
        Prepare(*list, first, gate);
        SelectAll(*list);
        gate.Allow(before);
        list->DeleteSelectedFiles();
        ASSERT_TRUE(test::WaitUntil([&] { return list->count() == total - before; }));
        if (closing) {
            list.reset();
        } else {
            list->LoadFolder(QString::fromStdString(second + "/"), {}, -1);
            EXPECT_FALSE(list->IsDeleting());
        }
        // Were the worker still running, it would take everything now.
        gate.Allow(total);
        test::DrainEvents(30);
        EXPECT_EQ(FilesIn(first), total - before);
        for (int i = before; i < total; ++i) EXPECT_TRUE(fs::exists(first + "/" + Name(i))) << Name(i);
        EXPECT_EQ(FilesIn(second), total);
        if (!closing) {
            ASSERT_TRUE(test::WaitUntil([&] { return !list->IsListing(); }));
            test::DrainEvents(20);
            EXPECT_EQ(list->count(), total);
            EXPECT_EQ(list->CurrentFolder().toStdString(), second + "/");
        }
        EXPECT_EQ(asked_.size(), 1u) << "only the question";
        asked_.clear();
    }
}

// Files that change under the delete. One replaced by another file of the
// same name after the question is not the one the person agreed to delete:
// it stays, and the delete stops there as for a file gone. One made anew at
// once after it went keeps its tile: it is removed only once.
TEST_F(DeleteWorker, AFileMadeAnewUnderItsNameIsNotDeleted)
{
    const std::string dir = MakeFolder("anew", 4);
    const std::string replaced = dir + "/" + Name(1);
    Gate gate;
    CIconListCtrl list;
    Prepare(list, dir, gate);
    SelectAll(list);
    list.DeleteSelectedFiles();
    // Another program replaces f001.bmp before the worker reaches it.
    fs::remove(replaced);
    test::WriteBytes(replaced, test::PictureBytes(TypeBmp, 16, 200));
    gate.Allow(4);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
    ASSERT_EQ(asked_.size(), 2u);
    EXPECT_EQ(asked_[1].caption, "Could not Delete");
    EXPECT_EQ(asked_[1].text.toStdString(),
              "The file, (f001.bmp), could not be found.\nIt is possibly because it has been deleted already.");
    EXPECT_FALSE(fs::exists(dir + "/" + Name(0)));
    EXPECT_TRUE(fs::exists(replaced));
    EXPECT_FALSE(fs::exists(Trashed(Name(1))));
    EXPECT_TRUE(fs::exists(dir + "/" + Name(2)));
    ASSERT_TRUE(test::WaitUntil([&] { return NamesOf(list) == std::vector<std::string>{Name(1), Name(2), Name(3)}; }));

    // The worker's file comes back the moment it went (as a program that
    // writes it again would): the list keeps a tile for it.
    asked_.clear();
    const std::string again = dir + "/" + Name(2);
    list.SetRemover([&](const DeleteEntry& entry, const std::atomic<bool>&) {
        const QString problem = DeleteEntryFile(entry);
        if (entry.path.toStdString() == again) test::WriteBytes(again, test::PictureBytes(TypeBmp, 16, 7));
        return problem;
    });
    list.clearSelection();
    list.item(1)->setSelected(true);
    list.DeleteSelectedFiles();
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
    test::DrainEvents(30);
    EXPECT_EQ(asked_.size(), 1u) << "only the question";
    EXPECT_TRUE(fs::exists(again));
    EXPECT_TRUE(fs::exists(Trashed(Name(2))));
    EXPECT_EQ(NamesOf(list), (std::vector<std::string>{Name(1), Name(2), Name(3)}));
}

// A Delete while one runs asks nothing: the running delete's files are
// neither asked about nor deleted twice.
TEST_F(DeleteWorker, ASecondDeleteWhileOneRunsIsIgnored)
{
    const std::string dir = MakeFolder("twice", 6);
    Gate gate;
    CIconListCtrl list;
    Prepare(list, dir, gate);
    SelectAll(list);
    list.DeleteSelectedFiles();
    gate.Allow(2);
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 4; }));
    list.DeleteSelectedFiles();
    EXPECT_EQ(asked_.size(), 1u);
    gate.Allow(6);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
    test::DrainEvents(10);
    EXPECT_EQ(asked_.size(), 1u) << "no file reported missing";
    EXPECT_EQ(FilesIn(dir), 0);
    EXPECT_EQ(list.count(), 0);
}

} // namespace
} // namespace vex
