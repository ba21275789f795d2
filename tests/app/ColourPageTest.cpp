// The colour editor page: hue, saturation and brightness conversions, the
// map and brightness bar, typed values limited to their ranges, the colours
// the editor draws with, and their persistence.

#include <QLineEdit>
#include <QSlider>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include "editor/pages/ColourMapView.h"
#include "editor/pages/ColourPage.h"
#include "editor/ToolSettings.h"
#include "image/ColourRef.h"
#include "processing/HsbColour.h"
#include "tests/app/SheetTestSupport.h"

namespace vex {
namespace {

using test::SheetRig;

TEST(HsbColour, ConvertsTheDefiningColours)
{
    // Primaries and secondaries fall on hues 0, 60 and so on up to 300. Greys have saturation 0
    // and hue 0, and brightness is the largest component.
    struct Case {
        Rgb8 rgb;
        Hsb hsb;
    };
    const Case cases[] = {
        {{255, 0, 0}, {0, 255, 255}},     {{0, 255, 0}, {120, 255, 255}}, {{0, 0, 255}, {240, 255, 255}},
        {{128, 128, 128}, {0, 0, 128}},   {{255, 255, 0}, {60, 255, 255}}, {{255, 0, 255}, {300, 255, 255}},
        {{0, 255, 255}, {180, 255, 255}}, {{64, 0, 0}, {0, 255, 64}},      {{0, 0, 0}, {0, 0, 0}},
        {{255, 255, 255}, {0, 0, 255}},
    };
    for (const Case& c : cases) {
        const Hsb have = RgbToHsb(c.rgb);
        EXPECT_EQ(have, c.hsb) << "RgbToHsb(" << c.rgb.red << "," << c.rgb.green << "," << c.rgb.blue << ") have "
                               << have.hue << "," << have.saturation << "," << have.brightness;
        const Rgb8 back = HsbToRgb(c.hsb);
        EXPECT_EQ(back, c.rgb) << "HsbToRgb(" << c.hsb.hue << "," << c.hsb.saturation << "," << c.hsb.brightness
                               << ") have " << back.red << "," << back.green << "," << back.blue;
    }
    // The page's default foreground, RGB(50, 128, 200).
    EXPECT_EQ(RgbToHsb(Rgb8{50, 128, 200}), (Hsb{208, 191, 200}));
}

TEST(HsbColour, RoundTripsKeepTheBrightestComponentAndStayClose)
{
    // Hue and saturation are truncated on the way: the largest component
    // comes back exactly, the others within a few steps, greys exactly.
    for (int r = 0; r < 256; r += 15)
        for (int g = 0; g < 256; g += 17)
            for (int b = 0; b < 256; b += 51) {
                const Rgb8 in{r, g, b}, out = HsbToRgb(RgbToHsb(in));
                const int mxIn = std::max({r, g, b}), mxOut = std::max({out.red, out.green, out.blue});
                ASSERT_EQ(mxOut, mxIn) << r << "," << g << "," << b;
                ASSERT_LE(std::abs(out.red - r), 5) << r << "," << g << "," << b << " have red " << out.red;
                ASSERT_LE(std::abs(out.green - g), 5) << r << "," << g << "," << b << " have green " << out.green;
                ASSERT_LE(std::abs(out.blue - b), 5) << r << "," << g << "," << b << " have blue " << out.blue;
                if (r == g && g == b) {
                    ASSERT_EQ(out, in);
                }
            }
}

TEST(HsbColour, OutputIsLimitedToTheByteRange)
{
    // Values beyond the ranges give components below 0 or above 255 when
    // computed literally; every output is limited to 0..255.
    EXPECT_EQ(HsbToRgb(Hsb{0, 510, 255}), (Rgb8{255, 0, 0}));
    EXPECT_EQ(HsbToRgb(Hsb{400, 255, 255}), (Rgb8{255, 0, 0}));
    EXPECT_EQ(HsbToRgb(Hsb{120, 255, 300}), (Rgb8{0, 255, 0}));
    EXPECT_EQ(HsbToRgb(Hsb{90, 255, -20}), (Rgb8{0, 0, 0}));
    // 15 hues, 4 saturations and 5 brightnesses give 300 combinations. Each is checked component
    // by component.
    for (int h : {-400, -1, 0, 59, 61, 119, 120, 179, 180, 239, 240, 300, 301, 360, 720})
        for (int s : {-300, 0, 255, 600})
            for (int v : {-5, 0, 128, 255, 999}) {
                const Rgb8 c = HsbToRgb(Hsb{h, s, v});
                for (int component : {c.red, c.green, c.blue})
                    ASSERT_TRUE(component >= 0 && component <= 255) << h << "," << s << "," << v << " have " << component;
            }
}

class ColourPageTest : public test::ToolSheetTest {
protected:
    // A rig whose sheet is built on an opened icon.
    void Open(SheetRig& rig)
    {
        // The sheet and its colour page are checked once an image is open, because Page
        // dereferences them.
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("one.ico", 16, 16), 0));
        ASSERT_NE(rig.bar.Sheet(), nullptr);
        ASSERT_NE(rig.bar.Sheet()->ColourPage(), nullptr);
    }
    static CToolBarEdit& Page(SheetRig& rig) { return *rig.bar.Sheet()->ColourPage(); }
    // Types `text` over the field's contents and ends the typing with Return.
    static void Type(QSpinBox* box, const QString& text)
    {
        // Selecting everything in the spin box's line edit first makes the typed text replace its
        // contents. Return commits it.
        auto* edit = box->findChild<QLineEdit*>();
        ASSERT_NE(edit, nullptr);
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }
    static Rgb8 Rgb(uint32_t colour) { return RgbFromColorRef(colour); }
};

