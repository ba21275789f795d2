// The about box texts and the hyperlink labels.

#include <QLabel>

#include "AppTestSupport.h"
#include "shell/AboutBox.h"
#include "shell/StaticLink.h"

namespace vex {
namespace {

using AboutBoxTest = test::SettingsFixture;

// The version line carries the pointer width in bits, 64 on a 64-bit build, and must appear as the
// text of one of the box's labels.
TEST_F(AboutBoxTest, TitleVersionAndLinks)
{
    EXPECT_EQ(AboutVersionLine(),
              QStringLiteral("Vexmira v1.1.0 [Build 0x6] : %1 bit-edition").arg(int(sizeof(void*) * 8)));
    CAboutDlg about;
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Vexmira"));
    bool versionShown = false;
    for (QLabel* label : about.findChildren<QLabel*>()) versionShown |= label->text() == AboutVersionLine();
    EXPECT_TRUE(versionShown);
    struct Want {
        const char* text;
        WebPage page;
    };
    const Want want[] = {
        {"Visit Vexmira Homepage", WebPage::HomeLower},
        {"Read our FAQ online page", WebPage::Faq},
        {"Check if there is a newer version available.", WebPage::Update},
        {"Visit our online Community", WebPage::Community},
    };
    // Asserted first so the indexed loop below never reads past the links.
    ASSERT_EQ(about.Links().size(), qsizetype(std::size(want)));
    for (size_t i = 0; i < std::size(want); ++i) {
        // Each link's text and target are checked in order against the page GetWebPage gives for
        // it.
        EXPECT_EQ(about.Links()[int(i)]->text(), QString::fromUtf8(want[i].text));
        EXPECT_EQ(about.Links()[int(i)]->Target(), QString::fromStdString(GetWebPage(want[i].page)));
    }
}

// The opener's return value decides the visited state: a false return leaves the link in the
// unvisited color even though the URL was passed on.
TEST_F(AboutBoxTest, LinkTurnsPurpleOnlyWhenOpened)
{
    CStaticLink link(QStringLiteral("Visit"), QStringLiteral("https://example.invalid/"));
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), CStaticLink::kUnvisited);
    QString opened;
    link.SetOpener([&opened](const QString& url) {
        opened = url;
        return false;
    });
    EXPECT_FALSE(link.Follow());
    EXPECT_EQ(opened, QStringLiteral("https://example.invalid/"));
    EXPECT_FALSE(link.Visited());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), CStaticLink::kUnvisited);
    // With an opener that reports success, Follow marks the link visited and turns its text to the
    // visited color.
    link.SetOpener([](const QString&) { return true; });
    EXPECT_TRUE(link.Follow());
    EXPECT_TRUE(link.Visited());
    EXPECT_EQ(link.palette().color(QPalette::WindowText), CStaticLink::kVisited);
}

} // namespace
} // namespace vex
