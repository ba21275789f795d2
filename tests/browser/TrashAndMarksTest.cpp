// Deleting to the desktop's trash, and the "cannot read" tiles that keep
// unreadable pictures in sight.

#include <unistd.h>

#include <filesystem>
#include <map>
#include <fstream>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/IconListCtrl.h"
#include "browser/Trash.h"
#include "platform/Settings.h"

namespace vex {
namespace {

namespace fs = std::filesystem;

// HOME and XDG_DATA_HOME inside one temporary folder: the folder's files lie
// on the home volume, so their trash is $XDG_DATA_HOME/Trash wherever the
// machine keeps its temporary files.
class TrashHome : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSearchPattern("*.*");
        root_ = test::MakeTempDir("trash");
        pics_ = root_ + "/pics";
        fs::create_directories(pics_);
        oldHome_ = qgetenv("HOME");
        oldData_ = qgetenv("XDG_DATA_HOME");
        qputenv("HOME", QByteArray::fromStdString(root_));
    }
    void TearDown() override
    {
        qputenv("HOME", oldHome_);
        qputenv("XDG_DATA_HOME", oldData_);
    }
    void UseData(const std::string& data) { qputenv("XDG_DATA_HOME", QByteArray::fromStdString(data)); }
    void Write(const char* name) { test::WriteBytes(pics_ + "/" + name, test::PictureBytes(TypeBmp, 16, 3)); }
    QString Pic(const char* name) const { return QString::fromStdString(pics_ + "/" + name); }

    // Loads the folder, selects the tiles of `names` and deletes them,
    // answering `answer`; returns the question asked.
    PromptRequest Delete(const std::vector<const char*>& names, QMessageBox::StandardButton answer)
    {
        CIconListCtrl list;
        std::vector<PromptRequest> asked;
        list.SetPrompt([&](const PromptRequest& r) {
            asked.push_back(r);
            return asked.size() == 1 ? answer : QMessageBox::Ok;
        });
        list.LoadFolder(QString::fromStdString(pics_ + "/"), {}, -1);
        EXPECT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
        test::DrainEvents();
        list.clearSelection();
        for (int i = 0; i < list.count(); ++i)
            for (const char* n : names)
                if (list.Tiles()[size_t(i)].name == QLatin1String(n)) list.item(i)->setSelected(true);
        list.DeleteSelectedFiles();
        EXPECT_TRUE(test::WaitUntil([&] { return !list.IsDeleting(); }));
        EXPECT_EQ(asked.size(), 1u) << "only the question, no failure";
        return asked.empty() ? PromptRequest{} : asked[0];
    }

    std::string root_, pics_;
    QByteArray oldHome_, oldData_;
};

const QString kNote = "\n\nNote:\tTo delete images within a file select the\n\tImage and remove the frames.";

// The data folder need not exist yet: the trash is made as the desktop
// makes it.
TEST_F(TrashHome, DeleteMovesFilesToTheTrash)
{
    const std::string data = root_ + "/data";
    UseData(data);
    Write("a.bmp");
    Write("b.bmp");
    EXPECT_TRUE(CanMoveToTrash(Pic("a.bmp")));
    const PromptRequest asked = Delete({"a.bmp"}, QMessageBox::Yes);
    EXPECT_EQ(asked.text, "Are you sure you want to delete 'a.bmp'?" + kNote);
    EXPECT_FALSE(fs::exists(pics_ + "/a.bmp"));
    EXPECT_TRUE(fs::exists(pics_ + "/b.bmp"));
    // Where the file manager finds it and from where it puts it back.
    EXPECT_TRUE(fs::exists(data + "/Trash/files/a.bmp"));
    std::ifstream info(data + "/Trash/info/a.bmp.trashinfo");
    const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Path=" + pics_ + "/a.bmp"), std::string::npos) << "have " << text;

    // Declined: nothing moves.
    Delete({"b.bmp"}, QMessageBox::No);
    EXPECT_TRUE(fs::exists(pics_ + "/b.bmp"));
    EXPECT_FALSE(fs::exists(data + "/Trash/files/b.bmp"));
}

