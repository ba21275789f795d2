// The line and fill style page and the text page: what their controls set
// for the tools, how they look, the font record they make and what they keep
// across a new sheet.

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>

#include "editing/FontMapping.h"
#include "editing/FrameImage.h"
#include "editor/pages/ToolBarSubDraw.h"
#include "editor/pages/ToolBarText.h"
#include "editor/ToolSettings.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;

// Each test opens a 16 x 16 one-frame icon in its SheetRig. The helpers reach the line-style and
// text pages of the bar's current sheet.
class StylePagesTest : public test::ToolSheetTest {
protected:
    void Open(SheetRig& rig)
    {
        // Opening a picture is what gives the bar a sheet, so the null check follows the open.
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
        ASSERT_NE(rig.bar.Sheet(), nullptr);
    }
    // These return references into the current sheet. Call them again after another OpenImage
    // rather than keeping the reference.
    static CToolBarSubDraw& Lines(SheetRig& rig) { return *rig.bar.Sheet()->LineStylePage(); }
    static CToolBarText& Text(SheetRig& rig) { return *rig.bar.Sheet()->TextPage(); }
    // The click lands at the centre, so the press goes through the swatch's own mouse handling.
    static void Click(QWidget* w) { QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center()); }
};

// The defaults are pen width 1, fill mode 0 and eraser size 0. At zoom 1 the square eraser cursor
// is 4 + 2 × size pixels, so size 3 gives 10 x 10.
TEST_F(StylePagesTest, SwatchesSetThePenFillAndEraserTheToolsRead)
{
    SheetRig rig;
    Open(rig);
    CToolBarSubDraw& page = Lines(rig);
    CIconView& editor = rig.Editor();
    EXPECT_EQ(editor.PenWidth(), 1);
    EXPECT_EQ(editor.FillMode(), 0);
    EXPECT_TRUE(page.PenSwatch(1)->isChecked());
    EXPECT_TRUE(page.FillSwatch(0)->isChecked());
    EXPECT_TRUE(page.EraserSwatch(0)->isChecked());
    EXPECT_EQ(editor.EraserCursorSize(), QSize(4, 4)) << "eraser size 0 at zoom 1";

    // Pen swatches are numbered 1 to 5 by width. After each click exactly one of them is checked.
    for (int w = 1; w <= 5; ++w) {
        Click(page.PenSwatch(w));
        EXPECT_EQ(editor.PenWidth(), w) << "the swatch of pen width " << w;
        for (int other = 1; other <= 5; ++other) EXPECT_EQ(page.PenSwatch(other)->isChecked(), other == w);
    }
    Click(page.PenSwatch(4));
    // The width is read back from the bar's own settings as well as from the editor.
    EXPECT_EQ(rig.bar.Settings().PenWidth(), 4) << "the fourth Line swatch";
    // The order 2, 1, 0, 2 revisits a value, so a swatch that worked only once would show.
    for (int f : {2, 1, 0, 2}) {
        Click(page.FillSwatch(f));
        EXPECT_EQ(editor.FillMode(), f);
    }
    struct Eraser {
        int size;
        QSize cursor;
    };
    // The list ends on size 0, showing the cursor shrinks back as well as grows.
    for (const Eraser& e : {Eraser{1, {6, 6}}, Eraser{2, {8, 8}}, Eraser{3, {10, 10}}, Eraser{0, {4, 4}}}) {
        Click(page.EraserSwatch(e.size));
        EXPECT_EQ(rig.bar.Settings().EraserSize(), e.size);
        EXPECT_EQ(editor.EraserCursorSize(), e.cursor) << "eraser size " << e.size;
    }
    // The keyboard reaches the swatches too.
    page.FillSwatch(1)->setFocus();
    // Space on a focused swatch selects it just as a click does.
    QTest::keyClick(page.FillSwatch(1), Qt::Key_Space);
    EXPECT_EQ(editor.FillMode(), 1);
}

