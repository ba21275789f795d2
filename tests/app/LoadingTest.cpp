// Loading real files into the editor: icons of a program, animated cursors
// and GIF animations from the sample sets.

#include <array>
#include <fstream>

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "editor/IconView.h"
#include "image/ProgramFixtures.h"
#include "image/codecs/IconFixtures.h"
#include "tests/Corpus.h"
#include "tests/app/EditorTestSupport.h"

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

} // namespace
} // namespace vex