// A data folder that cannot exist (below a plain file) leaves no trash: the
// question says so, and Yes deletes for good.
TEST_F(TrashHome, WithoutATrashTheQuestionSaysTheFilesGoForGood)
{
    const std::string blocker = root_ + "/plain-file";
    std::ofstream(blocker) << "x";
    UseData(blocker + "/data");
    for (const char* n : {"a.bmp", "b.bmp", "c.bmp", "probe.bmp"}) Write(n);
    // No move is tried: Qt's own would file the entry under the current
    // folder when it cannot make the trash.
    EXPECT_FALSE(CanMoveToTrash(Pic("probe.bmp")));
    EXPECT_FALSE(MoveToTrash(Pic("probe.bmp")));
    EXPECT_TRUE(fs::exists(pics_ + "/probe.bmp"));
    EXPECT_FALSE(fs::exists(fs::current_path() / "files" / "probe.bmp"));

    struct Case {
        std::vector<const char*> names;
        QString text;
    };
    const Case cases[] = {
        {{"a.bmp"},
         "Are you sure you want to delete 'a.bmp'?\nIt cannot be moved to the trash and will be deleted permanently." +
             kNote},
        {{"b.bmp", "c.bmp"},
         "Are you sure you want to delete these 2 files?\nThey cannot be moved to the trash and will be deleted "
         "permanently." +
             kNote},
    };
    for (const Case& c : cases) {
        const PromptRequest asked = Delete(c.names, QMessageBox::Yes);
        EXPECT_EQ(asked.text, c.text);
        for (const char* n : c.names) EXPECT_FALSE(fs::exists(pics_ + "/" + n)) << n;
    }
}

TEST_F(TrashHome, TrashProbeFollowsTheVolumeAndTheFolder)
{
    UseData(root_ + "/data");
    Write("a.bmp");
    EXPECT_TRUE(CanMoveToTrash(Pic("a.bmp")));
    EXPECT_FALSE(CanMoveToTrash(Pic("missing.bmp")));
    if (::geteuid() == 0) GTEST_SKIP() << "root may write into any folder";
    // A folder the user may not change keeps its files: no trash either.
    fs::permissions(pics_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_FALSE(CanMoveToTrash(Pic("a.bmp")));
    fs::permissions(pics_, fs::perms::owner_all);
}

class CannotReadTile : public ::testing::Test {
protected:
    void SetUp() override { SetSearchPattern("*.*"); }
};

// A damaged picture keeps its tile: the mark, the reason as its tool-tip;
// choosing it shows nothing rather than a failed load.
TEST_F(CannotReadTile, DamagedPicturesShowTheMarkAndTheReason)
{
    const std::string dir = test::MakeTempDir("marks");
    test::WriteBytes(dir + "/a.png", {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0});
    test::WriteBytes(dir + "/b.bmp", test::PictureBytes(TypeBmp, 16, 9));
    test::WriteBytes(dir + "/c.gif", {});
    test::WriteBytes(dir + "/notes.txt", {'h', 'i'});
    CIconListCtrl list;
    QSignalSpy opened(&list, &CIconListCtrl::openImageRequested);
    QSignalSpy nothing(&list, &CIconListCtrl::showNothingRequested);
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    ASSERT_EQ(list.count(), 3) << "the text file is no picture and gets none";
    const QImage mark = UnreadableMark();
    for (int i : {0, 2}) {
        const QString name = list.Tiles()[size_t(i)].name;
        EXPECT_FALSE(list.Tiles()[size_t(i)].unreadable.isEmpty()) << name.toStdString();
        EXPECT_TRUE(list.item(i)->toolTip().startsWith("Cannot read " + name + ": ")) << name.toStdString();
        EXPECT_EQ(list.item(i)->icon().pixmap(kTileSide).toImage().convertToFormat(QImage::Format_ARGB32), mark)
            << name.toStdString();
    }
    EXPECT_EQ(list.item(1)->toolTip(), QString("b.bmp")) << "a readable tile's tip is its whole name";
    EXPECT_NE(mark.pixelColor(16, 18).red(), mark.pixelColor(16, 18).green()) << "the cross is red";

    list.setCurrentRow(0);
    test::DrainEvents();
    EXPECT_EQ(opened.count(), 0);
    EXPECT_EQ(nothing.count(), 1);
    list.setCurrentRow(1);
    test::DrainEvents();
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened[0][0].toString(), QString::fromStdString(dir + "/b.bmp"));
}

