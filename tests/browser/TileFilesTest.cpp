// Tiles that act like the files they show: renamed in place, deleted
// without losing the place in the list, new files in name order, dragged
// out as file URLs, dropped files copied or moved in, captions and tips
// that name the file, and pictures made at the screen's pixel ratio.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <QDropEvent>
#include <QFontMetrics>
#include <QMimeData>
#include <QScrollBar>
#include <QSignalSpy>
#include <QUrl>

#include <gtest/gtest.h>

#include "BrowserFixtures.h"
#include "browser/IconListCtrl.h"
#include "browser/TileCaption.h"
#include "browser/TileFactory.h"
#include "platform/Settings.h"

namespace vex {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> NamesOf(const CIconListCtrl& list)
{
    std::vector<std::string> out;
    for (const auto& t : list.Tiles()) out.push_back(t.name.toStdString());
    return out;
}

std::vector<int> SelectedRows(const CIconListCtrl& list)
{
    std::vector<int> out;
    for (int i = 0; i < list.count(); ++i)
        if (list.item(i)->isSelected()) out.push_back(i);
    return out;
}

class TileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSearchPattern("*.*");
        list_.SetPrompt([this](const PromptRequest& r) {
            asked_.push_back(r);
            return answer_;
        });
    }

    void Write(const std::string& name, uint8_t red = 40)
    {
        test::WriteBytes(dir_ + "/" + name, test::PictureBytes(TypeBmp, 16, red));
    }
    void Load(const std::string& prefix, const std::vector<std::string>& names)
    {
        dir_ = test::MakeTempDir(prefix);
        for (const auto& n : names) Write(n);
        list_.LoadFolder(QString::fromStdString(dir_ + "/"), {}, -1);
        ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsListing() && list_.IsWatching(); }));
        test::DrainEvents();
    }
    void Select(int row)
    {
        list_.clearSelection();
        list_.setCurrentRow(row);
        test::DrainEvents();
    }

    CIconListCtrl list_;
    std::string dir_;
    std::vector<PromptRequest> asked_;
    QMessageBox::StandardButton answer_ = QMessageBox::Yes;
};

// Renamed: the file on disk, the tile moves to its name's place and stays
// selected, nothing opens again, and the editor is told the new path.
TEST_F(TileFiles, RenameMovesTheTileToItsNamePlaceAndKeepsItSelected)
{
    Load("rename", {"a.bmp", "c.bmp", "e.bmp"});
    Select(0);
    QSignalSpy opened(&list_, &CIconListCtrl::openImageRequested);
    QSignalSpy renamed(&list_, &CIconListCtrl::fileRenamed);
    list_.SetNameAsker([](const QString& old) {
        EXPECT_EQ(old, "a.bmp");
        return std::optional<QString>("d.bmp");
    });
    list_.RenameSelectedFile();
    EXPECT_TRUE(asked_.empty()) << asked_[0].text.toStdString();
    EXPECT_FALSE(fs::exists(dir_ + "/a.bmp"));
    EXPECT_TRUE(fs::exists(dir_ + "/d.bmp"));
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"c.bmp", "d.bmp", "e.bmp"}));
    EXPECT_EQ(list_.item(1)->text(), "d.bmp");
    EXPECT_EQ(list_.item(1)->toolTip(), "d.bmp");
    EXPECT_EQ(SelectedRows(list_), std::vector<int>{1});
    ASSERT_EQ(renamed.count(), 1);
    EXPECT_EQ(renamed[0][0].toString().toStdString(), dir_ + "/a.bmp");
    EXPECT_EQ(renamed[0][1].toString().toStdString(), dir_ + "/d.bmp");
    // The watcher's report of the same rename changes nothing.
    test::DrainEvents(100);
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"c.bmp", "d.bmp", "e.bmp"}));
    EXPECT_EQ(opened.count(), 0);
}

// Refused names: the file stays, one message names it and says why.
TEST_F(TileFiles, RenameRefusesEmptyBadAndTakenNames)
{
    Load("badname", {"a.bmp", "b.bmp"});
    answer_ = QMessageBox::Ok;
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"", "'a.bmp' could not be renamed: a name cannot be empty."},
        {"  ", "'a.bmp' could not be renamed: a name cannot be empty."},
        {"sub/x.bmp", "'a.bmp' could not be renamed to 'sub/x.bmp': a name cannot contain '/'."},
        {"..", "'a.bmp' could not be renamed to '..': a name cannot be '.' or '..'."},
        {"b.bmp", "'a.bmp' could not be renamed to 'b.bmp': a file of that name already exists."},
    };
    for (const auto& c : cases) {
        asked_.clear();
        EXPECT_FALSE(list_.RenameFile("a.bmp", QString::fromUtf8(c.name))) << c.name;
        ASSERT_EQ(asked_.size(), 1u) << c.name;
        EXPECT_EQ(asked_[0].text.toStdString(), c.says);
        EXPECT_EQ(asked_[0].caption, "Could not Rename");
        EXPECT_TRUE(fs::exists(dir_ + "/a.bmp")) << c.name;
        EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"a.bmp", "b.bmp"})) << c.name;
    }
    // A name the system refuses: its reason.
    asked_.clear();
    EXPECT_FALSE(list_.RenameFile("a.bmp", QString(300, 'x')));
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_NE(asked_[0].text.indexOf("file name too long"), -1) << asked_[0].text.toStdString();
}