TEST_F(StylePagesTest, TheSelectedSwatchTakesThePalettesHighlight)
{
    SheetRig rig;
    Open(rig);
    CToolBarSubDraw& page = Lines(rig);
    // Each of the four palette roles gets a distinct colour, so every grabbed pixel can be traced
    // to one role.
    QPalette palette = page.palette();
    palette.setColor(QPalette::Highlight, QColor(10, 20, 200));
    palette.setColor(QPalette::HighlightedText, QColor(250, 250, 240));
    palette.setColor(QPalette::WindowText, QColor(5, 6, 7));
    palette.setColor(QPalette::Window, QColor(230, 231, 232));
    page.setPalette(palette);
    // Sizing to the hint gives each swatch its laid-out size before it is grabbed.
    page.resize(page.sizeHint());
    Click(page.PenSwatch(4));
    Click(page.EraserSwatch(2));
    struct Case {
        QWidget* swatch;
        bool selected;
    };
    for (const Case& c : {Case{page.PenSwatch(4), true}, Case{page.PenSwatch(2), false},
                          Case{page.EraserSwatch(2), true}, Case{page.EraserSwatch(3), false}}) {
        const QImage look = c.swatch->grab().toImage();
        const QPoint mid = c.swatch->rect().center();
        // Pixel (2, 2) sits on the background, away from the drawn line or square; the centre sits
        // on the mark itself.
        const QColor corner = look.pixelColor(2, 2), centre = look.pixelColor(mid);
        const std::string name = c.swatch->objectName().toStdString();
        if (c.selected) {
            EXPECT_EQ(corner, QColor(10, 20, 200)) << name << ": the highlight behind the selected swatch";
            EXPECT_EQ(centre, QColor(250, 250, 240)) << name << ": its line or square in the highlighted text colour";
        } else {
            EXPECT_NE(corner, QColor(10, 20, 200)) << name;
            EXPECT_EQ(centre, QColor(5, 6, 7)) << name << ": the others in the window's text colour";
        }
    }
    // A pen swatch's line leaves 5 pixels free at either end.
    const QImage pen = page.PenSwatch(4)->grab().toImage();
    // For a swatch w pixels wide, the line covers x = 5 to x = w - 6 inclusive. Pixels 4 and w - 5
    // show the highlight behind it.
    const int y = page.PenSwatch(4)->rect().center().y();
    EXPECT_EQ(pen.pixelColor(4, y), QColor(10, 20, 200));
    EXPECT_EQ(pen.pixelColor(5, y), QColor(250, 250, 240));
    EXPECT_EQ(pen.pixelColor(pen.width() - 6, y), QColor(250, 250, 240));
    EXPECT_EQ(pen.pixelColor(pen.width() - 5, y), QColor(10, 20, 200));
}

// Swatch choices survive a rebuilt sheet on the same bar, but a new rig after SaveState starts
// from the defaults.
TEST_F(StylePagesTest, LineStylesLastWhileTheProgramRuns)
{
    {
        SheetRig rig;
        Open(rig);
        Click(Lines(rig).PenSwatch(3));
        Click(Lines(rig).FillSwatch(2));
        Click(Lines(rig).EraserSwatch(1));
        // A new sheet on the same bar shows them again.
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("two.ico", 8, 8), 0));
        EXPECT_TRUE(Lines(rig).PenSwatch(3)->isChecked());
        EXPECT_TRUE(Lines(rig).FillSwatch(2)->isChecked());
        EXPECT_TRUE(Lines(rig).EraserSwatch(1)->isChecked());
        EXPECT_EQ(rig.Editor().PenWidth(), 3);
        rig.bar.SaveState();
    }
    // They are not stored: the next start begins with the defaults.
    SheetRig again;
    Open(again);
    EXPECT_EQ(again.Editor().PenWidth(), 1);
    EXPECT_EQ(again.Editor().FillMode(), 0);
    EXPECT_EQ(again.bar.Settings().EraserSize(), 0);
}