TEST_F(ColourPageTest, StartsOnTheStoredColoursOrTheDefaults)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    // The defaults are RGB(50, 128, 200) for the foreground, which is HSB(208, 191, 200), and the
    // edited colour starts as the foreground.
    EXPECT_EQ(page.Colour(CToolBarEdit::kForeground), kDefaultForeground);
    EXPECT_EQ(page.Colour(CToolBarEdit::kBackground), kDefaultBackground);
    EXPECT_EQ(page.EditedColour(), CToolBarEdit::kForeground);
    EXPECT_EQ(page.RedBox()->value(), 50);
    EXPECT_EQ(page.GreenBox()->value(), 128);
    EXPECT_EQ(page.BlueBox()->value(), 200);
    EXPECT_EQ(page.HueBox()->value(), 208);
    EXPECT_EQ(page.SatBox()->value(), 191);
    EXPECT_EQ(page.BrightBox()->value(), 200);
    EXPECT_TRUE(page.SwatchButton(CToolBarEdit::kForeground)->isChecked());
    // The editor draws with the page's colours.
    EXPECT_EQ(rig.Editor().ForegroundColour(), kDefaultForeground);
    EXPECT_EQ(rig.Editor().BackgroundColour(), kDefaultBackground);
}

TEST_F(ColourPageTest, AnEditorWithoutPagesReadsTheStoredColours)
{
    CIconView view;
    // The colour value holds red in its low byte: 0x32 = 50, 0x80 = 128, 0xC8 = 200. The editor
    // reads these two settings itself when no page gives it colours.
    EXPECT_EQ(view.ForegroundColour(), 0x00C88032u) << "RGB(50, 128, 200) when nothing is stored";
    EXPECT_EQ(view.BackgroundColour(), 0x00FFFFFFu);
    SetSettingInt(kSectionDisplay, "cur.edit.color", 0x00112233);
    SetSettingInt(kSectionDisplay, "cur.edit.color.bk", 0x00445566);
    EXPECT_EQ(view.ForegroundColour(), 0x00112233u);
    EXPECT_EQ(view.BackgroundColour(), 0x00445566u);
}