// Deleting the selected tile in the middle of a long, scrolled list: the
// list stays where it was and the next tile is selected.
TEST_F(TileFiles, DeleteKeepsTheScrolledPlaceAndSelectsTheNeighbour)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("f" + std::to_string(1000 + i) + ".bmp");
    Load("keep", names);
    list_.resize(400, 300);
    list_.show();
    test::DrainEvents();
    list_.scrollToItem(list_.item(150), QAbstractItemView::PositionAtCenter);
    Select(150);
    test::DrainEvents();
    const int scrolled = list_.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    list_.DeleteSelectedFiles();
    ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsDeleting(); }));
    test::DrainEvents();
    EXPECT_FALSE(fs::exists(dir_ + "/f1150.bmp"));
    EXPECT_EQ(SelectedRows(list_), std::vector<int>{150});
    EXPECT_EQ(list_.Tiles()[150].name, "f1151.bmp");
    EXPECT_EQ(list_.verticalScrollBar()->value(), scrolled);

    // The last tile deleted: the one before it is selected.
    Select(list_.count() - 1);
    list_.DeleteSelectedFiles();
    ASSERT_TRUE(test::WaitUntil([&] { return !list_.IsDeleting(); }));
    test::DrainEvents();
    EXPECT_EQ(SelectedRows(list_), std::vector<int>{list_.count() - 1});
    EXPECT_EQ(list_.Tiles().back().name, "f1298.bmp");
}

// Renaming a tile of a long, scrolled list: the list does not move and the
// renamed tile stays selected in its new place.
TEST_F(TileFiles, RenameKeepsTheScrolledPlace)
{
    std::vector<std::string> names;
    for (int i = 0; i < 300; ++i) names.push_back("f" + std::to_string(1000 + i) + ".bmp");
    Load("renamekeep", names);
    list_.resize(400, 300);
    list_.show();
    test::DrainEvents();
    list_.scrollToItem(list_.item(150), QAbstractItemView::PositionAtCenter);
    Select(150);
    const int scrolled = list_.verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    list_.SetNameAsker([](const QString&) { return std::optional<QString>("f1151a.bmp"); });
    list_.RenameSelectedFile();
    test::DrainEvents();
    EXPECT_EQ(list_.Tiles()[151].name, "f1151a.bmp");
    EXPECT_EQ(SelectedRows(list_), std::vector<int>{151});
    EXPECT_EQ(list_.verticalScrollBar()->value(), scrolled);
}

// Files that appear while the folder is shown go in name order, whether
// the watcher or a drop brings them.
TEST_F(TileFiles, NewFilesGoInNameOrder)
{
    Load("order", {"b.bmp", "d.bmp", "f.bmp"});
    Select(2);
    // The selected file is already in the editor, perhaps changed there: a
    // tile arriving before it must not open it again (that would ask to
    // save the editor's changes, or drop them).
    QSignalSpy opened(&list_, &CIconListCtrl::openImageRequested);
    Write("C.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 4; }));
    Write("a.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 5; }));
    Write("g.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 6; }));
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"a.bmp", "b.bmp", "C.bmp", "d.bmp", "f.bmp", "g.bmp"}));
    EXPECT_EQ(list_.Tiles()[static_cast<size_t>(SelectedRows(list_).at(0))].name, "f.bmp") << "selection stays";
    EXPECT_EQ(opened.count(), 0) << "the selected file was opened again";
    // Every name is found at its new place.
    for (int i = 0; i < list_.count(); ++i)
        EXPECT_EQ(list_.FindFileTiles(list_.TilePath(list_.Tiles()[static_cast<size_t>(i)])), i);
}

