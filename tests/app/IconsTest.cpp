// The pictures of the commands: every toolbar button and every tool shows a
// drawn icon (the desktop theme's, else our own SVG), sharp at twice the
// size, and none is a label of letters.

#include <map>
#include <set>

#include <QAction>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QToolBar>

#include "AppTestSupport.h"
#include "editor/tools/ToolTable.h"
#include "resources/CommandIcons.h"
#include "resources/Commands.h"
#include "shell/Artwork.h"
#include "shell/MainFrame.h"

namespace vex {
namespace {

using IconsTest = test::SettingsFixture;

QString OwnFile(const CommandIconInfo& info) { return QStringLiteral(":/icons/%1.svg").arg(QLatin1String(info.file)); }

int OpaquePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += qAlpha(image.pixel(x, y)) > 128;
    return n;
}

// Our own picture of a command, as 16 x 16 pixels.
QImage OwnPicture(const CommandIconInfo& info)
{
    CommandIcon(info.id); // registers the icon set
    return QIcon(OwnFile(info)).pixmap(QSize(16, 16), 1.0).toImage().convertToFormat(QImage::Format_ARGB32);
}

TEST_F(IconsTest, EveryToolbarButtonShowsADrawnIcon)
{
    CMainFrame frame;
    int buttons = 0;
    for (const ToolBarInfo& info : ToolBars()) {
        QToolBar* bar = nullptr;
        for (QToolBar* b : frame.findChildren<QToolBar*>())
            if (b->windowTitle() == QString::fromUtf8(info.title)) bar = b;
        ASSERT_NE(bar, nullptr) << info.title;
        const QList<QAction*> actions = bar->actions();
        ASSERT_EQ(size_t(actions.size()), info.buttons.size()) << info.title;
        for (size_t i = 0; i < info.buttons.size(); ++i) {
            const int id = info.buttons[i];
            if (id == 0) continue;
            ++buttons;
            const QIcon icon = actions[int(i)]->icon();
            ASSERT_FALSE(icon.isNull()) << "button " << id << " of " << info.title << ": have no icon";
            const QImage shown = icon.pixmap(QSize(16, 16), 1.0).toImage();
            EXPECT_GE(OpaquePixels(shown), 12) << "button " << id << ": have an empty picture";
            const CommandIconInfo* own = FindCommandIcon(id);
            ASSERT_NE(own, nullptr) << "button " << id << ": want an entry in the icon table";
            // Without a theme name the button shows exactly our picture.
            if (!own->themeName) {
                EXPECT_EQ(shown.convertToFormat(QImage::Format_ARGB32), OwnPicture(*own)) << id;
            }
        }
    }
    EXPECT_GE(buttons, 40);
}

TEST_F(IconsTest, EveryToolHasAnIcon)
{
    for (const ToolEntry& tool : ToolTable()) {
        const QIcon icon = CommandIcon(tool.commandId);
        ASSERT_FALSE(icon.isNull()) << "tool command " << tool.commandId;
        EXPECT_GE(OpaquePixels(icon.pixmap(QSize(16, 16), 1.0).toImage()), 12) << tool.commandId;
    }
}

TEST_F(IconsTest, OwnIconsAreDrawingsWithoutLetters)
{
    // Each fallback is an SVG drawing: shapes only, no text element whose
    // look would depend on the fonts installed.
    std::set<QString> files;
    for (const CommandIconInfo& info : CommandIcons()) {
        CommandIcon(info.id);
        QFile file(OwnFile(info));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "have no " << file.fileName().toStdString();
        const QByteArray svg = file.readAll();
        EXPECT_TRUE(svg.contains("<svg") && svg.contains("viewBox=\"0 0 16 16\"")) << info.file;
        EXPECT_FALSE(svg.contains("<text")) << info.file << ": want no text element";
        files.insert(QString::fromLatin1(info.file));
    }
    EXPECT_EQ(files.size(), CommandIcons().size()) << "two commands share one picture";
}

TEST_F(IconsTest, OwnIconsAreDistinctAndSharpAtTwiceTheSize)
{
    std::map<QByteArray, int> seen;
    for (const CommandIconInfo& info : CommandIcons()) {
        const QImage one = OwnPicture(info);
        ASSERT_EQ(one.size(), QSize(16, 16)) << info.file;
        const QByteArray key(reinterpret_cast<const char*>(one.constBits()), one.sizeInBytes());
        const auto [at, fresh] = seen.emplace(key, info.id);
        EXPECT_TRUE(fresh) << info.file << " looks like the icon of command " << at->second;
        // At a device pixel ratio of 2 the drawing is rendered again at 32
        // pixels, not the 16-pixel picture blown up.
        const QPixmap two = QIcon(OwnFile(info)).pixmap(QSize(16, 16), 2.0);
        const QImage sharp = two.toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(sharp.size(), QSize(32, 32)) << info.file;
        const QImage blown = one.scaled(32, 32, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        EXPECT_NE(sharp, blown) << info.file << ": have the 1x picture scaled up";
    }
}

} // namespace
} // namespace vex