TEST_F(StylePagesTest, TextPageStartsOnItsDefaults)
{
    SheetRig rig;
    Open(rig);
    CToolBarText& page = Text(rig);
    EXPECT_EQ(page.TextBox()->toPlainText(), QStringLiteral("This is a sample text."));
    EXPECT_EQ(page.AngleBox()->value(), 0);
    EXPECT_TRUE(page.TemplateCheck()->isChecked());
    EXPECT_TRUE(page.TransparentCheck()->isChecked());
    EXPECT_TRUE(page.ArrowCheck()->isChecked());
    // The settings object is held by reference, so it is read live from the editor.
    const TextToolSettings& s = rig.Editor().TextSettings();
    EXPECT_EQ(s.text, "This is a sample text.");
    EXPECT_EQ(s.colour, 0u) << "black";
    EXPECT_EQ(s.font, EmptyFontRecord()) << "an all-zero font record";
    // An all-zero record is the default face at the default size and weight.
    const QFont f = FontFromRecord(s.font);
    EXPECT_EQ(f.pixelSize(), kDefaultFontPixels);
    EXPECT_EQ(f.weight(), QFont::Normal);
    // The label names the face, then the size in pixels. Bold and Italic are appended only when
    // set, as the later label for the chosen font shows.
    EXPECT_EQ(page.FontText()->text(), QStringLiteral("DejaVu Sans, %1 px").arg(kDefaultFontPixels));
}

TEST_F(StylePagesTest, TextPageControlsSetWhatTheTextToolReads)
{
    SheetRig rig;
    Open(rig);
    CToolBarText& page = Text(rig);
    const TextToolSettings& s = rig.Editor().TextSettings();

    // A multi-line text containing a non-ASCII letter reaches the settings as the same bytes as
    // the literal, newline included.
    page.TextBox()->setPlainText(QStringLiteral("Héllo\nworld"));
    EXPECT_EQ(s.text, "Héllo\nworld");

    // "Text as template." enables the two options that only cards have.
    page.TemplateCheck()->click();
    EXPECT_FALSE(s.asTemplate);
    EXPECT_FALSE(page.TransparentCheck()->isEnabled());
    EXPECT_FALSE(page.ArrowCheck()->isEnabled());
    page.TemplateCheck()->click();
    EXPECT_TRUE(page.TransparentCheck()->isEnabled());
    EXPECT_TRUE(page.ArrowCheck()->isEnabled());
    page.TransparentCheck()->click();
    page.ArrowCheck()->click();
    EXPECT_TRUE(s.asTemplate);
    EXPECT_FALSE(s.transparentBackground);
    EXPECT_FALSE(s.addArrow);

    // The spin wraps the angle both ways; typed angles are limited to 0..359.
    QSpinBox* angle = page.AngleBox();
    // Stepping past 359 wraps to 0, and stepping below 0 wraps to 359. A typed 725 is held at 359,
    // not reduced modulo 360.
    angle->setValue(359);
    angle->stepUp();
    EXPECT_EQ(s.angle, 0);
    angle->stepDown();
    EXPECT_EQ(s.angle, 359);
    // The spin box's inner line edit is found so the value goes in by real typing, with Return to
    // commit it.
    auto* edit = angle->findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("725"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(s.angle, 359);
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("45"));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(s.angle, 45);

    // The font comes from the font dialog, the colour from the button beside it.
    QFont chosen(QStringLiteral("DejaVu Serif"));
    chosen.setPixelSize(20);
    chosen.setWeight(QFont::Bold);
    chosen.setItalic(true);
    // The chooser hook stands in for the font dialog; an empty optional stands for Cancel.
    page.SetFontChooser([&](const QFont&) { return std::optional<QFont>(chosen); });
    page.FontButton()->click();
    // The record stores the 20 px size as height -20, Bold as weight 700 and italic as 1.
    EXPECT_EQ(s.font.height, -20);
    EXPECT_EQ(s.font.weight, 700);
    EXPECT_EQ(s.font.italic, 1);
    EXPECT_EQ(std::string(s.font.faceName.data()), "DejaVu Serif");
    EXPECT_EQ(page.FontText()->text(), QStringLiteral("DejaVu Serif, 20 px, Bold, Italic"));
    page.SetFontChooser([](const QFont&) { return std::optional<QFont>(); });
    page.FontButton()->click();
    EXPECT_EQ(s.font.height, -20) << "a cancelled dialog keeps the font";
    page.SetColourChooser([](const QColor&) { return std::optional<QColor>(QColor(10, 20, 30)); });
    page.ColourButton()->click();
    // The colour is kept as 0x00BBGGRR. Red 10 = 0x0A is the low byte, green 20 = 0x14 the next,
    // blue 30 = 0x1E the third, giving 0x001E140A.
    EXPECT_EQ(s.colour, 0x001E140Au);

    // Reset empties the text and puts the focus into it.
    rig.bar.show();
    rig.bar.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&rig.bar, 60000));
    rig.bar.Sheet()->ShowSlot(kSlotText);
    // Focus starts on the button, so the test sees Reset move it into the text box.
    page.ResetButton()->setFocus();
    page.ResetButton()->click();
    EXPECT_EQ(s.text, "");
    EXPECT_EQ(page.TextBox()->toPlainText(), QString());
    EXPECT_TRUE(page.TextBox()->hasFocus());
}