// The selected file is in the editor, perhaps changed there: files made or
// removed before it only move its tile, and it is not opened again.
TEST_F(TileFiles, FilesComingAndGoingBeforeTheSelectionDoNotOpenItAgain)
{
    Load("stay", {"b.bmp", "d.bmp", "f.bmp"});
    Select(2);
    QSignalSpy opened(&list_, &CIconListCtrl::openImageRequested);
    Write("a.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 4; }));
    fs::remove(dir_ + "/b.bmp");
    fs::remove(dir_ + "/d.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 2; }));
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"a.bmp", "f.bmp"}));
    EXPECT_EQ(SelectedRows(list_), std::vector<int>{1});
    EXPECT_EQ(opened.count(), 0);
    // The selected file itself going away outside opens no other file in
    // its place: the editor keeps what it holds.
    fs::remove(dir_ + "/f.bmp");
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 1; }));
    test::DrainEvents(50);
    EXPECT_EQ(opened.count(), 0);
}

// Dropped files: copied or moved in, in name order; a name the folder has
// is refused and said, never overwritten.
TEST_F(TileFiles, DroppedFilesAreCopiedOrMovedWithoutOverwriting)
{
    Load("drop", {"b.bmp", "d.bmp"});
    const std::string from = test::MakeTempDir("dropsource");
    for (const char* n : {"a.bmp", "c.bmp", "d.bmp"})
        test::WriteBytes(from + "/" + n, test::PictureBytes(TypeBmp, 16, 200));
    const auto sizeOfD = fs::file_size(dir_ + "/d.bmp");
    answer_ = QMessageBox::Ok;
    const QString a = QString::fromStdString(from + "/a.bmp"), c = QString::fromStdString(from + "/c.bmp"),
                  d = QString::fromStdString(from + "/d.bmp");
    EXPECT_EQ(list_.AddFiles({a, d}, false), 1);
    EXPECT_TRUE(fs::exists(from + "/a.bmp")) << "copied, not moved";
    ASSERT_EQ(asked_.size(), 1u);
    EXPECT_EQ(asked_[0].caption, "Could not Copy");
    EXPECT_EQ(asked_[0].text, "These files were not copied:\nd.bmp: a file of that name is already in this folder");
    EXPECT_EQ(fs::file_size(dir_ + "/d.bmp"), sizeOfD);
    asked_.clear();
    EXPECT_EQ(list_.AddFiles({c}, true), 1);
    EXPECT_TRUE(asked_.empty());
    EXPECT_FALSE(fs::exists(from + "/c.bmp")) << "moved";
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"a.bmp", "b.bmp", "c.bmp", "d.bmp"}));
    test::DrainEvents(100);
    EXPECT_EQ(list_.count(), 4) << "the watcher adds no second tile";
}

// Files dragged in from another program: the list takes them and asks
// whether to copy or move them; cancelled, nothing changes.
TEST_F(TileFiles, FilesDroppedFromElsewhereAskCopyOrMove)
{
    Load("dropask", {"b.bmp"});
    const std::string from = test::MakeTempDir("dropasksource");
    test::WriteBytes(from + "/a.bmp", test::PictureBytes(TypeBmp, 16, 200));
    const QString a = QString::fromStdString(from + "/a.bmp");
    QStringList askedFor;
    Qt::DropAction choice = Qt::IgnoreAction;
    list_.SetDropChooser([&](const QStringList& paths) {
        askedFor = paths;
        return choice;
    });
    list_.resize(300, 200);
    list_.show();
    const auto drop = [&] {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(a)});
        const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
        QDragEnterEvent enter(QPoint(50, 50), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_.viewport(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(50, 50), actions, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(list_.viewport(), &dropped);
        EXPECT_TRUE(dropped.isAccepted());
        // The question comes once the drop has ended.
        EXPECT_TRUE(askedFor.isEmpty());
        ASSERT_TRUE(test::WaitUntil([&] { return !askedFor.isEmpty(); }));
    };
    drop();
    EXPECT_EQ(askedFor, QStringList{a});
    test::DrainEvents();
    EXPECT_TRUE(fs::exists(from + "/a.bmp"));
    EXPECT_FALSE(fs::exists(dir_ + "/a.bmp"));
    EXPECT_EQ(NamesOf(list_), std::vector<std::string>{"b.bmp"});

    askedFor.clear();
    choice = Qt::MoveAction;
    drop();
    ASSERT_TRUE(test::WaitUntil([&] { return list_.count() == 2; }));
    EXPECT_FALSE(fs::exists(from + "/a.bmp"));
    EXPECT_TRUE(fs::exists(dir_ + "/a.bmp"));
    EXPECT_EQ(NamesOf(list_), (std::vector<std::string>{"a.bmp", "b.bmp"}));
}

