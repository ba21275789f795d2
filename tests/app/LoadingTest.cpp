// Loading real files into the editor: icons of a program, animated cursors
// and GIF animations from the sample sets.

#include <array>
#include <fstream>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QProcess>

#include "editor/IconView.h"
#include "image/Limits.h"
#include "image/Raster.h"
#include "image/files/FrameReader.h"
#include "image/ProgramFixtures.h"
#include "image/codecs/IconFixtures.h"
#include "tests/Corpus.h"
#include "tests/app/EditorTestSupport.h"
#include "window/ChildFrame.h"

namespace vex {
namespace {

using test::AppTest;

class LoadingTest : public AppTest {};

QString Corpus(const char* rel) { return QString::fromStdString((test::CorpusDir() / rel).string()); }

// Each icon of a program opens on its own: the index names the icon.
TEST_F(LoadingTest, EachIconOfAProgramOpensOnItsOwn)
{
    auto block = [](uint8_t v) {
        return test::IconBlock(2, 2, 24, {}, std::vector<uint8_t>(16, v), test::FlatMask(2, 2, 0));
    };
    const std::map<uint16_t, std::vector<uint8_t>> icons = {{1, block(10)}, {2, block(20)}, {3, block(30)}};
    const auto bytes = test::BuildPe(false, {{"", 1, {1}}, {"", 2, {2}}, {"", 3, {3}}}, icons);
    const QString path = Path("tool.exe");
    std::ofstream(path.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    const uint8_t want[] = {10, 20, 30};
    for (int i = 0; i < 3; ++i) {
        CIconView view;
        ASSERT_TRUE(view.SetImage(path, nullptr, i));
        ASSERT_EQ(view.FrameCount(), 1u) << i;
        EXPECT_EQ(view.GetFileType(), 0u);
        EXPECT_FALSE(view.IsAnimated());
        EXPECT_EQ(view.GetImage().GetFrame(0)->GetPixelColor(0, 0).red, want[i]) << i;
    }
}

// An icon group of a program opens with every image the tool lists for it,
// in the same order; the first is shown, and an index past the groups opens
// the first group.
TEST_F(LoadingTest, ProgramIconGroupOpensWithTheImagesTheToolLists)
{
    const std::map<uint16_t, std::vector<uint8_t>> icons = {
        {1, test::FlatIconBlock(16, 4, 1)}, {2, test::FlatIconBlock(32, 24, 2)}, {3, test::FlatIconBlock(48, 8, 3)},
        {4, test::FlatIconBlock(24, 1, 4)}, {5, test::FlatIconBlock(20, 24, 5)}};
    const auto bytes = test::BuildPe(false, {{"APP", 0, {2, 1, 3}}, {"", 7, {5, 4}}}, icons);
    const QString path = Path("groups.dll");
    std::ofstream(path.toStdString(), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                              std::streamsize(bytes.size()));
    QProcess tool;
    tool.start(QStringLiteral(VEXMIRA_TOOL), {QStringLiteral("info"), QStringLiteral("--json"), path});
    ASSERT_TRUE(tool.waitForFinished(30000));
    ASSERT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    const QJsonArray groups = QJsonDocument::fromJson(tool.readAllStandardOutput()).object()[QStringLiteral("icon_groups")].toArray();
    ASSERT_EQ(groups.size(), 2);

    for (int index : {0, 1, 2}) {
        const QJsonArray listed = groups[index < groups.size() ? index : 0].toObject()[QStringLiteral("images")].toArray();
        CIconView view;
        ASSERT_TRUE(view.SetImage(path, nullptr, index)) << index;
        EXPECT_EQ(view.GetCurrentFrame(), 0) << index;
        std::vector<std::array<int, 3>> have, want;
        for (int32_t i = 0; i < view.GetImage().GetFrameCount(); ++i) {
            const Raster& f = *view.GetImage().GetFrame(i);
            have.push_back({int(f.GetWidth()), int(f.GetHeight()), int(f.GetBpp())});
        }
        for (const QJsonValue& image : listed) {
            const QJsonArray a = image.toArray();
            want.push_back({a[0].toInt(), a[1].toInt(), a[2].toInt()});
        }
        EXPECT_EQ(have, want) << "index " << index;
    }
    const std::vector<std::array<int, 3>> first = {{32, 32, 24}, {16, 16, 4}, {48, 48, 8}};
    CIconView view;
    ASSERT_TRUE(view.SetImage(path, nullptr, 0));
    ASSERT_EQ(view.FrameCount(), 3u);
    for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(int(view.GetImage().GetFrame(i)->GetWidth()), first[i][0]) << i;
}

TEST_F(LoadingTest, AnimatedCursorPlays)
{
    VEXMIRA_SKIP_WITHOUT_SAMPLES(test::CorpusDir() / "ani/sdl_image");
    const QString ani = Corpus("ani/sdl_image/rgbrgb.ani");
    CIconView view;
    ASSERT_TRUE(view.SetImage(ani));
    EXPECT_GE(view.FrameCount(), 2u);
    EXPECT_EQ(view.GetFileType(), uint32_t{TypeAni});
    EXPECT_TRUE(view.IsPlaying());
    EXPECT_EQ(view.TimerInterval(), PlaybackInterval(view.GetImage().GetFrameDelay(0)));
}

TEST_F(LoadingTest, GifFramesAllHaveTheSizeOfTheFirst)
{
    VEXMIRA_SKIP_WITHOUT_SAMPLES(test::CorpusDir() / "gif/wuffs");
    const QDir dir(Corpus("gif/wuffs"));
    int animations = 0;
    for (const QString& name : dir.entryList({QStringLiteral("*.gif")}, QDir::Files)) {
        CIconView view;
        view.SetImage(dir.filePath(name));
        if (view.FrameCount() < 2) continue;
        ++animations;
        EXPECT_TRUE(view.IsPlaying()) << name.toStdString();
        const CEditableImage& img = view.GetImage();
        for (int32_t i = 1; i < img.GetFrameCount(); ++i) {
            EXPECT_EQ(img.GetFrame(i)->GetWidth(), img.GetFrame(0)->GetWidth()) << name.toStdString() << " " << i;
            EXPECT_EQ(img.GetFrame(i)->GetHeight(), img.GetFrame(0)->GetHeight()) << name.toStdString() << " " << i;
        }
    }
    EXPECT_GT(animations, 0);
}

// The content decides a file's kind before its name, as for the tiles: an
// icon or cursor opens whatever it is called, so does a program; a name
// without an image type's extension on a file that is neither still reads
// as a program and fails with the program reader's message.
TEST_F(LoadingTest, TheContentDecidesTheKindBeforeTheName)
{
    const auto icon = test::IconFile(1, {{2, 2, 1, 24, test::IconBlock(2, 2, 24, {}, std::vector<uint8_t>(16, 40),
                                                                            test::FlatMask(2, 2, 0))}});
    const auto cursor = test::IconFile(2, {{2, 2, 0, 0, test::IconBlock(2, 2, 24, {}, std::vector<uint8_t>(16, 50),
                                                                           test::FlatMask(2, 2, 0))}});
    const auto program = test::BuildPe(false, {{"", 1, {1}}}, {{1, test::FlatIconBlock(16, 24, 60)}});
    const std::vector<uint8_t> junk(64, 0x5A);
    std::vector<uint8_t> brokenIcon = {0, 0, 1, 0, 1, 0};
    brokenIcon.resize(40, 0xEE);
    // A true-colour Targa picture starts as a cursor directory would.
    std::vector<uint8_t> targa = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
    targa.resize(targa.size() + 12, 0x77);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool opens;
        uint32_t type;
        size_t frames;
        const char* error;
    };
    const Case cases[] = {
        {"icon.dat", icon, true, TypeIco, 1, ""},
        {"icon.ico", icon, true, TypeIco, 1, ""},
        {"pointer.bin", cursor, true, TypeCur, 1, ""},
        {"photo.tga", targa, true, TypeTga, 1, ""},
        {"tool.ico", program, true, TypeUnknown, 1, ""},
        {"tool.dat", program, true, TypeUnknown, 1, ""},
        {"junk.dat", junk, false, TypeUnknown, 0, "not a Windows program or library"},
        {"broken.dat", brokenIcon, false, TypeUnknown, 0, "not a Windows program or library"},
    };
    for (const Case& c : cases) {
        const QString path = Path(c.name);
        std::ofstream(path.toStdString(), std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), std::streamsize(c.bytes.size()));
        FrameList frames;
        const uint32_t type = ReadEditorFrames(path, 0, frames);
        EXPECT_EQ(type, c.type) << c.name << ": have type " << type << ", want " << c.type;
        EXPECT_EQ(frames.frames.size(), c.frames) << c.name;
        EXPECT_EQ(frames.error, c.error) << c.name;

        ImageDocument document;
        document.Load(path, nullptr, 0);
        EXPECT_EQ(document.HasFrames(), c.opens) << c.name;
        EXPECT_EQ(document.GetFileType(), c.type) << c.name;

        CIconView view;
        EXPECT_EQ(view.SetImage(path, nullptr, 0), c.opens) << c.name;
        EXPECT_EQ(view.FrameCount(), c.frames) << c.name;
    }
}


// Opening a file that does not read, or reads only in part, says which file
// and why in a message, not only in its tile's tool-tip.
TEST_F(LoadingTest, AFileThatDoesNotReadSaysWhichAndWhy)
{
    const QString gif = WriteGif("two.gif", {10, 20});
    QFile whole(gif);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    whole.close();
    // The second frame's image data cut short.
    const QString cut = Path("cut.gif");
    QFile cutFile(cut);
    ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
    cutFile.write(bytes.left(bytes.size() - 40));
    cutFile.close();
    const QString empty = Path("empty.png");
    QFile(empty).open(QIODevice::WriteOnly);
    const QString junk = Path("junk.png");
    QFile junkFile(junk);
    ASSERT_TRUE(junkFile.open(QIODevice::WriteOnly));
    junkFile.write(QByteArray(64, 'Z'));
    junkFile.close();
    const struct {
        QString path;
        QString wantStart; // the file, then why
        size_t frames;
    } cases[] = {
        {Path("gone.png"), Path("gone.png") + QStringLiteral(" could not be opened:\nNo such file or directory."), 0},
        {empty, empty + QStringLiteral(" could not be opened:\nthe file is empty."), 0},
        {junk, junk + QStringLiteral(" could not be opened:\n"), 0},
        {cut, cut + QStringLiteral(" is damaged: only its first 1 frame could be read:\n"), 1},
    };
    // The boxes the window shows about the files it opened.
    const auto shown = [](const CChildFrame& frame) {
        QStringList texts;
        for (const QMessageBox* box : frame.findChildren<QMessageBox*>(QStringLiteral("openProblem"))) {
            EXPECT_EQ(box->windowTitle(), QStringLiteral("Cannot open the file"));
            texts << box->text();
        }
        return texts;
    };
    for (const auto& c : cases) {
        CChildFrame frame;
        frame.OpenImage(c.path, 0);
        const QStringList texts = shown(frame);
        ASSERT_EQ(texts.size(), 1) << c.path.toStdString();
        EXPECT_TRUE(texts[0].startsWith(c.wantStart)) << texts[0].toStdString();
        // The reason follows the file's name, given whole or by its reader.
        EXPECT_TRUE(texts[0] == c.wantStart || texts[0].size() > c.wantStart.size() + 1) << texts[0].toStdString();
        EXPECT_EQ(frame.GetEditor()->FrameCount(), c.frames) << c.path.toStdString();
    }
    // A file that reads says nothing.
    CChildFrame frame;
    EXPECT_TRUE(frame.OpenImage(gif, 0));
    EXPECT_TRUE(shown(frame).isEmpty());

    // A picture larger than the memory allows says so, never that it is
    // damaged or the reader's own words.
    const QString big = Path("big.png");
    Raster picture;
    ASSERT_TRUE(picture.Create(600, 600, 24, TypePng));
    ASSERT_TRUE(picture.Save(big.toUtf8().constData(), TypePng));
    SetRasterMemoryLimit(1 << 18);
    CChildFrame tooBig;
    tooBig.OpenImage(big, 0);
    SetRasterMemoryLimit(kMaxImageBytes);
    EXPECT_EQ(shown(tooBig),
              QStringList{big + QStringLiteral(" could not be opened:\nthere is not enough memory for this picture.")});
    EXPECT_EQ(tooBig.GetEditor()->FrameCount(), 0u);
}

} // namespace
} // namespace vex