TEST_F(ColourPageTest, TypedValuesChangeTheEditedColourAndItsOtherFields)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    struct Step {
        QSpinBox* box;
        const char* typed;
        Rgb8 want;
        Hsb wantHsb;
    };
    // Red, green and blue set the colour and its HSB; hue, saturation and
    // brightness set the HSB and the colour follows.
    const Step steps[] = {
        {page.RedBox(), "255", {255, 128, 200}, {325, 127, 255}},
        {page.GreenBox(), "0", {255, 0, 200}, {312, 255, 255}},
        {page.BlueBox(), "0", {255, 0, 0}, {0, 255, 255}},
        {page.HueBox(), "120", {0, 255, 0}, {120, 255, 255}},
        {page.BrightBox(), "128", {0, 128, 0}, {120, 255, 128}},
        {page.SatBox(), "0", {128, 128, 128}, {120, 0, 128}},
    };
    // Each step starts from the colour the step before left. For example, brightness 128 on hue
    // 120 at full saturation gives (0, 128, 0), and saturation 0 then gives grey (128, 128, 128)
    // while the hue stays 120.
    for (const Step& s : steps) {
        Type(s.box, QLatin1String(s.typed));
        const Rgb8 have = Rgb(rig.Editor().ForegroundColour());
        EXPECT_EQ(have, s.want) << s.box->objectName().toStdString() << " := " << s.typed << " have " << have.red
                                << "," << have.green << "," << have.blue;
        EXPECT_EQ(page.ColourHsb(CToolBarEdit::kForeground), s.wantHsb) << s.box->objectName().toStdString();
        EXPECT_EQ(page.RedBox()->value(), s.want.red);
        EXPECT_EQ(page.HueBox()->value(), s.wantHsb.hue) << "a grey keeps the hue it was given";
    }
    EXPECT_EQ(rig.Editor().BackgroundColour(), kDefaultBackground) << "only the edited colour changes";

    // The background becomes the edited colour through its swatch.
    page.SwatchButton(CToolBarEdit::kBackground)->click();
    EXPECT_EQ(page.EditedColour(), CToolBarEdit::kBackground);
    EXPECT_EQ(page.RedBox()->value(), 255);
    Type(page.BlueBox(), "0");
    EXPECT_EQ(rig.Editor().BackgroundColour(), 0x0000FFFFu);
    EXPECT_EQ(Rgb(rig.Editor().ForegroundColour()), (Rgb8{128, 128, 128}));
}

TEST_F(ColourPageTest, TypedValuesOutsideTheRangesAreLimitedToThem)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    struct Case {
        QSpinBox* box;
        const char* typed;
        int want;
    };
    // Taken as typed, 300 would wrap to 44 in a colour byte and a hue of
    // 999 would leave the 0..360 circle.
    const Case cases[] = {
        {page.RedBox(), "300", 255},   {page.GreenBox(), "99999", 255}, {page.BlueBox(), "abc", 0},
        {page.HueBox(), "999", 360},   {page.SatBox(), "256", 255},     {page.BrightBox(), "-40", 0},
    };
    // Each value is limited and the field shows the limited number, not the typed text. Brightness
    // -40 comes last and gives 0, which turns the colour black.
    for (const Case& c : cases) {
        Type(c.box, QLatin1String(c.typed));
        EXPECT_EQ(c.box->value(), c.want) << c.box->objectName().toStdString() << " typed " << c.typed;
        EXPECT_EQ(c.box->text(), QString::number(c.want)) << c.box->objectName().toStdString();
    }
    const Rgb8 rgb = Rgb(rig.Editor().ForegroundColour());
    for (int component : {rgb.red, rgb.green, rgb.blue}) EXPECT_TRUE(component >= 0 && component <= 255);
    EXPECT_EQ(rgb, (Rgb8{0, 0, 0})) << "brightness 0 last";
}

TEST_F(ColourPageTest, PickingOnTheMapKeepsTheBrightness)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    // Grey with brightness 64. Picking pure red keeps that brightness and gives (64, 0, 0).
    rig.bar.Settings().SetForeground(0x00404040); // (64, 64, 64)
    const QImage& map = CToolBarEdit::ColourMap();
    // Pixel (1, 1) is the first hue at full saturation: pure red.
    ASSERT_EQ(map.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_TRUE(page.PickFromMap(QPoint(1, 1)));
    EXPECT_EQ(Rgb(rig.Editor().ForegroundColour()), (Rgb8{64, 0, 0}));
    EXPECT_EQ(page.ColourHsb(CToolBarEdit::kForeground), (Hsb{0, 255, 64}));
    // The map's transparent colour (its pixel (0, 0)) picks nothing.
    EXPECT_FALSE(page.PickFromMap(QPoint(0, 0)));
    // The rightmost column and a point outside the map pick nothing either, and the colour stays
    // (64, 0, 0).
    EXPECT_FALSE(page.PickFromMap(QPoint(map.width() - 1, 5)));
    EXPECT_FALSE(page.PickFromMap(QPoint(-3, 400)));
    EXPECT_EQ(Rgb(rig.Editor().ForegroundColour()), (Rgb8{64, 0, 0}));
}