// Dragged out, the selected tiles are their files' URLs, each file once.
TEST_F(TileFiles, DraggedTilesCarryFileUrls)
{
    Load("drag", {"a.bmp", "b.bmp", "c.bmp"});
    EXPECT_EQ(list_.SelectedFilesMimeData(), nullptr);
    list_.item(0)->setSelected(true);
    list_.item(2)->setSelected(true);
    std::unique_ptr<QMimeData> data(list_.SelectedFilesMimeData());
    ASSERT_TRUE(data);
    ASSERT_TRUE(data->hasUrls());
    const QList<QUrl> want{QUrl::fromLocalFile(QString::fromStdString(dir_ + "/a.bmp")),
                           QUrl::fromLocalFile(QString::fromStdString(dir_ + "/c.bmp"))};
    EXPECT_EQ(data->urls(), want);
    EXPECT_TRUE(data->hasFormat("x-special/gnome-copied-files"));
    EXPECT_TRUE(list_.dragEnabled());
}

// Every tile's tip is its whole name; the caption shows two lines at most,
// the second shortened in the middle so the name's end stays.
TEST_F(TileFiles, CaptionsTakeTwoLinesAndTipsTheWholeName)
{
    const std::string longName = "icon_0003_cursor_arrow_with_a_very_long_descriptive_name_large.ico";
    Load("caption", {longName, "a.bmp"});
    ASSERT_EQ(list_.count(), 2);
    for (int i = 0; i < list_.count(); ++i) EXPECT_EQ(list_.item(i)->toolTip(), list_.Tiles()[size_t(i)].name);

    const QFontMetrics metrics(list_.font());
    const int width = 90;
    const struct {
        QString name;
        int lines;
    } cases[] = {{"a.bmp", 1}, {"icon_0003_cursor.ico", 2}, {QString::fromStdString(longName), 2}};
    for (const auto& c : cases) {
        const QString caption = TileCaption(c.name, metrics, width);
        const QStringList lines = caption.split('\n');
        EXPECT_EQ(lines.size(), c.lines) << caption.toStdString();
        for (const QString& line : lines) EXPECT_LE(metrics.horizontalAdvance(line), width) << line.toStdString();
        if (c.lines == 2 && !caption.contains(QChar(0x2026))) {
            EXPECT_EQ(QString(caption).remove('\n'), c.name);
        }
    }
    const QStringList lines = TileCaption(QString::fromStdString(longName), metrics, width).split('\n');
    EXPECT_TRUE(QString::fromStdString(longName).startsWith(lines[0]));
    EXPECT_TRUE(lines[1].contains(QChar(0x2026))) << "elided: " << lines[1].toStdString();
    EXPECT_TRUE(lines[1].endsWith(".ico")) << lines[1].toStdString();
    // Room for the picture and both lines.
    EXPECT_GE(list_.gridSize().height(), kTileSide + 2 * metrics.lineSpacing());
}

// At a pixel ratio of 2 a tile's picture has twice the pixels and says so,
// rather than being a 32-pixel picture blown up.
TEST_F(TileFiles, TilesAreMadeAtTheDevicePixelRatio)
{
    const std::string dir = test::MakeTempDir("dpr");
    test::WriteBytes(dir + "/big.bmp", test::PictureBytes(TypeBmp, 128, 90));
    test::WriteBytes(dir + "/bad.png", {0x89, 'P', 'N', 'G'});
    for (const double scale : {1.0, 2.0, 1.5}) {
        const int pixels = TilePixelSide(scale);
        const auto tiles = MakeFileTiles(dir + "/big.bmp", "big.bmp", nullptr, scale);
        ASSERT_EQ(tiles.size(), 1u);
        EXPECT_EQ(tiles[0].image.size(), QSize(pixels, pixels)) << scale;
        EXPECT_DOUBLE_EQ(tiles[0].image.devicePixelRatio(), double(pixels) / kTileSide);
        const auto bad = MakeFileTiles(dir + "/bad.png", "bad.png", nullptr, scale);
        ASSERT_EQ(bad.size(), 1u);
        EXPECT_EQ(bad[0].image.size(), QSize(pixels, pixels)) << scale;
    }
    EXPECT_EQ(TilePixelSide(2.0), 2 * kTileSide);

    CIconListCtrl list;
    list.SetTileScale(2.0);
    list.LoadFolder(QString::fromStdString(dir + "/"), {}, -1);
    ASSERT_TRUE(test::WaitUntil([&] { return !list.IsListing(); }));
    ASSERT_EQ(list.count(), 2);
    for (int i = 0; i < list.count(); ++i) {
        const QPixmap shown = list.item(i)->icon().pixmap(QSize(kTileSide, kTileSide), 2.0);
        EXPECT_EQ(shown.size(), QSize(2 * kTileSide, 2 * kTileSide)) << i;
    }
}

} // namespace
} // namespace vex