TEST_F(StylePagesTest, TheSampleShowsTheTextOnABackgroundKeyedAwayFromIt)
{
    // Take text 0x00123456: its blue byte 0x12 is not zero, so blue becomes 0, and red 0x56 and
    // green 0x34 stay, giving 0x00003456. Text 0x000000FF has blue 0, so it gets 0x00FF00FF.
    struct Case {
        uint32_t text, background;
    };
    // Red and green from the text colour; blue 255 when the text has none, else 0.
    for (const Case& c : {Case{0x00000000, 0x00FF0000}, Case{0x00FF0000, 0x00000000}, Case{0x00123456, 0x00003456},
                          Case{0x000000FF, 0x00FF00FF}, Case{0x00FFFFFF, 0x0000FFFF}})
        EXPECT_EQ(SampleBackground(c.text), c.background) << std::hex << "text " << c.text;

    SheetRig rig;
    Open(rig);
    CToolBarText& page = Text(rig);
    page.SetColourChooser([](const QColor&) { return std::optional<QColor>(QColor(200, 40, 0)); });
    page.ColourButton()->click();
    const QImage before = page.SampleImage();
    ASSERT_FALSE(before.isNull());
    // Only the text's own colour shows; the rest is transparent, and with
    // no antialiasing there are no blended pixels.
    int ink = 0;
    // Every opaque pixel must be exactly the chosen colour. Counting them proves the text was
    // drawn at all.
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x) {
            const QRgb p = before.pixel(x, y);
            if (qAlpha(p) == 0) continue;
            ASSERT_EQ(p, qRgb(200, 40, 0)) << "pixel " << x << "," << y;
            ++ink;
        }
    EXPECT_GT(ink, 50);
    page.TextBox()->setPlainText(QStringLiteral("Other"));
    // QImage compares by pixel content, so a changed text must change at least one pixel.
    EXPECT_NE(page.SampleImage(), before) << "the sample is rebuilt when the text changes";
    page.AngleBox()->setValue(90);
    const QImage turned = page.SampleImage();
    page.AngleBox()->setValue(0);
    // The image is compared after turning back to 0, so the angle alone must change the sample.
    EXPECT_NE(page.SampleImage(), turned) << "and when the angle changes";
}

// The three option boxes are written to the settings when the page is torn down; the text itself
// is not.
TEST_F(StylePagesTest, TheThreeTextOptionsAreStoredWhenThePageGoes)
{
    // Absent values, and values that cannot be read, keep the default 1.
    SetSettingString(kSectionDisplay, "text.bk", "not a number");
    {
        SheetRig rig;
        Open(rig);
        EXPECT_TRUE(Text(rig).TransparentCheck()->isChecked());
        Text(rig).TemplateCheck()->click();
        Text(rig).TextBox()->setPlainText(QStringLiteral("kept while running"));
        // A rebuilt sheet shows the same values.
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("two.ico", 8, 8), 0));
        // The rebuilt sheet still shows the unticked template and the typed text.
        EXPECT_FALSE(Text(rig).TemplateCheck()->isChecked());
        EXPECT_EQ(Text(rig).TextBox()->toPlainText(), QStringLiteral("kept while running"));
    }
    // The start value 7 is neither 0 nor 1, so it cannot pass any of the checks below unless a
    // read replaces it.
    uint32_t value = 7;
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "text.template", value));
    EXPECT_EQ(value, 0u);
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "text.bk", value));
    // "not a number" could not be read, so the default 1 was stored in its place.
    EXPECT_EQ(value, 1u);
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "text.autoarrow", value));
    EXPECT_EQ(value, 1u);

    // Template was stored as 0 above, so with autoarrow now 0 the arrow box starts unticked and
    // also disabled.
    SetSettingInt(kSectionDisplay, "text.autoarrow", 0);
    SheetRig again;
    Open(again);
    EXPECT_FALSE(Text(again).TemplateCheck()->isChecked());
    EXPECT_FALSE(Text(again).ArrowCheck()->isChecked());
    EXPECT_FALSE(Text(again).ArrowCheck()->isEnabled());
    EXPECT_TRUE(Text(again).TransparentCheck()->isChecked());
    EXPECT_EQ(Text(again).TextBox()->toPlainText(), QStringLiteral("This is a sample text."))
        << "the text itself lasts only while the program runs";
}