// A damaged picture written into a watched folder gets its mark once its
// writer has closed it; a good one never shows the mark on the way.
TEST_F(CannotReadTile, WatchedFolderMarksDamagedPicturesOnceWritten)
{
    const std::string dir = test::MakeTempDir("watchmarks");
    test::WriteBytes(dir + "/a.bmp", test::PictureBytes(TypeBmp, 16, 9));
    CIconListCtrl list;
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing() && list.count() == 1 && list.IsWatching(); }));
    test::WriteBytes(dir + "/b.png", {0x89, 'P', 'N', 'G'});
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 2; }));
    EXPECT_FALSE(list.Tiles()[1].unreadable.isEmpty());
    test::WriteBytes(dir + "/c.bmp", test::PictureBytes(TypeBmp, 64, 9));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 3; }));
    EXPECT_TRUE(list.Tiles()[2].unreadable.isEmpty());
}

// Tiles and captions keep their places and sizes when files come and go in
// the watched folder, however long the names.
TEST_F(CannotReadTile, CaptionsKeepTheirLayoutWhenFilesComeAndGo)
{
    const std::string dir = test::MakeTempDir("layout");
    for (const char* n : {"a rather long file name here.bmp", "b.bmp", "c.bmp"})
        test::WriteBytes(dir + "/" + n, test::PictureBytes(TypeBmp, 16, 9));
    CIconListCtrl list;
    list.resize(700, 300);
    list.show();
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing() && list.count() == 3 && list.IsWatching(); }));
    test::DrainEvents();
    const auto rects = [&] {
        std::map<QString, QRect> out;
        for (int i = 0; i < list.count(); ++i) out[list.item(i)->text()] = list.visualItemRect(list.item(i));
        return out;
    };
    const auto before = rects();
    test::WriteBytes(dir + "/zz another rather long name.bmp", test::PictureBytes(TypeBmp, 16, 9));
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 4; }));
    test::DrainEvents();
    auto now = rects();
    for (const auto& [name, rect] : before) EXPECT_EQ(now[name], rect) << "added: " << name.toStdString();
    EXPECT_EQ(now["zz another rather long name.bmp"].size(), before.begin()->second.size());
    fs::remove(dir + "/c.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list.count() == 3; }));
    test::DrainEvents();
    now = rects();
    for (const char* n : {"a rather long file name here.bmp", "b.bmp"})
        EXPECT_EQ(now[n], before.at(n)) << "removed: " << n;
}

TEST_F(CannotReadTile, FilesWithoutReadPermissionSayWhy)
{
    if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
    const std::string dir = test::MakeTempDir("noread");
    test::WriteBytes(dir + "/a.ico", test::PictureBytes(TypeIco, 16, 9));
    fs::permissions(dir + "/a.ico", fs::perms::none);
    const auto tiles = MakeFileTiles(dir + "/a.ico", "a.ico");
    fs::permissions(dir + "/a.ico", fs::perms::owner_all);
    ASSERT_EQ(tiles.size(), 1u);
    EXPECT_EQ(tiles[0].unreadable, "Permission denied");
}

} // namespace
} // namespace vex