TEST_F(ColourPageTest, TheLeftButtonEditsTheForegroundAndTheRightOneTheBackground)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    CColourMapView* view = page.MapView();
    const QRect map = view->MapRect(), bar = view->BarRect();
    ASSERT_FALSE(map.intersects(bar));
    // Right button on the map's red corner: the background (white, brightness
    // 255) turns red.
    QTest::mousePress(view, Qt::RightButton, {}, map.topLeft() + QPoint(1, 1));
    QTest::mouseRelease(view, Qt::RightButton, {}, map.topLeft() + QPoint(1, 1));
    EXPECT_EQ(page.EditedColour(), CToolBarEdit::kBackground);
    // Red 255 sits in the low byte. The right button made the background the edited colour, and
    // the foreground is untouched.
    EXPECT_EQ(rig.Editor().BackgroundColour(), 0x000000FFu);
    EXPECT_EQ(rig.Editor().ForegroundColour(), kDefaultForeground);
    // Left button at the top of the bar, dragged to its bottom: the
    // foreground goes from brightness 0 to 255, hue and saturation kept.
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.top()));
    EXPECT_EQ(page.EditedColour(), CToolBarEdit::kForeground);
    EXPECT_EQ(rig.Editor().ForegroundColour(), 0u);
    // The move carries the left button as held, so the view treats it as a drag over the bar.
    QMouseEvent move(QEvent::MouseMove, QPointF(bar.center().x(), bar.bottom()),
                     view->mapToGlobal(QPointF(bar.center().x(), bar.bottom())), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(view, &move);
    QTest::mouseRelease(view, Qt::LeftButton, {}, QPoint(bar.center().x(), bar.bottom()));
    const Hsb hsb = page.ColourHsb(CToolBarEdit::kForeground);
    EXPECT_EQ(hsb.hue, 208);
    EXPECT_EQ(hsb.saturation, 191);
    // QRect::bottom() is top + height - 1, so the drag ends height - 1 below the top. With height
    // 98, for example, 255 / 98 * 97 = 252.4 gives 252.
    EXPECT_EQ(hsb.brightness, int(255.0 / bar.height() * (bar.height() - 1)));
    EXPECT_EQ(rig.Editor().ForegroundColour(), ColorRefFromRgb(HsbToRgb(hsb)));
}

TEST_F(ColourPageTest, TheBrightnessBarFollowsThePointerAndIgnoresAnEmptyBar)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    struct Case {
        int y, height, want;
    };
    // Brightness is 255 * y / height, limited to 0..255: y 49 of 98 gives 127.5, which becomes
    // 127; y 200 gives 255; y -7 gives 0; y 1 of 1 gives 255.
    const Case cases[] = {{0, 98, 0}, {49, 98, 127}, {98, 98, 255}, {200, 98, 255}, {-7, 98, 0}, {1, 1, 255}};
    for (const Case& c : cases) {
        page.SetBrightnessFromBar(c.y, c.height);
        EXPECT_EQ(page.ColourHsb(CToolBarEdit::kForeground).brightness, c.want) << "y " << c.y << " of " << c.height;
        EXPECT_EQ(page.BrightBox()->value(), c.want);
    }
    // A bar without height would divide by zero: nothing changes.
    const uint32_t before = rig.Editor().ForegroundColour();
    page.SetBrightnessFromBar(10, 0);
    page.SetBrightnessFromBar(10, -4);
    EXPECT_EQ(rig.Editor().ForegroundColour(), before);
    // 255 is what the last case, y 1 of 1, left.
    EXPECT_EQ(page.ColourHsb(CToolBarEdit::kForeground).brightness, 255);
}

TEST_F(ColourPageTest, ColoursSetElsewhereShowOnThePage)
{
    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    rig.bar.Settings().SetForeground(0x0000FF00); // green
    EXPECT_EQ(page.GreenBox()->value(), 255);
    EXPECT_EQ(page.HueBox()->value(), 120);
    page.SwatchButton(CToolBarEdit::kBackground)->click();
    // 0x80 is in the red byte, so red and brightness both read 128. The page shows the background
    // because its swatch was chosen.
    rig.bar.Settings().SetBackground(0x00000080);
    EXPECT_EQ(page.RedBox()->value(), 128);
    EXPECT_EQ(page.BrightBox()->value(), 128);
}

