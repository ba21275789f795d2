// The size and geometry dialogs on their own: how their fields tie together,
// the messages for bad values, the limits they keep and the preview that
// follows the values.

#include <cmath>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include "editor/dialogs/BorderDialog.h"
#include "editor/dialogs/CanvasDialog.h"
#include "editor/dialogs/FrameRateDialog.h"
#include "editor/dialogs/ImageChoiceDialog.h"
#include "editor/dialogs/Margins.h"
#include "editor/dialogs/SetDegreeDialog.h"
#include "editor/IconView.h"
#include "editor/dialogs/PropertiesDialog.h"
#include "editor/dialogs/ResizeDialog.h"
#include "editor/dialogs/ShearDialog.h"
#include "image/Limits.h"
#include "tests/app/EditorTestSupport.h"

namespace vex {
namespace {

using test::MakePicture;

// Recording returns a prompt that appends each request to told_ and answers Ok. Tests clear told_
// before each case.
class DialogTest : public test::AppTest {
protected:
    PromptFunction Recording()
    {
        return [this](const PromptRequest& r) {
            told_.push_back(r);
            return QMessageBox::Ok;
        };
    }
    std::vector<PromptRequest> told_;
};

// Starting from 32x32 at 96 dpi, each change recomputes the pixel size. One inch gives 96 pixels.
// The multiplier steps give a third, 32 / 3 = 10, and four times, 128. Going down stops at a
// fifth, 32 / 5 = 6. Going up past four wraps round to a fifth.
TEST_F(DialogTest, ResizeFieldsFollowTheFieldThatChanged)
{
    struct Case {
        const char* what;
        std::function<void(ResizeFields&)> change;
        uint64_t wantWidth, wantHeight;
    };
    const Case cases[] = {
        {"start", [](ResizeFields&) {}, 32, 32},
        {"1 inch wide", [](ResizeFields& f) { f.inchesX = 1; f.Recompute(ResizeFields::Inches); }, 96, 32},
        // Truncated: 2.54 cm come to 95.99... pixels.
        {"2.54 cm high", [](ResizeFields& f) { f.cmY = 2.54; f.Recompute(ResizeFields::Centimetres); }, 32, 95},
        {"multiply 1/3", [](ResizeFields& f) { f.StepMultiply(-2); }, 10, 10},
        {"multiply 4", [](ResizeFields& f) { f.StepMultiply(3); }, 128, 128},
        {"down from 1/5 stays", [](ResizeFields& f) { for (int i = 0; i < 6; ++i) f.StepMultiply(-1); }, 6, 6},
        {"up from 4 wraps to 1/5", [](ResizeFields& f) { f.StepMultiply(3); f.StepMultiply(1); }, 6, 6},
    };
    for (const Case& c : cases) {
        ResizeFields f = ResizeFields::Start(32, 32, 96, 96);
        c.change(f);
        EXPECT_EQ(f.width, c.wantWidth) << c.what;
        EXPECT_EQ(f.height, c.wantHeight) << c.what;
        // Whatever changed, the inch and centimetre fields are recomputed from the resulting
        // pixels, for example 10 px is 10 / 96 in.
        EXPECT_NEAR(f.inchesX, double(f.width) / 96, 1e-9) << c.what;
        EXPECT_NEAR(f.cmY, double(f.height) / 96 * 2.54, 1e-9) << c.what;
    }
    ResizeFields f = ResizeFields::Start(32, 32, 96, 96);
    // 32 px at 96 dpi is 0.3333 in, and 0.3333 × 2.54 is 0.8467 cm.
    EXPECT_NEAR(f.inchesX, 0.3333, 1e-4);
    EXPECT_NEAR(f.cmX, 0.8467, 1e-4);
    // Four steps down from the start multiplier land on a fifth.
    f.StepMultiply(-4);
    EXPECT_STREQ(MultiplyName(f.multiply), "1/5");
}

TEST_F(DialogTest, ResizeDialogTakesOnlySensibleMeasures)
{
    struct Case {
        const char* what;
        CResizeDialog::Edit field;
        const char* text;
        uint64_t wantWidth;
        uint32_t wantResolution;
    };
    // A resolution below 1 and a measure that is negative or not a finite
    // number would make the other measures infinite or the size wrap.
    const Case cases[] = {
        {"one inch", CResizeDialog::WidthIn, "1", 96, 96},
        {"resolution 0 counts as 1", CResizeDialog::ResX, "0", 32, 1},
        {"negative inches", CResizeDialog::WidthIn, "-2", 32, 96},
        {"infinite inches", CResizeDialog::WidthIn, "inf", 32, 96},
        {"not a number", CResizeDialog::WidthCm, "nan", 32, 96},
        {"pixels typed", CResizeDialog::WidthPx, "77", 77, 96},
    };
    // Each case types into a fresh 32x32 dialog at 96 dpi. A refused measure leaves width 32 and
    // resolution 96, and the inch and centimetre fields must stay finite.
    for (const Case& c : cases) {
        CResizeDialog d(32, 32, 96, 96);
        d.Field(c.field)->Type(QString::fromLatin1(c.text));
        EXPECT_EQ(d.Fields().width, c.wantWidth) << c.what;
        EXPECT_EQ(d.Fields().resolutionX, c.wantResolution) << c.what;
        EXPECT_TRUE(std::isfinite(d.Fields().inchesX) && std::isfinite(d.Fields().cmX)) << c.what;
    }
}

// Apply takes widths from 1 to kMaxSide. A refused width gives one message with caption "Invalid
// Size" and resets the fields to their start values. It also resets the method, so the button 1
// clicked before Apply shows as 2 again.
TEST_F(DialogTest, ResizeApplyRefusesSizesOutsideOneToTheLargestSide)
{
    struct Case {
        const char* what;
        QString width;
        bool closes;
        const char* wantText; // start of the message, none when it closes
    };
    const Case cases[] = {
        {"zero width", QStringLiteral("0"), false, "The minimum possible size is 1x1 pixel.\nPlease select a valid size."},
        {"past the largest side", QString::number(kMaxSide + 1), false, "The largest possible size is"},
        {"largest side", QString::number(kMaxSide), true, nullptr},
        {"one pixel", QStringLiteral("1"), true, nullptr},
    };
    for (const Case& c : cases) {
        told_.clear();
        CResizeDialog d(32, 32, 96, 96);
        d.SetPrompt(Recording());
        // The width alone: the height stays where it started.
        d.AspectLock()->setChecked(false);
        d.Field(CResizeDialog::WidthPx)->Type(c.width);
        // Clicking method 1 shows whether Apply keeps the chosen method (accepted) or restores the
        // start one (refused).
        d.MethodButton(1)->click();
        EXPECT_EQ(d.Apply(), c.closes) << c.what;
        EXPECT_EQ(d.result(), c.closes ? QDialog::Accepted : QDialog::Rejected) << c.what;
        if (c.closes) {
            EXPECT_TRUE(told_.empty()) << c.what;
            // The accepted width is compared as text so the kMaxSide case needs no separate
            // conversion.
            EXPECT_EQ(QString::number(d.NewWidth()), c.width) << c.what;
            EXPECT_EQ(d.NewHeight(), 32u) << c.what;
            EXPECT_EQ(d.Method(), 1) << c.what;
            continue;
        }
        ASSERT_EQ(told_.size(), 1u) << c.what;
        EXPECT_TRUE(told_[0].text.startsWith(QLatin1String(c.wantText))) << c.what << ": have " << told_[0].text.toStdString();
        EXPECT_EQ(told_[0].caption, QStringLiteral("Invalid Size")) << c.what;
        // The start values are back.
        EXPECT_EQ(d.Fields().width, 32u) << c.what;
        EXPECT_EQ(d.Field(CResizeDialog::WidthPx)->Text(), QStringLiteral("32")) << c.what;
        EXPECT_EQ(d.Method(), 2) << c.what;
    }
}

// The border limit is 5000. Margins are ordered top, left, bottom, right. With Symmetric ticked a
// typed value goes to all four sides, 6000 is clamped to 5000, the arrow adds one, and stepping
// down from 0 stays at 0.
TEST_F(DialogTest, BorderMarginsStayWithinTheirLimitAndFollowSymmetric)
{
    EXPECT_EQ(CBorderDialog::Limit(), 5000);
    struct Case {
        const char* what;
        bool symmetric;
        std::function<void(CBorderDialog&)> act;
        Margins want;
    };
    const Case cases[] = {
        {"start", true, [](CBorderDialog&) {}, {10, 10, 10, 10}},
        {"7 in Left, symmetric", true, [](CBorderDialog& d) { d.Field(CBorderDialog::Left)->Type("7"); }, {7, 7, 7, 7}},
        {"6000 is 5000", true, [](CBorderDialog& d) { d.Field(CBorderDialog::Top)->Type("6000"); }, {5000, 5000, 5000, 5000}},
        {"7 in Left alone", false, [](CBorderDialog& d) { d.Field(CBorderDialog::Left)->Type("7"); }, {10, 7, 10, 10}},
        {"arrow up", false, [](CBorderDialog& d) { d.Field(CBorderDialog::Right)->Step(1); }, {10, 10, 10, 11}},
        {"arrow down stops at 0", false,
         [](CBorderDialog& d) {
             d.Field(CBorderDialog::Bottom)->Type("0");
             d.Field(CBorderDialog::Bottom)->Step(-1);
         },
         {10, 10, 0, 10}},
    };
    const Raster frame = MakePicture(20, 10, 1);
    for (const Case& c : cases) {
        CBorderDialog d(frame, 0x00FFFFFF);
        d.SymmetricBox()->setChecked(c.symmetric);
        c.act(d);
        const Margins have = d.Values();
        EXPECT_EQ(have, c.want) << c.what << ": have " << have.top << "," << have.left << "," << have.bottom << ","
                                << have.right;
        // The field texts must show the clamped values, not what was typed.
        EXPECT_EQ(d.Field(CBorderDialog::Top)->Text().toInt(), c.want.top) << c.what;
        EXPECT_EQ(d.Field(CBorderDialog::Left)->Text().toInt(), c.want.left) << c.what;
    }
}

// On opening, the 31x31 frame gets 50 on every side, making it 131 wide. At 40 the extra 9 splits
// as 4 before and 5 after. A width of 20 is raised to the frame's 31, giving no side margins.
// Unticking both centre boxes puts all 100 on bottom and right. An arrow step makes it 132, and
// 9000 is clamped to 5000, whose extra 4969 splits as 2484 and 2485.
TEST_F(DialogTest, CanvasMarginsComeFromTheNewSize)
{
    struct Case {
        const char* what;
        int w, h;
        std::function<void(CCanvasDialog&)> act;
        int64_t wantWidth, wantHeight;
        Margins want;
    };
    const Case cases[] = {
        // Known on opening, before any change.
        {"on opening", 31, 31, [](CCanvasDialog&) {}, 131, 131, {50, 50, 50, 50}},
        {"40 x 40 centred", 31, 31,
         [](CCanvasDialog& d) {
             d.WidthField()->Type("40");
             d.HeightField()->Type("40");
         },
         40, 40, {4, 4, 5, 5}},
        {"20 is raised to the frame", 31, 31, [](CCanvasDialog& d) { d.WidthField()->Type("20"); }, 31, 131,
         {50, 0, 50, 0}},
        {"not centred", 31, 31,
         [](CCanvasDialog& d) {
             d.CentreXBox()->setChecked(false);
             d.CentreYBox()->setChecked(false);
         },
         131, 131, {0, 0, 100, 100}},
        {"arrow up", 31, 31, [](CCanvasDialog& d) { d.WidthField()->Step(1); }, 132, 131, {50, 50, 50, 51}},
        {"9000 is 5000", 31, 31, [](CCanvasDialog& d) { d.WidthField()->Type("9000"); }, 5000, 131,
         {50, 2484, 50, 2485}},
        // A frame wider than 5000 keeps its width as the least and the most.
        {"6000-wide frame", 6000, 2, [](CCanvasDialog&) {}, 6000, 102, {50, 0, 50, 0}},
    };
    for (const Case& c : cases) {
        const Raster frame = MakePicture(uint32_t(c.w), uint32_t(c.h), 3);
        CCanvasDialog d(frame, 0x00FFFFFF);
        c.act(d);
        EXPECT_EQ(d.NewWidth(), c.wantWidth) << c.what;
        EXPECT_EQ(d.NewHeight(), c.wantHeight) << c.what;
        const Margins have = d.Values();
        EXPECT_EQ(have, c.want) << c.what << ": have " << have.top << "," << have.left << "," << have.bottom << ","
                                << have.right;
        // The width field shows the raised or clamped width, not what was typed.
        EXPECT_EQ(d.WidthField()->Text(), QString::number(c.wantWidth)) << c.what;
    }
    const Raster frame = MakePicture(31, 17, 3);
    CCanvasDialog d(frame, 0);
    // The size labels show the frame's own size, and the template box starts unticked.
    EXPECT_EQ(d.SizeText(false)->text(), QStringLiteral("Width:\t31px"));
    EXPECT_EQ(d.SizeText(true)->text(), QStringLiteral("Height:\t17px"));
    EXPECT_FALSE(d.AsTemplate());
    EXPECT_EQ(d.TemplateBox()->text(), QStringLiteral("Place the image on the new canvas as a template"));
}

// The vertical amount starts at 0 and the horizontal at 20. A typed -250 is clamped to -200, and
// "+15" is read as 15. A lone minus sign leaves the value unchanged. A slider release sets its
// amount. After every change the two sliders must match the two amounts.
TEST_F(DialogTest, ShearAmountsTakeASignAndStayWithin200)
{
    struct Case {
        const char* what;
        std::function<void(CShearDialog&)> act;
        int32_t wantVertical, wantHorizontal;
    };
    const Case cases[] = {
        {"start", [](CShearDialog&) {}, 0, 20},
        {"-250", [](CShearDialog& d) { d.Field(false)->Type("-250"); }, -200, 20},
        {"+15", [](CShearDialog& d) { d.Field(true)->Type("+15"); }, 0, 15},
        {"a lone sign waits", [](CShearDialog& d) { d.Field(true)->Edit()->setText("-"); emit d.Field(true)->Edited("-"); }, 0, 20},
        {"slider released", [](CShearDialog& d) { d.SliderReleased(false, 120); }, 120, 20},
    };
    const Raster frame = MakePicture(12, 8, 5);
    for (const Case& c : cases) {
        CShearDialog d(frame, 0x00FFFFFF);
        c.act(d);
        EXPECT_EQ(d.Vertical(), c.wantVertical) << c.what;
        EXPECT_EQ(d.Horizontal(), c.wantHorizontal) << c.what;
        EXPECT_EQ(d.Slider(false)->value(), c.wantVertical) << c.what;
        EXPECT_EQ(d.Slider(true)->value(), c.wantHorizontal) << c.what;
    }
    CShearDialog d(frame, 0);
    // Both limits and the tick spacing are checked on the horizontal slider only.
    EXPECT_EQ(d.Slider(true)->minimum(), -200);
    EXPECT_EQ(d.Slider(true)->maximum(), 200);
    EXPECT_EQ(d.Slider(true)->tickInterval(), 20);
}

// Each effect is previewed into a 160x160 area. The picture must fit inside the area and must
// match the whole effect size times the one scale, within 2 pixels on at least one side. The
// scaled whole size must also reach the area on at least one side, and at least one corner must
// show the background colour.
TEST_F(DialogTest, PreviewFitsTheWholePictureAtOneScale)
{
    // A wide border on a small frame: scaling the margins by the area's
    // ratio to the frame alone would push the picture far past the area.
    const Raster frame = MakePicture(40, 10, 7);
    const QSize area(160, 160);
    struct Case {
        const char* what;
        PreviewEffect effect;
    };
    PreviewEffect border;
    // The comma operator chains the four assignments. The left margin of 200 is five times the
    // frame's width, with nothing on the right.
    border.top = 5, border.left = 200, border.bottom = 5, border.right = 0;
    border.background = 0x000000FF;
    PreviewEffect canvas;
    canvas.top = 60, canvas.left = 3, canvas.bottom = 60, canvas.right = 3;
    canvas.background = 0x0000FF00;
    PreviewEffect shear;
    shear.kind = PreviewEffect::Shear;
    shear.vertical = -30, shear.horizontal = 120;
    shear.background = 0x00FF0000;
    for (const Case& c : {Case{"border", border}, Case{"canvas", canvas}, Case{"shear", shear}}) {
        const double s = EffectPreviewScale(QSize(40, 10), c.effect, area);
        const Raster picture = MakePreview(frame, c.effect, area);
        ASSERT_TRUE(picture.IsValid()) << c.what;
        EXPECT_LE(picture.GetWidth(), uint32_t(area.width())) << c.what;
        EXPECT_LE(picture.GetHeight(), uint32_t(area.height())) << c.what;
        const QSize whole = EffectSize(QSize(40, 10), c.effect);
        // One scale: the picture fills the area along one side at least.
        EXPECT_TRUE(std::abs(int(picture.GetWidth()) - int(whole.width() * s)) <= 2 ||
                    std::abs(int(picture.GetHeight()) - int(whole.height() * s)) <= 2)
            << c.what;
        EXPECT_TRUE(int(whole.width() * s) >= area.width() - 1 || int(whole.height() * s) >= area.height() - 1)
            << c.what;
        // A corner outside the frame shows the background colour.
        const int64_t w = picture.GetWidth() - 1, h = picture.GetHeight() - 1;
        int background = 0;
        for (auto [x, y] : {std::pair<int64_t, int64_t>{0, 0}, {w, 0}, {0, h}, {w, h}})
            background += picture.GetPixelColor(x, y) == ColorRefToRgb(c.effect.background);
        EXPECT_GE(background, 1) << c.what;
    }
}

// Wait is called before each check so the shown preview reflects the values typed. The border
// shows left 44 with the other sides still at 10. Widening the 30 px frame to 50 shows 10 on each
// side. For the shear, only the last of several changes stays shown.
TEST_F(DialogTest, PreviewFollowsTheDialogsValues)
{
    const Raster frame = MakePicture(30, 20, 9);
    CBorderDialog border(frame, 0x00FFFFFF);
    border.SymmetricBox()->setChecked(false);
    border.Field(CBorderDialog::Left)->Type("44");
    border.Preview()->Wait();
    ASSERT_TRUE(border.Preview()->ShownEffect());
    EXPECT_EQ(border.Preview()->ShownEffect()->left, 44);
    EXPECT_EQ(border.Preview()->ShownEffect()->top, 10);
    EXPECT_FALSE(border.Preview()->Shown().isNull());

    CCanvasDialog canvas(frame, 0x00FFFFFF);
    canvas.WidthField()->Type("50");
    canvas.Preview()->Wait();
    EXPECT_EQ(canvas.Preview()->ShownEffect()->left, 10);
    EXPECT_EQ(canvas.Preview()->ShownEffect()->right, 10);

    CShearDialog shear(frame, 0x00FFFFFF);
    shear.Field(false)->Type("-33");
    // Several changes in a row: the last one is what stays shown.
    shear.Field(true)->Type("5");
    shear.Field(true)->Type("6");
    shear.Preview()->Wait();
    EXPECT_EQ(shear.Preview()->ShownEffect()->vertical, -33);
    EXPECT_EQ(shear.Preview()->ShownEffect()->horizontal, 6);
}

// Every case is accepted. An angle above 360 is brought into range, so 370 becomes 10 and 720
// becomes 360 rather than 0, each with one "Value out of range" message, while 360 stays without
// one. A count of 0 or 65536 unticks "In x Frames" with a message, and -10 normalises to 350.
TEST_F(DialogTest, SetDegreeBringsValuesIntoRangeAndSaysSo)
{
    struct Case {
        const char* what;
        const char* angle;
        const char* count;
        bool inFrames;
        int64_t wantAngle;
        bool wantInFrames;
        QString wantMessage;
    };
    const Case cases[] = {
        {"370", "370", "", false, 10, false,
         QStringLiteral("The value was not between 0-360 degrees and was converted to 10 Degrees.")},
        {"360", "360", "", false, 360, false, QString()},
        {"720", "720", "", false, 360, false,
         QStringLiteral("The value was not between 0-360 degrees and was converted to 360 Degrees.")},
        {"count 0", "90", "0", true, 90, false, QStringLiteral("The number of frame is not valid and was disabled.")},
        {"count 65536", "90", "65536", true, 90, false,
         QStringLiteral("The number of frame is not valid and was disabled.")},
        {"count 4", "90", "4", true, 90, true, QString()},
    };
    for (const Case& c : cases) {
        told_.clear();
        // kDegreeCountEnabled makes the count field usable, so the count cases can tick "In x
        // Frames".
        CSetDegreeDialog d(0, kDegreeCountEnabled);
        d.SetPrompt(Recording());
        d.AngleEdit()->setText(QLatin1String(c.angle));
        d.CountEdit()->setText(QLatin1String(c.count));
        d.InFramesBox()->setChecked(c.inFrames);
        d.accept();
        EXPECT_EQ(d.result(), QDialog::Accepted) << c.what;
        EXPECT_EQ(d.Angle(), c.wantAngle) << c.what;
        EXPECT_EQ(d.InFrames(), c.wantInFrames) << c.what;
        if (c.wantMessage.isEmpty()) {
            EXPECT_TRUE(told_.empty()) << c.what;
            continue;
        }
        ASSERT_EQ(told_.size(), 1u) << c.what;
        EXPECT_EQ(told_[0].text, c.wantMessage) << c.what;
        EXPECT_EQ(told_[0].caption, QStringLiteral("Value out of range")) << c.what;
    }
    EXPECT_EQ(NormaliseDialogAngle(-10), 350);
}

TEST_F(DialogTest, SetDegreeOptionWordDrivesItsBoxes)
{
    // Only-selected is ticked but stays disabled without its enabling flag. Centre is ticked and
    // enabled because both of its flags are given. The count field stays disabled until "In x
    // Frames" is ticked.
    CSetDegreeDialog d(45, kDegreeOnlySelected | kDegreeCentre | kDegreeCentreEnabled);
    EXPECT_FALSE(d.CountEdit()->isEnabled());
    EXPECT_FALSE(d.OnlySelectedBox()->isEnabled());
    EXPECT_TRUE(d.OnlySelectedBox()->isChecked());
    EXPECT_TRUE(d.CentreBox()->isEnabled());
    EXPECT_TRUE(d.CentreBox()->isChecked());
    EXPECT_EQ(d.AngleEdit()->text(), QStringLiteral("45"));
    d.InFramesBox()->setChecked(true);
    EXPECT_TRUE(d.CountEdit()->isEnabled());
    d.InFramesBox()->setChecked(false);
    // Typing a count ticks "In x Frames".
    d.CountEdit()->setText("3");
    emit d.CountEdit()->textEdited("3");
    EXPECT_TRUE(d.InFrames());
    d.CentreBox()->setChecked(false);
    // Options reads the boxes back: unticking Centre clears its bit, and the disabled
    // only-selected box keeps its bit.
    EXPECT_EQ(d.Options() & kDegreeCentre, 0u);
    EXPECT_EQ(d.Options() & kDegreeOnlySelected, uint32_t(kDegreeOnlySelected));
}

TEST_F(DialogTest, FrameRateTakesDelaysUpTo65535)
{
    struct Case {
        const char* text;
        bool closes;
        uint32_t want;
    };
    // Delays 0 and 65535 close the dialog. 65536 and a value beyond 32 bits keep it open with one
    // message and leave the starting delay 7 in place.
    for (const Case& c : {Case{"0", true, 0}, Case{"65535", true, 65535}, Case{"65536", false, 7},
                          Case{"9999999999", false, 7}}) {
        told_.clear();
        CFrameRateDialog d(7, 2);
        d.SetPrompt(Recording());
        // The frame index 2 is shown one-based as "Frame: 3".
        EXPECT_EQ(d.FrameText()->text(), QStringLiteral("Frame: 3"));
        d.DelayEdit()->setText(QLatin1String(c.text));
        d.accept();
        EXPECT_EQ(d.result() == QDialog::Accepted, c.closes) << c.text;
        EXPECT_EQ(d.Delay(), c.want) << c.text;
        EXPECT_EQ(told_.size(), c.closes ? 0u : 1u) << c.text;
    }
    // The dialog names the unit of the frame's type and shows the typed delay in ms.
    struct UnitCase {
        DelayUnit unit;
        const char* name;
        const char* time; // of a delay of 6
    };
    // A delay of 6 comes to 100 ms in sixtieths, 60 ms in hundredths and 6 ms as milliseconds.
    for (const UnitCase& u : {UnitCase{DelayUnit::Sixtieths, "1/60 s", "100 ms"},
                              UnitCase{DelayUnit::Hundredths, "1/100 s", "60 ms"},
                              UnitCase{DelayUnit::Milliseconds, "ms", "6 ms"}}) {
        CFrameRateDialog d(6, 0, u.unit);
        EXPECT_EQ(d.UnitText()->text(), QLatin1String(u.name));
        EXPECT_EQ(d.TimeText()->text(), QLatin1String(u.time)) << u.name;
        d.DelayEdit()->setText(QStringLiteral("12"));
        EXPECT_NE(d.TimeText()->text(), QLatin1String(u.time)) << "the time follows the typing";
    }
    // The largest delay plays at its full interval, and no delay wraps the
    // 16 ms product.
    EXPECT_EQ(PlaybackInterval(uint32_t(kMaxFrameDelay)), 65535 * 16);
    // A delay so large that 16 times it would overflow an int is held at INT32_MAX.
    EXPECT_EQ(PlaybackInterval(UINT32_MAX), INT32_MAX);
}

// The title and text come from the constructor, and the choice starts at the one passed in.
// Clicking the other button switches the choice.
TEST_F(DialogTest, ImageChoiceOffersCurrentOrNewImage)
{
    CImageChoiceDialog d(QStringLiteral("New Image"), QStringLiteral("Create a new image..."),
                         CImageChoiceDialog::CurrentImage);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("New Image"));
    EXPECT_EQ(d.Text()->text(), QStringLiteral("Create a new image..."));
    EXPECT_EQ(d.GetChoice(), CImageChoiceDialog::CurrentImage);
    EXPECT_EQ(d.Button(CImageChoiceDialog::CurrentImage)->text(), QStringLiteral("To the current image"));
    d.Button(CImageChoiceDialog::NewImage)->click();
    EXPECT_EQ(d.GetChoice(), CImageChoiceDialog::NewImage);
    EXPECT_EQ(d.Button(CImageChoiceDialog::NewImage)->text(), QStringLiteral("To a new image"));
}

// Builds three 8x8 frames with seeds 0, 50 and 100 and delays 10, 20 and 30.
CEditableImage ThreeFrames()
{
    CEditableImage image;
    for (int i = 0; i < 3; ++i) image.Append(MakePicture(8, 8, uint8_t(50 * i), uint32_t(10 * (i + 1))));
    return image;
}

// The position field is one-based. Stepping back from the first frame wraps it to the last,
// leaving the delays in the order 20, 30, 10. Stepping on from the last wraps it back to the
// first. Rate steps are clamped to 0 to 65535, so 1 minus 10 gives 0 and 70000 more gives 65535.
TEST_F(DialogTest, PropertiesMoveTheFrameAndChangeItsDelay)
{
    CPropertiesDialog d(ThreeFrames(), 0);
    EXPECT_EQ(d.PositionEdit()->text(), QStringLiteral("1"));
    EXPECT_EQ(d.CountText()->text(), QStringLiteral(" of 3"));
    EXPECT_EQ(d.RateEdit()->text(), QStringLiteral("10"));
    EXPECT_FALSE(d.Changed());
    d.StepPosition(-1);
    EXPECT_EQ(d.PositionEdit()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.CountText()->text(), QStringLiteral(" of 3"));
    EXPECT_EQ(d.Index(), 2);
    EXPECT_TRUE(d.Changed());
    // The moved frame (delay 10) is last; the others kept their order.
    EXPECT_EQ(d.Frames().GetFrameDelay(0), 20u);
    EXPECT_EQ(d.Frames().GetFrameDelay(1), 30u);
    EXPECT_EQ(d.Frames().GetFrameDelay(2), 10u);
    d.StepPosition(1);
    EXPECT_EQ(d.Index(), 0);
    EXPECT_EQ(d.Frames().GetFrameDelay(0), 10u);

    struct Step {
        int delta;
        uint32_t want;
    };
    for (const Step& s : {Step{10, 20}, Step{1, 21}, Step{-10, 11}, Step{-10, 1}, Step{-10, 0}, Step{70000, 65535}}) {
        d.StepRate(s.delta);
        EXPECT_EQ(d.Frames().GetFrameDelay(0), s.want) << "step " << s.delta;
        EXPECT_EQ(d.RateEdit()->text(), QString::number(s.want)) << "step " << s.delta;
    }
}

// Frame 1 starts at 24 bits with Apply disabled. Choosing 8 bits enables Apply, and Apply converts
// frame 1 only, then disables the button again. OK applies the 4-bit choice that was not yet
// applied.
TEST_F(DialogTest, PropertiesApplyTheChosenDepth)
{
    CPropertiesDialog d(ThreeFrames(), 1);
    EXPECT_TRUE(d.DepthButton(24)->isChecked());
    EXPECT_FALSE(d.ApplyButton()->isEnabled());
    d.DepthButton(8)->click();
    EXPECT_TRUE(d.ApplyButton()->isEnabled());
    EXPECT_TRUE(d.Apply());
    EXPECT_EQ(d.Frames().GetBpp(1), 8u);
    EXPECT_EQ(d.Frames().GetBpp(0), 24u);
    EXPECT_TRUE(d.DepthButton(8)->isChecked());
    EXPECT_FALSE(d.ApplyButton()->isEnabled());
    EXPECT_TRUE(d.Changed());
    // OK applies a choice not yet applied.
    d.DepthButton(4)->click();
    d.accept();
    EXPECT_EQ(d.Frames().GetBpp(1), 4u);

    // Opened on an image with no frames, the dialog shows a rate of 0.
    CPropertiesDialog none(CEditableImage(), 0);
    EXPECT_EQ(none.RateEdit()->text(), QStringLiteral("0"));
}

} // namespace
} // namespace vex