// RecordFromFont stores a pixel size as a negative height (33 px becomes -33), normal weight as
// 400, and the flags as 0 or 1. FontFromRecord maps back and turns antialiasing off.
TEST(FontRecordMapping, ChosenFontsBecomeCharacterHeightsInPixels)
{
    test::EnsureApplication();
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(33);
    f.setUnderline(true);
    f.setStrikeOut(true);
    const FontRecord r = RecordFromFont(f);
    EXPECT_EQ(r.height, -33);
    EXPECT_EQ(r.weight, 400);
    EXPECT_EQ(r.underline, 1);
    EXPECT_EQ(r.strikeOut, 1);
    EXPECT_EQ(r.italic, 0);
    EXPECT_EQ(r.width, 0) << "width and escapement are not used here";
    const QFont back = FontFromRecord(r);
    EXPECT_EQ(back.pixelSize(), 33);
    EXPECT_TRUE(back.underline());
    EXPECT_EQ(back.styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);

    // A face longer than the record's 31 bytes is cut on a character boundary.
    QFont longFace(QString(20, QChar(0x00E9)));
    const FontRecord cut = RecordFromFont(longFace);
    EXPECT_EQ(std::string(cut.faceName.data()), QString(15, QChar(0x00E9)).toStdString()) << "30 of 40 bytes";
}

TEST(FontRecordMapping, AMissingFaceFallsBackAndStillDrawsPlainPixels)
{
    test::EnsureApplication();
    FontRecord r = EmptyFontRecord();
    r.height = -18;
    const char missing[] = "No Such Face Anywhere";
    // Copying through std::end includes the terminating zero, which faceName.data() relies on when
    // read as a C string.
    std::copy(std::begin(missing), std::end(missing), r.faceName.begin());
    const QFont f = FontFromRecord(r);
    // A face that matches nothing still resolves to some installed family.
    EXPECT_FALSE(QFontInfo(f).family().isEmpty());
    CFrameImage frame;
    ASSERT_TRUE(frame.Create(120, 40, 24));
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 120; ++x) frame.SetPixelColor(x, y, MakeRgb(255, 255, 255));
    // Ink 0x00000080 reads back as red 128 with green and blue 0, the same low-byte-red order as
    // the text settings.
    ASSERT_TRUE(frame.DrawTextImage(2, 30, "Fallback", nullptr, 0x00000080, &r, 0, 0));
    int text = 0;
    for (int64_t y = 0; y < 40; ++y)
        for (int64_t x = 0; x < 120; ++x) {
            const RgbQuad c = frame.GetPixelColor(x, y);
            const bool white = c.red == 255 && c.green == 255 && c.blue == 255;
            const bool ink = c.red == 128 && c.green == 0 && c.blue == 0;
            // Any pixel other than white or the exact ink colour would mean blending took place.
            ASSERT_TRUE(white || ink) << "pixel " << x << "," << y << " is neither background nor text";
            text += ink;
        }
    // More than 40 ink pixels shows "Fallback" was really drawn, not merely that nothing blended.
    EXPECT_GT(text, 40);
}

} // namespace
} // namespace vex