TEST_F(ColourPageTest, ColoursAreStoredAndComeBackInANewSheet)
{
    {
        SheetRig rig;
        Open(rig);
        CToolBarEdit& page = Page(rig);
        Type(page.RedBox(), "1");
        Type(page.GreenBox(), "2");
        Type(page.BlueBox(), "3");
        page.SwatchButton(CToolBarEdit::kBackground)->click();
        // The background, white at brightness 255, becomes hue 240 at full saturation: pure blue,
        // 0x00FF0000.
        Type(page.HueBox(), "240");
        Type(page.SatBox(), "255");
        // Opening another image rebuilds the sheet on the same colours.
        ASSERT_TRUE(rig.child.OpenImage(WriteOneFrameIcon("two.ico", 8, 8), 0));
        EXPECT_EQ(Page(rig).Colour(CToolBarEdit::kForeground), 0x00030201u);
        // This writes the colours to the two settings read below.
        rig.bar.SaveState();
    }
    uint32_t stored = 0;
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "cur.edit.color", stored));
    EXPECT_EQ(stored, 0x00030201u);
    ASSERT_TRUE(GetSettingInt(kSectionDisplay, "cur.edit.color.bk", stored));
    EXPECT_EQ(stored, 0x00FF0000u) << "blue";
    SheetRig again;
    Open(again);
    EXPECT_EQ(Page(again).Colour(CToolBarEdit::kForeground), 0x00030201u);
    EXPECT_EQ(Page(again).Colour(CToolBarEdit::kBackground), 0x00FF0000u);
    EXPECT_EQ(again.Editor().ForegroundColour(), 0x00030201u);
    EXPECT_EQ(Page(again).BlueBox()->value(), 3);
}

TEST_F(ColourPageTest, HexWithAlphaRoundTripsAndTheAlphaSliderFollows)
{
    // The text as typed, the colour it makes (transparency in the top byte),
    // and the text the page then shows.
    struct Case {
        const char* typed;
        uint32_t want;
        const char* shown;
    };
    const Case cases[] = {
        {"#11223380", 0x7F332211, "#11223380"},
        {"#AABBCC", 0x00CCBBAA, "#AABBCCFF"},   // six digits: opaque
        {"0a0b0c00", 0xFF0C0B0A, "#0A0B0C00"},  // no "#", lower case, transparent
    };
    for (const Case& c : cases) {
        SheetRig rig;
        Open(rig);
        CToolBarEdit& page = Page(rig);
        page.HexEdit()->selectAll();
        QTest::keyClicks(page.HexEdit(), QString::fromLatin1(c.typed));
        QTest::keyClick(page.HexEdit(), Qt::Key_Return);
        EXPECT_EQ(page.Colour(CToolBarEdit::kForeground), c.want) << c.typed;
        EXPECT_EQ(rig.Editor().ForegroundColour(), c.want) << c.typed << ": the editor draws with it";
        EXPECT_EQ(page.HexEdit()->text(), QString::fromLatin1(c.shown)) << c.typed;
        EXPECT_EQ(page.AlphaSlider()->value(), int(ColorRefAlpha(c.want))) << c.typed;
        uint32_t back = 0;
        // Formatting the colour and parsing the text back must give the same colour again.
        ASSERT_TRUE(CToolBarEdit::ParseHex(CToolBarEdit::HexText(c.want), back));
        EXPECT_EQ(back, c.want) << c.typed;
    }

    SheetRig rig;
    Open(rig);
    CToolBarEdit& page = Page(rig);
    // The slider sets the alpha alone; a typed red keeps it.
    page.AlphaSlider()->setValue(64);
    EXPECT_EQ(page.Colour(CToolBarEdit::kForeground), ColorRefWithAlpha(kDefaultForeground, 64));
    EXPECT_EQ(page.HexEdit()->text(), QStringLiteral("#3280C840"));
    EXPECT_EQ(page.AlphaBox()->value(), 64);
    // Red 10 becomes 0x0A, and the alpha byte 0x40 stays.
    Type(page.RedBox(), "10");
    EXPECT_EQ(ColorRefAlpha(page.Colour(CToolBarEdit::kForeground)), 64);
    EXPECT_EQ(page.HexEdit()->text(), QStringLiteral("#0A80C840"));
    // Text that is no colour changes nothing and is shown back as it was.
    for (const char* bad : {"#12345", "#GG223344", "#1122334455", ""}) {
        page.HexEdit()->setText(QString::fromLatin1(bad));
        QTest::keyClick(page.HexEdit(), Qt::Key_Return);
        EXPECT_EQ(page.HexEdit()->text(), QStringLiteral("#0A80C840")) << bad;
    }
    // The alpha is stored with the colour and comes back.
    rig.bar.SaveState();
    SheetRig again;
    Open(again);
    EXPECT_EQ(Page(again).HexEdit()->text(), QStringLiteral("#0A80C840"));
}

} // namespace
} // namespace vex
